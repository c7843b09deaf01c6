// Opening a book: recognition of the database and record 0, the header
// fields and EXTH items the book keeps, the open errors, and the static
// readers that work without opening the book.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BookTestSupport.h"
#include "Foundation/Memory.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/EBookSecurity.h"

using namespace booktest;

namespace {

// The book is kept even when the open fails, so a test can still ask it for its state, such as
// get_open_error(). The pointer is not null after open_book.
struct Opened {
  EOpenError error;
  std::unique_ptr<EBookPDB> book;
};

// Opens a book over db (owned by the book).
Opened open_book(std::unique_ptr<PalmDatabase> db, int32_t default_encoding = 1252) {
  Opened result{OPEN_OK, std::make_unique<EBookPDB>()};
  // release() gives up the database before the result of open is known, so no test has to free it,
  // whether the open succeeds or fails.
  result.error = result.book->open(db.release(), true, default_encoding);
  return result;
}

Opened open_record0(const std::string& record0, uint16_t text_records = 3,
                    const char* type = "BOOK", const char* creator = "TAVO") {
  return open_book(book_db(record0, text_records, type, creator));
}

// Copies by pointer and byte count, so the result does not depend on a terminator and an empty
// title gives "".
std::string title_of(const EBookPDB& book) {
  const String& t = book.get_full_title();
  return std::string(reinterpret_cast<const char*>(t.to_bytes()), t.nb_bytes());
}

// A plain text record 0 of n bytes: record size 4096, header word at 12.
std::string plain_record0(size_t n, uint16_t word) {
  // n must be at least 12, because the fields up to the record size at 10 are written
  // unconditionally. The word at 12 takes bytes 12 and 13, hence the test for 14.
  std::string s(n, '\0');
  put16(s, 0, 1);
  put32(s, 4, 8000);
  put16(s, 8, 2);
  put16(s, 10, 4096);
  if (n >= 14) put16(s, 12, word);
  return s;
}

}  // namespace

TEST(EBookPDBOpen, PlainTextBooks) {
  {
    // A record 0 of exactly 16 bytes is the text header alone, the shortest that opens. The values
    // expected below are therefore the ones a book has without a main header.
    Opened o = open_record0(plain_record0(16, 0), 2, "TEXt", "REAd");
    ASSERT_EQ(o.error, OPEN_OK);
    EXPECT_EQ(o.book->get_file_format_version(), 0);
    EXPECT_EQ(o.book->get_qlv_content_code(), 3u);
    EXPECT_EQ(o.book->find_content_type(), 1);  // detected: no tag in the text
    EXPECT_EQ(o.book->get_embedded_base(), 2);  // after the text records
    EXPECT_EQ(o.book->get_encoding(), 1252);    // the default: no main header
    EXPECT_EQ(o.book->get_random_id(), 0xFFFFFFFFu);
  }
  {
    Opened o = open_record0(plain_record0(16, 1), 2, "TEXt", "REAd");
    ASSERT_EQ(o.error, OPEN_OK);
    EXPECT_EQ(o.book->get_file_format_version(), 1);
    EXPECT_EQ(o.book->find_content_type(), 2);
  }
  {
    // The word at 12 stays 0, which gave version 0 above, so version 1 must come from byte 150 of
    // this longer record.
    std::string marked = plain_record0(167, 0);
    marked[150] = 14;
    Opened o = open_record0(marked, 2, "TEXt", "REAd");
    ASSERT_EQ(o.error, OPEN_OK);
    EXPECT_EQ(o.book->get_file_format_version(), 1);
  }
  // 13 bytes are less than the 16-byte text header, so the right type and creator do not help.
  EXPECT_EQ(open_record0(plain_record0(13, 0), 2, "TEXt", "REAd").error, OPEN_NOT_A_DATABASE);
}

