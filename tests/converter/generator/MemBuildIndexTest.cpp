// MemBuildIndex: indexes written by the builder and read back through the
// framework's index reader (Index, IndexEntryControl), the worked cases of
// the label encodings, tagged values, links and derived tags, and the
// failures of writing (oversized entries, an overflowing header record,
// roll-back) and of reading damaged records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "IndexBuildTestSupport.h"
#include "TavoFormat/Index.h"
#include "converter/generator/FormatLabelForSyntax.h"
#include "support/TestScale.h"

namespace {

using indexbuild::add;
using indexbuild::in_code_page;
using indexbuild::read_entries;
using indexbuild::ReadEntry;
using indexbuild::record_u32;
using indexbuild::scratch_db;
using indexbuild::Tags;

// ---- Round trips --------------------------------------------------------------------------

struct InputTag {
  // The high byte is the number of values in a group, the low byte the tag. 519 is 2 * 256 + 7,
  // two values of tag 7; 277 is 256 + 21, one value of tag 21.
  uint32_t code;
  std::vector<uint32_t> values;
  std::string link;  // a self link: the target's label (values unused)
};

struct InputLine {
  std::string label;  // UTF-8
  std::vector<InputTag> tags;
};

struct RoundTripCase {
  // This becomes part of the gtest name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  uint32_t code_page;
  bool exact;
  // Null for an index that is given no name.
  const char* index_name;
  std::vector<InputLine> lines;
};

// Lines with many 2-bit tag groups and large values.
std::vector<InputLine> value_lines() {
  // Values are stored seven bits to a byte: 0x7F is the last that fits one byte, 0x80 the first
  // that needs two, 0x3FFF the last that fits two. The three groups of alpha read back as one list
  // of tag 7, 1 to 6.
  return {{"alpha", {{519, {1, 2}, ""}, {519, {3, 4}, ""}, {519, {5, 6}, ""}}},
          {"beta", {{257, {0x7F}, ""}, {257, {0x80}, ""}, {257, {0xFFFFFFFF}, ""}}},
          {"gamma", {{257, {0x3FFF}, ""}, {770, {1, 2, 3}, ""}}},
          {"delta", {{779, {7, 8, 9}, ""}, {257, {1}, ""}, {779, {10, 11, 12}, ""}}}};
}

std::vector<RoundTripCase> round_trip_cases() {
  // Labels must differ within a case, since the test keys its maps by them. ExactWestern holds
  // labels that would be one without exact compare, such as co-op and coop. In SelfLinks, "one"
  // points to a label added later and "two" also to itself.
  return {
      {"Western",
       1252,
       false,
       "western",
       {{"Straße", {{257, {1}, ""}}},
        {"Œuvre", {{257, {2}, ""}}},
        {"æther", {{258, {3}, ""}}},
        {"naïve", {}},
        {"Zebra", {{261, {4}, ""}}},
        {"apple", {{257, {5}, ""}}}}},
      {"Utf8OneByte",
       65001,
       false,
       nullptr,
       {{"café", {{257, {1}, ""}}},
        {"Zürich", {{257, {2}, ""}}},
        {"apple pie", {}},
        {"Ångström", {{257, {3}, ""}}}}},
      {"Utf8TwoByteHangul",
       65001,
       false,
       nullptr,
       {{"한국어", {{257, {1}, ""}}}, {"서울", {{257, {2}, ""}}}, {"apple", {{257, {3}, ""}}}}},
      {"Kana",
       65001,
       false,
       nullptr,
       {{"カード", {{257, {1}, ""}}}, {"かな", {{257, {2}, ""}}}, {"スーパー", {}}}},
      {"ExactWestern",
       1252,
       true,
       nullptr,
       {{"Straße", {{257, {1}, ""}}},
        {"strasse", {{257, {2}, ""}}},
        {"STRASSE", {{257, {3}, ""}}},
        {"co-op", {}},
        {"coop", {}}}},
      {"TwoBitTags", 1252, false, nullptr, value_lines()},
      {"SelfLinks",
       1252,
       false,
       nullptr,
       {{"one", {{277, {}, "three"}}},
        {"two", {{277, {}, "one"}, {278, {}, "two"}}},
        {"three", {{277, {}, "two"}}}}},
      {"Named", 65002, false, "my index", {{"x", {{257, {9}, ""}}}, {"y", {}}}},
  };
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The expected entries are built from the input alone and matched by text, so the lines of a case
// may stand in any order. Whether the index is sorted is checked apart from that, by comparing
// neighbours with the reader's own compare.
TEST_P(RoundTrip, ReaderSeesEveryLabelAndValueInItsOwnOrder) {
  const RoundTripCase& c = GetParam();
  MemBuildIndex index(c.code_page, 1033);
  // Exact compare changes which labels count as equal, so it has to be chosen before the first
  // label; later it is refused.
  if (c.exact) {
    ASSERT_FALSE(index.use_exact_compare());
  }
  if (c.index_name)
    index.set_name(reinterpret_cast<const uint8_t*>(c.index_name),
                   static_cast<uint32_t>(std::strlen(c.index_name)));
  std::map<std::string, int32_t> nodes;
  for (const InputLine& line : c.lines) {
    const int32_t node = add(index, in_code_page(line.label, c.code_page));
    ASSERT_GE(node, 0) << line.label;
    nodes[line.label] = node;
  }
  // The values need a second pass: a link is given as the node number of its target, and the
  // target may come later in the list.
  for (const InputLine& line : c.lines)
    for (const InputTag& tag : line.tags) {
      std::vector<uint32_t> values = tag.values;
      if (!tag.link.empty()) values = {static_cast<uint32_t>(nodes.at(tag.link))};
      ASSERT_FALSE(index.set_tag_value(nodes[line.label], values.data(), tag.code));
    }
  std::unique_ptr<PalmDatabase> db = scratch_db();
  const int32_t header = index.write_index(db.get());
  ASSERT_GE(header, 0);

  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), static_cast<uint16_t>(header), read));
  // Fewer entries than lines would mean that two labels were taken as equal and share a node.
  ASSERT_EQ(read.size(), c.lines.size());
  // Links go in as node numbers, in the order of adding, and come out as ranks in the sorted
  // index. This map gives the rank to expect for a target's label.
  std::map<std::string, uint32_t> rank;
  for (uint32_t i = 0; i < read.size(); ++i) rank[read[i].text] = i;
  std::vector<ReadEntry> expected;
  for (const InputLine& line : c.lines) {
    ReadEntry e{line.label, {}};
    for (const InputTag& tag : line.tags) {
      // The reader joins the groups of a tag, so the values of a repeated code are appended to one
      // list.
      std::vector<uint32_t>& v = e.tags[tag.code & 0xFF];
      if (!tag.link.empty())
        v.push_back(rank.at(tag.link));
      else
        v.insert(v.end(), tag.values.begin(), tag.values.end());
    }
    expected.push_back(e);
  }
  for (const ReadEntry& e : expected) {
    const auto found = std::find_if(read.begin(), read.end(),
                                    [&](const ReadEntry& r) { return r.text == e.text; });
    ASSERT_NE(found, read.end()) << e.text;
    EXPECT_EQ(found->tags, e.tags) << e.text;
  }

  Index reader;
  ASSERT_TRUE(reader.open(db.get(), static_cast<uint16_t>(header)).ok());
  // Neighbours may compare as equal, hence the test for not greater than 0. Writing the bound as i
  // + 1 avoids the wrap that size() - 1 would have for an empty list.
  for (uint32_t i = 0; i + 1 < read.size(); ++i) {
    const IndexState a = reader.follow_xlink(i), b = reader.follow_xlink(i + 1);
    EXPECT_LE(reader.compare_entries(a, b), 0) << read[i].text << " / " << read[i + 1].text;
  }
  for (const ReadEntry& e : expected) {
    IndexState state;
    const StrDescriptor key(e.text.data(), static_cast<uint32_t>(e.text.size()));
    EXPECT_TRUE(reader.search(key, state, c.exact)) << e.text;
  }
  if (c.index_name) {
    StrDescriptor name;
    ASSERT_TRUE(reader.get_index_name(name).ok());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.get_data()), name.get_length()),
              c.index_name);
  }
}

