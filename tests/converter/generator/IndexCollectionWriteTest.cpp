// IndexCollection::write_indexes: the order of the records, the links
// between indexes, the naming index, the default lookup index and key and
// the position infos, read back through the framework's index reader.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "IndexBuildTestSupport.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"

namespace {

using indexbuild::read_entries;
using indexbuild::ReadEntry;
using indexbuild::scratch_db;
using indexbuild::Tags;

// Fills small collections, writes them to a scratch database and reads the indexes back to check
// record numbers, links and names. While a collection is filled, entries go by the node numbers
// that add returns; write_indexes turns these into ranks in sorted order and index numbers into
// header records. It reports the header records in SIndexRecords, with -1 for an index or key that
// is absent, and returns true for failure. An index as small as these takes two records, which
// makes the record numbers predictable.
const uint8_t* bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}
uint32_t size(const std::string& s) {
  return static_cast<uint32_t>(s.size());
}

int32_t add(MemBuildIndex& index, const std::string& label) {
  int32_t node = -1;
  index.add_label(bytes(label), size(label), node, false);
  return node;
}

// Reads the index at header into a map, so that a test can name an entry without knowing its rank.
// Of equal labels the last one would win.
std::map<std::string, Tags> by_label(PalmDatabase* db, int32_t header) {
  std::vector<ReadEntry> read;
  EXPECT_TRUE(read_entries(db, static_cast<uint16_t>(header), read));
  std::map<std::string, Tags> out;
  for (const ReadEntry& e : read) out[e.text] = e.tags;
  return out;
}

TEST(IndexCollectionWriteTest, IndexesKeysAndPropertiesAreLinkedAndNamed) {
  IndexCollection c(65001, 9);
  const int32_t dict = c.get_index(bytes("dict"), 4);
  MemBuildIndex& d = *c.get_named_index(dict);
  // "zebra" goes in before "apple", so the order of adding differs from the sorted order, and a
  // node number left where a rank belongs would show.
  const int32_t zebra = add(d, "zebra");
  const int32_t apple = add(d, "apple");
  uint32_t back = 0;
  const int32_t key = c.get_key_index(bytes("colour"), 6, dict, back);
  ASSERT_EQ(back, 293u);
  MemBuildIndex& k = *c.get_key_index_builder(key);
  const int32_t red = add(k, "red");
  // The key entry points back at zebra and apple; zebra points at red.
  for (int32_t target : {zebra, apple}) {
    const uint32_t v = static_cast<uint32_t>(target);
    // Two calls with one tag add up to two values. They go in as zebra, apple and are read back in
    // rising order of rank, 0 and 1.
    ASSERT_FALSE(k.set_tag_value(red, &v, back));
  }
  const uint32_t foreign = c.get_foreign_key_tag(dict, key);
  ASSERT_EQ(foreign, 309u);
  const uint32_t red_node = static_cast<uint32_t>(red);
  ASSERT_FALSE(d.set_tag_value(zebra, &red_node, foreign));
  uint32_t tag = 0;
  int32_t property = -1;
  ASSERT_EQ(c.get_column_tag(bytes("gloss"), 5, dict, 0, tag, property), 0);
  ASSERT_FALSE(d.set_tag_value(apple, std::vector<uint32_t>{7}.data(), tag));
  const int32_t ncx = c.get_ncx_index();
  add(*c.get_named_index(ncx), "chapter");

  std::unique_ptr<PalmDatabase> db = scratch_db();
  SIndexRecords records;
  ASSERT_FALSE(c.write_indexes(db.get(), String(), String(), records));
  EXPECT_EQ(records.default_index, 0);  // "dict", the first one written
  EXPECT_EQ(records.builtin[0], 2);     // "$NCX" after dict's two records
  EXPECT_EQ(records.anchors, -1);       // empty
  EXPECT_EQ(records.first_key, 4);
  EXPECT_GE(records.naming, 0);

  const auto dict_entries = by_label(db.get(), 0);
  // The reader shows a tag as its code less 256: foreign key 309 is 53, property 325 is 69, back
  // reference 293 is 37. Links come back as ranks, the property value 7 as it was set.
  EXPECT_EQ(dict_entries.at("zebra").at(53), std::vector<uint32_t>{0});  // red's rank
  EXPECT_EQ(dict_entries.at("apple").at(69), std::vector<uint32_t>{7});
  const auto key_entries = by_label(db.get(), records.first_key);
  EXPECT_EQ(key_entries.at("red").at(37), (std::vector<uint32_t>{0, 1}));  // apple, zebra
  const auto naming = by_label(db.get(), records.naming);
  // "$NCX" has a place of its own in records and is left out of the naming index. "dict" carries
  // its header record 0 and the pair of key record 4 and tag 53; "colour" carries its record 4 and
  // the pair for the way back, record 0 and tag 37.
  EXPECT_EQ(naming.count("$NCX"), 0u);
  EXPECT_EQ(naming.at("dict").at(1), std::vector<uint32_t>{0});
  EXPECT_EQ(naming.at("dict").at(7), (std::vector<uint32_t>{4, 53}));
  EXPECT_EQ(naming.at("colour").at(2), std::vector<uint32_t>{4});
  EXPECT_EQ(naming.at("colour").at(6), (std::vector<uint32_t>{0, 37}));
  EXPECT_EQ(naming.at("gloss").at(11), (std::vector<uint32_t>{0, 0, 69}));
}

