// Helpers of the index builder tests: a scratch database, an index written
// by MemBuildIndex and read back through the framework's index reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/IndexEntryControl.h"
#include "Unicode/String.h"
#include "converter/generator/MemBuildIndex.h"

namespace indexbuild {

using Tags = std::map<uint32_t, std::vector<uint32_t>>;

// One entry as the reader gives it: the label as UTF-8 text and the tags.
struct ReadEntry {
  std::string text;
  Tags tags;
  bool operator==(const ReadEntry& other) const { return text == other.text && tags == other.tags; }
};

inline std::unique_ptr<PalmDatabase> scratch_db() {
  return PalmDatabase::access_database(nullptr, OPEN_SCRATCH_WRITABLE, f_four_char_code("TAVO"),
                                       f_four_char_code("BOOK"), nullptr);
}

// UTF-8 text in code page cp (1252 converted, others as they are).
inline std::string in_code_page(const std::string& utf8, int32_t cp) {
  if (cp != 1252) return utf8;
  String s;
  s.copy(utf8.data(), static_cast<uint32_t>(utf8.size()), String::ENC_UTF8);
  s.convert(String::ENC_WESTERN);
  return std::string(s.to_charnz() ? s.to_charnz() : "", s.nb_bytes());
}

inline int32_t add(MemBuildIndex& index, const std::string& label, bool duplicates = false) {
  int32_t node = -1;
  index.add_label_converted(reinterpret_cast<const uint8_t*>(label.data()),
                            static_cast<uint32_t>(label.size()), node, duplicates);
  return node;
}

inline Tags tag_values(IndexEntryControl& control) {
  Tags tags;
  uint32_t length = 0, per_element = 0;
  for (uint8_t tag = control.get_next_subgroup(length, per_element);
       tag != IndexEntryControl::kNoTag; tag = control.get_next_subgroup(length, per_element)) {
    if (length == 0) continue;
    const uint32_t count = control.get_current_subgroup_nb_elem(length, 1);
    std::vector<uint32_t>& values = tags[tag];
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t value = 0;
      if (control.get_sub_internal(&value, 1, true).failed()) break;
      values.push_back(value);
    }
  }
  return tags;
}

// Every entry of the index at header, in order; false when it cannot be
// opened or an entry cannot be read. raw: the key bytes as stored.
inline bool read_entries(PalmDatabase* db, uint16_t header, std::vector<ReadEntry>& out,
                         bool raw = false) {
  out.clear();
  Index index;
  if (index.open(db, header).failed()) return false;
  IndexEntryControl control(index);
  IndexState state{1, 0};
  for (uint32_t n = 0; n < index.get_total_entries(); ++n) {
    ReadEntry entry;
    if (raw) {
      uint32_t length = 0;
      const uint8_t* bytes = index.get_entry_string(state, length);
      if (!bytes) return false;
      entry.text.assign(reinterpret_cast<const char*>(bytes), length);
    } else {
      StrDescriptor key;
      if (index.get_entry_text(state, key, false).failed()) return false;
      entry.text.assign(reinterpret_cast<const char*>(key.get_data()), key.get_length());
    }
    if (control.is_valid() && control.set_entry(state).ok()) entry.tags = tag_values(control);
    out.push_back(entry);
    if (index.canonize(state, 1) != 0) break;
  }
  return out.size() == index.get_total_entries();
}

// A big-endian word of record r.
inline uint32_t record_u32(PalmDatabase* db, uint16_t r, uint32_t offset) {
  PalmRecord* record = db->GetRecord(r);
  if (!record) return 0xDEADBEEF;
  const uint8_t* p = record->Lock();
  uint32_t value = 0xDEADBEEF;
  if (offset + 4 <= record->GetSize())
    value = (uint32_t{p[offset]} << 24) | (uint32_t{p[offset + 1]} << 16) |
            (uint32_t{p[offset + 2]} << 8) | p[offset + 3];
  record->Unlock();
  db->ReleaseRecord(record, false);
  return value;
}

inline std::vector<uint8_t> record_bytes(PalmDatabase* db, uint16_t r) {
  PalmRecord* record = db->GetRecord(r);
  if (!record) return {};
  const uint8_t* p = record->Lock();
  std::vector<uint8_t> bytes(p, p + record->GetSize());
  record->Unlock();
  db->ReleaseRecord(record, false);
  return bytes;
}

}  // namespace indexbuild
