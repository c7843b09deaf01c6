// EBookPDB text access over hand-made books: positions to records, flows
// from the flow table, buffers (sharing, conversion, fitting to flows),
// PalmDOC and Huffdic records, scanned plain text books, and the damage
// each must refuse with its error.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/PalmDocCompression.h"
#include "TavoFormat/EBookPDB.h"
#include "TextBookSupport.h"

namespace {

using booktest::be32;
using textbook::open_book;
using textbook::read_flow;
using textbook::TextHeader;

// Words are added until the length is reached and then cut, so the result is exactly n bytes and
// may end inside a word. The text is plain ASCII, which is the same in code page 1252 and UTF-8;
// that is why the tests can expect equal bytes from raw and converted reads.
std::string filler(size_t n, uint32_t seed) {
  std::string s;
  const char* words[] = {"alpha ", "beta ", "gamma ", "<p>", "</p>", "delta\n", "x"};
  while (s.size() < n) s += words[(seed++ * 7) % 7];
  s.resize(n);
  return s;
}

// The output starts at twice the input plus one byte, as compress() can make some input longer,
// and is then cut to the count it returns. The returned string is one text record.
std::string palmdoc(const std::string& text) {
  std::string out(2 * text.size() + 1, '\0');
  const uint32_t n =
      compress(reinterpret_cast<const unsigned char*>(text.data()),
               reinterpret_cast<unsigned char*>(out.data()), static_cast<uint32_t>(text.size()));
  out.resize(n);
  return out;
}

// With fixed-size records the record follows from a division: 9999 / 4096 is 2, which is record 3
// since record 0 is the header, starting at 2 * 4096 = 8192. The last record is shorter, 10000 -
// 8192 = 1808. Positions 4095 and 4096 check both sides of a boundary.
TEST(EBookPDBTextTest, FixedSizeRecordsMapPositions) {
  TextHeader h;
  h.encoding = 1252;
  h.text_length = 10000;
  h.record_count = 3;
  auto book = open_book({h.bytes(), filler(4096, 0), filler(4096, 1), filler(1808, 2)});
  struct Case {
    int32_t position;
    uint16_t record;
    int32_t start;
    uint32_t length;
  } cases[] = {{0, 1, 0, 4096},
               {4095, 1, 0, 4096},
               {4096, 2, 4096, 4096},
               {8192, 3, 8192, 1808},
               {9999, 3, 8192, 1808}};
  for (const Case& c : cases) {
    uint16_t record = 0;
    int32_t start = -1;
    uint32_t length = 0;
    ASSERT_TRUE(book->get_index_for_position(c.position, record, start, length)) << c.position;
    EXPECT_EQ(record, c.record) << c.position;
    EXPECT_EQ(start, c.start) << c.position;
    EXPECT_EQ(length, c.length) << c.position;
  }
  uint16_t record = 0;
  int32_t start = 0;
  uint32_t length = 0;
  EXPECT_FALSE(book->get_index_for_position(-1, record, start, length));
  EXPECT_EQ(read_flow(*book, 0, true), filler(4096, 0) + filler(4096, 1) + filler(1808, 2));
}

TEST(EBookPDBTextTest, WesternTextTriplesInUtf8AndPositionsTranslate) {
  // Every byte 0x80 is the euro sign, three bytes in UTF-8: the converted
  // buffer is three times the record.
  TextHeader h;
  h.encoding = 1252;
  h.text_length = 4096;
  auto book = open_book({h.bytes(), std::string(4096, '\x80')});
  EBookBase::SBuffer buffer;
  ASSERT_TRUE(book->get_buffer(0, buffer, 0, false));
  // positions counts bytes of the book's text and length counts bytes of the converted buffer.
  // They differ here by the factor three, so a caller may not use one for the other.
  EXPECT_EQ(buffer.positions, 4096u);
  ASSERT_EQ(buffer.length, 3u * 4096);
  std::string euros;
  for (int i = 0; i < 4096; ++i) euros += "\xE2\x82\xAC";
  // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of 12288 bytes.
  EXPECT_TRUE(std::string(reinterpret_cast<const char*>(buffer.data), buffer.length) == euros);
  // A hundred euro signs precede position 100, which makes 100 * 3 = 300 in the converted text;
  // the second call has to lead back to 100.
  EXPECT_EQ(book->translate_position_to_relbook(0, 100, 0), 300);
  EXPECT_EQ(book->translate_position_to_flowpos(0, 300, 0), 100);
  // Freed before the struct is used again, because the next get_buffer overwrites the id that is
  // needed for freeing.
  book->free_buffer(buffer.id);

  // The raw request skips the conversion: the record's 4096 bytes come back as stored, and the
  // last is still 0x80.
  ASSERT_TRUE(book->get_buffer(0, buffer, 0, true));
  EXPECT_EQ(buffer.length, 4096u);
  EXPECT_EQ(buffer.data[4095], 0x80);
  book->free_buffer(buffer.id);
}

// A book of three flows in three text records and a flow table record.
struct FlowBook {
  // Split below into records of 4096, 4096 and 808 bytes. The flow boundaries 5000 and 8000 both
  // fall inside record 2, so flows and records do not line up.
  std::string text = filler(9000, 3);
  std::string fdst;

