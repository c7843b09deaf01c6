// The trailing entries of text records: exact bytes of the worked cases,
// and the framework's trailing-entry readers over what the writer builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TavoFormat/TrailingEntries.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/TrailingEntryWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMultibyte = TrailingEntryWriter::kFlagMultibyte;
constexpr uint32_t kPositions = TrailingEntryWriter::kFlagIndexPositions;
constexpr uint32_t kBreaks = TrailingEntryWriter::kFlagPageBreaks;

struct Source {
  std::string text;
  // breaks and round_up run in parallel: slot i of one belongs to slot i of the other, so
  // add_break always pushes to both.
  CombStorage<uint32_t> breaks;
  CombStorage<uint8_t> round_up;
  CombStorage<SIndexPosInfo> positions;

  void add_break(uint32_t position, bool up) {
    breaks.push(position);
    round_up.push(up ? 1 : 0);
  }
  // The entry covers the text from start up to start + length. The index number goes into owner,
  // and entry is the number within that index.
  void add_position(int32_t start, int32_t length, int32_t index, int32_t entry) {
    SIndexPosInfo p;
    p.start = start;
    p.length = length;
    p.owner = index;
    p.entry = entry;
    positions.push(p);
  }
};

// The entries of consecutive records of size bytes each; an empty list
// when a build fails.
std::vector<Bytes> build(const Source& s, uint32_t flags, uint32_t record_size, uint32_t records) {
  // A single writer serves all records in rising order. The ranges may run past the end of the
  // text, as in the tests that leave it empty.
  TrailingEntryWriter writer(reinterpret_cast<const uint8_t*>(s.text.data()),
                             static_cast<uint32_t>(s.text.size()), flags, s.breaks, s.round_up,
                             s.positions);
  std::vector<Bytes> out;
  if (!writer.init()) return out;
  for (uint32_t r = 0; r < records; ++r) {
    // A failure also drops the records already built, so callers recognise it by the empty list.
    if (!writer.build(r * record_size, (r + 1) * record_size)) return {};
    // The bytes are copied at once, because the next build may reuse the writer's memory.
    out.emplace_back(writer.bytes(), writer.bytes() + writer.size());
  }
  return out;
}

TEST(TrailingEntryWriterTest, MultibyteEntryCompletesTheCharacterCutAtTheRecordEnd) {
  Source s;
  s.text =
      "abcde\xE6\x97\xA5"
      "fghi";  // U+65E5 cut after its first byte at 6
  // The text is 12 bytes, so the records are 0 to 6 and 6 to 12. The first ends after E6 and its
  // entry supplies 97 A5, followed by the count 2. The second ends on a whole character, so the
  // low bits of its byte are 0.
  const std::vector<Bytes> entries = build(s, kMultibyte, 6, 2);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (Bytes{0x97, 0xA5, 0x02}));
  EXPECT_EQ(entries[1], (Bytes{0x20}));  // two continuation bytes begin the record
}

TEST(TrailingEntryWriterTest, NoFlagsNoEntries) {
  Source s;
  s.text =
      "abcde\xE6\x97\xA5"
      "fghi";
  s.add_break(3, false);
  s.add_position(0, 3, 1, 1);
  const std::vector<Bytes> entries = build(s, 0, 6, 2);
  // Without flags a build still succeeds with size 0. That gives two empty entries, which differs
  // from the empty list of a failure.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].empty());
  EXPECT_TRUE(entries[1].empty());
}

