// ExtraHeaderData: reading EXTH blocks out of record 0 (and out of
// resource-container header records), building blocks, and merging them
// into book files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BookTestSupport.h"
#include "PdbTestSupport.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "TavoFormat/PDBModify.h"

using namespace booktest;

namespace {

// Folds a lookup into one comparable string. A null result must come with length 0, so length
// starts at 99 and a reader that returns null without resetting it yields "<bad length>".
std::string item_data(uint32_t type, const std::string& record) {
  uint32_t length = 99;
  const uint8_t* data = ExtraHeaderData::get_dataitem(type, u8(record), record.size(), length);
  if (!data) return length == 0 ? "<none>" : "<bad length>";
  return std::string(reinterpret_cast<const char*>(data), length);
}

// Types and data lengths of every item a walk reaches.
std::vector<Item> walk(const std::string& record) {
  // Each stored pair is laid out like Record0::items, so a whole walk can be compared with the
  // items that built the record.
  std::vector<Item> seen;
  uint32_t remaining = 0;
  uint32_t count = 0;
  const uint8_t* position =
      ExtraHeaderData::get_datablock(u8(record), record.size(), remaining, count);
  // count comes out of the block and may be wrong, even 0xFFFFFFFF, so the walk also ends when
  // get_next_dataitem returns null.
  for (uint32_t i = 0; position && i < count; ++i) {
    uint32_t type = 0;
    uint32_t length = 0;
    position = ExtraHeaderData::get_next_dataitem(position, remaining, type, length);
    if (!position) break;
    // position stands at the item's eight-byte head (type, then length), and the length includes
    // that head: "A" has length 9 and one data byte. A length below 8 gives an empty string,
    // because length - 8 would wrap to a huge unsigned value.
    seen.emplace_back(type, std::string(reinterpret_cast<const char*>(position) + 8,
                                        length >= 8 ? length - 8 : 0));
  }
  return seen;
}

Record0 sample() {
  Record0 r;
  // Type 100 appears twice so that a lookup, which yields the first, can be told from a walk,
  // which yields both. The items take 9 + 13 + 9 + 12 = 43 bytes; with the 12-byte block head that
  // is 55, padded to 56.
  r.items = {{100, "A"}, {503, "Title"}, {100, "B"}, {116, be32(1000)}};
  return r;
}

}  // namespace

TEST(ExtraHeaderDataRead, FindsTheBlockAfterTheMainHeaderAndItsFirstItemOfAType) {
  const std::string record = sample().bytes();
  uint32_t total = 0, count = 0;
  const uint8_t* block = ExtraHeaderData::get_datablock(u8(record), record.size(), total, count);
  ASSERT_NE(block, nullptr);
  // The main header starts at 16 and is 232 bytes long, which puts the block at 248.
  EXPECT_EQ(block - u8(record), 16 + 232);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(total % 4, 0u);
  EXPECT_EQ(item_data(100, record), "A");  // the first of two
  EXPECT_EQ(item_data(503, record), "Title");
  EXPECT_EQ(item_data(116, record), be32(1000));
  EXPECT_EQ(item_data(201, record), "<none>");
  EXPECT_EQ(walk(record), sample().items);
  EXPECT_EQ(ExtraHeaderData::check_datablock(u8(record), record.size()), ExtraHeaderData::BLOCK_OK);
}

// Each case spoils one precondition of a valid record 0, and both get_datablock and the lookup
// built on the same record must then report nothing.
TEST(ExtraHeaderDataRead, RecordsThatFailTheRecord0ChecksHaveNoBlock) {
  struct Case {
    const char* what;
    std::string record;
  } cases[] = {
      {"shorter than 224 bytes", sample().bytes().substr(0, 223)},
      {"no magic",
       [] {
         std::string s = sample().bytes();
         s[16] = 'X';
         return s;
       }()},
      {"version 3",
       [] {
         std::string s = sample().bytes();
         put32(s, 36, 3);
         return s;
       }()},
      {"flag clear though EXTH stands there",
       [] {
         std::string s = sample().bytes();
         // The field at 128 holds the flag that announces the block. The EXTH bytes are still in
         // place, so finding them is not enough.
         put32(s, 128, 0);
         return s;
       }()},
      {"main header length past the record",
       [] {
         std::string s = sample().bytes();
         // In 32 bits 16 + 0xFFFFFFF0 wraps to 0, which would look like an offset inside the
         // record.
         put32(s, 20, 0xFFFFFFF0);
         return s;
       }()},
  };
  for (const Case& c : cases) {
    uint32_t total = 1, count = 1;
    EXPECT_EQ(ExtraHeaderData::get_datablock(u8(c.record), c.record.size(), total, count), nullptr)
        << c.what;
    EXPECT_EQ(item_data(100, c.record), "<none>") << c.what;
  }
  uint32_t total = 0, count = 0;
  // A null record is refused even though the size given with it is large enough.
  EXPECT_EQ(ExtraHeaderData::get_datablock(nullptr, 1000, total, count), nullptr);
}