  FlowBook() {
    // The first number is the offset of the entries, 12 bytes after the magic and the two numbers;
    // the second is their count. Each entry is a start and an end, big-endian, and each flow
    // starts where the one before it ends.
    fdst = "FDST" + be32(12) + be32(3);
    for (auto [s, e] : {std::pair{0u, 5000u}, {5000u, 8000u}, {8000u, 9000u}})
      fdst += be32(s) + be32(e);
  }
  std::vector<std::string> records() const {
    TextHeader h;
    h.encoding = 1252;
    // The length in the header is the end of flow 0, not the 9000 bytes of all flows; the rest of
    // the text is known through the flow table.
    h.text_length = 5000;
    h.record_count = 3;
    // The header is record 0 and the text takes 1 to 3, so the table is record 4. The order of the
    // list returned below has to match this number.
    h.fdst_record = 4;
    h.flow_count = 3;
    return {h.bytes(), text.substr(0, 4096), text.substr(4096, 4096), text.substr(8192), fdst};
  }
};

TEST(EBookPDBTextTest, FlowsComeFromTheFlowTable) {
  const FlowBook made;
  auto book = open_book(made.records());
  BookRange range;
  ASSERT_TRUE(book->get_flow_range(1, range));
  EXPECT_EQ(range.start, 5000);
  EXPECT_EQ(range.end, 8000);
  // Flows are counted from 0, so 3 is the first one that the table does not have.
  EXPECT_FALSE(book->get_flow_range(3, range));

  // Flow 1 starts inside record 2: its buffer starts at position 0 with
  // the distance from the record's start as its offset.
  EBookBase::SBuffer buffer;
  // The distance is 5000 - 4096 = 904. The flow ends at 8000, before record 2 does at 8192, so the
  // buffer holds all of its 3000 positions and must not run on into flow 2.
  ASSERT_TRUE(book->get_buffer(0, buffer, 1, true));
  EXPECT_EQ(buffer.position, 0);
  EXPECT_EQ(buffer.record_start, 4096);
  EXPECT_EQ(buffer.offset, 904u);
  EXPECT_EQ(buffer.positions, 3000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data), buffer.length),
            made.text.substr(5000, 3000));
  book->free_buffer(buffer.id);

  // Flow 0 runs over the end of record 1, and flow 2 takes the last 192 bytes of record 2 and the
  // 808 of record 3, so read_flow has to join several buffers for both.
  for (uint32_t flow = 0; flow < 3; ++flow) {
    ASSERT_TRUE(book->get_flow_range(flow, range));
    const std::string expected = made.text.substr(range.start, range.end - range.start);
    bool ok = false;
    EXPECT_EQ(read_flow(*book, flow, true, &ok), expected) << flow;
    EXPECT_TRUE(ok) << flow;
    EXPECT_EQ(read_flow(*book, flow, false), expected) << flow;
  }
  // Flow 2 is 1000 bytes long, so its last position is 999. The refusal is no damage to the book,
  // hence the error stays TEXT_OK.
  EXPECT_FALSE(book->get_buffer(1000, buffer, 2, true));  // past the flow's end
  EXPECT_EQ(book->get_text_error(), EBookPDB::TEXT_OK);
}

