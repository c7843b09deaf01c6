// Test support for reading book text: opening a book over records, reading
// all of a flow through get_buffer, and writers of trailing entries and
// stop-bit integers of their own (kept apart from the reader).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BookTestSupport.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"

namespace textbook {

// Forward stop-bit integer: groups most significant first, last byte marked.
inline std::string stop_bit(uint32_t value) {
  std::string groups(1, static_cast<char>(value & 0x7F));
  for (value >>= 7; value; value >>= 7)
    groups.insert(groups.begin(), static_cast<char>(value & 0x7F));
  groups.back() = static_cast<char>(groups.back() | 0x80);
  return groups;
}

// payload followed by the entry's size (size bytes included), the first
// size byte marked.
inline std::string trailing_entry(const std::string& payload) {
  uint32_t k = 1;
  while (payload.size() + k >= (uint64_t{1} << (7 * k))) ++k;
  const uint32_t size = static_cast<uint32_t>(payload.size()) + k;
  std::string bytes;
  for (uint32_t i = k; i > 0; --i) bytes += static_cast<char>((size >> (7 * (i - 1))) & 0x7F);
  bytes[0] = static_cast<char>(bytes[0] | 0x80);
  return payload + bytes;
}

// Record 0 of a container book with the fields these tests set.
struct TextHeader {
  uint32_t version = 6;
  uint32_t encoding = 65001;
  uint16_t compression = 1;  // 1 none, 2 PalmDOC, 0x4448 Huffdic
  uint32_t text_length = 0;
  uint16_t record_count = 1;
  uint16_t record_size = 4096;
  uint32_t extra_flags = 0;
  uint32_t fdst_record = 0xFFFFFFFF;
  uint32_t flow_count = 1;
  uint32_t huff_record = 0xFFFFFFFF;
  uint32_t huff_count = 0;
  uint32_t datp_record = 0xFFFFFFFF;

  std::string bytes() const {
    booktest::Record0 r;
    r.version = version;
    r.header_length = version >= 8   ? 264
                      : version >= 5 ? 232
                      : version >= 4 ? 208
                      : version >= 3 ? 116
                                     : 20;
    r.encoding = encoding;
    r.compression = compression;
    r.text_length = text_length;
    r.record_count = record_count;
    r.record_size = record_size;
    r.with_exth = false;
    std::string s = r.bytes();
    auto put = [&](size_t at, uint32_t v) {
      if (at + 4 <= 16 + r.header_length) booktest::put32(s, at, v);
    };
    put(112, huff_record);
    put(116, huff_count);
    put(120, datp_record);
    put(192, fdst_record);
    put(196, flow_count);
    put(240, extra_flags);
    return s;
  }
};

// A book over records (record 0 first); the book owns the database.
inline std::unique_ptr<EBookPDB> open_book(const std::vector<std::string>& records,
                                           EOpenError expected = OPEN_OK, const char* type = "BOOK",
                                           const char* creator = "TAVO") {
  auto book = std::make_unique<EBookPDB>();
  std::unique_ptr<PalmDatabase> db = booktest::memory_db(type, creator, records);
  EXPECT_TRUE(db);
  EXPECT_EQ(book->open(db.release(), true, 1252), expected);
  return book;
}

// The text of a flow read buffer after buffer; ok tells whether the whole
// flow was read.
inline std::string read_flow(EBookPDB& book, uint32_t flow, bool raw, bool* ok = nullptr) {
  std::string text;
  BookRange range;
  bool whole = book.get_flow_range(flow, range);
  int32_t position = 0;
  while (whole && position < range.end - range.start) {
    EBookBase::SBuffer buffer;
    if (!book.get_buffer(position, buffer, flow, raw)) {
      whole = false;
      break;
    }
    EXPECT_EQ(buffer.position, position);
    text.append(reinterpret_cast<const char*>(buffer.data), buffer.length);
    book.free_buffer(buffer.id);
    if (buffer.positions == 0) {
      whole = false;
      break;
    }
    position += static_cast<int32_t>(buffer.positions);
    if (flow == 0) range.end = book.size();
  }
  if (ok) *ok = whole;
  return text;
}

}  // namespace textbook
