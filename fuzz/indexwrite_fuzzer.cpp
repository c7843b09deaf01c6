// libFuzzer target for the index builder: arbitrary labels and tag values
// go through MemBuildIndex::write_index and back through the framework's
// index reader, which must find every label's values where the builder
// put them.
//
// Input: byte 0 chooses the index (bits 0-1: code page 1252, 65001, 65002
// or none; bit 2: exact compare; bit 3: wildcard sub-index); then lines
// separated by line feeds, each a label, optionally followed by a tab and
// groups of 5 bytes (a tag byte: the tag, links and derived tags left out,
// with 1 + tag % 3 values a group; then a 4-byte value and its successors
// fill the group).
//
// Run with a memory cap, e.g.
//   indexwrite_fuzzer -max_len=65536 -rss_limit_mb=2048 -timeout=60 fuzz/corpus/indexwrite
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/IndexEntryControl.h"
#include "converter/generator/MemBuildIndex.h"

// A fault: says which check failed, then aborts.
#define INDEX_CHECK(condition)                                            \
  do {                                                                    \
    if (!(condition)) {                                                   \
      std::fprintf(stderr, "indexwrite: check failed: %s\n", #condition); \
      std::abort();                                                       \
    }                                                                     \
  } while (0)

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr uint32_t kScratch = OPEN_SCRATCH_WRITABLE;

// A plain tag: not 3 or 4 (derived), not a link (21-68).
uint32_t plain_tag(uint8_t byte) {
  uint32_t tag = byte % 64;
  if (tag >= 21) tag += 48;  // 69 and up
  if (tag == 3 || tag == 4) tag = 5;
  return tag;
}

using Tags = std::map<uint32_t, std::vector<uint32_t>>;

Tags builder_tags(const MemIndexNode* entry) {
  Tags tags;
  if (!entry) return tags;
  entry->for_each_group([&](uint32_t code, uint32_t first, uint32_t count) {
    for (uint32_t i = first; i < first + count; ++i) tags[code & 0xFF].push_back(entry->values[i]);
  });
  return tags;
}

Tags reader_tags(IndexEntryControl& control) {
  Tags tags;
  uint32_t length = 0, per_element = 0;
  for (uint8_t tag = control.get_next_subgroup(length, per_element);
       tag != IndexEntryControl::kNoTag; tag = control.get_next_subgroup(length, per_element)) {
    const uint32_t count = control.get_current_subgroup_nb_elem(length, 1);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t value = 0;
      INDEX_CHECK(control.get_sub_internal(&value, 1, true).ok());
      tags[tag].push_back(value);
    }
  }
  return tags;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  const uint8_t options = data[0];
  static const uint32_t kCodePages[4] = {1252, 65001, 65002, 0};
  const uint32_t code_page = kCodePages[options & 3];
  std::unique_ptr<MemBuildIndex> index = code_page
                                             ? std::make_unique<MemBuildIndex>(code_page, 1033)
                                             : std::make_unique<MemBuildIndex>(65001u);
  index->disable_errors();
  INDEX_CHECK(!((options & 4) && index->use_exact_compare()));
  INDEX_CHECK(!((options & 8) && index->set_spell_and_wild(true, false, 0, 0)));
  size_t at = 1;
  while (at < size) {
    size_t end = at;
    while (end < size && data[end] != '\n') ++end;
    size_t tab = at;
    while (tab < end && data[tab] != '\t') ++tab;
    int32_t node = -1;
    index->add_label(data + at, static_cast<uint32_t>(tab - at), node, false);
    if (node < 0) return 0;
    for (size_t g = tab + 1; g + 5 <= end; g += 5) {
      const uint32_t tag = plain_tag(data[g]);
      const uint32_t per_group = 1 + tag % 3;
      uint32_t values[4];
      uint32_t v = 0;
      std::memcpy(&v, data + g + 1, 4);
      for (uint32_t k = 0; k < per_group; ++k) values[k] = v + k;
      INDEX_CHECK(!(index->set_tag_value(node, values, per_group << 8 | tag)));
    }
    at = end + 1;
  }
  // The expected values, in sort order.
  std::vector<Tags> expected;
  StrBinTreeIterator walk;
  walk.reset(*index);
  for (uint32_t node = walk.next(); node != StrBinTree::kNoNode; node = walk.next())
    expected.push_back(builder_tags(index->get_entry(static_cast<int32_t>(node))));
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      nullptr, kScratch, f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
  if (!db) return 0;
  const int32_t header = index->write_index(db.get());
  if (header < 0) {
    // Only an oversized entry or header may refuse the index, and nothing
    // may be left behind.
    INDEX_CHECK(!(db->RecordsCount() != 0));
    return 0;
  }
  Index reader;
  INDEX_CHECK(reader.open(db.get(), static_cast<uint16_t>(header)).ok());
  INDEX_CHECK(!(reader.get_total_entries() != expected.size()));
  IndexEntryControl control(reader);
  IndexState state{1, 0};
  for (uint32_t n = 0; n < expected.size(); ++n) {
    uint32_t length = 0;
    INDEX_CHECK(!(!reader.get_entry_string(state, length)));
    INDEX_CHECK(!(!control.is_valid() || control.set_entry(state).failed()));
    INDEX_CHECK(!(reader_tags(control) != expected[n]));
    INDEX_CHECK(!(n + 1 < expected.size() && reader.canonize(state, 1) != 0));
  }
  return 0;
}
