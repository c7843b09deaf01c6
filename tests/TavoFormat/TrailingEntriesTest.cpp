// Trailing entries: the size readers, the multibyte overlap, index position
// items, the book's cache of trailing bytes and the non-crossable
// boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TavoFormat/EBookFile.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/TrailingEntries.h"
#include "TextBookSupport.h"

namespace {

using booktest::u8;
using textbook::open_book;
using textbook::stop_bit;
using textbook::TextHeader;
using textbook::trailing_entry;

// Checks the readers of the bytes that follow a record's text, from the bare size field up to a
// whole book. The early tests feed hand-built strings straight to the free functions; the later
// ones put such records into an in-memory book and go through EBookPDB. Payloads come from
// stop_bit and trailing_entry, which share no code with the readers, so an encoding mistake cannot
// cancel itself out. A locked run of trailing bytes is a counted use of a cache element and has to
// be unlocked by the test.
uint32_t length_of(const std::string& s) {
  return static_cast<uint32_t>(s.size());
}

// The last byte holds the lowest 7 bits, and reading moves towards the front until a byte with
// 0x80 set. For 81 00 that gives 0 + (1 << 7) = 128 from two bytes. The first case yields 5
// although the record has only 4 bytes: this reader does not compare the size with the record's
// length.
TEST(TrailingEntriesTest, SizesAreReadBackwards) {
  struct Case {
    std::string bytes;
    uint32_t size;
    uint32_t byte_count;
  } cases[] = {
      {"abc\x85", 5, 1},
      {std::string("abc\x81\x00", 5), 128, 2},
      // At most 4 bytes, and never before the record's start.
      {std::string("\x01\x02\x03\x04", 4), 4 | 3 << 7 | 2 << 14 | 1 << 21, 4},
      {std::string("\x05"), 5, 1},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    // Preset to a value no case expects, so a call that leaves it unwritten fails, also for the
    // empty record.
    uint32_t byte_count = 99;
    EXPECT_EQ(f_get_trailing_bytes_space(u8(c.bytes), length_of(c.bytes), byte_count), c.size);
    EXPECT_EQ(byte_count, c.byte_count);
  }
}

TEST(TrailingEntriesTest, EntriesFollowTheirFlagBitsFromTheEnd) {
  // The layout is text, FOUR 85, two 84. Each size counts its own byte, so the entries take 5 + 4
  // = 9 bytes.
  const std::string record = "text" + trailing_entry("FOUR") + trailing_entry("two");
  uint32_t length = 99;
  for (uint32_t flags : {0u, 1u}) {
    EXPECT_EQ(f_get_total_trailing_bytes_space(u8(record), length_of(record), flags), 0u);
    EXPECT_EQ(f_get_typed_trailing_bytes(u8(record), length_of(record), flags, 2, length), nullptr);
  }
  // Flags 6: the bit 1 entry is last, the bit 2 entry before it.
  EXPECT_EQ(f_get_total_trailing_bytes_space(u8(record), length_of(record), 6), 9u);
  // The length returned leaves out the size byte: 3 for an entry of 4 bytes.
  const uint8_t* two = f_get_typed_trailing_bytes(u8(record), length_of(record), 6, 2, length);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(two), length), "two");
  const uint8_t* four = f_get_typed_trailing_bytes(u8(record), length_of(record), 6, 4, length);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(four), length), "FOUR");
  EXPECT_EQ(f_get_typed_trailing_bytes(u8(record), length_of(record), 6, 8, length), nullptr);
  // Bit 0 is no entry: flags 7 read the same entries.
  EXPECT_EQ(f_get_total_trailing_bytes_space(u8(record), length_of(record), 7), 9u);

  // Damage: past the start, size 0, size below its own bytes.
  for (const std::string& bad :
       {std::string("ab\xFF"), std::string("ab\x80"), std::string("ab\x80\x01", 4)}) {
    // The sizes read are 127 in a record of 3 bytes, then 0, then 1 from two size bytes.
    EXPECT_EQ(f_get_total_trailing_bytes_space(u8(bad), length_of(bad), 2), kBadTrailingSize);
    EXPECT_EQ(f_get_typed_trailing_bytes(u8(bad), length_of(bad), 2, 2, length), nullptr);
  }
}