// Content code 3: markup when the first tag of the text is HTML, plain text
// otherwise (another first tag, or no tag at all).
TEST(EBookPDBOpen, ContentTypeOfAPlainTextBookIsDetectedFromItsText) {
  const struct {
    const char* text;
    int32_t type;
  } cases[] = {
      {"  <html><body>Hello</body></html>", 2},
      {"<HTML>x", 2},
      {"<p>Hello</p>", 1},
      {"Hello <html>", 1},
      {"", 1},
  };
  // Leading spaces are skipped and the case of the tag does not matter, but other text before it
  // does: "Hello <html>" is plain text although its first tag is HTML.
  for (const auto& c : cases) {
    std::string record0 = plain_record0(16, 0);
    // The length and the single text record match the text in record 1, so the empty case is a
    // book with a text length of 0 and an empty record.
    put32(record0, 4, static_cast<uint32_t>(std::strlen(c.text)));
    put16(record0, 8, 1);
    Opened o = open_book(memory_db("TEXt", "REAd", {record0, c.text}));
    ASSERT_EQ(o.error, OPEN_OK) << c.text;
    EXPECT_EQ(o.book->find_content_type(), c.type) << c.text;
    EXPECT_EQ(o.book->find_content_type(), c.type) << c.text;  // kept
  }
}

// Each version has its own minimum header length, tested on both sides for 3 (116), 4 (208) and 6
// (228). Versions 0 and 1 are refused even with 232 bytes. The version is compared as unsigned:
// 0xFFFFFFFF is too new, not a negative number that would pass for an old one.
TEST(EBookPDBOpen, RecognitionByVersionAndHeaderLength) {
  struct Case {
    uint32_t version;
    uint32_t header_length;
    EOpenError error;
  } cases[] = {
      {2, 24, OPEN_OK},
      {3, 116, OPEN_OK},
      {3, 115, OPEN_NOT_A_DATABASE},
      {4, 208, OPEN_OK},
      {4, 207, OPEN_NOT_A_DATABASE},
      {5, 208, OPEN_OK},
      {6, 228, OPEN_OK},
      {6, 227, OPEN_NOT_A_DATABASE},
      {8, 264, OPEN_OK},
      {1, 232, OPEN_NOT_A_DATABASE},
      {0, 232, OPEN_NOT_A_DATABASE},
      {9, 232, OPEN_VERSION_TOO_NEW},
      {0xFFFFFFFF, 232, OPEN_VERSION_TOO_NEW},
  };
  for (const Case& c : cases) {
    Record0 r;
    r.version = c.version;
    r.header_length = c.header_length;
    Opened o = open_record0(r.bytes());
    EXPECT_EQ(o.error, c.error) << "version " << c.version << " length " << c.header_length;
    if (c.error == OPEN_OK) {
      EXPECT_EQ(o.book->get_file_format_version(), int32_t(c.version));
    }
  }
}

// The main header starts at byte 16, so 20 bytes end at 36, just where the version field begins.
// The title fields at 84 and 88 and the index at 40 lie outside as well, and the embedded base
// falls back to the count of text records.
TEST(EBookPDBOpen, ShortMainHeaderIsVersion2WithoutIndexOrTitle) {
  Record0 r;
  r.header_length = 20;
  r.version = 7;  // at 36, beyond a 20-byte header: not read
  Opened o = open_record0(r.bytes());
  ASSERT_EQ(o.error, OPEN_OK);
  EXPECT_EQ(o.book->get_file_format_version(), 2);
  EXPECT_EQ(title_of(*o.book), "");
  EXPECT_EQ(o.book->get_default_index_id(0), 0xFFFF);
  EXPECT_EQ(o.book->get_embedded_base(), 3);
}

TEST(EBookPDBOpen, Version6ReadsDefaultIndex4OnlyFrom232Bytes) {
  // Offsets count from the start of record 0 and the header starts at 16. Length 228 ends at 244,
  // enough for the flags at 240 to 243. The index at 244 to 247 needs 232; with 231 its last byte
  // is outside, so the whole field counts as absent.
  for (uint32_t length : {228u, 231u, 232u}) {
    Record0 r;
    r.header_length = length;
    std::string s = r.bytes();
    put32(s, 240, 0x6);
    put32(s, 244, 0x0042);
    Opened o = open_record0(s);
    ASSERT_EQ(o.error, OPEN_OK) << length;
    EXPECT_EQ(o.book->get_extra_data_flags(), 6u) << length;
    EXPECT_TRUE(o.book->has_non_crossables());
    EXPECT_EQ(o.book->get_default_index_id(4), length >= 232 ? 0x42 : 0xFFFF) << length;
  }
}

