// IndexCollection: index and key numbering, the four classes of tag codes
// with their limits, built-in indexes, ext-subentry resolution, exclude
// lists and position infos.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "converter/generator/ExtSubentrySolver.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/InflectionsBuilder.h"
#include "converter/generator/MemBuildIndex.h"

namespace {

// Checks the numbers, codes and errors that an IndexCollection gives out while it is being filled.
// Index numbers come from index_of and go on to get_column_tag, get_key_index and get_named_index;
// entry numbers from add_label go on to the ext-subentry solver. Calls such as add_position_info
// and resolve_ext_subentries return true for failure, and the reason is then read from the
// collection. The tests share no collection, so numbering starts at 0 again in each new one. bytes
// and size split a string into pointer and length; the pointer is good while the string lives.
const uint8_t* bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}
uint32_t size(const std::string& s) {
  return static_cast<uint32_t>(s.size());
}

// Creates the index at the first use of its name. Numbers count up from 0 in that order, and a
// known name gives its old number.
int32_t index_of(IndexCollection& c, const std::string& name) {
  return c.get_index(bytes(name), size(name));
}

// A property's code is its tag plus 256: the first one gets 69 + 256 = 325, the 32nd gets 325 + 31
// = 356, which is tag 100. The loop asks for one more than fits, so p = 32 meets the limit.
TEST(IndexCollectionTest, PropertyTagsRunFrom69To100ThenFail23002PerIndex) {
  IndexCollection c(65001, 9);
  const int32_t a = index_of(c, "dict"), b = index_of(c, "other");
  for (int p = 0; p < 33; ++p) {
    const std::string name = "prop" + std::to_string(p);
    uint32_t tag = 0;
    int32_t property = -1;
    const int32_t code = c.get_column_tag(bytes(name), size(name), a, 0, tag, property);
    if (p < 32) {
      ASSERT_EQ(code, 0) << p;
      EXPECT_EQ(tag, 325u + p) << p;
      EXPECT_EQ(property, p);
    } else {
      EXPECT_EQ(code, kErrPropertyLimit);
    }
  }
  uint32_t tag = 0;
  int32_t property = -1;
  ASSERT_EQ(c.get_column_tag(bytes("prop40"), 6, b, 1, tag, property), 0);
  EXPECT_EQ(tag, 325u);
  // Scriptable ext-subentries: their own class, 613 onwards, eight of them.
  for (int p = 0; p < 9; ++p) {
    const std::string name = "ext" + std::to_string(p);
    // Index a has no property code left by now, yet kind 4 still gets 613 to 620: the two classes
    // are counted apart.
    const int32_t code = c.get_column_tag(bytes(name), size(name), a, 4, tag, property);
    if (p < 8) {
      ASSERT_EQ(code, 0);
      EXPECT_EQ(tag, 613u + p);
    } else {
      EXPECT_EQ(code, kErrExtSubentryLimit);
    }
  }
}

// A property's kind is fixed when its name first appears in an index. "p" has kind 0 in a, so kind
// 1 is refused there, while b has not seen "p" yet and takes it. Number 7 belongs to no index.
TEST(IndexCollectionTest, PropertyKindsMustAgreeWithinAnIndex) {
  IndexCollection c(65001, 9);
  const int32_t a = index_of(c, "a"), b = index_of(c, "b");
  uint32_t tag = 0;
  int32_t property = -1;
  ASSERT_EQ(c.get_column_tag(bytes("p"), 1, a, 0, tag, property), 0);
  EXPECT_EQ(c.get_column_tag(bytes("p"), 1, a, 1, tag, property), kErrPropertyTypeMismatch);
  EXPECT_EQ(c.get_column_tag(bytes("p"), 1, b, 1, tag, property), 0);
  EXPECT_EQ(c.get_column_tag(bytes("p"), 1, 7, 1, tag, property), kErrIndexUnknown);
}

TEST(IndexCollectionTest, BackReferencesAndForeignKeys) {
  IndexCollection c(65001, 9);
  const int32_t i0 = index_of(c, "i0"), i1 = index_of(c, "i1"), i2 = index_of(c, "i2");
  uint32_t tag = 0;
  std::vector<uint32_t> tags;
  // The code is 293 plus the index number, so the second i1 has to give 294 again. The 0 checked
  // below is the key's number, the same for one name.
  for (int32_t i : {i0, i1, i2, i1}) {
    ASSERT_EQ(c.get_key_index(bytes("key"), 3, i, tag), 0);
    tags.push_back(tag);
  }
  EXPECT_EQ(tags, (std::vector<uint32_t>{293, 294, 295, 294}));
  EXPECT_EQ(c.get_key_index(bytes("key"), 3, 9, tag), -1);
  // Foreign keys: 16 per index, 309 to 324; the 17th is error 23001.
  for (int k = 0; k < 17; ++k) {
    // "key" already has number 0, so k0 to k16 take the numbers 1 to 17 that the next loop passes
    // on.
    const std::string name = "k" + std::to_string(k);
    ASSERT_GE(c.get_key_index(bytes(name), size(name), i0, tag), 0);
  }
  std::vector<uint32_t> foreign;
  for (int32_t k = 1; k <= 17; ++k) foreign.push_back(c.get_foreign_key_tag(i0, k));
  for (int k = 0; k < 16; ++k) EXPECT_EQ(foreign[k], 309u + k);
  // A 17th code would be 309 + 16 = 325, the first property code. The call gives 0xFFFFFFFF and
  // sets the error instead.
  EXPECT_EQ(foreign[16], 0xFFFFFFFFu);
  EXPECT_EQ(c.get_error(), kErrForeignKeyLimit);
  EXPECT_EQ(c.get_foreign_key_tag(i0, 1), 309u);   // same pair, same code
  EXPECT_EQ(c.get_foreign_key_tag(i1, 17), 309u);  // another index starts again
}