// Each case breaks one rule that the table must keep: the magic, a count above zero, entries
// inside the record, start not after end, and an end that fits a signed position, which 0x80000000
// does not. In "table record missing" the table is well formed but lists one flow where the header
// claims three, so flow 1 would need a further table record.
TEST(EBookPDBTextTest, DamagedFlowTablesAreRefused) {
  struct Case {
    const char* what;
    std::string fdst;
    uint32_t flow;
  } cases[] = {
      {"no flows per record", "FDST" + be32(12) + be32(0) + be32(0) + be32(1), 1},
      {"entries past the record", "FDST" + be32(4000) + be32(3), 1},
      {"entry cut off", "FDST" + be32(12) + be32(3) + be32(5000), 1},
      {"start after end", "FDST" + be32(12) + be32(3) + be32(0) + be32(1) + be32(9) + be32(8), 1},
      {"end past positions",
       "FDST" + be32(12) + be32(3) + be32(0) + be32(1) + be32(0) + be32(0x80000000u), 1},
      {"no magic", "FDSX" + be32(12) + be32(3) + std::string(24, '\0'), 1},
      {"table record missing", "FDST" + be32(12) + be32(1) + be32(0) + be32(5000), 1},
      {"short record", "FDST", 2},
  };
  for (const Case& c : cases) {
    FlowBook made;
    made.fdst = c.fdst;
    auto book = open_book(made.records());
    BookRange range;
    EBookBase::SBuffer buffer;
    EXPECT_FALSE(book->get_flow_range(c.flow, range)) << c.what;
    EXPECT_EQ(book->get_text_error(), EBookPDB::TEXT_BAD_FLOW_TABLE) << c.what;
    EXPECT_FALSE(book->get_buffer(0, buffer, c.flow, true)) << c.what;
    // Flow 0 stays readable because it is bounded by the header's length of 5000 and not by the
    // table. The "start after end" case shows this: its table gives flow 0 as 0 to 1, yet all 5000
    // bytes are read.
    EXPECT_EQ(read_flow(*book, 0, true), made.text.substr(0, 5000)) << c.what;
  }
}

// A buffer is shared when the record and the raw flag are the same: positions 10 and 4000 both lie
// in record 1. Position 4096 starts record 2, and a raw request for record 1 gets a buffer of its
// own because its bytes are not converted. Each successful get_buffer counts as one user and needs
// one free_buffer.
TEST(EBookPDBTextTest, BuffersAreSharedUntilTheirLastUserFreesThem) {
  TextHeader h;
  h.encoding = 1252;
  h.text_length = 8192;
  h.record_count = 2;
  const std::string text = filler(8192, 4);
  auto book = open_book({h.bytes(), text.substr(0, 4096), text.substr(4096)});
  EBookBase::SBuffer a, b, c, raw;
  ASSERT_TRUE(book->get_buffer(10, a, 0, false));
  ASSERT_TRUE(book->get_buffer(4000, b, 0, false));
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.data, b.data);
  ASSERT_TRUE(book->get_buffer(4096, c, 0, false));
  EXPECT_NE(c.id, a.id);
  ASSERT_TRUE(book->get_buffer(20, raw, 0, true));
  EXPECT_NE(raw.id, a.id);
  // Drops one of two users, so the data that b points to must remain. Freeing b next removes the
  // last one, and from then on neither pointer may be used.
  book->free_buffer(a.id);
  // Still held by b.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data), 10), text.substr(0, 10));
  book->free_buffer(b.id);
  book->free_buffer(b.id);  // one free too many does nothing
  book->free_buffer(c.id);
  book->free_buffer(raw.id);
  // Ids that belong to no buffer, 0 as well as 999, are ignored.
  book->free_buffer(0);
  book->free_buffer(999);
  // Everything freed: the text reads again from fresh scratch records.
  EXPECT_EQ(read_flow(*book, 0, false), text);
  EXPECT_EQ(read_flow(*book, 0, true), text);
}