INSTANTIATE_TEST_SUITE_P(MemBuildIndex, RoundTrip, ::testing::ValuesIn(round_trip_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemBuildIndexTest, ManyDataRecordsReadBackAndEveryLabelIsFound) {
  MemBuildIndex index(65001, 1033);
  const uint32_t count = test_scale::kSanitized ? 3000 : 12000;
  for (uint32_t i = 0; i < count; ++i) {
    // 100003 is prime, so i * 7919 modulo 100003 does not repeat for these counts: the labels are
    // all different and arrive unsorted. The product stays in 32 bits, as 11999 * 7919 is about 95
    // million.
    const std::string label = "label " + std::to_string(i * 7919 % 100003) + " long text to fill";
    const int32_t node = add(index, label);
    const uint32_t values[2] = {i, i * 3};
    ASSERT_FALSE(index.set_tag_value(node, values, 519));
  }
  std::unique_ptr<PalmDatabase> db = scratch_db();
  const int32_t header = index.write_index(db.get());
  ASSERT_EQ(header, 0);
  // Field 24 counts the data records. There are no strings and no sub-index, so the header and
  // these records are the whole database. Field 36 holds the number of entries.
  const uint32_t data_records = record_u32(db.get(), 0, 24);
  EXPECT_GT(data_records, 1u);
  EXPECT_EQ(db->RecordsCount(), 1 + data_records);
  EXPECT_EQ(record_u32(db.get(), 0, 36), count);
  // Records respect the size limit.
  for (uint16_t r = 0; r < db->RecordsCount(); ++r)
    EXPECT_LE(indexbuild::record_bytes(db.get(), r).size(), MemBuildIndex::kRecordLimit);
  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), 0, read));
  Index reader;
  ASSERT_TRUE(reader.open(db.get(), 0).ok());
  for (const ReadEntry& e : read) {
    ASSERT_EQ(e.tags.at(7).size(), 2u);
    // The values carry their own check, the second being three times the first, so a broken pair
    // shows without a map of the input.
    EXPECT_EQ(e.tags.at(7)[1], e.tags.at(7)[0] * 3);
    IndexState state;
    EXPECT_TRUE(reader.search(StrDescriptor(e.text.data(), static_cast<uint32_t>(e.text.size())),
                              state, false))
        << e.text;
  }
}

// ---- Label encodings --------------------------------------------------------------------------

struct MergeCase {
  const char* name;
  uint32_t code_page;
  bool exact;
  std::vector<std::string> labels;
  uint32_t expected_labels;
};

TEST(MemBuildIndexTest, LabelsEqualUnderTheSortOrderAreOneLabelUnlessExact) {
  // The same pairs of labels are tried twice: as one label under the sort order, and as two with
  // exact compare.
  const MergeCase cases[] = {
      {"Straße and strasse", 1252, false, {"Straße", "strasse"}, 1},
      {"Straße and strasse, exact", 1252, true, {"Straße", "strasse"}, 2},
      {"co-op and coop", 1252, false, {"co-op", "coop"}, 1},
      {"co-op and coop, exact", 1252, true, {"co-op", "coop"}, 2},
      {"A and a in UTF-8", 65001, false, {"A", "a"}, 1},
      {"A and a in UTF-8, exact", 65001, true, {"A", "a"}, 2},
  };
  for (const MergeCase& c : cases) {
    MemBuildIndex index(c.code_page, 1033);
    if (c.exact) {
      ASSERT_FALSE(index.use_exact_compare());
    }
    for (const std::string& label : c.labels) add(index, in_code_page(label, c.code_page));
    EXPECT_EQ(index.get_count(), c.expected_labels) << c.name;
  }
  // With exact compare the order of equals is bytewise.
  MemBuildIndex exact(1252, 1033);
  ASSERT_FALSE(exact.use_exact_compare());
  // The labels are added against the expected order, so the order read back must come from
  // sorting.
  add(exact, in_code_page("strasse", 1252));
  add(exact, in_code_page("Straße", 1252));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(exact.write_index(db.get()), 0);
  // The header records exact compare as 1 at offset 160.
  EXPECT_EQ(record_u32(db.get(), 0, 160), 1u);
  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), 0, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].text, "Straße");  // "S" (0x53) before "s" (0x73)
  EXPECT_EQ(read[1].text, "strasse");
}

TEST(MemBuildIndexTest, OrdinalsOfEqualWeightGetEqualRanks) {
  MemBuildIndex index(65001, 1033);
  add(index, "Aa");
  // This sort works out the ranks, so they are looked up after it.
  index.sort_ordinal_tables();
  int32_t upper = -1, lower = -1;
  for (uint32_t i = 0; i < index.get_ordinal_count(); ++i) {
    if (index.get_ordinal_char(i) == 'A') upper = static_cast<int32_t>(i);
    if (index.get_ordinal_char(i) == 'a') lower = static_cast<int32_t>(i);
  }
  ASSERT_GE(upper, 0);
  ASSERT_GE(lower, 0);
  // Rank 0 is held by the three fixed ordinals checked below, so a letter must have another.
  EXPECT_NE(index.get_ordinal_rank(upper), 0u);
  EXPECT_EQ(index.get_ordinal_rank(upper), index.get_ordinal_rank(lower));
  // 0, % and _ are always the first three ordinals, of rank 0.
  EXPECT_EQ(index.get_ordinal_char(0), 0u);
  EXPECT_EQ(index.get_ordinal_char(1), uint32_t{'%'});
  EXPECT_EQ(index.get_ordinal_char(2), uint32_t{'_'});
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(index.get_ordinal_rank(i), 0u);
}