// Built-in and named indexes share one sequence of numbers, and a built-in one takes the next free
// number at its first call. So "$NCX" is 0 in one collection and 1 in the other.
TEST(IndexCollectionTest, BuiltinIndexesAreNumberedOnFirstUse) {
  IndexCollection first(65001, 9);
  EXPECT_EQ(first.get_ncx_index(), 0);
  EXPECT_EQ(first.get_ncx_index(), 0);
  EXPECT_EQ(index_of(first, "$NCX"), 0);
  IndexCollection later(65001, 9);
  EXPECT_EQ(index_of(later, "dictionary"), 0);
  EXPECT_EQ(later.get_ncx_index(), 1);
  EXPECT_EQ(later.get_fragment_index(), 2);
  EXPECT_EQ(later.get_skeleton_index(), 3);
  EXPECT_EQ(later.get_location_map_index(), 4);
  EXPECT_EQ(later.get_guide_index(), 5);
  EXPECT_EQ(later.get_named_count(), 6u);
  EXPECT_TRUE(later.has_unicode_indexes());
  IndexCollection western(1252, 9);
  index_of(western, "x");
  EXPECT_FALSE(western.has_unicode_indexes());
  IndexCollection empty(65001, 9);
  EXPECT_FALSE(empty.has_unicode_indexes());
}

TEST(IndexCollectionTest, ExtSubentriesBecomeTagsOfTheEntriesTheyExtend) {
  IndexCollection c(65001, 9);
  const int32_t dict = index_of(c, "dict");
  MemBuildIndex* index = c.get_named_index(dict);
  int32_t entry = -1;
  index->add_label(bytes("word"), 4, entry, false);
  ExtSubentrySolver& solver = c.get_ext_subentry_solver();
  EXPECT_EQ(solver.define_entry(bytes("id1"), 3, dict, entry), 0);
  EXPECT_EQ(solver.define_entry(bytes("id1"), 3, dict, entry), kErrIndexDuplicateId);
  const int32_t plain = c.add_ext_subentry_name(bytes("note"), 4);
  const int32_t script = c.add_ext_subentry_name(bytes("run"), 3);
  const int32_t never = c.add_ext_subentry_name(bytes("open"), 4);
  int32_t node = -1;
  ASSERT_EQ(solver.add_subentry(bytes("id1"), 3, false, plain, 100, node), 0);
  // The flag true makes the subentry scriptable, so it has an end as well as a start: 250 - 200
  // gives the length 50. The next add_subentry overwrites node, so the close has to come before
  // it.
  ASSERT_EQ(solver.add_subentry(bytes("id1"), 3, true, script, 200, node), 0);
  solver.close_subentry(script, node, 250);
  ASSERT_EQ(solver.add_subentry(bytes("missing"), 7, false, plain, 5, node), 0);
  ASSERT_EQ(solver.add_subentry(bytes("missing"), 7, false, plain, 6, node), 0);
  EXPECT_FALSE(c.resolve_ext_subentries());
  EXPECT_EQ(c.get_warning(), kWarnExtendsUnknown);
  // "note" (kind 3) got 325 = start; "run" (kind 4) got 613 = start, length.
  const MemIndexNode* e = index->get_entry(entry);
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < e->values.get_count(); ++i) values.push_back(e->values[i]);
  // In memory a tag is the marker 0xFFFFFFFF, then its code, then its values.
  EXPECT_EQ(values, (std::vector<uint32_t>{0xFFFFFFFF, 325, 100, 0xFFFFFFFF, 613, 200, 50}));
  ASSERT_EQ(c.get_position_infos().get_count(), 1u);
  EXPECT_EQ(c.get_position_infos()[0].start, 200);
  EXPECT_EQ(c.get_position_infos()[0].length, 50);

  // Never closed: 25007; closed at its start: a tag but no position info.
  IndexCollection d(65001, 9);
  const int32_t di = index_of(d, "dict");
  d.get_named_index(di)->add_label(bytes("w"), 1, entry, false);
  ExtSubentrySolver& s = d.get_ext_subentry_solver();
  EXPECT_EQ(s.define_entry(bytes("x"), 1, di, entry), 0);
  const int32_t open = d.add_ext_subentry_name(bytes("open"), 4);
  const int32_t zero = d.add_ext_subentry_name(bytes("zero"), 4);
  EXPECT_EQ(s.add_subentry(bytes("x"), 1, true, open, 10, node), 0);
  // node now stands for "zero" and the handle of "open" is gone, so the close below leaves "open"
  // unclosed.
  EXPECT_EQ(s.add_subentry(bytes("x"), 1, true, zero, 20, node), 0);
  s.close_subentry(zero, node, 20);
  EXPECT_TRUE(d.resolve_ext_subentries());
  EXPECT_EQ(d.get_error(), kErrIndexInternal);
  // "open" has no end and "zero" has the length 20 - 20 = 0, so neither is recorded. has_tag below
  // takes the tag, not the code: 614 - 512 = 102.
  EXPECT_EQ(d.get_position_infos().get_count(), 0u);
  // "open" took code 613 before it was found unclosed; "zero" has 614.
  EXPECT_TRUE(d.get_named_index(di)->has_tag(entry, 102));
  (void)never;
}