// Damaged blocks: every walk ends inside the record, none stands still.
TEST(ExtraHeaderDataRead, DamagedBlocksEndTheWalkWithTheirReason) {
  const size_t block_at = 16 + 232;
  // The block head is 12 bytes: magic, total length at +4, item count at +8. The first item
  // therefore starts at 260 and its own length field is at 264.
  const size_t first_item = block_at + 12;
  struct Case {
    const char* what;
    size_t field;
    uint32_t value;
    ExtraHeaderData::EBlockCheck check;
    // Used as an upper bound with one item of slack, so a walk that stops earlier also passes.
    size_t items_reached;
  } cases[] = {
      {"item of length 0", first_item + 4, 0, ExtraHeaderData::BLOCK_SHORT_ITEM, 1},
      {"item shorter than its head", first_item + 4, 7, ExtraHeaderData::BLOCK_SHORT_ITEM, 1},
      {"item past the block", first_item + 4, 4000, ExtraHeaderData::BLOCK_ITEM_PAST_END, 0},
      {"count above the items", block_at + 8, 0xFFFFFFFF, ExtraHeaderData::BLOCK_COUNT_TOO_HIGH, 4},
      {"total below the head", block_at + 4, 8, ExtraHeaderData::BLOCK_BAD_LENGTH, 0},
      {"total past the record", block_at + 4, 0x7FFFFFFF, ExtraHeaderData::BLOCK_PAST_RECORD, 4},
  };
  for (const Case& c : cases) {
    std::string record = sample().bytes();
    put32(record, c.field, c.value);
    EXPECT_EQ(ExtraHeaderData::check_datablock(u8(record), record.size()), c.check) << c.what;
    // With count 0xFFFFFFFF this bounds the walk to five items, so the bytes left in the block
    // must stop it and not the count.
    EXPECT_LE(walk(record).size(), c.items_reached + 1) << c.what;
    uint32_t length = 0;
    // No item has type 999, so the search has to pass over the items until the block or the damage
    // ends it. An item of length 0 would hold it at the same place for good if the length were not
    // checked.
    ExtraHeaderData::get_dataitem(999, u8(record), record.size(), length);  // must end
    EXPECT_EQ(length, 0u) << c.what;
  }
}

// The damage is in the very item being sought, so matching the type must not come before checking
// the length: 7 - 8 would give a data length of 0xFFFFFFFF.
TEST(ExtraHeaderDataRead, SoughtItemShorterThanItsHeadEndsTheSearch) {
  Record0 r;
  r.items = {{100, "A"}, {200, "x"}};
  std::string record = r.bytes();
  // Item 100 takes 9 bytes from 260, so item 200 starts at 269 and its length field is at 273.
  put32(record, 16 + 232 + 12 + 9 + 4, 7);  // item 200 says 7 bytes
  EXPECT_EQ(item_data(200, record), "<none>");
  // Items ahead of the damaged one can still be found.
  EXPECT_EQ(item_data(100, record), "A");
}

TEST(ExtraHeaderDataRead, TruncatedRecordNeverReadsPastItsEnd) {
  Record0 r;
  // The sought item 101 comes last, behind a long one, so many of the cuts fall before it or
  // inside it.
  r.items = {{100, std::string(50, 'x')}, {101, "P"}};
  const std::string full = r.bytes();
  // Starts at 224, the shortest size not refused outright, so the cuts run through the main
  // header, the block and what follows it.
  for (size_t n = 224; n < full.size(); ++n) {
    // A copy of exactly n bytes, so that the sanitizer sees any read past it.
    std::vector<uint8_t> cut(full.begin(), full.begin() + n);
    uint32_t length = 0;
    const uint8_t* data = ExtraHeaderData::get_dataitem(101, cut.data(), n, length);
    // A null result is fine for any cut. Data that is returned must lie wholly within the n bytes.
    if (data) {
      EXPECT_LE(data + length, cut.data() + n);
    }
    // The verdict differs from cut to cut and is not compared; the call is made for the reads it
    // performs.
    ExtraHeaderData::check_datablock(cut.data(), n);
  }
}