TEST(IndexCollectionWriteTest, DefaultLookupIndexAndKey) {
  struct Case {
    const char* wanted;
    const char* key;
    int32_t expected_index;  // number of the named index chosen
    int32_t warning;
    bool fails;
  };
  const Case cases[] = {
      {"", "", 1, 0, false},           // the first one that is not "$NCX"
      {"second", "k", 2, 0, false},    // by name
      {"none", "", 1, 14222, false},   // not found: the first stays
      {"", "nokey", 1, 14223, false},  // default key not found
  };
  for (const Case& t : cases) {
    IndexCollection c(65001, 9);
    // The order of these calls fixes the numbers 0, 1 and 2 that expected_index means. For
    // "second" the header is record 2 * 2 = 4.
    add(*c.get_named_index(c.get_ncx_index()), "n");
    add(*c.get_named_index(c.get_index(bytes("first"), 5)), "a");
    add(*c.get_named_index(c.get_index(bytes("second"), 6)), "b");
    uint32_t back = 0;
    add(*c.get_key_index_builder(c.get_key_index(bytes("k"), 1, 1, back)), "x");
    std::unique_ptr<PalmDatabase> db = scratch_db();
    SIndexRecords records;
    EXPECT_EQ(c.write_indexes(db.get(), String(t.wanted, String::ENC_UTF8),
                              String(t.key, String::ENC_UTF8), records),
              t.fails)
        << t.wanted;
    EXPECT_EQ(records.default_index, 2 * t.expected_index) << t.wanted;  // two records each
    EXPECT_EQ(c.get_warning(), t.warning) << t.wanted << "/" << t.key;
    // The default key is set when it was asked for and found. Without a name, or with an unknown
    // one, it stays -1.
    EXPECT_EQ(records.default_key, std::string(t.key) == "k" ? records.first_key : -1);
  }
}

TEST(IndexCollectionWriteTest, UnnamedIndexThatIsNotTheDefaultIs23021) {
  IndexCollection c(65001, 9);
  add(*c.get_named_index(c.get_index(bytes("named"), 5)), "a");
  // Length 0 makes an index without a name. "named" was added first and is the default, so writing
  // fails because of this one; default_index is already filled in by then.
  add(*c.get_named_index(c.get_index(bytes(""), 0)), "b");
  std::unique_ptr<PalmDatabase> db = scratch_db();
  SIndexRecords records;
  EXPECT_TRUE(c.write_indexes(db.get(), String(), String(), records));
  EXPECT_EQ(records.default_index, 0);
}

TEST(IndexCollectionWriteTest, EmptyIndexesAreSkippedButEmptyKeysFail) {
  IndexCollection c(65001, 9);
  EXPECT_GE(c.get_index(bytes("empty"), 5), 0);
  add(*c.get_named_index(c.get_index(bytes("full"), 4)), "a");
  std::unique_ptr<PalmDatabase> db = scratch_db();
  SIndexRecords records;
  // An index without entries brings a warning and takes no records, so "full" starts at record 0.
  // A key without entries, as below, makes the call fail.
  EXPECT_FALSE(c.write_indexes(db.get(), String(), String(), records));
  EXPECT_EQ(c.get_warning(), 15010);
  EXPECT_EQ(records.default_index, 0);

  IndexCollection keys(65001, 9);
  const int32_t i = keys.get_index(bytes("full"), 4);
  add(*keys.get_named_index(i), "a");
  uint32_t back = 0;
  EXPECT_GE(keys.get_key_index(bytes("k"), 1, i, back), 0);
  std::unique_ptr<PalmDatabase> db2 = scratch_db();
  EXPECT_TRUE(keys.write_indexes(db2.get(), String(), String(), records));
  EXPECT_EQ(keys.get_error(), 21012);
}

TEST(IndexCollectionWriteTest, PositionInfosGetRecordsAndRanks) {
  IndexCollection c(65001, 9);
  const int32_t ncx = c.get_ncx_index();
  const int32_t dict = c.get_index(bytes("dict"), 4);
  add(*c.get_named_index(ncx), "n");
  const int32_t z = add(*c.get_named_index(dict), "z");
  add(*c.get_named_index(dict), "a");
  const int32_t anchor = add(c.get_anchors_index(), "file#id");
  ASSERT_FALSE(c.add_position_info(SIndexPosInfo{10, 5, dict, z}));
  // An owner from 0 up is an index number; -3 stands for "$NCX" and -2 for the anchors index.
  // Writing replaces owners with header records and nodes with ranks, in the collection's own
  // list.
  ASSERT_FALSE(c.add_position_info(SIndexPosInfo{20, 5, -3, 0}));
  ASSERT_FALSE(c.add_position_info(SIndexPosInfo{30, 5, -2, anchor}));
  std::unique_ptr<PalmDatabase> db = scratch_db();
  SIndexRecords records;
  ASSERT_FALSE(c.write_indexes(db.get(), String(), String(), records));
  const CombStorage<SIndexPosInfo>& infos = c.get_position_infos();
  EXPECT_EQ(infos[0].owner, records.default_index);
  EXPECT_EQ(infos[0].entry, 1);  // "z" sorts after "a"
  EXPECT_EQ(infos[1].owner, records.builtin[0]);
  EXPECT_EQ(infos[2].owner, records.anchors);
  EXPECT_EQ(records.builtin[0], 0);
  EXPECT_EQ(records.default_index, 2);
  EXPECT_EQ(records.anchors, 4);
}

}  // namespace