TEST(MemBuildIndexTest, OrdinalSortWithoutMemoryIsRecorded) {
  // Ranks found in weights that could not be sorted would be wrong: the
  // failed sort is recorded and no rank is written.
  MemBuildIndex index(65001, 1033);
  add(index, "Aa");
  std::vector<uint32_t> before;
  for (uint32_t i = 0; i < index.get_ordinal_count(); ++i)
    before.push_back(index.get_ordinal_rank(i));
  // 0 makes the next allocation fail and -1 ends that. It is switched off straight after the sort,
  // so that the failure hits nothing but the sort.
  f_fail_allocation_after(0);
  index.sort_ordinal_tables();
  f_fail_allocation_after(-1);
  EXPECT_EQ(index.get_error(), kErrIndexStorageMemory);
  std::vector<uint32_t> after;
  for (uint32_t i = 0; i < index.get_ordinal_count(); ++i)
    after.push_back(index.get_ordinal_rank(i));
  EXPECT_EQ(after, before);
}

TEST(MemBuildIndexTest, LatinLabelsFillTheTableOnceAndHangulLeavesOneByteMode) {
  MemBuildIndex index(65001, 1033);
  add(index, "word");
  const uint32_t filled = index.get_ordinal_count();
  // A word of four letters gives more than 30 ordinals: the first label brings in a whole set of
  // Latin characters. The digits and capitals of the next label are already among them, so the
  // count does not move.
  EXPECT_GT(filled, 30u);
  add(index, "Other words 123 and MORE");
  EXPECT_EQ(index.get_ordinal_count(), filled);
  EXPECT_TRUE(index.is_one_byte());
  // A single Hangul syllable is enough to end one-byte mode for the whole index.
  add(index, "한");
  EXPECT_FALSE(index.is_one_byte());
}

TEST(MemBuildIndexTest, EncodingCodePagesAndTheirMessages) {
  struct Case {
    uint32_t code_page;
    int32_t written;
    int32_t warning;
    int32_t info;
  };
  // 65001 and 65002 are both written as 65002. 932 warns as soon as the index is constructed, yet
  // the index can be written and keeps its number.
  const Case cases[] = {
      {1252, 1252, 0, kInfoIndexWestern},
      {65001, 65002, 0, kInfoIndexOneByteUtf16},
      {65002, 65002, 0, kInfoIndexOneByteUtf16},
      {932, 932, kWarnIndexEncodingNotSupported, 0},
  };
  for (const Case& c : cases) {
    MemBuildIndex index(c.code_page, 1041);
    EXPECT_EQ(index.get_warning(), c.warning) << c.code_page;
    add(index, "abc");
    std::unique_ptr<PalmDatabase> db = scratch_db();
    ASSERT_EQ(index.write_index(db.get()), 0);
    EXPECT_EQ(static_cast<int32_t>(record_u32(db.get(), 0, 28)), c.written) << c.code_page;
    EXPECT_EQ(index.get_info(), c.info) << c.code_page;
  }
  MemBuildIndex two_byte(65001, 1042);
  add(two_byte, "한국");
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(two_byte.write_index(db.get()), 0);
  EXPECT_EQ(two_byte.get_info(), kInfoIndexUtf16);
  EXPECT_EQ(record_u32(db.get(), 0, 164), 0u);
}

TEST(MemBuildIndexTest, LongLabelsAreCutWithWarnings) {
  // 8-bit labels keep 255 bytes; longer than 254 warns.
  MemBuildIndex western(1252, 1033);
  add(western, std::string(254, 'a'));
  EXPECT_EQ(western.get_warning(), 0);
  // Two limits lie side by side: the warning begins above 254 bytes, while 255 are kept. A label
  // of exactly 255 bytes is thus warned about although nothing is cut from it.
  add(western, std::string(300, 'b'));
  EXPECT_EQ(western.get_warning(), kWarnIndexLabelTooLong);
  uint32_t length = 0;
  western.get_string(1, length);
  EXPECT_EQ(length, 255u);

  // Unicode labels keep 127 units.
  MemBuildIndex unicode(65001, 1033);
  add(unicode, std::string(200, 'x'));
  EXPECT_EQ(unicode.get_warning(), kWarnIndexUnicodeLabelTooLong);
  unicode.get_string(0, length);
  // 127 units of two bytes each.
  EXPECT_EQ(length, 254u);

  // A UTF-8 label kept as bytes is cut at a character boundary.
  MemBuildIndex bytes(65001);
  std::string accents;
  // é takes two bytes in UTF-8, so 150 of them are 300 bytes. A cut at 255 would split the 128th,
  // so the label ends at 254, after 127 whole characters.
  for (int i = 0; i < 150; ++i) accents += "é";
  add(bytes, accents);
  bytes.get_string(0, length);
  EXPECT_EQ(length, 254u);
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(bytes.write_index(db.get()), 0);
  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), 0, read));
  EXPECT_EQ(read[0].text, accents.substr(0, 254));
}

TEST(MemBuildIndexTest, EntitiesInLabelsAreDecoded) {
  MemBuildIndex index(1252, 1033);
  add(index, "caf&eacute; &amp; co");
  add(index, "x&#0;y");
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), 0, read));
  // "c" sorts before "x", so this is the first label. The second, which holds an entity for
  // character 0, is there to be added and written.
  EXPECT_EQ(read[0].text, "café & co");
}

TEST(MemBuildIndexTest, InexactEntitiesWarn15005AndKeepTheLabel) {
  MemBuildIndex index(1252, 1033);
  add(index, "plain &amp; simple");
  EXPECT_EQ(index.get_warning(), 0);
  // D800 is one half of a surrogate pair and no character by itself, so it has no exact
  // counterpart. The label is added all the same, hence the count of 2.
  add(index, "bad &#xD800; entity");
  EXPECT_EQ(index.get_warning(), kWarnIndexEntityNotMapped);
  EXPECT_EQ(index.get_count(), 2u);
}

TEST(MemBuildIndexTest, FullOrdinalTableIs25006AndKeepsTheLabels) {
  MemBuildIndex index(65001, 1033);

  // Two-byte UTF-8: the bits above the lowest six go behind 0xC0, the lowest six behind 0x80, so
  // 0xE9 becomes C3 A9. The kana below take three bytes: 0x3041 becomes E3 81 81. Labels of one
  // character each bring in new characters until the ordinal table is full.
  for (uint32_t c = 0xC0; c <= 0x2FF; ++c) {
    std::string label;
    uint16_t unit = static_cast<uint16_t>(c);
    label += static_cast<char>(0xC0 | (unit >> 6));
    label += static_cast<char>(0x80 | (unit & 0x3F));
    add(index, label);
  }
  for (uint32_t c = 0x3041; c <= 0x30F6; ++c) {
    const std::string label = {static_cast<char>(0xE0 | (c >> 12)),
                               static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (c & 0x3F))};
    add(index, label);
  }
  // The count stops at the limit and an error is recorded, but this error does not stop the write:
  // the index below is written and read back.
  EXPECT_EQ(index.get_ordinal_count(), MemBuildIndex::kMaxOrdinals);
  EXPECT_EQ(index.get_error(), kErrIndexOrdinalOverflow);
  EXPECT_FALSE(index.is_one_byte());
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  EXPECT_EQ(record_u32(db.get(), 0, 168), MemBuildIndex::kMaxOrdinals);
  std::vector<ReadEntry> read;
  EXPECT_TRUE(read_entries(db.get(), 0, read));
}