// With 9000 positions in records of 4096, the first two records must decode to exactly 4096 bytes,
// since later positions are computed from that size. The last should hold 808 but has nothing
// after it to displace, so it may be shorter.
TEST(EBookPDBTextTest, PalmDocRecordsMustFillTheirPositions) {
  const std::string text = filler(9000, 5);
  TextHeader h;
  h.encoding = 1252;
  h.compression = 2;
  h.text_length = 9000;
  h.record_count = 3;
  {
    // The last record may decode short: its buffer opens normally.
    auto book = open_book({h.bytes(), palmdoc(text.substr(0, 4096)),
                           palmdoc(text.substr(4096, 4096)), palmdoc(text.substr(8192, 500))});
    EBookBase::SBuffer buffer;
    ASSERT_TRUE(book->get_buffer(8192, buffer, 0, true));
    // The buffer reports the 500 positions that were decoded, not the 808 that the header
    // promises.
    EXPECT_EQ(buffer.positions, 500u);
    book->free_buffer(buffer.id);
    // Position 8800 is inside the claimed length of 9000 but 608 bytes into the last record, past
    // its 500 decoded bytes.
    EXPECT_FALSE(book->get_buffer(8800, buffer, 0, true));
  }
  {
    // A middle record that decodes short would leave a hole.
    auto book = open_book({h.bytes(), palmdoc(text.substr(0, 4096)),
                           palmdoc(text.substr(4096, 4000)), palmdoc(text.substr(8192))});
    EBookBase::SBuffer buffer;
    // Record 1 is whole and opens as usual; damage in one record does not close the others.
    EXPECT_TRUE(book->get_buffer(0, buffer, 0, true));
    book->free_buffer(buffer.id);
    // The second record decodes to 4000 bytes, 96 too few. Position 5000 is 904 bytes into it and
    // was decoded, yet it is refused, because the length is checked for the record as a whole.
    EXPECT_FALSE(book->get_buffer(5000, buffer, 0, true));
    EXPECT_EQ(book->get_text_error(), EBookPDB::TEXT_LENGTH_MISMATCH);
  }
  {
    // Damaged tokens: a literal run past the end, a distance before the start.
    for (const std::string& bad : {palmdoc(text.substr(0, 4096)).substr(0, 100) + "\x05"
                                                                                  "ab",
                                   std::string("\x80\x19")}) {
      auto book =
          open_book({h.bytes(), bad, palmdoc(text.substr(4096, 4096)), palmdoc(text.substr(8192))});
      EBookBase::SBuffer buffer;
      EXPECT_FALSE(book->get_buffer(0, buffer, 0, false));
      EXPECT_EQ(book->get_text_error(), EBookPDB::TEXT_DECODE_FAILED);
    }
  }
}

// Two flag bits stand for two trailing entries. They are taken off from the end backwards, each by
// the size in its last byte, then the overlap count before them goes too, leaving the 3000 bytes
// of text. The same cut is made for raw reads.
TEST(EBookPDBTextTest, TrailingEntriesAreCutAndDamagedOnesRefused) {
  const std::string text = filler(3000, 6);
  TextHeader h;
  h.text_length = 3000;
  h.extra_flags = 2 | 4;
  const std::string entries = textbook::trailing_entry("NC") + textbook::trailing_entry("IDX");
  {
    auto book = open_book({h.bytes(), text + std::string(1, '\0') + entries});
    EXPECT_EQ(read_flow(*book, 0, true), text);
    EXPECT_EQ(read_flow(*book, 0, false), text);
  }
  // The sizes are read from the record's end. 0xFF gives 127, more than the three bytes present.
  // 0x80 gives 0, but an entry counts at least its own size byte, as "NC\x83" does with 2 + 1 = 3.
  // In the third record the count byte is all that remains after the entries, with no text for it
  // to refer to; in the last one not even that byte remains.
  struct Case {
    const char* what;
    std::string record;
  } cases[] = {
      {"size past the record's start", "ab\xFF"},
      {"size 0", text + std::string(1, '\0') + "NC\x83" + "\x80"},
      {"overlap count above the text", std::string("\x0F") + entries},
      {"record of trailing entries only", entries},
  };
  for (const Case& c : cases) {
    auto book = open_book({h.bytes(), c.record});
    EBookBase::SBuffer buffer;
    EXPECT_FALSE(book->get_buffer(0, buffer, 0, true)) << c.what;
    EXPECT_EQ(book->get_text_error(), EBookPDB::TEXT_BAD_TRAILING_SIZE) << c.what;
  }
}