TEST(TrailingEntriesTest, Utf8OverlapIsCutAndAppended) {
  // The byte before the trailing entries is 0x02: three bytes are not
  // text, two of them complete the last character.
  const std::string record =
      "caf\xC3"
      "\xA9"
      "x" +
      std::string("\x02") + trailing_entry("i");
  // Nine bytes: c a f C3 A9 x 02, then the entry i 82. The overlap is A9 x 02, which is why the
  // total is 2 for the entry plus 3 for UTF-8 and only 2 for code page 1252.
  const uint32_t n = length_of(record);
  uint32_t size_bytes = 0;
  EXPECT_EQ(f_get_trailing_space(u8(record), n, 2, 65001, size_bytes), 2u + 3u);
  EXPECT_EQ(size_bytes, 1u);
  EXPECT_EQ(f_get_trailing_space(u8(record), n, 2, 1252, size_bytes), 2u);
  // The overlap functions take the length without the entries, so that the count byte 02 is the
  // last byte they see.
  const uint32_t text = n - 2;
  EXPECT_EQ(f_get_utf8_trailing_chars_space(u8(record), text, 65001), 3u);
  EXPECT_EQ(f_get_utf8_trailing_chars_space(u8(record), text, 1252), 0u);
  EXPECT_EQ(f_get_utf8_trailing_chars_space(u8(record), 0, 65001), kBadTrailingSize);
  // The count byte asks for more bytes than the three the record has.
  const std::string greedy = "ab\x0F";
  EXPECT_EQ(f_get_utf8_trailing_chars_space(u8(greedy), 3, 65001), kBadTrailingSize);

  uint8_t block[8] = {};
  FakePalmRecord out(block, sizeof block);
  uint32_t written = 9;
  // The count byte itself is not copied: of the three overlap bytes only A9 and x are written, at
  // offset 3.
  EXPECT_EQ(f_write_trailing_chars(&out, 3, u8(record), text, 65001, written), 2u);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 3), 2), "\xA9x");
  // Two bytes at offset 7 would end at 9 in a block of 8, so nothing is written, not even the one
  // byte that would fit.
  EXPECT_EQ(f_write_trailing_chars(&out, 7, u8(record), text, 65001, written), 0u);  // no room
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(f_write_trailing_chars(&out, 0, u8(record), text, 1252, written), 0u);
}

TEST(TrailingEntriesTest, PositionItemsRead) {
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t used;
    int32_t entry, delta, record;
    uint32_t count;
    int32_t end;
  } cases[] = {
      {"absolute, record, count, end", stop_bit(40 << 3 | 7) + stop_bit(3) + "\x05" + stop_bit(300),
       6, 40, 0, 3, 5, 300},
      {"delta", stop_bit(6 << 4), 1, -1, 6, -1, 1, -1},
      {"negative delta with end", stop_bit(6 << 4 | 8 | 1) + stop_bit(0), 2, -1, -6, -1, 1, 0},
      {"stop-bit cut off", std::string("\x01", 1), 0, -1, 0, -1, 1, -1},
      {"count byte missing", stop_bit(4), 0, -1, 0, -1, 1, -1},
      {"empty: 1, outputs untouched", "", 1, 7, 7, 7, 7, 7},
  };
  // In the item's first integer, 1 announces an end, 2 an absolute entry with its record number,
  // and 4 a count byte. Without 2 the value is a distance, with 8 as its sign. Fields that are
  // absent read as -1, the count as 1. The first item uses 2 + 1 + 1 + 2 = 6 bytes, because 327
  // and 300 need two each.
  for (const Case& c : cases) {
    int32_t entry = 7, delta = 7, record = 7, end = 7;
    uint32_t count = 7;
    const uint32_t used =
        f_read_posinfo_item(u8(c.bytes), length_of(c.bytes), entry, delta, record, count, end);
    EXPECT_EQ(used, c.used) << c.what;
    // A return of 0 marks a malformed item, whose outputs are not compared. Empty input returns 1
    // instead, so the two cases stay distinct.
    if (!used) continue;
    EXPECT_EQ(entry, c.entry) << c.what;
    EXPECT_EQ(delta, c.delta) << c.what;
    EXPECT_EQ(record, c.record) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    EXPECT_EQ(end, c.end) << c.what;
  }
}

// Builds an item with entry, index record and count byte. A negative end leaves out both the end
// and its flag, while 0 is written as a real end. absolute(10, 3, 2, 300) starts with 10 << 3 | 7
// = 87.
std::string absolute(uint32_t entry, uint32_t record, uint8_t count, int32_t end) {
  std::string item = stop_bit(entry << 3 | 2 | 4 | (end >= 0 ? 1 : 0)) + stop_bit(record);
  item += static_cast<char>(count);
  return end >= 0 ? item + stop_bit(static_cast<uint32_t>(end)) : item;
}