TEST(MemBuildIndexTest, ExactCompareIsRefusedOnceLabelsExist) {
  MemBuildIndex index(1252, 1033);
  add(index, "strasse");
  EXPECT_TRUE(index.use_exact_compare());
  EXPECT_FALSE(index.is_exact_compare());
  add(index, in_code_page("Straße", 1252));
  // The refused call left the old order in place, so Straße still finds strasse.
  EXPECT_EQ(index.get_count(), 1u);  // the order did not change

  MemBuildIndex twice(1252, 1033);
  EXPECT_FALSE(twice.use_exact_compare());
  add(twice, "a");
  EXPECT_FALSE(twice.use_exact_compare());  // already exact: nothing changes
}

TEST(MemBuildIndexTest, FormatLabelForSyntaxKnowsOrthOnlyBytewise) {
  struct Case {
    const char* name;
    bool fails;
  };
  for (const Case& c : {Case{"orth", false}, Case{"ORTH", true}, Case{"Orth", true},
                        Case{"orthx", true}, Case{"form", true}, Case{"", true}}) {
    FormatLabelForSyntax label;
    SColumnId id;
    // 7 is neither of the two results, so it shows both that success sets kind to 1 and that
    // failure clears it to 0.
    id.kind = 7;
    const bool failed = label
                            .get_id(0, StrDescriptor(), reinterpret_cast<const uint8_t*>(c.name),
                                    static_cast<uint32_t>(std::strlen(c.name)), id)
                            .failed();
    EXPECT_EQ(failed, c.fails) << c.name;
    if (c.fails) {
      EXPECT_EQ(id.kind, 0) << c.name;
    } else {
      EXPECT_EQ(id.kind, 1);
      EXPECT_EQ(id.column, 255);
      EXPECT_EQ(id.key_marker, 139);
      EXPECT_EQ(id.key_slot, -1);
      EXPECT_EQ(id.type, 0u);
      EXPECT_EQ(id.target, nullptr);
    }
  }
}

// ---- Values, links and derived tags -------------------------------------------------------------

TEST(MemBuildIndexTest, RepeatedCodesExtendOneGroupAndOtherCodesOpenNew) {
  MemBuildIndex index(1252, 1033);
  const int32_t node = add(index, "entry");
  const uint32_t a = 11, b = 12, cd[2] = {13, 14};
  ASSERT_FALSE(index.set_tag_value(node, &a, 261));
  ASSERT_FALSE(index.set_tag_value(node, &b, 261));
  ASSERT_FALSE(index.set_tag_value(node, cd, 519));
  const MemIndexNode* entry = index.get_entry(node);
  ASSERT_NE(entry, nullptr);
  // Groups lie one behind the other as mark, code, values. 12 joins 11 because its code is that of
  // the group before it; 519 differs and opens a new group.
  const std::vector<uint32_t> expected = {0xFFFFFFFF, 261, 11, 12, 0xFFFFFFFF, 519, 13, 14};
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < entry->values.get_count(); ++i) values.push_back(entry->values[i]);
  EXPECT_EQ(values, expected);
  EXPECT_TRUE(index.has_tag(node, 5));
  EXPECT_TRUE(index.has_tag(node, 7));
  EXPECT_FALSE(index.has_tag(node, 6));
  EXPECT_FALSE(index.has_tag(node + 1, 5));
  // Refused codes and calls.
  EXPECT_TRUE(index.set_tag_value(node, &a, 0x1FF));
  EXPECT_TRUE(index.set_tag_value(node + 5, &a, 261));
  EXPECT_TRUE(index.set_tag_value(node, nullptr, 261));
  int32_t out = 0;
  EXPECT_TRUE(index.add_entry(reinterpret_cast<const uint8_t*>("x"), 1, false, nullptr, 257, out));
}

TEST(MemBuildIndexTest, ValuesEqualToTheGroupMarkReadBack) {
  MemBuildIndex index(1252, 1033);
  const int32_t node = add(index, "word");
  // Finding groups by looking for the mark would take this value for the start of a group of tag
  // 5. An entry has group_lengths beside its values, so the end of a group need not be guessed
  // from the values.
  const uint32_t pair[2] = {0xFFFFFFFF, 261};  // looks like a group start
  const uint32_t nine = 9;
  ASSERT_FALSE(index.set_tag_value(node, pair, 519));
  ASSERT_FALSE(index.set_tag_value(node, &nine, 257));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), 0, read));
  EXPECT_EQ(read[0].tags, (Tags{{1, {9}}, {7, {0xFFFFFFFF, 261}}}));
}

TEST(MemBuildIndexTest, ManyGroupsOutgrowAnEntrysOwnRoomAndReadBack) {
  // Entries keep their first values in place and move to the heap beyond:
  // every value and group survives the moves, and a move that cannot be
  // made refuses the value and leaves the entry as it was.
  MemBuildIndex index(1252, 1033);
  const int32_t node = add(index, "word");
  std::vector<uint32_t> expected;
  Tags tags;
  for (uint32_t g = 0; g < 40; ++g) {
    // Even g sets two values of tag 7, odd g one value of tag 5, so the code differs from the one
    // before and 40 groups result. For 261 the second element of values is not taken, which is why
    // the expected lists end at code >> 8.
    const uint32_t code = g % 2 ? 261 : 519;  // alternating: a new group each time
    const uint32_t values[2] = {g, 0xFFFFFFFF - g};
    ASSERT_FALSE(index.set_tag_value(node, values, code));
    expected.insert(expected.end(), {0xFFFFFFFF, code});
    expected.insert(expected.end(), values, values + (code >> 8));
    tags[code & 0xFF].insert(tags[code & 0xFF].end(), values, values + (code >> 8));
  }
  const MemIndexNode* entry = index.get_entry(node);
  ASSERT_NE(entry, nullptr);
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < entry->values.get_count(); ++i) values.push_back(entry->values[i]);
  EXPECT_EQ(values, expected);
  EXPECT_EQ(entry->group_lengths.get_count(), 40u);

  const int32_t other = add(index, "zebra");
  const uint32_t six[6] = {1, 2, 3, 4, 5, 6};
  // Mark, code and four values make six elements. The group tried next needs five more, so the
  // list has to move to the heap, and that allocation is made to fail.
  ASSERT_FALSE(index.set_tag_value(other, six, 0x402));  // fills the entry's own room
  f_fail_allocation_after(0);
  EXPECT_TRUE(index.set_tag_value(other, six + 3, 0x301));  // a new group needs the heap
  f_fail_allocation_after(-1);
  values.clear();
  const MemIndexNode* kept = index.get_entry(other);
  for (uint32_t i = 0; i < kept->values.get_count(); ++i) values.push_back(kept->values[i]);
  EXPECT_EQ(values, (std::vector<uint32_t>{0xFFFFFFFF, 0x402, 1, 2, 3, 4}));
  // The same call works once memory is there again, so the refused one left the entry in a usable
  // state.
  ASSERT_FALSE(index.set_tag_value(other, six + 3, 0x301));

  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), 0, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].tags, tags);
  EXPECT_EQ(read[1].tags, (Tags{{1, {4, 5, 6}}, {2, {1, 2, 3, 4}}}));
}