// 12 bytes of block head and a 12-byte item make 24 (0x18). The item is type 116 (0x74), length 12
// (0x0C) and the value 1000 (0x03E8), all big-endian.
TEST(ExtraHeaderDataBuild, OneNumberItemMakesTheDocumentedBlock) {
  ExtraHeaderData builder;
  ASSERT_TRUE(builder.add_ulint(116, 1000, false));
  uint32_t size = 0;
  const uint8_t* block = builder.build(size);
  const uint8_t expected[24] = {'E', 'X', 'T', 'H',  0, 0, 0, 0x18, 0, 0, 0, 1,
                                0,   0,   0,   0x74, 0, 0, 0, 0x0C, 0, 0, 3, 0xE8};
  ASSERT_EQ(size, 24u);
  EXPECT_EQ(std::memcmp(block, expected, 24), 0);
}

TEST(ExtraHeaderDataBuild, PadsToFourWithZeroBytes) {
  ExtraHeaderData builder;
  // 12 + 8 + 5 = 25 bytes, so three bytes of padding follow at 25 to 27. The data is all 0xFF so
  // that stray copies of it in the padding would show.
  EXPECT_TRUE(builder.add_binary(300, u8(std::string("\xff\xff\xff\xff\xff")), 5, true));
  uint32_t size = 0;
  const uint8_t* block = builder.build(size);
  ASSERT_EQ(size, 28u);
  // The total length stored in the block counts the padding too.
  EXPECT_EQ(get32(std::string(reinterpret_cast<const char*>(block), size), 4), 28u);
  EXPECT_EQ(block[25] | block[26] | block[27], 0);
}

TEST(ExtraHeaderDataBuild, NoItemsBuildNothing) {
  ExtraHeaderData builder;
  // Starts at 7 so that the 0 expected below must have been written by build.
  uint32_t size = 7;
  EXPECT_EQ(builder.build(size), nullptr);
  EXPECT_EQ(size, 0u);
}

// The last argument of the add methods chooses between appending (true) and replacing (false).
// Replacing type 1 in the list 1, 2, 1, 1 puts the new value in slot 0 and removes slots 2 and 3,
// leaving two items with type 2 still in slot 1.
TEST(ExtraHeaderDataBuild, ReplacingAddKeepsTheFirstAndDropsLaterItemsOfTheType) {
  ExtraHeaderData builder;
  EXPECT_TRUE(builder.add_string(1, String("a1", 65001), true));
  EXPECT_TRUE(builder.add_string(2, String("b", 65001), true));
  EXPECT_TRUE(builder.add_string(1, String("a2", 65001), true));
  EXPECT_TRUE(builder.add_string(1, String("a3", 65001), true));
  ASSERT_TRUE(builder.add_string(1, String("new", 65001), false));
  ASSERT_EQ(builder.get_count(), 2u);
  EXPECT_EQ(builder.get_data_type(0), 1u);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(builder.get_pointer(0)), builder.get_length(0)),
      "new");
  EXPECT_EQ(builder.get_data_type(1), 2u);
  // Index 2 equals the count and is the first one out of range: it gives null and length 0.
  EXPECT_EQ(builder.get_pointer(2), nullptr);
  EXPECT_EQ(builder.get_length(2), 0u);
}

TEST(ExtraHeaderDataBuild, BuiltBlockReadsBackThroughTheReaders) {
  ExtraHeaderData builder;
  EXPECT_TRUE(builder.add_string(100, String("Author", 65001), true));
  EXPECT_TRUE(builder.add_ulint(201, 7, true));
  // The temporary string is gone once this statement ends, so the later comparison holds only if
  // the builder keeps its own copy of the bytes.
  EXPECT_TRUE(builder.add_binary(300, u8(std::string(40, '\x01')), 40, true));
  uint32_t size = 0;
  const uint8_t* block = builder.build(size);
  Record0 r;
  r.items = {};
  std::string record = r.bytes();  // an empty 12-byte block at 248
  // The items take 14 + 12 + 48 bytes, which with the head make 86, padded to 88. Replacing the
  // 12-byte empty block moves all that follows by 76 bytes.
  record.replace(16 + 232, 12, std::string(reinterpret_cast<const char*>(block), size));
  // The title offset at 84 must move by the same amount, because it still points to where the
  // title stood before the block grew.
  put32(record, 84, get32(record, 84) + size - 12);
  EXPECT_EQ(item_data(100, record), "Author");
  EXPECT_EQ(item_data(201, record), be32(7));
  EXPECT_EQ(item_data(300, record), std::string(40, '\x01'));
}