TEST(TrailingEntryWriterTest, PageBreakEntries) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, bool>> breaks;
    std::vector<Bytes> expected;  // records of 4096 bytes
  };
  // A break is stored as its distance in units of 8 bytes, with the high bit set on the byte, and
  // the last byte is the entry's size including itself. Position 5000 lies 904 into record 1, and
  // 904 / 8 = 113 = 0x71, stored as 0xF1. In the last case 13 rounds up to 16, which is already
  // past 14, so the second distance is 0, stored as 0x80.
  const Case cases[] = {
      {"s + 13 rounded up gives 2", {{13, true}}, {{0x82, 0x82}, {0x81}}},
      {"s + 13 rounded down gives 1", {{13, false}}, {{0x81, 0x82}, {0x81}}},
      {"a record without a break is only its size", {{5000, false}}, {{0x81}, {0xF1, 0x82}}},
      {"offsets from the previous break",
       {{4096 + 16, false}, {4096 + 40, true}},
       {{0x81}, {0x82, 0x83, 0x83}}},
      // A break that the previous one's rounding passed stays at that place.
      {"breaks closer than the rounding", {{13, true}, {14, false}}, {{0x82, 0x80, 0x83}, {0x81}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Source s;
    for (const auto& [position, up] : c.breaks) s.add_break(position, up);
    EXPECT_EQ(build(s, kBreaks, 4096, 2), c.expected);
  }
}

TEST(TrailingEntryWriterTest, LongEntryTakesATwoByteSizeThatTheReaderFinds) {
  Source s;
  // Breaks 8 bytes apart each give the distance 1, so the payload is 200 bytes. The size counts
  // its own bytes, and since 201 doesn't fit in 7 bits it takes two, which makes 202.
  for (uint32_t i = 1; i <= 200; ++i) s.add_break(8 * i, false);
  const std::vector<Bytes> entries = build(s, kBreaks, 4096, 1);
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_EQ(entries[0].size(), 202u);
  EXPECT_EQ(entries[0][200], 0x81);  // 202 = 1 << 7 | 74
  EXPECT_EQ(entries[0][201], 0x4A);
  // The reader works back from the end: 0x4A has no high bit, so it goes on to 0x81, where the bit
  // marks the start of the size.
  uint32_t size_bytes = 0;
  EXPECT_EQ(f_get_trailing_bytes_space(entries[0].data(), 202, size_bytes), 202u);
  EXPECT_EQ(size_bytes, 2u);
}

// The items of an entry as the framework's item reader sees them.
struct Item {
  // An absolute item holds entry and index and has a delta of 0. A relative one has -1 in both and
  // a delta from the last entry before it. count is 1 for a single entry, and end is -1 when the
  // item carries no offset.
  int32_t entry;
  int32_t delta;
  int32_t index;
  uint32_t count;
  int32_t end;
  bool operator==(const Item&) const = default;
};

std::vector<Item> read_items(const Bytes& entry) {
  uint32_t size_bytes = 0;
  const uint32_t size = f_get_trailing_bytes_space(entry.data(), entry.size(), size_bytes);
  EXPECT_EQ(size, entry.size());
  std::vector<Item> items;
  uint32_t at = 0;
  // The size covers the whole entry, so its own bytes are taken off to leave just the items.
  const uint32_t payload = size - size_bytes;
  while (at < payload) {
    Item item{};
    const uint32_t used = f_read_posinfo_item(entry.data() + at, payload - at, item.entry,
                                              item.delta, item.index, item.count, item.end);
    // Zero bytes used means the item can't be read; without the break the loop would never
    // advance.
    if (used == 0) {
      ADD_FAILURE() << "item at " << at << " does not read";
      break;
    }
    items.push_back(item);
    at += used;
  }
  return items;
}

TEST(TrailingEntryWriterTest, TenConsecutiveEntriesMakeOneRunAndTheEleventhABreak) {
  Source s;
  // Entries 0 to 9 fill the first group. The tenth starts at 109 and is 1 long, so the group ends
  // at 110, the offset its item carries. Entry 10 follows as a delta.
  for (int32_t i = 0; i < 11; ++i) s.add_position(100 + i, 1, 3, i);
  const std::vector<Bytes> entries = build(s, kPositions, 4096, 2);
  ASSERT_EQ(entries.size(), 2u);
  // Item entry 0 of index 3 with a count of 10 and the offset 110, then the
  // delta +1; the entry's size 6.
  EXPECT_EQ(entries[0], (Bytes{0x87, 0x83, 0x0A, 0xEE, 0x90, 0x86}));
  EXPECT_EQ(read_items(entries[0]), (std::vector<Item>{{0, 0, 3, 10, 110}, {-1, 1, -1, 1, -1}}));
  // No position reaches the second record, so its entry is nothing but the size byte.
  EXPECT_EQ(entries[1], (Bytes{0x81}));
}

TEST(TrailingEntryWriterTest, EntriesSpanningARecordComeFirstAndEndWithOffsetZero) {
  Source s;
  s.add_position(0, 10000, 2, 40);  // spans records 0 to 2
  s.add_position(4000, 200, 2, 7);  // ends inside record 1
  s.add_position(5000, 10, 5, 1);   // inside record 1
  // Record 1 covers 4096 to 8192. The first position crosses it completely, the second ends in it
  // at 4200, and the third lies within it. Entry 7 after entry 40 gives the delta 7 - 40 = -33.
  const std::vector<Bytes> entries = build(s, kPositions, 4096, 3);
  ASSERT_EQ(entries.size(), 3u);
  // Record 1: the spanning entry (absolute, offset 0), the ending one (a
  // negative delta), the new one of another index (absolute).
  EXPECT_EQ(read_items(entries[1]),
            (std::vector<Item>{{40, 0, 2, 1, 0}, {-1, -33, -1, 1, -1}, {1, 0, 5, 1, -1}}));
  // Record 2 is where the first entry ends.
  EXPECT_EQ(read_items(entries[2]), (std::vector<Item>{{40, 0, 2, 1, -1}}));
}

TEST(TrailingEntryWriterTest, ARunEndsAtCount255) {
  Source s;
  // An open entry that ends inside the record keeps group breaks away.
  s.add_position(0, 3000, 9, 0);
  // The count is a single byte, so 300 consecutive entries split into 255 and 45. The second item
  // needs only a delta of 1, because it goes on from the last entry of the run and not from its
  // first.
  for (int32_t i = 0; i < 300; ++i) s.add_position(10 + i, 1, 7, i);
  const std::vector<Bytes> entries = build(s, kPositions, 4096, 1);
  ASSERT_EQ(entries.size(), 1u);
  const std::vector<Item> items = read_items(entries[0]);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], (Item{0, 0, 9, 1, -1}));
  EXPECT_EQ(items[1], (Item{0, 0, 7, 255, -1}));
  EXPECT_EQ(items[2], (Item{-1, 1, -1, 45, -1}));  // continues after entry 254
}