TEST(MemBuildIndexTest, ValuesOutsideWholeGroupsAreLeftOut) {
  // Tag 2 has three values a group in one entry, one in the other: the
  // single value makes no whole group and is not written, so that the
  // values after it still read right.
  MemBuildIndex index(1252, 1033);
  const int32_t a = add(index, "a");
  const int32_t b = add(index, "b");
  const uint32_t three[3] = {1, 2, 3}, one = 7, nine = 9;
  // A tag has one group size for the whole index. Tag 2 comes with three values in b, so the
  // single value in a is one third of a group. The 9 set after it shows whether the reader keeps
  // its place.
  ASSERT_FALSE(index.set_tag_value(b, three, 0x302));
  ASSERT_FALSE(index.set_tag_value(a, &one, 0x102));
  ASSERT_FALSE(index.set_tag_value(a, &nine, 0x109));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), 0, read));
  EXPECT_EQ(read[0].tags, (Tags{{9, {9}}}));
  EXPECT_EQ(read[1].tags, (Tags{{2, {1, 2, 3}}}));
}

TEST(MemBuildIndexTest, SameLabelGivesSameNodeAndClearsItsAttribute) {
  MemBuildIndex index(1252, 1033);
  int32_t node = -1;
  // Here true means that a new node was made and false that the label was already there; it is not
  // a failure flag. With the last argument true, an equal label gets a new node.
  EXPECT_TRUE(index.add_label(reinterpret_cast<const uint8_t*>("word"), 4, node, false));
  index.set_entry_attribute(node, 1);
  int32_t again = -1;
  EXPECT_FALSE(index.add_label(reinterpret_cast<const uint8_t*>("word"), 4, again, false));
  EXPECT_EQ(again, node);
  EXPECT_EQ(index.get_entry(node)->attribute, 0);
  int32_t duplicate = -1;
  EXPECT_TRUE(index.add_label(reinterpret_cast<const uint8_t*>("word"), 4, duplicate, true));
  EXPECT_NE(duplicate, node);
}

TEST(MemBuildIndexTest, HomonymsAreNumberedOneToFifteenThenZero) {
  MemBuildIndex index(1252, 1033);
  for (int i = 0; i < 17; ++i) {
    const int32_t node = add(index, "same", true);
    index.set_entry_flags(node, 1, false, false, false, true);
  }
  const int32_t other = add(index, "zzz");
  index.set_entry_flags(other, 0, true, true, true, false);
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), 0, read));
  ASSERT_EQ(read.size(), 18u);
  for (uint32_t i = 0; i < 17; ++i) {
    // The counter has four bits: entry 0 gives 1 | 1 << 5 = 33, entry 14 gives 1 | 15 << 5 = 481,
    // entry 15 wraps to 0 and gives 1, and entry 16 gives 33 again.
    const uint32_t counter = (i + 1) & 15;  // 1, 2, ..., 15, 0, 1
    EXPECT_EQ(read[i].tags.at(4), std::vector<uint32_t>{1 | (counter << 5)}) << i;
  }
  EXPECT_EQ(read[17].tags.at(4), std::vector<uint32_t>{2 | 8 | 16});
}

TEST(MemBuildIndexTest, SubentriesGetTheirCommonPrefixWithTheMainEntry) {
  struct Case {
    const char* main;
    const char* sub;
    uint32_t prefix;
  };
  // Blanks, tabs and commas behind the main label count as part of the prefix: in "run ,  x" the
  // three letters, a blank, the comma and two blanks make 7. runner goes on without a separator
  // and stays at 3, and rat shares one letter.
  const Case cases[] = {
      {"run", "run away", 4}, {"run", "run, to", 5}, {"run", "run ,  x", 7},
      {"run", "runner", 3},   {"run", "rat", 1},     {"run", "run\t,\tx", 6},
  };
  for (const Case& c : cases) {
    MemBuildIndex index(1252, 1033);
    add(index, c.main);
    const int32_t sub = add(index, c.sub);
    // With attribute 1 the label counts as a subentry, here of the label added before it.
    // derive_entry_tags then gives it a group of its own: the mark, the code 259, which is one
    // value of tag 3, and the length of the prefix.
    index.set_entry_attribute(sub, 1);
    ASSERT_FALSE(index.derive_entry_tags());
    const MemIndexNode* entry = index.get_entry(sub);
    ASSERT_GE(entry->values.get_count(), 3u);
    EXPECT_EQ(entry->values[1], 259u) << c.sub;
    EXPECT_EQ(entry->values[2], c.prefix) << c.sub;
  }
}

TEST(MemBuildIndexTest, SelfLinksResolveAtWritingEvenBeforeTheirTarget) {
  MemBuildIndex index(1252, 1033);
  const int32_t first = add(index, "m");
  // Nodes are numbered from 0 in the order of adding, so the next label will be node 1. The number
  // is not checked when it is set, which lets a link be made before its target.
  const uint32_t later_node = 1;  // not added yet
  ASSERT_FALSE(index.set_tag_value(first, &later_node, 277));
  add(index, "a");
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), 0, read));
  EXPECT_EQ(read[1].text, "m");
  // "a" sorts first, so node 1 comes out as rank 0.
  EXPECT_EQ(read[1].tags.at(21), std::vector<uint32_t>{0});

  MemBuildIndex wrong(1252, 1033);
  const int32_t node = add(wrong, "x");
  const uint32_t missing = 99;
  ASSERT_FALSE(wrong.set_tag_value(node, &missing, 277));
  // Node 99 is accepted when it is set; the write is where a link must have a target, and there it
  // fails.
  EXPECT_EQ(wrong.write_index(db.get()), -1);
  EXPECT_EQ(wrong.get_error(), kErrIndexWrongLink);
}