TEST(ExtraHeaderDataBuild, AllocationFailureKeepsBothArraysAlike) {
  // Each n makes a different allocation fail. An add that fails must leave the type and data
  // arrays at the same length, or the next build would pair them wrongly.
  for (long n = 0; n < 12; ++n) {
    ExtraHeaderData builder;
    EXPECT_TRUE(builder.add_ulint(1, 1, true));
    // Built before the failure scope opens, so its own allocations do not use up the count.
    const String two("two", 65001);
    bool added;
    {
      AllocationFailureScope fail(n);
      added = builder.add_string(2, two, true);
    }
    EXPECT_EQ(builder.get_count(), added ? 2u : 1u) << n;
    uint32_t size = 0;
    ASSERT_NE(builder.build(size), nullptr);
    // With both items 12 + 12 + 11 = 35, padded to 36; with the first alone 24.
    EXPECT_EQ(size, added ? 36u : 24u) << n;
  }
}

TEST(ExtraHeaderDataLayout, HeaderRangesAndOpenHole) {
  Record0 r;
  r.items = {{100, "abcd"}};
  std::string record = r.bytes();  // block 24 bytes at 248, title at 272
  uint32_t start = 0, length = 0, block = 0, room = 0;
  // start and length describe the title, while block and room describe the space for the EXTH
  // block, which ends where the title begins: 272 - 248 = 24.
  ExtraHeaderData::get_header_ranges(u8(record), record.size(), start, length, block, room);
  EXPECT_EQ(block, 248u);
  EXPECT_EQ(start, 272u);
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(room, 24u);

  put32(record, 84, 0xFFFFFFFF);  // no title: room runs to the end
  ExtraHeaderData::get_header_ranges(u8(record), record.size(), start, length, block, room);
  EXPECT_EQ(room, record.size() - 248);
  // The unsigned difference 100 - 248 would wrap to nearly 4 GB of room.
  put32(record, 84, 100);  // title inside the main header: no room, not a wrap-around
  ExtraHeaderData::get_header_ranges(u8(record), record.size(), start, length, block, room);
  EXPECT_EQ(room, 0u);
  put32(record, 84, 0x7FFFFFFF);  // title far past the record: room ends with the record
  ExtraHeaderData::get_header_ranges(u8(record), record.size(), start, length, block, room);
  EXPECT_EQ(room, record.size() - 248);

  std::string hole = r.bytes();
  put32(hole, 184, 280);
  put32(hole, 192, 0xFFFFFFFF);
  // Read big-endian these bytes are 0x01000000. After the call the field must read 1, so open_hole
  // rewrites it as well as moving offsets.
  hole.replace(196, 4, std::string("\x01\x00\x00\x00", 4));
  const std::string before = hole;
  // Opens 8 zero bytes at 260. The offsets at 84 and 184 point behind the hole and grow by 8.
  ExtraHeaderData::open_hole(reinterpret_cast<uint8_t*>(hole.data()), hole.size(), 260, 8);
  EXPECT_EQ(get32(hole, 84), 272u + 8);
  EXPECT_EQ(get32(hole, 184), 280u + 8);
  EXPECT_EQ(get32(hole, 196), 1u);
  EXPECT_EQ(hole.substr(260, 8), std::string(8, '\0'));
  // The buffer keeps its size, so the tail shifts by 8 and its last 8 bytes fall off. A caller
  // must have that much to spare at the end.
  EXPECT_EQ(hole.substr(268), before.substr(260, hole.size() - 268));
  const std::string kept = hole;
  // The hole would start 2 bytes before the end and need 8, so the call must change nothing, the
  // offset fields included.
  ExtraHeaderData::open_hole(reinterpret_cast<uint8_t*>(hole.data()), hole.size(),
                             static_cast<uint32_t>(hole.size()) - 2, 8);  // past the end
  EXPECT_EQ(hole, kept);
}

