// Test support for book containers: an in-memory record database with
// given records, and writers of record 0 and EXTH bytes of their own (kept
// apart from the reader so that a round trip does not share a misreading).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/PalmDatabase.h"

namespace booktest {

inline void put32(std::string& s, size_t at, uint32_t v) {
  if (s.size() < at + 4) s.resize(at + 4, '\0');
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
inline void put16(std::string& s, size_t at, uint16_t v) {
  if (s.size() < at + 2) s.resize(at + 2, '\0');
  s[at] = static_cast<char>(v >> 8);
  s[at + 1] = static_cast<char>(v);
}
inline uint32_t get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}
inline std::string be32(uint32_t v) {
  std::string s;
  put32(s, 0, v);
  return s;
}

using Item = std::pair<uint32_t, std::string>;

// An EXTH block: head, items, zero padding to 4.
inline std::string exth_block(const std::vector<Item>& items) {
  std::string body;
  for (const Item& item : items) {
    body += be32(item.first) + be32(static_cast<uint32_t>(8 + item.second.size())) + item.second;
  }
  size_t total = 12 + body.size();
  const size_t padding = (4 - total % 4) % 4;
  return "EXTH" + be32(static_cast<uint32_t>(total + padding)) +
         be32(static_cast<uint32_t>(items.size())) + body + std::string(padding, '\0');
}

// Record 0 of a container book: text header, main header of header_length
// bytes (every index field 0xFFFFFFFF), then, from version 4 with items,
// the EXTH block (flag 0x40), then the title.
struct Record0 {
  uint32_t version = 6;
  uint32_t header_length = 232;
  uint32_t encoding = 65001;
  uint16_t compression = 1;
  uint32_t text_length = 10000;
  uint16_t record_count = 3;
  uint16_t record_size = 4096;
  uint32_t content_code = 2;
  std::string title = "Full Title";
  bool with_exth = true;
  std::vector<Item> items;

  std::string bytes() const {
    std::string s(16 + header_length, '\0');
    put16(s, 0, compression);
    put32(s, 4, text_length);
    put16(s, 8, record_count);
    put16(s, 10, record_size);
    s.replace(16, 4, "TAVO");
    auto put = [&](size_t at, uint32_t v) {
      if (at + 4 <= s.size()) put32(s, at, v);
    };
    put(20, header_length);
    put(24, content_code);
    put(28, encoding);
    put(32, 0xCAFE0001);
    put(36, version);
    for (size_t at = 40; at < 80; at += 4) put(at, 0xFFFFFFFF);
    put(80, 0);
    put(108, record_count + 1);
    put(128, with_exth && version >= 4 ? 0x40 : 0);
    for (size_t at : {164u, 192u, 232u, 244u}) put(at, 0xFFFFFFFF);
    put(196, 1);
    if (with_exth && version >= 4) s += exth_block(items);
    put(84, static_cast<uint32_t>(s.size()));
    put(88, static_cast<uint32_t>(title.size()));
    s += title + std::string(2, '\0');
    s.resize((s.size() + 3) & ~size_t{3}, '\0');
    return s;
  }
};

// A scratch record database in memory holding the records.
inline std::unique_ptr<PalmDatabase> memory_db(const char* type, const char* creator,
                                               const std::vector<std::string>& records) {
  constexpr uint32_t kScratchWritable = OPEN_SCRATCH_WRITABLE;
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      nullptr, kScratchWritable, f_four_char_code(creator), f_four_char_code(type), nullptr);
  if (!db) return nullptr;
  for (size_t i = 0; i < records.size(); ++i) {
    const auto n = static_cast<uint32_t>(records[i].size());
    PalmRecord* record = db->NewRecord(static_cast<uint16_t>(i), n);
    if (!record) return nullptr;
    if (n) (void)record->Write(0, records[i].data(), n);  // a new record holds n bytes
    db->ReleaseRecord(record, true);
  }
  return db;
}

// A book database: record 0 and count text records of filler bytes.
inline std::unique_ptr<PalmDatabase> book_db(const std::string& record0, uint16_t count = 3,
                                             const char* type = "BOOK",
                                             const char* creator = "TAVO") {
  std::vector<std::string> records{record0};
  for (uint16_t i = 0; i < count; ++i) records.push_back(std::string(4096, 'a'));
  return memory_db(type, creator, records);
}

inline const uint8_t* u8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

}  // namespace booktest