TEST(EBookPDBOpen, TextRecordSizeLimits) {
  for (uint16_t size : {255, 256, 32768, 32769, 0}) {
    Record0 r;
    r.record_size = size;
    // Both limits are inclusive. A size of 0 is refused like any other below 256.
    const bool ok = size >= 256 && size <= 32768;
    Opened o = open_record0(r.bytes());
    EXPECT_EQ(o.error, ok ? OPEN_OK : OPEN_BAD_TEXT_RECORD_SIZE) << size;
    // The book remembers the error it returned, for failed opens too.
    EXPECT_EQ(o.book->get_open_error(), o.error);
  }
}

TEST(EBookPDBOpen, CompressionFromTheHeaderOrGuessed) {
  struct Case {
    const char* what;
    char b0, b1;
    uint32_t version;
    std::string record1;
    EBookPDB::ECompression expected;
  } cases[] = {
      {"byte 1 = 1", 0, 1, 6, "", EBookPDB::COMPRESSION_NONE},
      {"byte 1 = 2 whatever byte 0", 'D', 2, 6, "", EBookPDB::COMPRESSION_PALMDOC},
      {"DH from version 3", 'D', 'H', 3, "", EBookPDB::COMPRESSION_HUFFDIC},
      // Version 2: guessed. 4096 literal bytes decode to 4096: PalmDOC.
      {"DH at version 2, text decodes to a record", 'D', 'H', 2, std::string(4096, 'x'),
       EBookPDB::COMPRESSION_PALMDOC},
      {"unknown kind, text decodes short", 0, 7, 6, std::string(100, 'x'),
       EBookPDB::COMPRESSION_NONE},
      // Literal runs 0x08 + 8 bytes decode 8 bytes from 9: 455 runs and one
      // 0xC1 pair give 455 * 8 + 2 = 3642... use runs to reach 4095.
  };
  // When the header names a known kind, the text must not matter. The "byte 1 = 1" case shows it:
  // its record 1 is 4096 literal bytes, which a guess would take for PalmDOC, yet the result is no
  // compression.
  for (const Case& c : cases) {
    Record0 r;
    r.version = c.version;
    // 24 bytes end the main header at 16 + 24 = 40, right after the version field at 36.
    r.header_length = c.version == 2 ? 24 : 232;
    std::string s = r.bytes();
    s[0] = c.b0;
    s[1] = c.b1;
    std::vector<std::string> records{s};
    // An empty record1 means that the case does not depend on the text; it gets a full record of
    // literals instead.
    if (!c.record1.empty())
      records.push_back(c.record1);
    else
      records.push_back(std::string(4096, 'a'));
    Opened o = open_book(memory_db("BOOK", "TAVO", records));
    ASSERT_EQ(o.error, OPEN_OK) << c.what;
    EXPECT_EQ(o.book->get_compression(), c.expected) << c.what;
  }
}

// Byte 1 = 9 is no known kind, so both halves of this test go through the guess.
TEST(EBookPDBOpen, GuessNeedsRecord1AndSkipsARecord0OfRecordSize) {
  Record0 r;
  std::string s = r.bytes();
  s[1] = 9;
  // The database holds record 0 alone, so there is no text to decode and the open fails instead of
  // assuming a compression.
  EXPECT_EQ(open_book(memory_db("BOOK", "TAVO", {s})).error, OPEN_NOT_A_DATABASE);
  // Record 0 one byte below the record size: no compression whatever record 1 holds.
  Record0 sized;
  sized.record_size = 1024;
  std::string t = sized.bytes();
  t.resize(1023, '\0');
  t[1] = 9;
  // The 1024 literal bytes decode to exactly one record of 1024, which would otherwise mean
  // PalmDOC. Getting no compression shows that the size of record 0 is looked at first.
  Opened o = open_book(memory_db("BOOK", "TAVO", {t, std::string(1024, 'x')}));
  ASSERT_EQ(o.error, OPEN_OK);
  EXPECT_EQ(o.book->get_compression(), EBookPDB::COMPRESSION_NONE);
}