TEST(ExtraHeaderDataLayout, MergeNeverWritesPastTheRecord) {
  // The title lies inside the main header (no room for the block) and the
  // record ends 8 bytes after where the block goes: a 24-byte block does
  // not fit, so the merge asks for room instead of writing past the end.
  Record0 r;
  r.items = {{100, "abcd"}};
  std::string record = r.bytes();
  put32(record, 84, 100);
  record.resize(256);
  // Stands directly behind the record in the same buffer. A full write of the 24-byte block at 248
  // would run 16 bytes past 256 and into it.
  const std::string guard(64, '\x5A');
  std::string buffer = record + guard;
  ExtraHeaderData items;
  ASSERT_TRUE(items.add_ulint(121, 7, false));
  const int32_t result =
      items.merge_record(reinterpret_cast<uint8_t*>(buffer.data()), record.size(), 0, 0);
  // A positive result is the request for room; 0 would mean merged and -1 refused.
  EXPECT_GT(result, 0);
  EXPECT_EQ(buffer.substr(record.size()), guard);
  EXPECT_EQ(buffer.substr(0, record.size()), record);
}

TEST(ExtraHeaderDataLayout, EnlargeRangeCoversBoth) {
  uint32_t start = 0, length = 0;
  // A length of 0 means there is no range yet, so the first call takes 300 to 310 as it is and
  // does not stretch it from 0.
  ExtraHeaderData::enlarge_range_to_contain(start, length, 300, 10);
  EXPECT_EQ(start, 300u);
  EXPECT_EQ(length, 10u);
  ExtraHeaderData::enlarge_range_to_contain(start, length, 280, 4);
  EXPECT_EQ(start, 280u);
  // 280 to 284 and 300 to 310 join into 280 to 310, gap included.
  EXPECT_EQ(length, 30u);
}

TEST(ExtraHeaderDataContainer, BlockOfAContainerHeaderRecord) {
  const std::string block = exth_block({{538, "id-1"}, {542, be32(5)}});
  // The container header is 4 + 44 = 48 bytes, and the block follows it directly.
  const std::string cont = "CONT" + std::string(44, '\0') + block;
  const std::string bare = block;
  uint32_t length = 0;
  const uint8_t* data = HDExtraHeaderData::get_dataitem(538, u8(cont), cont.size(), length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "id-1");
  // A record that begins with the block itself, without a container header, is accepted too.
  EXPECT_NE(HDExtraHeaderData::get_dataitem(542, u8(bare), bare.size(), length), nullptr);
  // One byte less than the container header and a block head need.
  EXPECT_EQ(HDExtraHeaderData::get_dataitem(538, u8(cont), 59, length), nullptr);  // < 48 + 12
  uint32_t total = 0, count = 0;
  EXPECT_EQ(ExtraHeaderDataHelper::getXhdInfo(u8(cont), cont.size(), 48, total, count), 0u);
  EXPECT_EQ(count, 2u);
  // Offset 0 holds "CONT" and not a block, which gives 200; success is 0.
  EXPECT_EQ(ExtraHeaderDataHelper::getXhdInfo(u8(cont), cont.size(), 0, total, count), 200u);
}

class ExtraHeaderDataFileTest : public pdbtest::PdbTest {
 protected:
  // A book file whose record 0 is r, with one text record.
  std::string write_book(const Record0& r, const char* type = "BOOK") {
    pdbtest::PdbImage image;
    image.type = type;
    image.creator = "TAVO";
    image.records.push_back({r.bytes(), 0, 1});
    image.records.push_back({std::string(100, 't'), 0, 2});
    const std::string p = path("book.pdb");
    pdbtest::write_file(p, image.bytes());
    return p;
  }
  // Opens the file afresh on each call, so tests see what was written to disk. The bytes are
  // copied before the local PDBModify goes away; a failure gives an empty string.
  std::string record0(const std::string& p) {
    PDBModify file;
    uint32_t creator = 0, type = 0;
    if (file.open(p.c_str(), creator, type, true).failed()) return "";
    uint32_t size = 0;
    const uint8_t* bytes = file.load_record(0, size);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), size) : "";
  }

  static int32_t merge(ExtraHeaderData& b, const std::string& p) { return b.merge(p.c_str()); }
  static uint32_t load(ExtraHeaderData& b, const std::string& p) {
    return b.load_from_book(p.c_str());
  }
};