// No record has the fixed size here, so a position can be found only by decoding the records and
// adding up their lengths: the starts are 0, 1000 and 4000. A division by 4096 would put 3999 into
// record 1, whereas it is the last byte of record 2.
TEST(EBookPDBTextTest, PlainTextBooksAreScannedRecordByRecord) {
  // Version 0 plain text book: records decode to different lengths.
  std::string zero(16, '\0');
  // The 16-byte header is written field by field: compression 2 at offset 0, text length 4500 at
  // 4, three text records at 8 and the record size 4096 at 10. The length is the sum 1000 + 3000 +
  // 500.
  booktest::put16(zero, 0, 2);
  booktest::put32(zero, 4, 4500);
  booktest::put16(zero, 8, 3);
  booktest::put16(zero, 10, 4096);
  const std::string a = filler(1000, 7), b = filler(3000, 8), c = filler(500, 9);
  auto book = open_book({zero, palmdoc(a), palmdoc(b), palmdoc(c)}, OPEN_OK, "TEXt", "REAd");
  EXPECT_EQ(read_flow(*book, 0, true), a + b + c);
  // The positions jump back and forth, so a lookup must give the right record even when an earlier
  // one has scanned further or not as far.
  struct Case {
    int32_t position;
    uint16_t record;
    int32_t start;
    uint32_t length;
  } cases[] = {{3999, 2, 1000, 3000}, {200, 1, 0, 1000},    {4200, 3, 4000, 500},
               {2500, 2, 1000, 3000}, {4000, 3, 4000, 500}, {999, 1, 0, 1000}};
  for (const Case& k : cases) {
    uint16_t record = 0;
    int32_t start = -1;
    uint32_t length = 0;
    ASSERT_TRUE(book->get_doc_index_for_position(k.position, record, start, length)) << k.position;
    EXPECT_EQ(record, k.record) << k.position;
    EXPECT_EQ(start, k.start) << k.position;
    EXPECT_EQ(length, k.length) << k.position;
  }
  uint16_t record = 0;
  int32_t start = 0;
  uint32_t length = 0;
  // 4500 is the length of the text and so the first position without a record.
  EXPECT_FALSE(book->get_doc_index_for_position(4500, record, start, length));
}

// A text length beyond what the text records present can hold (each at
// most the record size) is cut to that bound: positions past it hold
// nothing, and a reader stepping through them would walk the claimed
// length. A length within the bound stays as written.
TEST(EBookPDBTextTest, ALengthBeyondTheRecordsIsCutToThem) {
  // The bound counts the records that exist: thirty named but two present give 2 * 4096 = 8192. A
  // claim equal to the capacity, 3 * 4096 = 12288, is kept.
  const struct {
    const char* name;
    uint32_t claimed;
    uint16_t count;    // text records the header names
    size_t present;    // text records the file has
    int32_t expected;  // size()
  } cases[] = {
      {"within the records", 10000, 3, 3, 10000},
      {"the records' whole capacity", 12288, 3, 3, 12288},
      {"far beyond two records", 276824334, 2, 2, 8192},
      {"named records that are missing", 100000, 30, 2, 8192},
  };
  for (const auto& c : cases) {
    // Puts the case name into the message of each failure below, since the checks do not add it
    // themselves.
    SCOPED_TRACE(c.name);
    TextHeader h;
    h.encoding = 1252;
    h.text_length = c.claimed;
    h.record_count = c.count;
    std::vector<std::string> records{h.bytes()};
    for (size_t i = 0; i < c.present; ++i)
      records.push_back(filler(4096, static_cast<uint32_t>(i)));
    auto book = open_book(records);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->size(), c.expected);
    uint16_t record = 0;
    int32_t start = 0;
    uint32_t length = 0;
    // The last valid position has to be in a record that ends exactly at size(). For 10000 that
    // record starts at 8192 and its length is cut to 1808, although the file holds 4096 bytes
    // there.
    ASSERT_TRUE(book->get_index_for_position(c.expected - 1, record, start, length));
    EXPECT_EQ(start + static_cast<int32_t>(length), c.expected);
  }
}