// Each field gets a different value, so a read from the wrong offset shows up as the wrong number.
// The fields are 32 bits wide in the record, while index numbers are returned as their low 16
// bits.
TEST(EBookPDBOpen, HeaderFieldsOfVersion3To6) {
  Record0 r;
  std::string s = r.bytes();
  put32(s, 40, 0x00010007);  // default index 0: low 16 bits
  put32(s, 48, 12);
  put32(s, 56, 20);
  put32(s, 72, 25);          // extra 4 = default index 5
  put32(s, 80, 30);          // record base
  put32(s, 92, 0xFFFFFFFF);  // language none: 0
  put32(s, 96, 9);
  put32(s, 100, 0x0C);
  put32(s, 104, 5);
  put32(s, 108, 41);
  put32(s, 128, 0x40 | 0x2 | 0x8 | 0x80 | 0x100 | 0x200);
  put32(s, 164, 13);
  put32(s, 232, 14);
  Opened o = open_record0(s);
  ASSERT_EQ(o.error, OPEN_OK);
  EBookPDB& b = *o.book;
  EXPECT_EQ(b.get_default_index_id(0), 7);
  EXPECT_EQ(b.get_default_index_id(7), 12);
  EXPECT_EQ(b.get_default_index_id(5), 25);
  EXPECT_EQ(b.get_default_index_id(2), 13);
  EXPECT_EQ(b.get_default_index_id(8), 14);
  EXPECT_EQ(b.get_default_index_id(10), 30);
  // Index 11 has no value in this header; 0xFFFF stands for no index.
  EXPECT_EQ(b.get_default_index_id(11), 0xFFFF);
  uint16_t in = 1, out = 1;
  b.get_dictionary_info(in, out);
  EXPECT_EQ(in, 9);
  EXPECT_EQ(out, 0x0C);
  EXPECT_EQ(b.get_min_file_format_version(), 5u);
  // The field at 108 holds 41 and the base is one less, 40, because it does not count record 0. It
  // takes precedence over the count of text records, which is 3.
  EXPECT_EQ(b.get_embedded_base(), 40);
  EXPECT_TRUE(b.is_scripting_always_authorized());
  EXPECT_FALSE(b.want_keep_last_page());
  EXPECT_TRUE(b.has_precise_lang_tagging());
  EXPECT_TRUE(b.contains_audio_media());
  EXPECT_TRUE(b.contains_video_media());
  EXPECT_EQ(b.get_random_id(), 0xCAFE0001u);
  EXPECT_EQ(b.get_text_record_count(), 3);
  EXPECT_EQ(b.size(), 10000);
  EXPECT_EQ(title_of(b), "Full Title");
  EXPECT_EQ(b.get_header_issues(), 0u);
}

// A title out of range costs only the title: the book opens, the title is empty and an issue bit
// is set. Offset 0 means that there is no title, so it sets no bit.
TEST(EBookPDBOpen, TitleOutsideRecord0IsNotReadAndIsNoted) {
  const std::string good = Record0().bytes();
  struct Case {
    const char* what;
    uint32_t offset, length;
    uint32_t issues;
  } cases[] = {
      {"offset 0", 0, 10, 0},
      {"past the end", static_cast<uint32_t>(good.size()) - 4, 10, EBookPDB::HEADER_TITLE_OUTSIDE},
      {"sum wraps around", 0xFFFFFFF0, 0x20, EBookPDB::HEADER_TITLE_OUTSIDE},
  };
  for (const Case& c : cases) {
    std::string s = good;
    put32(s, 84, c.offset);
    put32(s, 88, c.length);
    Opened o = open_record0(s);
    ASSERT_EQ(o.error, OPEN_OK) << c.what;
    EXPECT_EQ(title_of(*o.book), "") << c.what;
    EXPECT_EQ(o.book->get_header_issues(), c.issues) << c.what;
  }
}

TEST(EBookPDBOpen, ExthItemsKeptByTheBook) {
  Record0 r;
  // 201 has a bit above the low 16, so the cover must come out as 5. 203 counts as true for any
  // nonzero value: 0x100 has a zero low byte and would be lost if it were narrowed to 8 bits. For
  // 300, 32 bytes is the shortest signature accepted.
  r.items = {{200, "Tiny"},      {201, be32(0x00010005)}, {202, be32(6)},
             {203, be32(0x100)}, {116, be32(1234)},       {300, std::string(32, 's')}};
  Opened o = open_record0(r.bytes());
  ASSERT_EQ(o.error, OPEN_OK);
  StrDescriptor shorter;
  ASSERT_TRUE(o.book->get_very_short_book_title(shorter));
  EXPECT_EQ(shorter.cpp_str(), "Tiny");
  uint16_t cover = 0, second = 0;
  bool flag = false;
  EXPECT_TRUE(o.book->get_cover_info(cover, second, flag));
  EXPECT_EQ(cover, 5);
  EXPECT_EQ(second, 6);
  EXPECT_TRUE(flag);
  EXPECT_EQ(o.book->get_nrvn_start_reading_location(), 1234);
  uint32_t length = 0;
  const uint8_t* signature = o.book->get_required_font_signature(length);
  ASSERT_NE(signature, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(signature), length), std::string(32, 's'));
}