TEST(IndexCollectionTest, ExcludeListsKeepTrimmedLowerCaseWordsOnce) {
  IndexCollection c(65001, 9);
  // The text is split at commas, and the pieces are trimmed and lowered. The blank piece ends up
  // empty and is dropped, and "Foo" and "foo" become one word, so four pieces give two.
  c.add_exclude_keys(String("Foo, ,bar \t,foo", String::ENC_UTF8), c.get_excluded_key_words());
  const StrBinTree& words = c.get_excluded_key_words();
  ASSERT_EQ(words.get_count(), 2u);
  uint32_t length = 0;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(words.get_string(0, length)), 3), "foo");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(words.get_string(1, length)), 3), "bar");
  c.add_exclude_keys(String(u"The, AND"), c.get_compound_key_words());
  EXPECT_EQ(c.get_compound_key_words().get_count(), 2u);
  const uint8_t* the = c.get_compound_key_words().get_string(0, length);
  ASSERT_EQ(length, 6u);
  const std::u16string expected = u"the";
  EXPECT_EQ(std::memcmp(the, expected.data(), 6), 0);
}

TEST(IndexCollectionTest, PositionInfosOfLengthZeroAreDropped) {
  IndexCollection c(65001, 9);
  EXPECT_FALSE(c.add_position_info(SIndexPosInfo{10, 0, 0, 0}));
  EXPECT_FALSE(c.add_position_info(SIndexPosInfo{10, 5, -3, 1}));
  EXPECT_EQ(c.get_position_infos().get_count(), 1u);
}

TEST(IndexCollectionTest, ListsThatCannotGrowReport2001) {
  // Position infos: the first one needs a new tooth.
  IndexCollection c(65001, 9);
  // 0 makes the next allocation fail and -1 switches that off. It has to be off again before other
  // code needs memory, or that code would fail instead.
  f_fail_allocation_after(0);
  EXPECT_TRUE(c.add_position_info(SIndexPosInfo{1, 2, 0, 0}));
  f_fail_allocation_after(-1);
  EXPECT_EQ(c.get_error(), 2001);
  EXPECT_EQ(c.get_position_infos().get_count(), 0u);
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      nullptr, OPEN_SCRATCH_WRITABLE, f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
  SIndexRecords records;
  EXPECT_TRUE(c.write_indexes(db.get(), String(), String(), records));

  // Rule groups: the group list of the inflections builder.
  IndexCollection d(65001, 9);
  InflectionsBuilder& inflections = d.get_inflections();
  const uint32_t rule = static_cast<uint32_t>(inflections.add_rule_entry(bytes("r"), 1));
  const uint32_t name = 0;
  bool refused = false;
  // Which allocation add_group depends on is not assumed: n grows until the call gives -1. If no
  // round is refused, the checks below are skipped.
  for (long n = 0; n < 8 && !refused; ++n) {
    f_fail_allocation_after(n);
    refused = inflections.add_group(&rule, 1, &name, 1, 0, 0) == -1;
    f_fail_allocation_after(-1);
  }
  if (refused) {
    EXPECT_NE(inflections.get_error(), 0);
    EXPECT_TRUE(inflections.build_old_rules() || inflections.get_error() == kErrIndexInternal);
  }
}

TEST(IndexCollectionTest, FirstWarningFollowsTheIndexOrder) {
  IndexCollection c(1252, 9);
  EXPECT_EQ(c.first_warning(), 0);
  const int32_t a = index_of(c, "a");
  int32_t node = -1;
  // The warning arises in the forms index while the named index "a" has none, so first_warning has
  // to look past "a" to find it.
  c.get_forms_index().add_label(bytes(std::string(300, 'f')), 300, node, false);
  EXPECT_EQ(c.first_warning(), kWarnIndexLabelTooLong);
  EXPECT_FALSE(c.get_named_index(a)->set_spell_and_wild(false, true, 0, 0));  // English
  MemBuildIndex* unusual = c.get_named_index(index_of(c, "b"));
  ASSERT_NE(unusual, nullptr);
  EXPECT_EQ(c.first_warning(), kWarnIndexLabelTooLong);
}

}  // namespace
