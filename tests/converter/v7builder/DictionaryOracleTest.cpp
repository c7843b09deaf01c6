// The dictionary fixtures through the builder, printed in the oracle's
// notation (tests/oracles/v7dict.py) and compared with what the oracle
// predicts from the same document with its own reader: every index entry
// (labels in order, duplicates, tags 257, 278, 281, 296, 261, 258),
// subentry offsets and short ranges relative to the entry, and the key
// entries with their back-references.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "DictionaryTestSupport.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using dicttest::DictionaryBuild;

// Turns an entry number into its label. A null index or a missing string gives "?", so a bad
// reference appears as a difference in the printed text.
std::string label_of(const MemBuildIndex* index, uint32_t entry) {
  uint32_t length = 0;
  const unsigned char* bytes = index != nullptr ? index->get_string(entry, length) : nullptr;
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : "?";
}

// Sorts by the printed form, not by the tag code: each prefix is tested at the start of the text.
// "short=" and "whole=" share rank 6, so the sort leaves them in the order they were stored. Text
// with no known prefix goes last.
int rank(const std::string& tag) {
  static const std::pair<const char*, int> ranks[] = {{"@", 0},      {"main=", 1},  {"form=", 2},
                                                      {"gram=", 3},  {"format", 4}, {"sub:", 5},
                                                      {"short=", 6}, {"whole=", 6}, {"script=", 7}};
  for (const auto& [prefix, r] : ranks)
    if (tag.rfind(prefix, 0) == 0) return r;
  return 9;
}

// The collection in the oracle's notation.
std::string print(IndexCollection& indexes) {
  std::ostringstream out;
  // The values of tag 296 are entry numbers in this index, not in the named index that carries the
  // tag.
  MemBuildIndex& gramgrps = indexes.get_inflections().get_index();
  const StrBinTree& names = indexes.get_index_names();
  const StrBinTree& properties = indexes.get_property_names();
  // The number of a name in the tree is also the number of its index, so i serves for both.
  for (uint32_t i = 0; i < indexes.get_named_count(); ++i) {
    MemBuildIndex* index = indexes.get_named_index(static_cast<int32_t>(i));
    uint32_t length = 0;
    const unsigned char* name = names.get_string(i, length);
    out << "index " << std::string(reinterpret_cast<const char*>(name), length) << "\n";
    // Subentry columns of this index by tag code.
    std::map<uint32_t, std::string> subentries;
    // A property need not have a column in this index, and columns of a kind other than 1 are no
    // subentries; both are passed over.
    for (uint32_t p = 0; p < properties.get_count(); ++p) {
      const SColDesc* column = indexes.get_column(p, i);
      if (column == nullptr || column->kind != 1) continue;
      const unsigned char* pname = properties.get_string(p, length);
      subentries[static_cast<uint32_t>(column->tag)] =
          std::string(reinterpret_cast<const char*>(pname), length);
    }
    for (const dicttest::Entry& entry : dicttest::entries(index)) {
      const std::vector<uint32_t> at = entry.one(257);
      // Without a single 257 group the position is 0, and short offsets are then printed as they
      // stand in the stream.
      const uint32_t position = at.empty() ? 0 : at[0];
      std::vector<std::string> tags;
      for (const dicttest::Tag& tag : entry.tags) {
        const auto& v = tag.values;
        // 278 and 281 refer to entries of this same index. 518 and 520 hold pairs of stream offset
        // and length: for an entry at 100, the values 106 and 10 print as "short=6+10". A code
        // that matches no branch is not printed, so the comparison does not cover it.
        if (tag.code == 257)
          tags.push_back("@" + std::to_string(v[0]));
        else if (tag.code == 278)
          tags.push_back("main=" + label_of(index, v[0]));
        else if (tag.code == 281)
          tags.push_back("form=" + label_of(index, v[0]));
        else if (tag.code == 296)
          tags.push_back("gram=" + label_of(&gramgrps, v[0]));
        else if (tag.code == 261)
          tags.push_back("format");
        else if (tag.code == 258)
          tags.push_back("script=" + std::to_string(v[0]));
        else if (tag.code == 518 || tag.code == 520)
          for (size_t k = 0; k + 1 < v.size(); k += 2)
            tags.push_back(std::string(tag.code == 518 ? "short=" : "whole=") +
                           std::to_string(v[k] - position) + "+" + std::to_string(v[k + 1]));
        else if (subentries.count(tag.code))
          tags.push_back("sub:" + subentries[tag.code] + "=" + std::to_string(v[0]));
      }
      // The sort must be stable: several tags of one rank, such as two "main=" references, keep
      // their stored order, which is part of what is compared.
      std::stable_sort(tags.begin(), tags.end(), [](const std::string& a, const std::string& b) {
        return rank(a) < rank(b);
      });
      out << "  " << entry.label;
      for (const std::string& t : tags) out << " " << t;
      out << "\n";
    }
  }
  const StrBinTree& key_names = indexes.get_key_names();
  for (uint32_t k = 0; k < indexes.get_key_count(); ++k) {
    uint32_t length = 0;
    const unsigned char* name = key_names.get_string(k, length);
    const std::string key_name(reinterpret_cast<const char*>(name), length);
    out << "keys " << key_name << "\n";
    // The back-reference code of each named index.
    std::map<uint32_t, uint32_t> back_codes;
    // A key index uses a separate code for each named index it refers back to. The map is turned
    // round, from code to index number, because the entries below offer just the code.
    for (uint32_t i = 0; i < indexes.get_named_count(); ++i) {
      uint32_t tag = 0;
      EXPECT_GE(indexes.get_key_index(name, length, static_cast<int32_t>(i), tag), 0);
      back_codes[tag] = i;
    }
    for (const dicttest::Entry& entry : dicttest::entries(indexes.get_key_index_builder(k))) {
      out << "  " << entry.label << " ->";
      for (const dicttest::Tag& tag : entry.tags) {
        // Codes that are no back-reference are skipped. For the others the code picks the named
        // index and the first value is the entry number in it.
        const auto found = back_codes.find(tag.code);
        if (found == back_codes.end()) continue;
        out << " "
            << label_of(indexes.get_named_index(static_cast<int32_t>(found->second)),
                        tag.values[0]);
      }
      out << "\n";
    }
  }
  return out.str();
}

TEST(DictionaryOracle, FixturesMatchTheOraclesPrediction) {
  const std::filesystem::path folder = std::filesystem::path(TEST_DATA_DIR) / "converter/v7dict";
  int fixtures = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.path().extension() != ".html") continue;
    SCOPED_TRACE(file.path().string());
    ++fixtures;
    // Read as binary so that the builder gets the file's exact bytes; the oracle opens the same
    // file by its path, and offsets would differ if line ends were changed.
    std::ifstream in(file.path(), std::ios::binary);
    const std::string markup((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    DictionaryBuild build;
    const auto r = build.run(markup);
    // A failed build or oracle run ends the whole test, since there would be nothing to compare,
    // whereas a mismatch below lets the remaining fixtures run.
    ASSERT_TRUE(r.ok);
    const auto predicted =
        testsupport::run_command(testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                                 testsupport::quoted(std::string(ORACLES_DIR) + "/v7dict.py") +
                                 " " + testsupport::quoted(file.path().string()));
    ASSERT_EQ(predicted.status, 0);
    EXPECT_EQ(print(build.indexes()), predicted.out) << r.stream;
  }
  // Without this, a folder with no .html file would let the test pass with nothing checked.
  EXPECT_GT(fixtures, 0);
}

}  // namespace