TEST(EBookPDBOpen, ItemsOfTheWrongLengthAreIgnored) {
  Record0 r;
  // 201 has 3 bytes and 116 has 5 instead of 4, and 300 is one byte short of 32. Item 203 has the
  // right length and holds 0, which means false.
  r.items = {{201, "abc"}, {203, be32(0)}, {116, "12345"}, {300, std::string(31, 's')}};
  Opened o = open_record0(r.bytes());
  ASSERT_EQ(o.error, OPEN_OK);
  uint16_t cover = 0, second = 0;
  // Starts as true, so the false expected below shows that the call wrote it.
  bool flag = true;
  o.book->get_cover_info(cover, second, flag);
  EXPECT_EQ(cover, 0xFFFF);
  EXPECT_FALSE(flag);
  EXPECT_EQ(o.book->get_nrvn_start_reading_location(), -1);
  // Without a signature the length is left as the caller set it, so callers have to test the
  // pointer and not the length.
  uint32_t length = 77;
  EXPECT_EQ(o.book->get_required_font_signature(length), nullptr);
  EXPECT_EQ(length, 77u);
  StrDescriptor shorter;
  EXPECT_FALSE(o.book->get_very_short_book_title(shorter));
}

// The font signature must not point into record 0, which the book
// releases after opening: it stays the same when the database's record 0
// changes or goes.
TEST(EBookPDBOpen, FontSignatureOutlivesRecord0) {
  Record0 r;
  r.items = {{300, std::string(40, 'F')}};
  std::unique_ptr<PalmDatabase> db = book_db(r.bytes());
  // Taken before release() so the test can still reach the database. It stays valid as long as
  // book, which owns the database, is alive.
  PalmDatabase* raw = db.get();
  EBookPDB book;
  ASSERT_EQ(book.open(db.release(), true, 65001), OPEN_OK);
  PalmRecord* record0 = raw->GetRecord(0, true);
  ASSERT_NE(record0, nullptr);
  const std::string other(record0->GetSize(), 'Z');
  // The whole record is overwritten first, then shrunk to 8 bytes below. A signature still
  // pointing into record 0 would read Z bytes or memory that is no longer part of the record.
  ASSERT_TRUE(record0->Write(0, other.data(), static_cast<uint32_t>(other.size())));
  raw->ReleaseRecord(record0, true);
  ASSERT_TRUE(raw->ResizeRecord(0, 8));
  uint32_t length = 0;
  const uint8_t* signature = book.get_required_font_signature(length);
  ASSERT_NE(signature, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(signature), length), std::string(40, 'F'));
}

TEST(EBookPDBOpen, DamagedExthStillOpensAndIsNoted) {
  Record0 r;
  r.items = {{200, "Tiny"}, {116, be32(9)}};
  std::string s = r.bytes();
  // 16 bytes of text header, 232 of main header, 12 of EXTH header and 4 of item type lead to the
  // length word at 264. An item of length 0 gives no way to step to the next one, so the intact
  // item 116 behind it is lost too.
  put32(s, 16 + 232 + 12 + 4, 0);  // first item of length 0
  Opened o = open_record0(s);
  ASSERT_EQ(o.error, OPEN_OK);
  EXPECT_EQ(o.book->get_header_issues(), uint32_t{EBookPDB::HEADER_EXTH_DAMAGED});
  StrDescriptor shorter;
  EXPECT_FALSE(o.book->get_very_short_book_title(shorter));
  EXPECT_EQ(o.book->get_nrvn_start_reading_location(), -1);
}

