// IndexEntryControl: tagged values written by the test writer read back,
// the control-byte codings, TAGX checks, links, find_n against a plain
// scan, the value coding helpers, and damaged entries that must end the
// walk without reading outside the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TavoFormat/Index.h"
#include "TavoFormat/IndexEntryControl.h"
#include "support/IndexWriter.h"

using namespace indextest;

namespace {

const uint8_t* u8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// Holds the database and the index opened on it. A step that fails leaves index unopened without
// stopping the test, so the test itself has to check is_open, is_valid or set_entry. Members are
// destroyed in reverse order, so index goes before the db whose raw pointer it was given.
struct Fixture {
  std::unique_ptr<PalmDatabase> db;
  Index index;
  explicit Fixture(const IndexLayout& layout) {
    uint16_t header = 0;
    db = index_db(layout, header);
    if (db) static_cast<void>(index.open(db.get(), header));
  }
  explicit Fixture(const std::vector<std::string>& records) {
    db = scratch_db({"filler"});
    // The result of open is dropped because one test passes a record that is no index and needs
    // the closed state.
    if (db) static_cast<void>(index.open(db.get(), append_records(*db, records)));
  }
};

// Two control bytes: tags 1 (1 value, single bit), 2 (2 values per
// element, two-bit count), 3 (single bit), then 4 (count in bits 0-1) and
// 5 (3 values per element, count in bits 2-3).
std::vector<TagDef> two_byte_tagx() {
  // A two-bit mask holds counts 0 to 2 in the control byte itself; with both bits set, the data
  // length in bytes comes before the values instead. Tag 2 can thus hold two elements, or four
  // values, before it needs the explicit form. The two separators make two control bytes per
  // entry.
  return {TagDef{1, 1, 0x01, 0},
          TagDef{2, 2, 0x06, 0},
          TagDef{3, 1, 0x08, 0},
          separator(),
          TagDef{4, 1, 0x03, 0},
          TagDef{5, 3, 0x0C, 0},
          separator()};
}

struct Walked {
  uint8_t tag;
  uint32_t per_element;
  std::vector<uint32_t> values;
};

// Walks every tag of the selected entry and reads all of its values.
std::vector<Walked> walk(IndexEntryControl& control) {
  std::vector<Walked> out;
  for (int guard = 0; guard < 64; ++guard) {
    uint32_t length = 0;
    uint32_t per = 0;
    const uint8_t tag = control.get_next_subgroup(length, per);
    if (tag == IndexEntryControl::kNoTag) break;
    Walked w{tag, per, {}};
    // The call counts elements, not values: four values of a tag with 2 per element give 2, and 2
    // * 2 = 4 values are to be read.
    const uint32_t count = per ? control.get_current_subgroup_nb_elem(length, per) * per : 0;
    if (count) {
      w.values.resize(count);
      EXPECT_TRUE(control.get_next_sub(w.values.data(), count).ok());
    }
    // length is the data size in bytes reported before the values were read. One more read must
    // fail, which proves that count covered all the data. An absent tag has length 0 and skips
    // this.
    if (length != 0) {
      uint32_t extra = 0;
      EXPECT_TRUE(control.get_next_sub(&extra, 1).failed()) << "data left after the values";
    }
    out.push_back(w);
  }
  return out;
}

// An entry whose body is given raw, in an index with the given TAGX.
std::vector<std::string> raw_index(const std::vector<TagDef>& tagx,
                                   const std::vector<std::string>& bodies) {
  IndexLayout layout;
  layout.tagx = tagx;
  for (size_t i = 0; i < bodies.size(); ++i) {
    // The body must bring its own control bytes, as no tagged values are given. Keys are two
    // characters long for up to ten bodies, which DamagedEntriesEndTheWalk relies on to work out
    // where its entry ends.
    layout.entries.push_back(Entry{"k" + std::to_string(i), {}, bodies[i]});
  }
  return build_index(layout);
}

}  // namespace