TEST(TrailingEntryWriterTest, AnEntryNamedTwiceInAGroupIsWrittenOnce) {
  Source s;
  s.add_position(10, 5, 3, 7);
  s.add_position(20, 5, 3, 7);
  const std::vector<Bytes> entries = build(s, kPositions, 4096, 1);
  ASSERT_EQ(entries.size(), 1u);
  // The second position adds neither an item nor a higher count.
  EXPECT_EQ(read_items(entries[0]), (std::vector<Item>{{7, 0, 3, 1, -1}}));
}

TEST(TrailingEntryWriterTest, EntriesThatOverflowTheBufferFail) {
  Source s;
  // The index changes at every position, so no two can share a run or a delta. Each needs an
  // absolute item of at least four bytes, as 1000000 alone takes three at 7 bits per byte; that is
  // 32000 bytes or more.
  for (int32_t i = 0; i < 8000; ++i) s.add_position(i, 1, 2 * i, 1000000);
  EXPECT_TRUE(build(s, kPositions, 8192, 1).empty());
}

TEST(TrailingEntryWriterTest, TheReadersStripAllThreeEntries) {
  Source s;
  // The é straddles the record end: C3 is byte 4095 and A9 falls into the next record, so the
  // multibyte entry has work to do too.
  s.text = std::string(4095, 'x') + "\xC3\xA9" + std::string(100, 'y');
  s.add_break(100, false);
  s.add_position(50, 10, 4, 2);
  const uint32_t flags = kMultibyte | kPositions | kBreaks;
  const std::vector<Bytes> entries = build(s, flags, 4096, 1);
  ASSERT_EQ(entries.size(), 1u);
  // Lays the record out as it is stored, with the text slice first and its trailing entries
  // straight after it.
  Bytes record(s.text.begin(), s.text.begin() + 4096);
  record.insert(record.end(), entries[0].begin(), entries[0].end());
  uint32_t size_bytes = 0;
  // The reader needs the same flags as the writer, or it would strip the wrong number of bytes
  // from the end.
  EXPECT_EQ(f_get_trailing_space(record.data(), record.size(), flags, kTrailingUtf8, size_bytes),
            entries[0].size());
  uint32_t payload = 0;
  // The typed reader picks one entry by its flag value, 4 for page breaks and 2 for index
  // positions, and the payload it reports leaves out the size byte.
  const uint8_t* breaks =
      f_get_typed_trailing_bytes(record.data(), record.size(), flags, 4, payload);
  ASSERT_NE(breaks, nullptr);
  EXPECT_EQ(Bytes(breaks, breaks + payload), (Bytes{0x8C}));  // 96 / 8
  const uint8_t* items =
      f_get_typed_trailing_bytes(record.data(), record.size(), flags, 2, payload);
  ASSERT_NE(items, nullptr);
  // 0x92 without its high bit is 0x12, which is 2 << 3 | 2: the entry number sits above three low
  // bits. 0x84 is the index, 4.
  EXPECT_EQ(Bytes(items, items + payload), (Bytes{0x92, 0x84}));  // entry 2 of index 4
}

}  // namespace