// Type and creator have to match as a pair: TEXt and TAVO each occur in books, but not together. A
// missing database has its own error, while a database without record 0 is simply not a book.
TEST(EBookPDBOpen, NotBooks) {
  EXPECT_EQ(open_record0(Record0().bytes(), 3, "BOOK", "OTHR").error, OPEN_NOT_A_DATABASE);
  EXPECT_EQ(open_record0(Record0().bytes(), 3, "TEXt", "TAVO").error, OPEN_NOT_A_DATABASE);
  std::string no_magic = Record0().bytes();
  // The second byte of the identifier with which the main header starts at 16.
  no_magic[17] = 'x';
  EXPECT_EQ(open_record0(no_magic).error, OPEN_NOT_A_DATABASE);
  EXPECT_EQ(open_book(memory_db("BOOK", "TAVO", {})).error, OPEN_NOT_A_DATABASE);
  EBookPDB book;
  EXPECT_EQ(book.open(nullptr, true, 65001), OPEN_NO_DATABASE);
  std::string long_header = Record0().bytes();
  // In 32 bits 16 + 0xFFFFFFF0 wraps around to 0, so a check that adds the two without care would
  // accept this length.
  put32(long_header, 20, 0xFFFFFFF0);  // main header longer than record 0
  EXPECT_EQ(open_record0(long_header).error, OPEN_NOT_A_DATABASE);
}

TEST(EBookPDBOpen, ShortContainerRecord0) {
  // 16 to 39 bytes: accepted without a main header, version 0.
  std::string small(32, '\0');
  put16(small, 0, 1);
  put32(small, 4, 100);
  put16(small, 8, 1);
  put16(small, 10, 4096);
  // Type and creator are those of a container here, not of a plain text book. Without a main
  // header there is no encoding field, so the default passed to open applies.
  Opened o = open_record0(small, 1);
  ASSERT_EQ(o.error, OPEN_OK);
  EXPECT_EQ(o.book->get_file_format_version(), 0);
  EXPECT_EQ(o.book->get_encoding(), 1252);
  // Shorter than the 16-byte text header: refused.
  EXPECT_EQ(open_record0(small.substr(0, 15), 1).error, OPEN_NOT_A_DATABASE);
  EXPECT_EQ(open_record0(std::string(), 1).error, OPEN_NOT_A_DATABASE);
}

// Every prefix of a full record 0 opens with a result and reads nothing
// past the prefix (the sanitizer build checks the reads).
TEST(EBookPDBOpen, EveryTruncationOfRecord0OpensOrFails) {
  Record0 r;
  r.items = {{100, "Author"}, {200, "T"}, {300, std::string(40, 's')}, {116, be32(3)}};
  const std::string full = r.bytes();
  // Both ends are included: the empty record and the complete one. From 40 bytes on, enough to
  // reach past the version field, either result is allowed.
  for (size_t n = 0; n <= full.size(); ++n) {
    Opened o = open_record0(full.substr(0, n));
    // Below the 16-byte text header: refused; 16 to 39 bytes: a container
    // record 0 without main header.
    if (n < 16) {
      EXPECT_NE(o.error, OPEN_OK) << n;
    } else if (n < 40) {
      EXPECT_EQ(o.book->get_file_format_version(), 0) << n;
    }
    if (o.error == OPEN_OK) {
      // "Full Title" has 10 bytes. A longer title would mean that bytes beyond it were taken in.
      EXPECT_LE(title_of(*o.book).size(), 10u);
    }
  }
}

TEST(EBookPDBOpen, AllocationFailureDuringOpenKeepsTheBookUsable) {
  Record0 r;
  r.items = {{200, "Tiny"}, {300, std::string(40, 's')}};
  // A different n places the failure at a different point of the open.
  for (long n = 0; n < 40; ++n) {
    std::unique_ptr<PalmDatabase> db = book_db(r.bytes());
    EBookPDB book;
    EOpenError error;
    {
      // The scope covers open alone. The database is built before it and the book destroyed after
      // it, so neither is affected by the failure.
      AllocationFailureScope fail(n);
      error = book.open(db.release(), true, 65001);
    }
    // OPEN_OK is accepted because the open may finish despite n. What must not happen is that a
    // lack of memory is reported as damage, such as OPEN_NOT_A_DATABASE.
    EXPECT_TRUE(error == OPEN_OK || error == OPEN_NO_MEMORY) << n;
  }
}

