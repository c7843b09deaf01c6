// libFuzzer target for the index reader: the input is a run of records, each
// a big-endian 16-bit length and that many bytes, put into a memory database
// and opened as an index whose header is the first record. Every entry of
// every data record is read (key, text, tagged values, links), searched for
// again, and moved by a few deltas; pool strings are read at the references
// the tags give. Any crash, leak, hang or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   index_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/index
#include <cstdint>
#include <memory>

#include "Foundation/PalmDatabase.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/IndexEntryControl.h"

namespace {

constexpr uint32_t kMaxRecords = 64;
constexpr uint32_t kMaxEntriesRead = 4096;

std::unique_ptr<PalmDatabase> records_of(const uint8_t* data, size_t size) {
  constexpr uint32_t kScratchWritable = OPEN_SCRATCH_WRITABLE;
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      nullptr, kScratchWritable, f_four_char_code("TAVO"), f_four_char_code("INDX"), nullptr);
  if (!db) return nullptr;
  size_t at = 0;
  for (uint16_t n = 0; n < kMaxRecords && at + 2 <= size; ++n) {
    const uint32_t length = std::min<size_t>((data[at] << 8) | data[at + 1], size - at - 2);
    at += 2;
    PalmRecord* record = db->NewRecord(n, length);
    if (!record) return nullptr;
    if (length) (void)record->Write(0, data + at, length);  // a new record holds length bytes
    db->ReleaseRecord(record, true);
    at += length;
  }
  return db;
}

void read_entry(Index& index, IndexEntryControl& control, const IndexState& state) {
  StrDescriptor text;
  static_cast<void>(index.get_entry_text(state, text, false));
  uint32_t key_length = 0;
  if (const uint8_t* key = index.get_entry_string(state, key_length)) {
    IndexState found;
    index.search(key, key_length, found, true, 65002, true, true, false, 0);
    index.search(text, found, true);
  }
  if (control.set_entry(state).failed()) return;
  uint32_t length = 0, per_element = 0;
  for (int tags = 0; tags < 64; ++tags) {
    const uint8_t tag = control.get_next_subgroup(length, per_element);
    if (tag == 255) break;
    uint32_t values[4] = {};
    if (control.get_next_sub(values, per_element < 4 ? per_element : 4).ok()) {
      StrDescriptor pooled;
      static_cast<void>(index.get_pool_string(values[0], pooled, false));
    }
  }
  IndexState moved = state;
  control.follow_link(moved, 1);
  moved = state;
  control.follow_to_base_orth(moved);
  uint32_t found[4];
  control.find_n(0, 1, found, 4, -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<PalmDatabase> db = records_of(data, size);
  if (!db) return 0;
  Index index;
  if (index.open(db.get(), 0).failed()) return 0;
  IndexEntryControl control(index);
  uint32_t read = 0;
  const uint32_t records = index.get_nb_records();
  for (uint32_t r = 1; r <= records && r < kMaxRecords && read < kMaxEntriesRead; ++r) {
    if (index.set_current_rec(r).failed()) continue;
    const uint32_t count = index.get_current_record_view().get_entry_count();
    for (uint32_t e = 0; e < count && read < kMaxEntriesRead; ++e, ++read) {
      const IndexState state{static_cast<int32_t>(r), static_cast<int32_t>(e)};
      read_entry(index, control, state);
      IndexState moved = state;
      index.canonize(moved, 3);
      moved = state;
      index.canonize(moved, -2);
      index.get_absolute_entry_number(state);
    }
  }
  for (uint32_t x : {0u, 1u, 7u, 0xFFFFFFFEu, 0xFFFFFFFFu}) index.follow_xlink(x);
  return 0;
}