TEST(MemBuildIndexTest, FrequencyCutDropsKeysSharedByTooManyLabels) {
  MemBuildIndex other(1252, 1033);
  // The labels have equal length and count upwards, so node number and rank agree: w1005 is node 5
  // and has rank 5.
  for (int i = 0; i < 1000; ++i) add(other, "w" + std::to_string(1000 + i));
  MemBuildIndex keys(1252, 1033);
  const int32_t many = add(keys, "many");
  const int32_t enough = add(keys, "enough");
  // 1000 labels allow 25 links to a key. "many" gets 26 different ones and is cut; "enough" gets
  // exactly 25 and keeps them, which pins the limit from both sides.
  for (uint32_t i = 0; i < 26; ++i) {
    ASSERT_FALSE(keys.set_tag_value(many, &i, 293));
    ASSERT_FALSE(keys.set_tag_value(many, &i, 293));  // repeated pairs count once
    if (i < 25) {
      ASSERT_FALSE(keys.set_tag_value(enough, &i, 293));
    }
  }
  ASSERT_FALSE(keys.resolve_foreign_links(293, other, true, true, true));
  EXPECT_FALSE(keys.has_tag(many, 37) && keys.get_entry(many)->values.get_count() > 0);
  // The cut removes the mark and the code together with the links. A group that stays keeps both,
  // hence 2 + 25 in the next check.
  EXPECT_EQ(keys.get_entry(many)->values.get_count(), 0u);
  EXPECT_EQ(keys.get_entry(enough)->values.get_count(), 2u + 25u);

  // Without the cut, sorted and unique give each rank once, in rank order.
  MemBuildIndex plain(1252, 1033);
  const int32_t node = add(plain, "k");
  for (uint32_t n : {5u, 3u, 5u, 4u}) ASSERT_FALSE(plain.set_tag_value(node, &n, 293));
  ASSERT_FALSE(plain.resolve_foreign_links(293, other, true, true, false));
  std::vector<uint32_t> values;
  for (uint32_t i = 2; i < plain.get_entry(node)->values.get_count(); ++i)
    values.push_back(plain.get_entry(node)->values[i]);
  EXPECT_EQ(values, (std::vector<uint32_t>{3, 4, 5}));  // "w100N" have ranks N
}

TEST(MemBuildIndexTest, PositionInfosOfTheIndexTurnIntoRanks) {
  MemBuildIndex index(1252, 1033);
  add(index, "b");
  add(index, "a");
  // The rows have four numbers: the third is the owner and the fourth a node, which is replaced by
  // its rank when the owner is 3. "b" is node 0 and rank 1, so if the row of owner 7 were handled
  // as well, its 0 would become 1.
  uint32_t infos[] = {10, 2, 3, 0, 20, 4, 7, 0, 30, 1, 3, 1};
  ASSERT_FALSE(index.resolve_position_infos(3, infos, 3));
  EXPECT_EQ(infos[3], 1u);   // "b" is second
  EXPECT_EQ(infos[7], 0u);   // another owner: unchanged
  EXPECT_EQ(infos[11], 0u);  // "a" is first
}

// ---- Strings ------------------------------------------------------------------------------

TEST(MemBuildIndexTest, StringTableSharesEqualStringsAndReadsBack) {
  MemBuildIndex index(65001, 1033);
  const int32_t node = add(index, "word");
  const int32_t hello = index.add_cncx_text(String("hello", String::ENC_UTF8));
  const int32_t world = index.add_cncx_text(String("wörld", String::ENC_UTF8));
  EXPECT_EQ(index.add_cncx_text(String("hello", String::ENC_UTF8)), hello);
  uint32_t raw_length = 0;
  const int32_t raw = index.add_text_string(String("raw text", String::ENC_UTF8), raw_length);
  EXPECT_EQ(raw_length, 8u);
  ASSERT_GE(hello, 0);
  ASSERT_GE(world, 0);
  ASSERT_GE(raw, 0);
  // A string longer than one table block is refused.
  std::vector<uint8_t> big(MemBuildIndex::kRecordLimit, 'x');
  EXPECT_EQ(index.store_cncx_bytes(big.data(), static_cast<uint32_t>(big.size())), -1);
  EXPECT_GE(index.store_raw_bytes(big.data(), static_cast<uint32_t>(big.size())), 0);
  // The big raw string fills a block of its own: two CNCX records.
  const uint32_t values[1] = {static_cast<uint32_t>(world)};
  ASSERT_FALSE(index.set_tag_value(node, values, 261));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  EXPECT_EQ(record_u32(db.get(), 0, 52), 2u);
  // One header, one data record and the two string records.
  EXPECT_EQ(db->RecordsCount(), 4u);
  Index reader;
  ASSERT_TRUE(reader.open(db.get(), 0).ok());
  for (const auto& [ref, text] :
       {std::pair<int32_t, std::string>{hello, "hello"}, {world, "wörld"}}) {
    StrDescriptor out;
    ASSERT_TRUE(reader.get_pool_string(static_cast<uint32_t>(ref), out, false).ok());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.get_data()), out.get_length()), text);
  }
  StrDescriptor out;
  // A raw string is read with the length that add_text_string handed out, so a caller has to keep
  // raw_length beside the reference. The strings above are read by their reference alone.
  ASSERT_TRUE(reader.get_pool_string(static_cast<uint32_t>(raw), raw_length, out, false).ok());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.get_data()), out.get_length()),
            "raw text");
}

// ---- Records ------------------------------------------------------------------------------

TEST(MemBuildIndexTest, EmptyIndexWritesNothing) {
  MemBuildIndex index(1252, 1033);
  std::unique_ptr<PalmDatabase> db = scratch_db();
  EXPECT_EQ(index.write_index(db.get()), -1);
  EXPECT_EQ(db->RecordsCount(), 0u);
}

TEST(MemBuildIndexTest, OneDataRecordGivesOneHeaderEntry) {
  MemBuildIndex index(1252, 1033);
  // Added out of order: the header entry must name the last label after sorting, "c", and not the
  // last one added.
  for (const char* l : {"b", "c", "a"}) add(index, l);
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  ASSERT_EQ(db->RecordsCount(), 2u);
  EXPECT_EQ(record_u32(db.get(), 0, 24), 1u);
  const std::vector<uint8_t> head = indexbuild::record_bytes(db.get(), 0);
  // Field 20 is the offset of the IDXT block: four letters, then 16-bit offsets with the high byte
  // first. The first offset leads to the header entry, which is a length byte, the label and a
  // two-byte count.
  const uint32_t idxt = record_u32(db.get(), 0, 20);
  ASSERT_EQ(std::string(head.begin() + idxt, head.begin() + idxt + 4), "IDXT");
  const uint32_t entry = (head[idxt + 4] << 8) | head[idxt + 5];
  // The last label ("c") and the count 3.
  EXPECT_EQ(head[entry], 1);
  EXPECT_EQ(head[entry + 1], 'c');
  EXPECT_EQ((head[entry + 2] << 8) | head[entry + 3], 3);
  // Records are multiples of 4.
  EXPECT_EQ(head.size() % 4, 0u);
  EXPECT_EQ(indexbuild::record_bytes(db.get(), 1).size() % 4, 0u);
}