TEST(EBookPDBStatic, BookExtraInfo) {
  Record0 r;
  // Repeated items are treated by type. 100 and 105 are joined with "; ", and the empty 100 at the
  // end adds no separator. For 101 and 201 the first one wins, giving P1 and 3. Item 202 is
  // absent, so the second cover is 0xFFFF.
  r.items = {{100, "A"},     {101, "P1"},     {100, "B"},     {101, "P2"},    {105, "x"},
             {105, "y"},     {113, "CTID"},   {115, be32(1)}, {201, be32(3)}, {201, be32(9)},
             {203, be32(1)}, {420, be32(77)}, {501, "EBOK"},  {503, "Title"}, {100, ""}};
  std::unique_ptr<PalmDatabase> db = book_db(r.bytes());
  EBookPDB::SBookExtraInfo info;
  ASSERT_TRUE(EBookPDB::get_book_extra_info(db.get(), info));
  EXPECT_TRUE(info.author == u"A; B");
  EXPECT_EQ(info.author.get_encoding(), 65002);
  EXPECT_TRUE(info.publisher == u"P1");
  EXPECT_TRUE(info.text105 == u"x; y");
  EXPECT_TRUE(info.ctid == u"CTID");
  EXPECT_TRUE(info.text501 == u"EBOK");
  EXPECT_TRUE(info.title == u"Title");
  EXPECT_TRUE(info.sample);
  EXPECT_EQ(info.cover, 3);
  EXPECT_EQ(info.second_cover, 0xFFFF);
  EXPECT_TRUE(info.flag203);
  EXPECT_EQ(info.number420, 77u);
}

TEST(EBookPDBStatic, BookExtraInfoConvertsFromTheBookEncoding) {
  Record0 r;
  r.encoding = 1252;
  // The byte 0xE9 is an accented e in code page 1252 but not valid on its own in UTF-8, so the
  // expected name comes out only if the encoding of the book is used.
  r.items = {{100, "Jos\xe9"}};
  std::unique_ptr<PalmDatabase> db = book_db(r.bytes());
  EBookPDB::SBookExtraInfo info;
  ASSERT_TRUE(EBookPDB::get_book_extra_info(db.get(), info));
  EXPECT_TRUE(info.author == u"Jos\u00e9");
}

// A false result leaves the "none" values in info: 0xFFFF for the cover and 0xFFFFFFFF for
// number420.
TEST(EBookPDBStatic, BookExtraInfoNeedsABlock) {
  EBookPDB::SBookExtraInfo info;
  EXPECT_FALSE(EBookPDB::get_book_extra_info(nullptr, info));
  Record0 r;
  r.with_exth = false;
  // The temporary database lives until the end of the full expression, so the pointer from get()
  // is valid during the call.
  EXPECT_FALSE(EBookPDB::get_book_extra_info(book_db(r.bytes()).get(), info));
  EXPECT_EQ(info.cover, 0xFFFF);
  EXPECT_EQ(info.number420, 0xFFFFFFFFu);
  r.with_exth = true;
  // The block is present again, but a plain text type and creator are enough for a refusal.
  EXPECT_FALSE(EBookPDB::get_book_extra_info(book_db(r.bytes(), 3, "TEXt", "REAd").get(), info));
}

// A true result does not mean that a title was read. With no database or a title outside record 0
// the call returns true and leaves the string alone, so callers should set a fallback first. False
// is for a database that is not a book.
TEST(EBookPDBStatic, TitleFromTheDatabase) {
  String title("untouched", 65001);
  EXPECT_TRUE(EBookPDB::get_book_title_from_pdb(nullptr, title));
  EXPECT_TRUE(title == "untouched");
  EXPECT_TRUE(EBookPDB::get_book_title_from_pdb(book_db(Record0().bytes()).get(), title));
  EXPECT_TRUE(title == "Full Title");
  std::string outside = Record0().bytes();
  put32(outside, 88, 0xFFFF);
  String other("kept", 65001);
  EXPECT_TRUE(EBookPDB::get_book_title_from_pdb(book_db(outside).get(), other));
  EXPECT_TRUE(other == "kept");
  EXPECT_FALSE(EBookPDB::get_book_title_from_pdb(book_db(outside, 3, "DATA", "TAVO").get(), other));
}

TEST(EBookPDBStatic, FirstEmbeddedRecordIndex) {
  Record0 r;  // first embedded record at 108: 4 (record count 3 + 1)
  EXPECT_EQ(EBookPDB::get_first_embedded_record_index(book_db(r.bytes(), 5).get()), 3);
  // The header still names record 4, but the database built with 2 text records ends before it, so
  // the answer is none.
  EXPECT_EQ(EBookPDB::get_first_embedded_record_index(book_db(r.bytes(), 2).get()), 0xFFFF);
  Record0 v2;
  v2.version = 2;
  v2.header_length = 24;
  // A 24-byte header ends before the field at 108. The 3 comes from the text record count in
  // record 0, although the database is built with 4.
  EXPECT_EQ(EBookPDB::get_first_embedded_record_index(book_db(v2.bytes(), 4).get()), 3);
  // A plain text book gives none here, while an opened one reports the end of its text records as
  // get_embedded_base().
  EXPECT_EQ(EBookPDB::get_first_embedded_record_index(
                book_db(plain_record0(16, 0), 4, "TEXt", "REAd").get()),
            0xFFFF);
  EXPECT_EQ(EBookPDB::get_first_embedded_record_index(nullptr), 0xFFFF);
}

