/*
 * Decides from a database's type and creator codes, then from the bytes of its record 0, whether
 * it holds a book, and reports the version and content code. The container branch passes through
 * read_main_header, which checks the header's length before the caller gets a pointer into record
 * 0; the plain-text branch reads fixed fields only.
 */
#include "TavoFormat/EBookSecurity.h"

#include <cstdint>

#include "Foundation/BookBytes.h"
#include "Foundation/PalmDatabase.h"

namespace {

constexpr uint32_t kTextHeaderSize = 16;
constexpr uint32_t kShortBookRecord0 = 39;
constexpr uint32_t kPlainTextMinimum = 14;
constexpr uint32_t kPlainTextMarkedMinimum = 167;

// A container book's main header: version and content code.
bool read_main_header(const BookBytes& record, int32_t& version, uint32_t& content_code) {
  if (!record.matches(16, "TAVO", 4)) return false;
  const uint32_t header_length = record.u32(20);
  // The sum is made in 64 bits: in 32 bits a stored length of 0xFFFFFFF8 plus 16 would wrap to 8
  // and pass the test.
  if (kTextHeaderSize + uint64_t{header_length} > record.size()) return false;
  content_code = record.u32(24);
  // A header below 24 bytes ends before offset 40, so the version word at 36 to 39 is not part of
  // it.
  if (header_length < 24) {
    version = 2;
    return true;
  }
  const uint32_t stored = record.u32(36);
  if (stored < 2) return false;
  if (stored >= 3 && header_length < 116) return false;
  if (stored >= 4 && header_length < 208) return false;
  if (stored >= 6 && header_length < 228) return false;
  version = stored > INT32_MAX ? INT32_MAX : static_cast<int32_t>(stored);
  return true;
}

}  // namespace

bool EBookSecurity::get_book_info(PalmDatabase* database, const uint8_t* record0, uint32_t length,
                                  int32_t& version, uint32_t& content_code,
                                  const uint8_t*& main_header) {
  main_header = nullptr;
  uint32_t type = 0;
  uint32_t creator = 0;
  if (!database || !database->DatabaseInfo(nullptr, nullptr, nullptr, &type, &creator))
    return false;
  const BookBytes record(record0, length);
  if (type == f_four_char_code("BOOK") && creator == f_four_char_code("TAVO")) {
    if (record.size() < kTextHeaderSize) return false;
    if (record.size() <= kShortBookRecord0) return true;
    if (!read_main_header(record, version, content_code)) return false;
    main_header = record0 + 16;
    return true;
  }
  if (type == f_four_char_code("TEXt") && creator == f_four_char_code("REAd")) {
    // This test comes first, so a 14 at offset 150 settles the answer whatever the word at offset
    // 12 holds.
    if (record.size() >= kPlainTextMarkedMinimum && record.u8(150) == 14) {
      content_code = 2;
      version = 1;
      return true;
    }
    if (record.size() < kPlainTextMinimum) return false;
    const bool marked = record.u16(12) == 1;
    version = marked ? 1 : 0;
    content_code = marked ? 2 : 3;
    return true;
  }
  return false;
}