// Builds a relative item, storing magnitude and sign apart: delta(-4, 500) starts with 4 << 4 | 8
// | 1 = 73. It carries no count byte, so it stands for one entry.
std::string delta(int32_t d, int32_t end) {
  const uint32_t magnitude = static_cast<uint32_t>(d < 0 ? -d : d);
  std::string item = stop_bit(magnitude << 4 | (d < 0 ? 8 : 0) | (end >= 0 ? 1 : 0));
  return end >= 0 ? item + stop_bit(static_cast<uint32_t>(end)) : item;
}

TEST(TrailingEntriesTest, PositionItemsGatherTheEntriesOfTheRangeHoldingThePosition) {
  struct Case {
    const char* what;
    std::string payload;
    int32_t position;
    std::vector<std::pair<int32_t, uint32_t>> runs;
  } cases[] = {
      {"second range holds it", absolute(10, 3, 2, 300) + delta(5, 600), 1500, {{16, 1}}},
      {"first range holds it", absolute(10, 3, 2, 300) + delta(5, 600), 1100, {{10, 2}}},
      {"other index record skipped",
       absolute(10, 4, 1, -1) + absolute(20, 3, 1, -1) + delta(1, 400),
       1100,
       {{20, 1}, {21, 1}}},
      {"end 0 keeps what came before",
       absolute(7, 3, 1, 0) + delta(2, 100) + delta(-4, 500),
       1200,
       {{7, 1}, {5, 1}}},
      {"no range holds it: the record's entries",
       absolute(7, 3, 1, 0) + delta(1, 100),
       1900,
       {{7, 1}}},
      {"malformed item ends the walk",
       absolute(9, 3, 1, -1) + std::string("\x01", 1),
       1000,
       {{9, 1}}},
  };
  for (const Case& c : cases) {
    SPosinfoRun runs[16];
    // The payload's text starts at 1000, so ends are compared with position - 1000. For 1500 that
    // is 500: the range ending at 300 is dropped and the one ending at 600 taken. A delta counts
    // from the last entry of the run before it: 10 with count 2 ends at 11, and 11 + 5 = 16.
    const uint32_t n = f_collect_posinfo_runs(u8(c.payload), length_of(c.payload), 1000, c.position,
                                              3, 0, runs, 16);
    std::vector<std::pair<int32_t, uint32_t>> got;
    for (uint32_t i = 0; i < n; ++i) got.push_back({runs[i].first, runs[i].count});
    EXPECT_EQ(got, c.runs) << c.what;
  }
  // Record numbers are counted from the record base.
  const std::string payload = absolute(4, 1, 1, -1);
  SPosinfoRun runs[4];
  // With base 10 the stored record 1 means index record 11, so asking for 11 finds the item and
  // asking for 1 does not.
  EXPECT_EQ(f_collect_posinfo_runs(u8(payload), length_of(payload), 0, 0, 11, 10, runs, 4), 1u);
  EXPECT_EQ(f_collect_posinfo_runs(u8(payload), length_of(payload), 0, 0, 1, 10, runs, 4), 0u);
}

// A version 6 UTF-8 book of count records of 4096 'a' with trailing
// entries (bit 2: boundaries).
std::vector<std::string> entry_book(uint32_t count, uint32_t version = 6) {
  TextHeader h;
  h.version = version;
  h.text_length = 4096 * count;
  h.record_count = static_cast<uint16_t>(count);
  h.extra_flags = 4;
  std::vector<std::string> records{h.bytes()};
  // The zero byte before the entry is the UTF-8 overlap count and covers only itself; without it
  // the last a would be read as the count. The payload 100 + i differs by record and fits one
  // stop-bit byte while i is below 28.
  for (uint32_t i = 0; i < count; ++i)
    records.push_back(std::string(4096, 'a') + std::string(1, '\0') +
                      trailing_entry(stop_bit(100 + i)));
  return records;
}