TEST(EBookSecurity, MainHeaderPointsIntoTheRecord) {
  const std::string s = Record0().bytes();
  std::unique_ptr<PalmDatabase> db = book_db(s);
  int32_t version = 0;
  uint32_t code = 0;
  const uint8_t* header = nullptr;
  ASSERT_TRUE(EBookSecurity::get_book_info(db.get(), u8(s), s.size(), version, code, header));
  // The header points into the bytes passed in, not into the database, so it is valid only as long
  // as the caller keeps those bytes.
  EXPECT_EQ(header, u8(s) + 16);
  EXPECT_EQ(version, 6);
  EXPECT_EQ(code, 2u);
  // A failed call resets the pointer, so one left over from an earlier success cannot be used by
  // mistake.
  EXPECT_FALSE(EBookSecurity::get_book_info(nullptr, u8(s), s.size(), version, code, header));
  EXPECT_EQ(header, nullptr);
}

// The database name, embedded-object numbers of records and the extra index
// numbers of record 0 (versions 3 and later only).
TEST(EBookPDBOpen, DatabaseNameEmbeddedIdsAndExtraIndexes) {
  Record0 header;
  std::string record0 = header.bytes();
  // Fills the six words at 56 to 76 with 20 to 25. The extra bit above the low 16 shows whether
  // the values are cut to 16 bits.
  for (uint32_t i = 0; i < 6; ++i) put32(record0, 56 + 4 * i, 0x00010000u | (20 + i));
  std::unique_ptr<PalmDatabase> db = book_db(record0, 3);
  ASSERT_NE(db, nullptr);
  // The name has to be set before open_book takes the database over.
  db->SetDatabaseName("Lantern Keeper");
  Opened o = open_book(std::move(db));
  ASSERT_EQ(o.error, OPEN_OK);
  EBookPDB& book = *o.book;

  StrDescriptor name;
  ASSERT_TRUE(book.get_palmdatabase_name(name));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.get_data()), name.get_length()),
            "Lantern Keeper");
  uint32_t length = 99;
  const char* base = book.get_settings_base_name(length);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(std::string(base, length), "Lantern Keeper");

  // Embedded objects start after the three text records.
  uint32_t id = 0;
  // Record 2 lies below the embedded base of 3, so it is text and has no embedded number.
  EXPECT_FALSE(book.get_embed_id_from_rec_idx(2, id));
  ASSERT_TRUE(book.get_embed_id_from_rec_idx(3, id));
  EXPECT_EQ(id, 0u);
  // The number is the distance from the base: 7 - 3 = 4.
  ASSERT_TRUE(book.get_embed_id_from_rec_idx(7, id));
  EXPECT_EQ(id, 4u);

  PalmDatabase* from = nullptr;
  uint16_t extra[5] = {};
  // Each output pointer may be null. The third word, 22, is skipped without shifting the ones
  // after it.
  ASSERT_TRUE(book.get_hard_wired_palmdb_idx_extra(&from, &extra[0], &extra[1], nullptr, &extra[3],
                                                   &extra[4]));
  EXPECT_NE(from, nullptr);
  EXPECT_EQ(extra[0], 20);  // low 16 bits of each word
  EXPECT_EQ(extra[1], 21);
  EXPECT_EQ(extra[2], 0);  // not asked for
  EXPECT_EQ(extra[3], 23);
  EXPECT_EQ(extra[4], 24);

  Record0 old;
  // Only the version changes and the header keeps its full length, so the words at 56 are there.
  // It is the version that rules them out.
  old.version = 2;
  Opened v2 = open_record0(old.bytes());
  ASSERT_EQ(v2.error, OPEN_OK);
  EXPECT_FALSE(v2.book->get_hard_wired_palmdb_idx_extra(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr));
}