// The TAGX entries (tag, values per group, mask, end) of the header record.
std::vector<std::vector<int>> tagx_of(PalmDatabase* db, uint32_t name_length) {
  const std::vector<uint8_t> head = indexbuild::record_bytes(db, 0);
  // The name follows the 192 fixed bytes of the header and moves the block behind it: a name of 3
  // bytes puts it at 195.
  const uint32_t at = 192 + name_length;
  std::vector<std::vector<int>> entries;
  // A header without the block and a block without rows both give an empty list, so a test for an
  // empty block has to look at its length as well.
  if (std::string(head.begin() + at, head.begin() + at + 4) != "TAGX") return entries;
  const uint32_t length = record_u32(db, 0, at + 4);
  // The block begins with twelve bytes: its letters, its length and the number of control bytes.
  // The length counts these too, so a length of 12 leaves no rows.
  for (uint32_t i = at + 12; i < at + length; i += 4)
    entries.push_back({head[i], head[i + 1], head[i + 2], head[i + 3]});
  return entries;
}

TEST(MemBuildIndexTest, TagFieldsFillControlBytesFromBitZero) {
  MemBuildIndex index(1252, 1033);
  index.set_name(reinterpret_cast<const uint8_t*>("abc"), 3);  // TAGX at 195
  const int32_t a = add(index, "a");
  const int32_t b = add(index, "b");
  const uint32_t v[3] = {1, 2, 3};
  // Tags 9 and 8: one value each (1-bit, ascending); tag 6: two groups in
  // one entry (2-bit); tags 10, 11, 12: three and more (2-bit), the last one
  // in a second control byte.
  ASSERT_FALSE(index.set_tag_value(a, v, 265));
  ASSERT_FALSE(index.set_tag_value(b, v, 264));
  ASSERT_FALSE(index.set_tag_value(a, v, 262));
  ASSERT_FALSE(index.set_tag_value(a, v + 1, 262));
  for (uint32_t t : {266u, 267u, 268u})
    for (int k = 0; k < 3; ++k) ASSERT_FALSE(index.set_tag_value(b, v + k, t));
  // A fourth value for tag 12, one more than two bits can count, must come back as well.
  ASSERT_FALSE(index.set_tag_value(b, v, 268));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  // Tags 8 and 9 take one bit each, 01 and 02. Tags 6, 10 and 11 take two each, 0C, 30 and C0,
  // which fills the byte. The row with end 1 closes it, and tag 12 begins again at 03 in the next
  // one.
  const std::vector<std::vector<int>> expected = {
      {8, 1, 0x01, 0},  {9, 1, 0x02, 0}, {6, 1, 0x0C, 0},  {10, 1, 0x30, 0},
      {11, 1, 0xC0, 0}, {0, 0, 0, 1},    {12, 1, 0x03, 0}, {0, 0, 0, 1}};
  EXPECT_EQ(tagx_of(db.get(), 3), expected);
  EXPECT_EQ(record_u32(db.get(), 0, 195 + 8), 2u);  // control bytes
  std::vector<ReadEntry> read;
  ASSERT_TRUE(read_entries(db.get(), 0, read));
  EXPECT_EQ(read[0].tags, (Tags{{9, {1}}, {6, {1, 2}}}));
  EXPECT_EQ(read[1].tags, (Tags{{8, {1}}, {10, {1, 2, 3}}, {11, {1, 2, 3}}, {12, {1, 2, 3, 1}}}));
}

TEST(MemBuildIndexTest, IndexWithoutValuesHasAnEmptyTagx) {
  MemBuildIndex index(1252, 1033);
  add(index, "a");
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  // Without a name the block starts at 192, so its length is at 196 and its number of control
  // bytes at 200.
  EXPECT_EQ(record_u32(db.get(), 0, 196), 12u);
  EXPECT_EQ(record_u32(db.get(), 0, 200), 0u);
  EXPECT_TRUE(tagx_of(db.get(), 0).empty());
}

TEST(MemBuildIndexTest, TagNumbersAbove108FailTheWrite) {
  MemBuildIndex index(1252, 1033);
  const int32_t node = add(index, "a");
  const uint32_t v = 1;
  // set_tag_value accepts tag 109; the limit is applied at writing.
  ASSERT_FALSE(index.set_tag_value(node, &v, 0x100 | 109));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  // A record from before the write shows that roll-back returns the database to where the write
  // began and does not empty it.
  PalmRecord* earlier = db->NewRecord(0xFFFF, 4);
  ASSERT_NE(earlier, nullptr);
  db->ReleaseRecord(earlier, true);
  EXPECT_EQ(index.write_index(db.get()), -1);
  EXPECT_EQ(index.get_error(), kErrIndexInternal);
  EXPECT_EQ(db->RecordsCount(), 1u);  // the earlier record stays, nothing else
}

TEST(MemBuildIndexTest, EntryTooLargeForARecordFailsAndRollsBack) {
  MemBuildIndex index(1252, 1033);
  add(index, "small");
  const int32_t node = add(index, "huge");
  const uint32_t value = 0x0FFFFFFF;  // four bytes each
  // 17000 values of four bytes are 68000 bytes, beyond what 16-bit offsets in a record can reach.
  // One entry that does not fit fails the whole write, so "small" is not left behind either.
  for (int i = 0; i < 17000; ++i) ASSERT_FALSE(index.set_tag_value(node, &value, 257));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  EXPECT_EQ(index.write_index(db.get()), -1);
  EXPECT_EQ(index.get_error(), kErrIndexEntryTooLarge);
  EXPECT_EQ(db->RecordsCount(), 0u);
}

TEST(MemBuildIndexTest, StringIndexWritesU16LengthsWithoutTagx) {
  MemBuildStringIdx index(65001, 1033);
  const std::string long_text(40000, 'q');
  for (const std::string& s : {std::string("short"), long_text}) add(index, s);
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  EXPECT_EQ(record_u32(db.get(), 0, 8), 3u);
  const std::vector<uint8_t> data = indexbuild::record_bytes(db.get(), 1);
  // A data record is laid out like the header in this respect: field 20 leads to the offsets, and
  // the first entry starts behind 192 fixed bytes. The length before a string takes two bytes
  // here, since 40000 does not fit in one.
  const uint32_t idxt = record_u32(db.get(), 1, 20);
  const uint32_t first = (data[idxt + 4] << 8) | data[idxt + 5];
  EXPECT_EQ(first, 192u);
  const uint32_t length = (data[first] << 8) | data[first + 1];
  EXPECT_EQ(length, 40000u);  // "q..." sorts before "short"
  // Longer than a record: cut to 64502 bytes with a warning.
  MemBuildStringIdx cut(65001, 1033);
  add(cut, std::string(65000, 'z'));
  std::unique_ptr<PalmDatabase> db2 = scratch_db();
  EXPECT_EQ(cut.write_index(db2.get()), -1);  // too long for an empty data record
  EXPECT_EQ(cut.get_warning(), kWarnIndexStringTooLong);
  EXPECT_EQ(cut.get_error(), kErrIndexEntryTooLarge);
  EXPECT_EQ(db2->RecordsCount(), 0u);
}

