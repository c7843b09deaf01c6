// Recognition of a version-7 book: whether a record database with its
// record 0 is a book, its format version and content code.
//
// Accepted databases (type, creator as four raw bytes):
//   "BOOK"/"TAVO"  container book with a main header at offset 16
//   "TEXt"/"REAd"  plain text book, no main header
//
// Record 0 fields that recognition reads (big-endian):
//
//   offset  size  meaning
//   12      u16   plain text: 1 gives version 1 and content code 2
//   150     u8    plain text, record of 167 bytes or more: 14 gives version 1
//   16      4     "TAVO"
//   20      u32   main header length (below 24: version 2)
//   24      u32   type: the content code
//   36      u32   format version (2 or more); needs a main header of at least
//                 116 bytes for version 3+, 208 for 4+, 228 for 6+
//
// Stateless; thread safety as the database's.
#pragma once

#include <cstdint>

class PalmDatabase;

class EBookSecurity {
 public:
  // Recognises a book from its database and the bytes of its record 0.
  // True for a book: version and content_code are set (a "BOOK" record 0 of
  // 16 to 39 bytes is accepted with neither touched), main_header points at
  // record0 + 16 for container books and is null otherwise. The main header
  // must lie inside record 0. False when the database's info cannot be
  // read, for another type or creator, a missing magic, a version below 2,
  // a main header too short for its version, or a record 0 too short for
  // its fixed fields (16 bytes for "BOOK", 14 for "TEXt").
  [[nodiscard]] static bool get_book_info(PalmDatabase* database, const uint8_t* record0,
                                          uint32_t length, int32_t& version, uint32_t& content_code,
                                          const uint8_t*& main_header);
};
