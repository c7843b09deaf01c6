// The dictionary fixtures through the builder, their indexes written as
// the book's index records and read back with the framework's index
// reader: every headword, inflected form and key is found in the index the
// naming index names for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DictionaryTestSupport.h"
#include "converter/generator/IndexBuildTestSupport.h"
#include "support/TestPaths.h"

namespace {

using dicttest::DictionaryBuild;

// The header record of every index the naming index names: tag 1 for a
// named index, tag 2 for a key index.
std::map<std::string, uint16_t> headers(PalmDatabase* db, int32_t naming, uint32_t tag) {
  std::vector<indexbuild::ReadEntry> names;
  EXPECT_TRUE(indexbuild::read_entries(db, static_cast<uint16_t>(naming), names));
  std::map<std::string, uint16_t> out;
  for (const indexbuild::ReadEntry& e : names) {
    const auto found = e.tags.find(tag);
    if (found != e.tags.end() && !found->second.empty())
      out[e.text] = static_cast<uint16_t>(found->second[0]);
  }
  return out;
}

// Labels that the reader does not find in the index at header.
std::vector<std::string> missing(PalmDatabase* db, uint16_t header,
                                 const std::vector<std::string>& labels) {
  Index index;
  if (index.open(db, header).failed()) return {"(index at record " + std::to_string(header) + ")"};
  std::vector<std::string> out;
  for (const std::string& label : labels) {
    IndexState state{1, 0};
    if (!index.search(reinterpret_cast<const uint8_t*>(label.data()),
                      static_cast<uint32_t>(label.size()), state, true, 1252, true, false, false,
                      0))
      out.push_back(label);
  }
  return out;
}

TEST(DictionaryReadBack, TheReaderFindsEveryHeadwordFormAndKey) {
  const std::filesystem::path folder = std::filesystem::path(TEST_DATA_DIR) / "converter/v7dict";
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.path().extension() != ".html") continue;
    SCOPED_TRACE(file.path().string());
    std::ifstream in(file.path(), std::ios::binary);
    const std::string markup((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    DictionaryBuild build;
    ASSERT_TRUE(build.run(markup).ok);
    IndexCollection& indexes = build.indexes();
    std::unique_ptr<PalmDatabase> db = indexbuild::scratch_db();
    SIndexRecords records;
    ASSERT_FALSE(indexes.write_indexes(db.get(), String(), String(), records));
    ASSERT_GE(records.naming, 0);

    const auto named = headers(db.get(), records.naming, 1);
    const StrBinTree& names = indexes.get_index_names();
    for (uint32_t i = 0; i < indexes.get_named_count(); ++i) {
      uint32_t length = 0;
      const unsigned char* name = names.get_string(i, length);
      const std::string index_name(reinterpret_cast<const char*>(name), length);
      SCOPED_TRACE("index " + index_name);
      ASSERT_TRUE(named.count(index_name));
      const auto labels = dicttest::labels(dicttest::entries(indexes.get_named_index(i)));
      ASSERT_FALSE(labels.empty());
      EXPECT_EQ(missing(db.get(), named.at(index_name), {"zzznotthere"}).size(), 1u);
      EXPECT_EQ(missing(db.get(), named.at(index_name), labels), std::vector<std::string>{});
    }
    const auto keyed = headers(db.get(), records.naming, 2);
    const StrBinTree& key_names = indexes.get_key_names();
    for (uint32_t k = 0; k < indexes.get_key_count(); ++k) {
      uint32_t length = 0;
      const unsigned char* name = key_names.get_string(k, length);
      const std::string key_name(reinterpret_cast<const char*>(name), length);
      SCOPED_TRACE("keys " + key_name);
      ASSERT_TRUE(keyed.count(key_name));
      const auto labels = dicttest::labels(dicttest::entries(indexes.get_key_index_builder(k)));
      EXPECT_EQ(missing(db.get(), keyed.at(key_name), labels), std::vector<std::string>{});
    }
  }
}

}  // namespace