// The order a caller has to follow: merge reports the room it needs and writes nothing,
// allocate_space makes that room, and a second merge writes the block.
TEST_F(ExtraHeaderDataFileTest, GrownItemListNeedsAllocateSpaceThenMerges) {
  Record0 r;
  r.items = {{100, "A"}};
  const std::string p = write_book(r);
  const uint32_t title_before = get32(record0(p), 84);

  ExtraHeaderData builder;
  ASSERT_EQ(load(builder, p), 1u);
  EXPECT_TRUE(builder.add_string(503, String(std::string(200, 'T').c_str(), 65001), true));
  uint32_t block_size = 0;
  builder.build(block_size);
  const int32_t needed = merge(builder, p);
  // The result is the whole block size, not the shortfall: 12 + 9 + 208 = 229, padded to 232.
  EXPECT_EQ(needed, static_cast<int32_t>(block_size));
  EXPECT_EQ(item_data(503, record0(p)), "<none>");  // nothing written

  EXPECT_EQ(ExtraHeaderData::allocate_space(p.c_str(), needed), 0);
  EXPECT_EQ(merge(builder, p), 0);
  const std::string merged = record0(p);
  EXPECT_EQ(item_data(100, merged), "A");
  EXPECT_EQ(item_data(503, merged), std::string(200, 'T'));
  const uint32_t title_after = get32(merged, 84);
  // The old block had 24 bytes, so the title moves by 232 - 24 = 208.
  EXPECT_EQ(title_after - title_before, block_size - 24);  // by the block size less the old room
  EXPECT_EQ(merged.substr(title_after, 10), "Full Title");
  // The room is already there now, and asking for the same amount again gives 22 instead of 0.
  EXPECT_EQ(ExtraHeaderData::allocate_space(p.c_str(), needed), 22);
}

TEST_F(ExtraHeaderDataFileTest, EmptyBuilderClearsTheFlagAndTheOldRoom) {
  Record0 r;
  r.items = {{100, "Author"}};
  const std::string p = write_book(r);
  ExtraHeaderData builder;
  // Merging no items succeeds and removes the block, without needing allocate_space.
  EXPECT_EQ(merge(builder, p), 0);
  const std::string merged = record0(p);
  // Bit 0x40 is the flag that announces a block; left set, it would send readers to the zeroed
  // bytes.
  EXPECT_EQ(get32(merged, 128) & 0x40, 0u);
  EXPECT_EQ(merged.substr(248, 24), std::string(24, '\0'));
  EXPECT_EQ(merged.substr(get32(merged, 84), 10), "Full Title");
}

TEST_F(ExtraHeaderDataFileTest, FilesThatAreNotBooksAreRefused) {
  Record0 r;
  r.items = {{100, "A"}};
  ExtraHeaderData builder;
  EXPECT_TRUE(builder.add_ulint(116, 1, true));
  // merge gives -1 for each kind of refusal here, while allocate_space tells them apart: 1 for a
  // file it cannot open, 11 for a wrong type.
  EXPECT_EQ(merge(builder, path("missing.pdb")), -1);
  EXPECT_EQ(ExtraHeaderData::allocate_space(path("missing.pdb").c_str(), 100), 1);
  EXPECT_EQ(load(builder, path("missing.pdb")), 0u);

  const std::string text = write_book(r, "TEXt");
  EXPECT_EQ(merge(builder, text), -1);
  EXPECT_EQ(ExtraHeaderData::allocate_space(text.c_str(), 100), 11);

  r.version = 3;
  // write_book uses one file name, so this call writes over the previous book.
  const std::string old = write_book(r);
  EXPECT_EQ(merge(builder, old), -1);
  int32_t encoding = 0;
  EXPECT_FALSE(ExtraHeaderData::is_version_ok(old.c_str(), &encoding));
  r.version = 6;
  EXPECT_TRUE(ExtraHeaderData::is_version_ok(write_book(r).c_str(), &encoding));
  EXPECT_EQ(encoding, 65001);
}

TEST_F(ExtraHeaderDataFileTest, RecordCannotGrowPastTheLimit) {
  Record0 r;
  r.items = {{100, "A"}};
  const std::string p = write_book(r);
  const std::string before = pdbtest::read_file(p);
  // The room starts at 248, so 0xFC00 (64512) bytes of it would make the record at least 64760
  // bytes long. The refusal must come before anything is written, hence the comparison of the
  // whole file.
  EXPECT_EQ(ExtraHeaderData::allocate_space(p.c_str(), 0xFC00), 13);
  EXPECT_EQ(pdbtest::read_file(p), before);
}