TEST(MemBuildIndexTest, HeaderEntriesThatOverflowFailTheWriteAndRollBack) {
  MemBuildStringIdx index(65001, 1033);
  // Two strings of 40000 bytes do not fit in one record, so there are three data records. The
  // header needs the last label of each, 120000 bytes in a single record.
  for (char c : {'a', 'b', 'c'}) add(index, std::string(40000, c));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  PalmRecord* earlier = db->NewRecord(0xFFFF, 8);
  ASSERT_NE(earlier, nullptr);
  db->ReleaseRecord(earlier, true);
  EXPECT_EQ(index.write_index(db.get()), -1);
  EXPECT_EQ(index.get_error(), kErrIndexMasterOverflow);
  EXPECT_EQ(db->RecordsCount(), 1u);
}

TEST(MemBuildIndexTest, HeaderTablesThatWouldPassTheLimitFailTheWrite) {
  // About 245 data records whose last labels are 250 bytes long: the header
  // entries fit, and without the SPL tables the index is written; the SPL
  // tables after them would pass the record limit.
  for (const bool spell : {false, true}) {
    MemBuildIndex index(1252, 1033);
    ASSERT_FALSE(index.set_spell_and_wild(false, spell, 0, 0));
    const uint32_t value = 0x0FFFFFFF;
    for (uint32_t i = 0; i < 2450; ++i) {
      std::string label = std::to_string(100000 + i);
      // Six digits and 244 letters make 250 bytes, and 1400 values of four bytes add 5600, so
      // about ten entries fill a record. In the header a record costs a length byte, the label and
      // a two-byte count: 245 * 253 is 61985 bytes, which leaves little room for tables.
      label += std::string(244, 'x');
      const int32_t node = add(index, label);
      for (int k = 0; k < 1400; ++k) ASSERT_FALSE(index.set_tag_value(node, &value, 257));
    }
    std::unique_ptr<PalmDatabase> db = scratch_db();
    const int32_t header = index.write_index(db.get());
    if (!spell) {
      ASSERT_EQ(header, 0);
      EXPECT_GT(record_u32(db.get(), 0, 24), 240u);
      EXPECT_LE(indexbuild::record_bytes(db.get(), 0).size(), MemBuildIndex::kRecordLimit);
      continue;
    }
    EXPECT_EQ(header, -1);
    EXPECT_EQ(index.get_error(), kErrIndexMasterOverflow);
    EXPECT_EQ(db->RecordsCount(), 0u);
  }
}

// ---- Damaged records ------------------------------------------------------------------------

// A copy of src whose record r is replaced by bytes.
std::unique_ptr<PalmDatabase> copy_with(PalmDatabase* src, uint16_t r,
                                        const std::vector<uint8_t>& bytes) {
  // The records are copied in order, so that they keep the numbers they had in src and record r is
  // the one that differs.
  std::unique_ptr<PalmDatabase> db = scratch_db();
  for (uint16_t i = 0; i < src->RecordsCount(); ++i) {
    const std::vector<uint8_t> b = i == r ? bytes : indexbuild::record_bytes(src, i);
    PalmRecord* record = db->NewRecord(0xFFFF, static_cast<uint32_t>(b.size()));
    // An empty vector may have a null data pointer, so a record of length 0 is created without a
    // Write.
    if (!b.empty()) {
      EXPECT_TRUE(record->Write(0, b.data(), static_cast<uint32_t>(b.size())));
    }
    db->ReleaseRecord(record, true);
  }
  return db;
}

TEST(MemBuildIndexTest, TruncatedOrCorruptedRecordsFailCleanly) {
  MemBuildIndex index(65001, 1033);
  for (int i = 0; i < 300; ++i) {
    const int32_t node = add(index, "entry " + std::to_string(i));
    const uint32_t v[3] = {static_cast<uint32_t>(i), 200, 70000};
    // One group of three values for tag 1. At seven bits a byte, 200 takes two bytes and 70000
    // three, so cuts and random changes can also fall inside a number.
    EXPECT_FALSE(index.set_tag_value(node, v, 3 << 8 | 1));
    EXPECT_GE(index.add_cncx_text(String(("text " + std::to_string(i)).c_str(), String::ENC_UTF8)),
              0);
  }
  std::unique_ptr<PalmDatabase> db = scratch_db();
  ASSERT_EQ(index.write_index(db.get()), 0);
  const std::vector<uint8_t> head = indexbuild::record_bytes(db.get(), 0);
  const std::vector<uint8_t> data = indexbuild::record_bytes(db.get(), 1);

  // A header cut before its IDXT cannot be opened.
  for (size_t cut : {size_t{0}, size_t{8}, size_t{100}, size_t{191}, head.size() / 2}) {
    auto damaged = copy_with(db.get(), 0, std::vector<uint8_t>(head.begin(), head.begin() + cut));
    Index reader;
    EXPECT_TRUE(reader.open(damaged.get(), 0).failed()) << cut;
  }
  // A truncated data record reads as missing entries, never past its end.
  for (size_t cut : {size_t{0}, size_t{191}, size_t{300}, data.size() - 3}) {
    auto damaged = copy_with(db.get(), 1, std::vector<uint8_t>(data.begin(), data.begin() + cut));
    std::vector<ReadEntry> read;
    EXPECT_FALSE(read_entries(damaged.get(), 0, read)) << cut;
  }
  // Random damage: whatever is read, nothing is read out of bounds.
  std::mt19937 random(7);
  const int rounds = test_scale::kSanitized ? 60 : 300;
  for (int round = 0; round < rounds; ++round) {
    // Odd rounds damage the header and even rounds the data record. The bytes are copied anew for
    // a round, so damage does not add up.
    const uint16_t r = round % 2 ? 0 : 1;
    std::vector<uint8_t> bytes = r == 0 ? head : data;
    for (int k = 0; k < 8; ++k) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    auto damaged = copy_with(db.get(), r, bytes);
    std::vector<ReadEntry> read;
    // The result is ignored on purpose: a changed byte may or may not leave a readable index. What
    // counts is that reading and the search below come to an end without leaving the records,
    // which a sanitizer build shows best.
    read_entries(damaged.get(), 0, read);
    Index reader;
    if (reader.open(damaged.get(), 0).ok()) {
      IndexState state;
      reader.search(StrDescriptor("entry 17", 8), state, false);
    }
  }
}

}  // namespace