TEST(TrailingEntriesTest, CacheKeepsAtMostTwoFreeElements) {
  auto book = open_book(entry_book(5));
  std::vector<const uint8_t*> held;
  // Four records are locked at once and none released, so the cache has to grow past the two free
  // elements it may keep. The size of 2 is the payload byte and its size byte, without the overlap
  // byte.
  for (int32_t r = 0; r < 4; ++r) {
    uint32_t size = 0;
    bool kept = true;
    const uint8_t* bytes =
        book->lock_trailing_bytes_internal(r * 4096 + 5, size, nullptr, false, kept);
    ASSERT_NE(bytes, nullptr);
    EXPECT_FALSE(kept);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(bytes[0], 0x80 | (100 + r));
    EXPECT_EQ(book->get_beg_pos_from_trailing_cache(bytes), r * 4096);
    held.push_back(bytes);
  }
  // The same record again: the same element, one more user.
  uint32_t size = 0;
  bool kept = false;
  EXPECT_EQ(book->lock_trailing_bytes_internal(10, size, nullptr, false, kept), held[0]);
  // Undoes only the second use of record 0; the first lock still holds the element, so none is
  // free yet.
  book->unlock_trailing_bytes(held[0]);
  uint32_t highest = 0, lowest = 0, index = 0;
  EXPECT_EQ(book->trailing_bytes_cache_stats(highest, lowest, index), 0u);
  EXPECT_EQ(highest, 4u);
  for (const uint8_t* bytes : held) book->unlock_trailing_bytes(bytes);
  EXPECT_EQ(book->trailing_bytes_cache_stats(highest, lowest, index), 2u);
  EXPECT_EQ(lowest, 3u);  // the two newest stay
  // The element of record 0 has been dropped, so its pointer is no longer known to the cache and
  // must not be read.
  EXPECT_EQ(book->get_beg_pos_from_trailing_cache(held[0]), -1);

  // Reading text passes records through the cache: still two free.
  EXPECT_EQ(textbook::read_flow(*book, 0, true), std::string(5 * 4096, 'a'));
  EXPECT_EQ(book->trailing_bytes_cache_stats(highest, lowest, index), 2u);
  book->empty_trailing_bytes_cache();
  EXPECT_EQ(book->trailing_bytes_cache_stats(highest, lowest, index), 0u);

  // Version 5 books have no trailing entries.
  auto old = open_book(entry_book(1, 5));
  // The version 5 header is long enough for the flags to be written (240 + 4 <= 16 + 232) and the
  // record has the entry, yet the lock returns null and size 0.
  EXPECT_EQ(old->lock_trailing_bytes_internal(0, size, nullptr, false, kept), nullptr);
  EXPECT_EQ(size, 0u);
}

// One record of markup with boundaries at 8, 16, 24 and 48.
std::vector<std::string> boundary_book() {
  const std::string text = "<p>hello world</p><br/><p>second paragraph here</p>";
  TextHeader h;
  h.text_length = length_of(text);
  h.extra_flags = 4;
  // Each integer is the distance from the previous boundary in units of 8 bytes: 1, 1, 1, 3 add up
  // to 8, 16, 24, 48.
  const std::string boundaries = stop_bit(1) + stop_bit(1) + stop_bit(1) + stop_bit(3);
  return {h.bytes(), text + std::string(1, '\0') + trailing_entry(boundaries)};
}

TEST(TrailingEntriesTest, BoundariesMoveToTagEdges) {
  // 8 stays (no tag near), 16 moves behind "</p>" (18), 24 to the "<" of
  // "<p>" (23), 48 behind the closing "</p>" (51).
  auto book = open_book(boundary_book());
  struct Case {
    int32_t start, end;
    bool backward;
    int32_t result;
  } cases[] = {
      {10, 51, false, 18}, {18, 51, false, 23},  // a boundary at the start is not after it
      {0, 30, true, 23},   {0, 51, true, -1},    // the highest boundary is the end itself
      {0, 7, true, -1},    {30, 30, false, -1},
      {30, 20, true, -1},  {19, 60, false, 23},  // the end is clamped to the text
  };
  // A search looks strictly between start and end, using the moved positions. From 10 forwards the
  // stored 16 answers as 18; backwards from 30 the stored 24 answers as 23. Empty and reversed
  // ranges give -1.
  for (const Case& c : cases)
    EXPECT_EQ(book->get_noncrossable_position(c.start, c.end, c.backward), c.result)
        << c.start << " " << c.end << " " << c.backward;
}

TEST(TrailingEntriesTest, BackwardSearchWalksToEarlierRecords) {
  // Record 1 has a boundary at 800; record 2 one at 4096 + 808 = 4904.
  TextHeader h;
  h.text_length = 5000;
  h.record_count = 2;
  h.extra_flags = 4;
  auto book = open_book(
      {h.bytes(), std::string(4096, 'a') + std::string(1, '\0') + trailing_entry(stop_bit(100)),
       std::string(904, 'b') + std::string(1, '\0') + trailing_entry(stop_bit(101))});
  // Record 2's boundary at 4904 lies beyond the end 4500, so the search has to go back into record
  // 1. Distances start again in each record: 101 * 8 = 808 is added to 4096.
  EXPECT_EQ(book->get_noncrossable_position(0, 4500, true), 800);
  EXPECT_EQ(book->get_noncrossable_position(100, 5000, false), 800);
  EXPECT_EQ(book->get_noncrossable_position(900, 5000, false), 4904);
  // 800 lies before the start and 4904 after the end, so walking back must stop at the start and
  // not return 800.
  EXPECT_EQ(book->get_noncrossable_position(900, 4500, true), -1);
}

}  // namespace