// The order of the checks matters. Until the last record is read the book can give just the
// header's 9000; reading the flow to its end finds 8692 - 8192 = 500 bytes in record 3 and
// corrects the size to 8692. The short end counts as a complete read, so ok is true.
TEST(EBookPDBTextTest, OldBooksTakeTheirLengthFromTheLastRecord) {
  TextHeader h;
  h.version = 2;
  h.encoding = 1252;
  h.text_length = 9000;
  h.record_count = 3;
  const std::string text = filler(8692, 10);
  auto book =
      open_book({h.bytes(), text.substr(0, 4096), text.substr(4096, 4096), text.substr(8192)});
  EXPECT_EQ(book->size(), 9000);
  bool ok = false;
  EXPECT_EQ(read_flow(*book, 0, true, &ok), text);
  EXPECT_TRUE(ok);
  EXPECT_EQ(book->size(), 8692);
}

// ---- Huffdic books -----------------------------------------------------------------

void put_le32(std::string& s, size_t at, uint32_t v) {
  // Low byte first, unlike the offsets in the HUFF header, which go through be32.
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// HUFF record of the 8-bit code: byte b is symbol 255 - b.
std::string huff_record() {
  // The magic and five numbers make up the 24-byte header. The last two numbers are the offsets of
  // the tables used here: 256 entries of four bytes at 24, then the second table at 24 + 1024 =
  // 1048.
  std::string s = "HUFF" + be32(24) + be32(0) + be32(0) + be32(24) + be32(24 + 1024);
  s.resize(24 + 1024 + 256, '\0');
  // All 256 entries are the same: code length 8, the 0x80 mark that the length is final, and the
  // highest code 255. The symbol is the distance from that highest code, so 0xFF is symbol 0 and
  // 0xFE is symbol 1. As each entry is final, the second table can stay zero.
  for (uint32_t p = 0; p < 256; ++p) put_le32(s, 24 + 4 * p, 8 | 0x80 | (255u << 8));
  return s;
}

// CDIC record with entries (literal flag, bytes).
std::string cdic_record(const std::vector<std::pair<bool, std::string>>& entries) {
  std::string offsets, body;
  for (const auto& [literal, bytes] : entries) {
    // Offsets count from the start of the offset table, so the first body lies behind all the
    // two-byte offsets. Entries of 3, 2, 2 and 1 bytes, each with a two-byte header, get the
    // offsets 8, 13, 17 and 21.
    const size_t at = 2 * entries.size() + body.size();
    offsets += static_cast<char>(at >> 8);
    offsets += static_cast<char>(at);
    // The top bit marks bytes to be copied as they are; without it they are codes to be decoded
    // again. The length shares the 16-bit word, so it has to stay below 0x8000.
    const uint32_t header = (literal ? 0x8000u : 0u) | static_cast<uint32_t>(bytes.size());
    body += static_cast<char>(header >> 8);
    body += static_cast<char>(header);
    body += bytes;
  }
  return "CDIC" + be32(16) + be32(static_cast<uint32_t>(entries.size())) + be32(8) + offsets + body;
}

// DATP length table of one record: lengths of the text records.
std::string datp_record(const std::vector<uint16_t>& lengths) {
  // The magic, this number, two single bytes and the two-byte count come to 12 bytes, which is the
  // offset given here. The total follows at that place, then the group sums, then the lengths.
  std::string s = "DATP" + be32(12);
  s += static_cast<char>(1);
  s += static_cast<char>(4);
  s += static_cast<char>(lengths.size() >> 8);
  s += static_cast<char>(lengths.size());
  uint32_t total = 0;
  std::string groups, entries;
  for (size_t i = 0; i < lengths.size(); ++i) {
    // Every sixteenth length starts a group, which stores the sum of all lengths before it. The
    // sum is noted before the length is added, so the first group is 0 and a seventeenth record's
    // group would hold the sum of the first sixteen.
    if (i % 16 == 0) groups += be32(total);
    total += lengths[i];
    entries += static_cast<char>(lengths[i] >> 8);
    entries += static_cast<char>(lengths[i]);
  }
  s += be32(total) + groups + entries;
  // Rounds up to a multiple of four: for one text record 12 + 4 + 4 + 2 = 22 bytes become 24.
  s.resize((s.size() + 3) & ~size_t{3}, '\0');
  return s;
}

// The header's numbers follow the order of the list: text in 1, HUFF in 2, CDIC in 3 and the
// length table in 4. Without the length table the header still names record 4, which makes it a
// missing record and not a book that has none. The text length goes into the header and, as 16
// bits, into the table, so it must stay below 65536.
std::vector<std::string> huffdic_book(const std::string& text_record, const std::string& cdic,
                                      uint32_t text_length, std::string huff = huff_record(),
                                      bool with_datp = true) {
  TextHeader h;
  h.compression = 0x4448;
  h.text_length = text_length;
  h.huff_record = 2;
  h.huff_count = 2;
  h.datp_record = 4;
  // The zero byte added to the text is its overlap count, which is cut off before decoding.
  std::vector<std::string> records{h.bytes(), text_record + std::string(1, '\0'), huff, cdic};
  if (with_datp) records.push_back(datp_record({static_cast<uint16_t>(text_length)}));
  return records;
}

// The bytes 0xFF and 0xFE are symbols 0 and 1. Symbol 0 is copied as "hel"; symbol 1 is coded, and
// its bytes 0xFD and 0xFC lead to symbols 2 and 3, "lo" and "!". Together they make the six bytes
// that the length table promises.
TEST(EBookPDBTextTest, HuffdicRecordsDecodeThroughTheirTables) {
  // Symbol 0 "hel", 1 coded "lo" + "!", 2 "lo", 3 "!".
  const std::string cdic =
      cdic_record({{true, "hel"}, {false, std::string("\xFD\xFC")}, {true, "lo"}, {true, "!"}});
  auto book = open_book(huffdic_book(std::string("\xFF\xFE"), cdic, 6));
  EXPECT_EQ(read_flow(*book, 0, true), "hello!");
  EXPECT_EQ(read_flow(*book, 0, false), "hello!");
  uint16_t record = 0;
  int32_t start = -1;
  uint32_t length = 0;
  // Answers from the length table: record 1 starts at 0 and has the six bytes listed there.
  ASSERT_TRUE(book->get_direct_index_for_position(0, record, start, length));
  EXPECT_EQ(record, 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 6u);
}

// In "nested too deep" symbol 0 is coded as 0xFF, which is symbol 0 again, so decoding would not
// end without a limit on the depth. Byte 0x10 is symbol 255 - 16 = 239, while the dictionary has
// one entry. The other cases damage the tables themselves, and each kind of damage has its own
// error.
TEST(EBookPDBTextTest, DamagedHuffdicBooksAreRefused) {
  const std::string good = cdic_record({{true, "hello!"}});
  std::string bad_huff = huff_record();
  bad_huff[0] = 'X';
  // 600 bytes end inside the first code table, which needs the range from 24 to 1048; the magic
  // and the header are still intact.
  std::string cut_huff = huff_record().substr(0, 600);
  std::string bad_cdic = good;
  bad_cdic[1] = 'X';
  struct Case {
    const char* what;
    std::vector<std::string> records;
    EBookPDB::ETextError error;
  } cases[] = {
      {"nested too deep",
       huffdic_book(std::string("\xFF"), cdic_record({{false, std::string("\xFF")}}), 6),
       EBookPDB::TEXT_HUFFDIC_TOO_DEEP},
      {"HUFF magic", huffdic_book(std::string("\xFF"), good, 6, bad_huff),
       EBookPDB::TEXT_BAD_HUFFDIC_TABLES},
      {"code table past the HUFF record", huffdic_book(std::string("\xFF"), good, 6, cut_huff),
       EBookPDB::TEXT_BAD_HUFFDIC_TABLES},
      {"CDIC magic", huffdic_book(std::string("\xFF"), bad_cdic, 6),
       EBookPDB::TEXT_BAD_HUFFDIC_TABLES},
      {"symbol past the dictionary", huffdic_book(std::string("\x10"), good, 6),
       EBookPDB::TEXT_DECODE_FAILED},
      {"length table missing", huffdic_book(std::string("\xFF"), good, 6, huff_record(), false),
       EBookPDB::TEXT_BAD_LENGTH_TABLES},
  };
  for (const Case& c : cases) {
    auto book = open_book(c.records);
    EBookBase::SBuffer buffer;
    // The damage shows when the text is first asked for. The raw flag makes no difference, since
    // raw text too has to be decompressed.
    EXPECT_FALSE(book->get_buffer(0, buffer, 0, true)) << c.what;
    EXPECT_EQ(book->get_text_error(), c.error) << c.what;
    // Asking again fails the same way, without piling up kept records.
    EXPECT_FALSE(book->get_buffer(0, buffer, 0, false)) << c.what;
  }
}

}  // namespace