TEST(IndexEntryControl, TaggedValuesReadBack) {
  IndexLayout layout;
  layout.tagx = two_byte_tagx();
  // Many values sit on the edges of the 7-bit groups: 127 is the last to take one byte and 128 the
  // first to take two, 16383 and 16384 part two bytes from three, and 0xFFFFFFFF takes five. 300
  // takes two bytes, so its data length differs from its count. One entry lists tag 5 before tag 1
  // and still has to come back in TAGX order.
  const std::vector<std::vector<TagValues>> entries = {
      {TagValues{1, {5}}, TagValues{2, {1, 2}}, TagValues{4, {300}}},
      {TagValues{2, {1, 2, 3, 4}}, TagValues{3, {0xFFFFFFFF}}, TagValues{4, {1, 2}}},
      {TagValues{2, {7, 8, 9, 10, 11, 12}}, TagValues{4, {1, 2, 3, 4, 5}},
       TagValues{5, {1, 2, 3, 4, 5, 6, 7, 8, 9}}},
      {TagValues{5, {0x80000000u, 0, 127}}, TagValues{1, {128}}},
      {TagValues{2, {9, 9}, true}, TagValues{5, {16383, 16384, 2097151}, true}},
      {},
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    layout.entries.push_back(Entry{"key" + std::to_string(i), entries[i], {}});
  }
  layout.entries_per_record = 4;
  Fixture f(layout);
  ASSERT_TRUE(f.index.is_open());
  IndexEntryControl control(f.index);
  ASSERT_TRUE(control.is_valid());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    // Record 0 of the index is the header, so data records count from 1 while entries count from 0
    // in each. Entry 5 is at record 5 / 4 + 1 = 2, entry 5 % 4 = 1.
    const IndexState state{static_cast<int32_t>(i / 4 + 1), static_cast<int32_t>(i % 4)};
    ASSERT_TRUE(control.set_entry(state).ok());
    const std::vector<Walked> walked = walk(control);
    // Every TAGX tag comes back in order, present or not.
    ASSERT_EQ(walked.size(), 5u);
    for (size_t t = 0; t < walked.size(); ++t) {
      const uint8_t tag = static_cast<uint8_t>(t + 1);
      EXPECT_EQ(walked[t].tag, tag);
      std::vector<uint32_t> expected;
      for (const TagValues& v : entries[i]) {
        if (v.tag == tag) expected = v.values;
      }
      EXPECT_EQ(walked[t].values, expected) << "tag " << int(tag);
    }
    // get_tagged_subgroup finds each tag from any point of the walk.
    for (const TagValues& v : entries[i]) {
      uint32_t length = 0;
      uint32_t per = 0;
      // The first lookup starts with the walk at its end, and the entry that lists tag 5 before
      // tag 1 makes a later one go backwards.
      ASSERT_TRUE(control.get_tagged_subgroup(v.tag, length, per).ok());
      EXPECT_EQ(control.get_current_subgroup_nb_elem(length, per) * per, v.values.size());
      uint32_t first = 0;
      ASSERT_TRUE(control.get_sub_internal(&first, 1, false).ok());
      EXPECT_EQ(first, v.values[0]);
      ASSERT_TRUE(control.get_next_sub(&first, 1).ok());  // not advanced before
      EXPECT_EQ(first, v.values[0]);
    }
    // Both start at 9 so that the zeros below prove that a failed lookup clears them.
    uint32_t length = 9;
    uint32_t per = 9;
    EXPECT_TRUE(control.get_tagged_subgroup(9, length, per).failed());
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(per, 0u);
    EXPECT_TRUE(control.get_tagged_subgroup(255, length, per).failed());
  }
}

// The mask picks the form. Adjacent bits hold a count: control 0x50 under mask 0x70 is 5 once
// shifted down. If all of them are set, a byte length comes before the data. With a single bit, or
// bits that are not adjacent, any set bit means one element, so mask 0x05 gives one element for
// 0x01, 0x04 and 0x05 alike.
TEST(IndexEntryControl, ControlByteCodings) {
  // One control byte, one tag of 1 value per element.
  struct Case {
    const char* what;
    uint8_t mask;
    std::string body;  // control byte, explicit lengths, data
    // Leaves out the explicit length field itself: body 0C 82 01 81 reports 2, and those two bytes
    // are the one value 129.
    uint32_t length;   // data length reported
    uint32_t values;   // values read
  } cases[] = {
      {"mask 0x03, control 0x03: explicit length", 0x03, std::string("\x03\x83\x81\x82\x83", 5), 3,
       3},
      {"mask 0x03, control 0x02: two elements", 0x03, std::string("\x02\x81\x82", 3), 2, 2},
      {"mask 0x03, control 0x01: one element", 0x03, std::string("\x01\x81", 2), 1, 1},
      {"mask 0x03, control 0x00: absent", 0x03, std::string("\x00", 1), 0, 0},
      {"mask 0x05, bit 0: single", 0x05, std::string("\x01\x81", 2), 1, 1},
      {"mask 0x05, bit 2: single", 0x05, std::string("\x04\x81", 2), 1, 1},
      {"mask 0x05, both bits: single", 0x05, std::string("\x05\x81", 2), 1, 1},
      {"mask 0xAA: single", 0xAA, std::string("\x80\x81", 2), 1, 1},
      {"mask 0x0C, control 0x04: one element", 0x0C, std::string("\x04\x01\x81", 3), 2, 1},
      {"mask 0x0C, control 0x0C: explicit", 0x0C, std::string("\x0C\x82\x01\x81", 4), 2, 1},
      {"mask 0x70, control 0x50: five elements", 0x70, std::string("\x50\x81\x82\x83\x84\x85", 6),
       5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(raw_index({TagDef{7, 1, c.mask, 0}, separator()}, {c.body}));
    IndexEntryControl control(f.index);
    ASSERT_TRUE(control.set_entry(IndexState{1, 0}).ok());
    uint32_t length = 99;
    uint32_t per = 99;
    EXPECT_EQ(control.get_next_subgroup(length, per), 7);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(per, 1u);
    EXPECT_EQ(control.get_current_subgroup_nb_elem(length, per), c.values);
    EXPECT_EQ(control.get_next_subgroup(length, per), 255);
    EXPECT_EQ(length, 0u);
  }
}

// An explicit length of 0 ends the whole walk, unlike an absent tag, which is returned with length
// 0. Control 0x07 sets both bits of tag 1 and the bit of tag 2, and length byte 0x80 decodes to 0.
// The value of tag 2 is there but cannot be reached, not even by get_tagged_subgroup.
TEST(IndexEntryControl, ZeroExplicitLengthEndsTheWalk) {
  const std::vector<TagDef> tagx = {TagDef{1, 1, 0x03, 0}, TagDef{2, 1, 0x04, 0}, separator()};
  // Tag 1 explicit with length 0, tag 2 present with one value.
  Fixture f(raw_index(tagx, {std::string("\x07\x80\x81", 3)}));
  IndexEntryControl control(f.index);
  ASSERT_TRUE(control.set_entry(IndexState{1, 0}).ok());
  uint32_t length = 0;
  uint32_t per = 0;
  EXPECT_EQ(control.get_next_subgroup(length, per), 255);
  EXPECT_EQ(control.get_next_subgroup(length, per), 255);  // stays ended
  EXPECT_TRUE(control.get_tagged_subgroup(2, length, per).failed());
  uint32_t value = 0;
  EXPECT_TRUE(control.get_next_sub(&value, 1).failed());
  // A restart walks again.
  ASSERT_TRUE(control.reinit_entry().ok());
  EXPECT_EQ(control.get_next_subgroup(length, per), 255);
}

TEST(IndexEntryControl, SeparatorsOpenTheNextControlByte) {
  // Control byte 0 serves no tag at all: the walk goes on with byte 1.
  const std::vector<TagDef> tagx = {separator(), TagDef{3, 1, 0x01, 0}, separator()};
  // Two separators mean two control bytes. FF is the first, and no tag reads it; 01 selects tag 3,
  // and 85 is its value 5. If the first separator were passed over, tag 3 would be tested against
  // the wrong byte.
  Fixture f(raw_index(tagx, {std::string("\xFF\x01\x85", 3)}));
  IndexEntryControl control(f.index);
  ASSERT_TRUE(control.is_valid());
  ASSERT_TRUE(control.set_entry(IndexState{1, 0}).ok());
  const std::vector<Walked> walked = walk(control);
  ASSERT_EQ(walked.size(), 1u);
  EXPECT_EQ(walked[0].tag, 3);
  EXPECT_EQ(walked[0].values, std::vector<uint32_t>{5});
}

TEST(IndexEntryControl, MalformedTagxMakesTheControlInvalid) {
  const std::vector<std::string> good =
      raw_index(two_byte_tagx(), {std::string("\x01\x00\x81", 3)});
  const std::string& header = good[0];
  // The word at offset 4 is the header length, and the TAGX block starts right there: magic at +0,
  // block length at +4, control byte count K at +8.
  const uint32_t tagx = get_be32(header, 4);
  struct Case {
    const char* what;
    // Each case overwrites one 32-bit word of a good header. Block length 11 is less than the 12
    // bytes of magic, length and K. 0xFFFFFFFF added to the block start in 32 bits lands one byte
    // before it, so a plain end check would pass it.
    uint32_t offset;
    uint32_t value;
  } cases[] = {
      {"separator count differs from K", tagx + 8, 3},
      {"K of 0 with separators", tagx + 8, 0},
      {"block length 11", tagx + 4, 11},
      {"block length past the record", tagx + 4, 0x7FFFFFF0},
      {"block length wrapping", tagx + 4, 0xFFFFFFFF},
      {"header length at the TAGX end", 4, static_cast<uint32_t>(header.size()) - 12},
      {"header length past TAGX", 4, tagx + 4},
      {"magic", tagx, 0x54414758 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> records = good;
    set_be32(records[0], c.offset, c.value);
    Fixture f(records);
    // A bad TAGX block is found by the control, not by open.
    ASSERT_TRUE(f.index.is_open());
    IndexEntryControl control(f.index);
    EXPECT_FALSE(control.is_valid());
    uint32_t length = 0;
    uint32_t per = 0;
    static_cast<void>(control.set_entry(IndexState{1, 0}));
    EXPECT_EQ(control.get_next_subgroup(length, per), 255);
    IndexState state{1, 0};
    EXPECT_FALSE(control.follow_link(state, 1));
  }
  // Here open itself fails, and a control built on the closed index must answer with failure.
  Fixture closed(std::vector<std::string>{"not an index"});
  IndexEntryControl control(closed.index);
  EXPECT_FALSE(control.is_valid());
  EXPECT_TRUE(control.set_entry(IndexState{1, 0}).failed());
}

TEST(IndexEntryControl, DamagedEntriesEndTheWalk) {
  // Tag 1: explicit length (mask 0x03); tag 2: 2 values per element (single bit).
  const std::vector<TagDef> tagx = {TagDef{1, 1, 0x03, 0}, TagDef{2, 2, 0x04, 0}, separator()};
  struct Case {
    const char* what;
    std::string body;
    // set_entry already refuses an entry with no room for its control byte, or whose explicit
    // length has no stop bit before the record ends. A length that can be read but is too large
    // shows only in the walk.
    bool selects;   // set_entry succeeds
    // Absent tags count too. In 04 81 01 the one tag returned is tag 1, absent; tag 2 then ends
    // the walk, as its second value has no stop bit. In 07 81 85 tag 1 takes the only value and
    // nothing is left for tag 2.
    uint32_t tags;  // tags the walk returns before 255
  } cases[] = {
      {"well formed", std::string("\x07\x81\x85\x81\x82", 5), true, 2},
      {"explicit length past the record", std::string("\x03\x8F\x81", 3), true, 0},
      {"huge explicit length", std::string("\x03\x7F\x7F\x7F\x7F\x7F\x7F\x7F\xFF\x81", 10), true,
       0},
      {"explicit length cut by the record end", std::string("\x03\x01", 2), false, 0},
      {"no room for the control byte", std::string(""), false, 0},
      {"values running off the record", std::string("\x04\x81\x01", 3), true, 1},
      {"values of tag 2 missing", std::string("\x07\x81\x85", 3), true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The entry is the last bytes before the IDXT: cut the record right
    // after the body so that nothing follows it.
    std::vector<std::string> records = raw_index(tagx, {c.body});
    std::string& data = records[1];
    const uint32_t entry = entry_offset(data, 0);
    // One byte of key length, the two characters of k0, then the body.
    const uint32_t end = entry + 1 + 2 + static_cast<uint32_t>(c.body.size());
    // Move the IDXT in front of the entry so that the body ends the record.
    std::string moved = data.substr(0, kDataHeaderLength);
    const uint32_t idxt = static_cast<uint32_t>(moved.size());
    moved += "IDXT";
    // Four bytes of magic, this two-byte offset and two bytes of padding put the entry at idxt +
    // 8.
    put_be16(moved, idxt + 8);
    moved += std::string(2, '\0');
    moved += data.substr(entry, end - entry);
    set_be32(moved, 20, idxt);
    records[1] = moved;
    Fixture f(records);
    IndexEntryControl control(f.index);
    ASSERT_TRUE(control.is_valid());
    EXPECT_EQ(control.set_entry(IndexState{1, 0}).ok(), c.selects);
    uint32_t tags = 0;
    // walk() would not do here, as it expects its reads to succeed. Eight steps exceed every
    // expected count, so an endless walk fails the comparison below instead of hanging.
    for (int guard = 0; guard < 8; ++guard) {
      uint32_t length = 0;
      uint32_t per = 0;
      if (control.get_next_subgroup(length, per) == 255) break;
      ++tags;
      uint32_t values[4] = {};
      static_cast<void>(control.get_next_sub(values, 4));
      // The count must stop at the record end even when the caller's length is far too large.
      control.get_current_subgroup_nb_elem(0xFFFFFFFF, 1);
    }
    EXPECT_EQ(tags, c.tags);
  }
}

TEST(IndexEntryControl, TruncatedDataRecordsStayInside) {
  IndexLayout layout;
  layout.tagx = two_byte_tagx();
  layout.entries = {
      Entry{"a", {TagValues{2, {1, 2, 3, 4}}, TagValues{4, {1, 2, 3, 4, 5, 6}}}, {}},
      Entry{"b", {TagValues{5, {1000000, 2, 3}}, TagValues{3, {7}}}, {}},
  };
  const std::vector<std::string> good = build_index(layout);
  for (size_t cut = 0; cut <= good[1].size(); ++cut) {
    std::vector<std::string> records = good;
    records[1].resize(cut);
    Fixture f(records);
    IndexEntryControl control(f.index);
    for (int32_t entry = 0; entry < 2; ++entry) {
      if (control.set_entry(IndexState{1, entry}).failed()) continue;
      // walk brings its own expectations: once set_entry accepts an entry, the counted values of
      // its tags must all be readable.
      walk(control);
      uint32_t values[3];
      control.find_n(0, 2, values, 3, -1);
      control.find_n(3, 4, values, 3, 2);
    }
  }
}

TEST(IndexEntryControl, FollowLinks) {
  IndexLayout layout;
  layout.tagx = {TagDef{22, 1, 0x01, 0}, TagDef{25, 1, 0x02, 0}, TagDef{9, 1, 0x04, 0},
                 separator()};
  // Entry 0 links by tag 25 to entry 3, which links by tag 22 to entry 4;
  // entry 1 links by tag 9 past the last entry; entry 2 has no link.
  layout.entries = {
      Entry{"a", {TagValues{25, {3}}}, {}},
      Entry{"b", {TagValues{9, {6}}}, {}},
      Entry{"c", {}, {}},
      Entry{"d", {TagValues{22, {4}}, TagValues{9, {5}}}, {}},
      Entry{"e", {TagValues{9, {0}}}, {}},
      Entry{"f", {}, {}},
  };
  // A link value numbers the entries across all records. With two per record, n means record n / 2
  // + 1, entry n % 2, so 3 is {2, 1} and 5 is {3, 1}.
  layout.entries_per_record = 2;
  Fixture f(layout);
  IndexEntryControl control(f.index);
  ASSERT_TRUE(control.is_valid());
  IndexState state{1, 0};
  EXPECT_TRUE(control.follow_link(state, 25));
  EXPECT_TRUE(state == (IndexState{2, 1}));
  state = IndexState{2, 1};
  EXPECT_TRUE(control.follow_link(state, 9));
  EXPECT_TRUE(state == (IndexState{3, 1}));
  // A link equal to the total entry count does not move.
  state = IndexState{1, 1};
  EXPECT_FALSE(control.follow_link(state, 9));
  EXPECT_TRUE(state == (IndexState{1, 1}));
  state = IndexState{2, 0};
  EXPECT_FALSE(control.follow_link(state, 9));  // absent
  EXPECT_FALSE(control.follow_link(state, 255));
  state = IndexState{9, 0};
  EXPECT_FALSE(control.follow_link(state, 9));  // no such entry
  EXPECT_TRUE(state == (IndexState{9, 0}));

  // Base form: tag 25 then tag 22, the final entry selected.
  state = IndexState{1, 0};
  // Two hops: "a" leads to "d" by tag 25, and "d" to "e" by tag 22. The first hop may be missing,
  // as for "d" below, but with neither tag the call fails and leaves state alone.
  EXPECT_TRUE(control.follow_to_base_orth(state));
  EXPECT_TRUE(state == (IndexState{3, 0}));
  uint32_t length = 0;
  uint32_t per = 0;
  // Tag 9 is 5 in "d" and 0 in "e", so reading 0 without another set_entry shows which entry the
  // call left selected.
  ASSERT_TRUE(control.get_tagged_subgroup(9, length, per).ok());
  uint32_t value = 99;
  ASSERT_TRUE(control.get_next_sub(&value, 1).ok());
  EXPECT_EQ(value, 0u);  // entry "e"
  state = IndexState{2, 0};
  EXPECT_FALSE(control.follow_to_base_orth(state));
  EXPECT_TRUE(state == (IndexState{2, 0}));
  state = IndexState{2, 1};  // only tag 22
  EXPECT_TRUE(control.follow_to_base_orth(state));
  EXPECT_TRUE(state == (IndexState{3, 0}));
}

TEST(IndexEntryControl, FindNAgreesWithAPlainScan) {
  std::mt19937 random(4103);
  std::vector<uint32_t> ascending;
  uint32_t v = 0;
  for (int i = 0; i < 60; ++i) {
    // At least 1 is added each time, so the values rise strictly and hold no duplicates. They stay
    // within 20 * 40000 + 40 * 100 = 804000, which cannot wrap and takes three bytes at most.
    v += 1 + random() % (i % 3 == 0 ? 40000 : 100);
    ascending.push_back(v);
  }
  IndexLayout layout;
  layout.tagx = {TagDef{1, 1, 0x03, 0}, separator()};
  layout.entries = {Entry{"a", {TagValues{1, ascending, true}}, {}},
                    Entry{"b", {TagValues{1, {4, 9}}}, {}}};
  Fixture f(layout);
  IndexEntryControl control(f.index);
  ASSERT_TRUE(control.set_entry(IndexState{1, 0}).ok());
  std::vector<uint32_t> probes = {0, ascending.front(), ascending.back(), ascending.back() + 1};
  for (int i = 0; i < 200; ++i) probes.push_back(random() % (ascending.back() + 2));
  for (uint32_t x : ascending) probes.push_back(x);
  for (uint32_t probe : probes) {
    for (int shift : {-3, -1, 0, 1, 2}) {
      SCOPED_TRACE(std::to_string(probe) + " shift " + std::to_string(shift));
      size_t first = 0;
      while (first < ascending.size() && ascending[first] < probe) ++first;
      std::vector<uint32_t> expected;
      // When no value reaches the probe the result is empty, even if a negative shift would lead
      // back to real values.
      if (first < ascending.size()) {
        // The shift counts whole values and the start is held within 0 and the size, 60. First 1
        // with shift -3 starts at 0; first 59 with shift 2 gives 61, held at 60, so nothing is
        // read.
        const long start = std::max(0L, std::min<long>(static_cast<long>(first) + shift,
                                                       static_cast<long>(ascending.size())));
        for (long k = start; k < static_cast<long>(ascending.size()) && expected.size() < 3; ++k) {
          expected.push_back(ascending[k]);
        }
      }
      uint32_t values[3] = {};
      const uint32_t read = control.find_n(probe, 1, values, 3, shift);
      EXPECT_EQ(std::vector<uint32_t>(values, values + read), expected);
    }
  }
  // Shift -1 on the first value stays on it; a short tag; an absent tag.
  ASSERT_TRUE(control.set_entry(IndexState{1, 1}).ok());
  uint32_t values[3] = {};
  ASSERT_EQ(control.find_n(0, 1, values, 3, -1), 2u);
  EXPECT_EQ(values[0], 4u);
  EXPECT_EQ(control.find_n(10, 1, values, 3, 0), 0u);
  EXPECT_EQ(control.find_n(0, 2, values, 3, 0), 0u);
}

TEST(IndexEntryControl, FindNWhenBisectionCannotNarrowTheSpan) {
  // 22 bytes of ascending values: eleven of one byte, one of five bytes,
  // then a last one of six bytes (with a leading zero group). The middle
  // byte lies in the five-byte value, so the value bisection looks at is
  // the last one: a probe below it must not keep the search in place.
  std::string data;
  for (int v = 1; v <= 11; ++v) data += stop_bit(v);
  // Leading zero groups add bytes but no value: 6 * 16384 + 13 * 128 + 32 = 100000. The
  // single-byte values fill bytes 0 to 10, this one 11 to 15 and the last 16 to 21, so the middle,
  // 22 / 2 = 11, falls in this one.
  data += std::string("\x00\x00\x06\x0D\xA0", 5);      // 100000
  data += std::string("\x00\x00\x00\x0C\x1A\xC0", 6);  // 200000
  ASSERT_EQ(data.size(), 22u);
  const std::string body = std::string("\x03", 1) + stop_bit(data.size()) + data;
  Fixture f(raw_index({TagDef{1, 1, 0x03, 0}, separator()}, {body}));
  IndexEntryControl control(f.index);
  ASSERT_TRUE(control.set_entry(IndexState{1, 0}).ok());
  uint32_t values[2] = {};
  ASSERT_EQ(control.find_n(150000, 1, values, 2, 0), 1u);
  EXPECT_EQ(values[0], 200000u);
  ASSERT_EQ(control.find_n(12, 1, values, 2, 0), 2u);
  EXPECT_EQ(values[0], 100000u);
  EXPECT_EQ(values[1], 200000u);
  ASSERT_EQ(control.find_n(5, 1, values, 2, -1), 2u);
  EXPECT_EQ(values[0], 4u);
}

// Each byte carries 7 bits, high group first, and a set top bit marks the last: 02 AC is 2 * 128 +
// 44 = 300. Running out of length ends a value too, so 02 alone gives 2, and length 0 stores 0 and
// uses nothing.
TEST(IndexEntryControl, ValueCoding) {
  struct Case {
    std::string bytes;
    uint32_t length;
    uint32_t value;
    uint32_t used;
  } cases[] = {
      {"\x85", 1, 5, 1},
      {"\x02\xAC", 2, 300, 2},
      {std::string("\x01\x00\x80", 3), 3, 0x4000, 3},
      {"\x0F\x7F\x7F\x7F\xFF", 5, 0xFFFFFFFF, 5},
      {"\x02\xAC", 1, 2, 1},                                              // cut by the length
      {std::string("\x01\x01\x01\x01\x01\x01\x01\x01\x81", 9), 9, 0, 8},  // 8 bytes at most
      {"\x85", 0, 0, 0},
  };
  // 8 groups of 1, value so far (wrapping at 32 bits).
  uint64_t eight = 0;
  // The groups set bits 0, 7, 14 and so on up to 49; the cast below keeps those under 32, giving
  // 0x10204081.
  for (int i = 0; i < 8; ++i) eight = (eight << 7) | 1;
  // Index 5 is the nine-byte case, so the order of cases matters.
  cases[5].value = static_cast<uint32_t>(eight);
  for (const Case& c : cases) {
    uint32_t value = 99;
    EXPECT_EQ(IndexEntryControl::decode_n(u8(c.bytes), value, c.length), c.used);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(IndexEntryControl::codesize_n(u8(c.bytes), c.length), c.used);
  }
  // 81 is the value 1, 02 82 is 2 * 128 + 2 = 258, and 7F has no stop bit, so it is not a whole
  // value.
  const std::string run = std::string("\x81\x02\x82\x7F", 4);
  // Gives the bytes that a number of values take: two take 1 + 2 = 3. A third is not complete
  // within 4 bytes, which is reported as 0xFFFFFFFF.
  EXPECT_EQ(IndexEntryControl::scan_for_bytes_n(u8(run), 2, 4), 3u);
  EXPECT_EQ(IndexEntryControl::scan_for_bytes_n(u8(run), 3, 4), 0xFFFFFFFFu);
  EXPECT_EQ(IndexEntryControl::scan_for_bytes_n(u8(run), 0, 0), 0u);
  EXPECT_EQ(IndexEntryControl::scan_for_codes_n(u8(run), 4), 2u);
  EXPECT_EQ(IndexEntryControl::scan_for_codes_n(u8(run), 2), 1u);
  const uint8_t* begin = u8(run);
  EXPECT_EQ(IndexEntryControl::move_by_n_codes(begin, begin, 3, 1), begin + 1);
  // Moves are held at both ends: five steps forward stop at begin + 3, nine back at begin. One
  // step back from the end passes 02 82 as a whole and reaches begin + 1. A start outside the
  // range gives null even for zero steps.
  EXPECT_EQ(IndexEntryControl::move_by_n_codes(begin, begin, 3, 5), begin + 3);
  EXPECT_EQ(IndexEntryControl::move_by_n_codes(begin + 3, begin, 3, -1), begin + 1);
  EXPECT_EQ(IndexEntryControl::move_by_n_codes(begin + 3, begin, 3, -9), begin);
  EXPECT_EQ(IndexEntryControl::move_by_n_codes(begin + 4, begin, 3, 0), nullptr);
  uint32_t found = 0;
  // The match is the first value not below the one asked for, so 2 finds 258, or 0x102, at its
  // first byte.
  EXPECT_EQ(IndexEntryControl::find_linear(2, begin, 3, found), begin + 1);
  EXPECT_EQ(found, 0x102u);
  EXPECT_EQ(IndexEntryControl::find_linear(0x103, begin, 3, found), nullptr);

  struct Mask {
    uint8_t mask;
    uint32_t bits;
  } masks[] = {{0x00, 0}, {0x01, 1}, {0x80, 1}, {0x05, 1}, {0x55, 1}, {0xAA, 1},
               {0x03, 2}, {0x0C, 2}, {0x06, 2}, {0x70, 3}, {0xFF, 8}, {0x0B, 2}};
  // This is no plain bit count: 0x05 gives 1, and 0x0B, with bits 0, 1 and 3 set, gives 2. A
  // result of 1 is what makes scattered masks act as single flags in ControlByteCodings.
  for (const Mask& m : masks) EXPECT_EQ(IndexEntryControl::nb_bits(m.mask), m.bits) << int(m.mask);
  EXPECT_EQ(IndexEntryControl::number(0x50, 0x70), 5u);
  EXPECT_EQ(IndexEntryControl::number(0xFF, 0x0C), 3u);
  EXPECT_EQ(IndexEntryControl::number(0xFF, 0x00), 0u);
  // All mask bits set marks the explicit length form. Bits outside the mask are ignored, and 0x08
  // has only one of the two bits needed.
  EXPECT_TRUE(IndexEntryControl::is_max(0x0F, 0x0C));
  EXPECT_FALSE(IndexEntryControl::is_max(0x08, 0x0C));
}
