// bookdump mkdict (the converter's index collection and writer) read back
// through the framework's index reader: every inflected form leads to its
// headword through the inflections index (rule groups with Inflex::apply,
// and the old suffix rules), keys lead to their entries and back, and the
// naming index names every index with its record and tags.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GeneratorTestSupport.h"
#include "IndexBuildTestSupport.h"
#include "TavoFormat/Inflex.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using indexbuild::ReadEntry;
using indexbuild::Tags;

// The listing and the expected results are filled in the same loop and must stay in step: a form
// added only to the listing goes unchecked, and one added only to a map makes the test fail.
struct Dictionary {
  std::map<std::string, std::vector<std::string>> forms;  // headword -> infl forms
  std::map<std::string, std::vector<std::string>> old;    // headword -> old forms
  std::map<std::string, std::set<std::string>> keys;      // key word -> headwords
  std::string listing;
};

// Headwords stay distinct at both sizes used: the eight stems come bare first, then with the
// entry's number, so entry 0 is "walk" and entry 8 is "walk8". The distinct names let the maps use
// the headword as their key.
Dictionary make_dictionary(int size) {
  Dictionary d;
  std::ostringstream listing;
  listing << "index dictionary\nkey colour\n";
  const char* stems[] = {"walk", "talk", "jump", "play", "work", "look", "call", "help"};
  for (int i = 0; i < size; ++i) {
    const std::string head = std::string(stems[i % 8]) + (i >= 8 ? std::to_string(i) : "");
    listing << "entry " << head << "\n";
    listing << "prop gloss 0 meaning of " << head << "\n";
    for (const std::string& suffix : {std::string("ed"), std::string("s"), std::string("ing")}) {
      const std::string form = head + suffix;
      listing << "infl " << form << " " << suffix << "\n";
      d.forms[head].push_back(form);
    }
    // Two shapes that adding a suffix cannot give. Entry 0 becomes "unwalkable", changed at both
    // ends; entry 1 becomes "talx", where the headword's last letter is lost and the rule has to
    // supply it again on the way back.
    const std::string odd =
        i % 3 == 0 ? "un" + head + "able" : head.substr(0, head.size() - 1) + "x";
    listing << "infl " << odd << " odd\n";
    d.forms[head].push_back(odd);
    const std::string old = head + "er";
    listing << "old " << old << "\n";
    d.old[head].push_back(old);
    // Colours alternate, so with three entries "blue" belongs to walk and jump and "red" to talk.
    const std::string colour = i % 2 ? "red" : "blue";
    listing << "keyref colour " << colour << "\n";
    d.keys[colour].insert(head);
  }
  listing << "index other\nentry thing\ndefault dictionary colour\n";
  d.listing = listing.str();
  return d;
}

// Reads the output word by word and keeps the two numbers after each "field", so other words may
// stand between them. If an offset is printed twice, the later record wins.
std::map<int, int> fields(const std::string& out) {
  std::map<int, int> f;
  std::istringstream lines(out);
  for (std::string word; lines >> word;)
    if (word == "field") {
      int offset = 0, record = 0;
      lines >> offset >> record;
      f[offset] = record;
    }
  return f;
}

// A failed read is recorded but does not stop the test here; the caller gets whatever was filled
// in, and the message gives the record number.
std::vector<ReadEntry> entries(PalmDatabase* db, int record, bool raw = false) {
  std::vector<ReadEntry> out;
  EXPECT_TRUE(indexbuild::read_entries(db, static_cast<uint16_t>(record), out, raw)) << record;
  return out;
}

TEST(MkdictRoundTripTest, FormsKeysAndNamesLeadBack) {
  // Three entries use bare stems only; forty also bring in the numbered headwords.
  for (const int size : {3, 40}) {
    const Dictionary d = make_dictionary(size);
    gentest::ScratchDir dir;
    const std::string listing = dir.file("dict.txt"), out = dir.file("dict.pdb");
    // The stream is a temporary that closes at the end of this statement, so the whole listing is
    // in the file before the command opens it.
    std::ofstream(listing) << d.listing;
    const testsupport::CommandRun run = testsupport::run_command(
        std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump mkdict " + listing + " " + out);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::map<int, int> f = fields(run.out);
    // The at() calls below would throw on a missing offset; stopping here shows the command's
    // output instead.
    ASSERT_TRUE(f.count(40) && f.count(44) && f.count(48) && f.count(52) && f.count(76)) << run.out;
    std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
        out.c_str(), OPEN_READ_BOOK, f_four_char_code("TAVO"), f_four_char_code("INDX"), nullptr);
    ASSERT_TRUE(db);

    const std::vector<ReadEntry> words = entries(db.get(), f.at(40));
    const std::vector<ReadEntry> rules = entries(db.get(), f.at(44), true);
    const std::vector<ReadEntry> keys = entries(db.get(), f.at(52));
    ASSERT_EQ(words.size(), static_cast<size_t>(size));
    Index inflections;
    ASSERT_TRUE(inflections.open(db.get(), static_cast<uint16_t>(f.at(44))).ok());
    Inflex<unsigned char> apply;
    // The position w matters as well as the text: the keys' tag 37 refers to words by it.
    for (uint32_t w = 0; w < words.size(); ++w) {
      const std::string& head = words[w].text;
      // Rule groups: the entry's group lists the rules of its forms.
      ASSERT_EQ(words[w].tags.at(42).size(), 1u) << head;
      // Tag 42 is a position in the inflections index itself. The group found there has no text of
      // its own; its tag 26 lists further positions, and the text at each of those is a rule.
      const ReadEntry& group = rules.at(words[w].tags.at(42)[0]);
      EXPECT_EQ(group.text, "");
      for (const std::string& form : d.forms.at(head)) {
        bool found = false;
        for (const uint32_t r : group.tags.at(26)) {
          const std::string& rule = rules.at(r).text;
          uint32_t length = 0;
          const unsigned char* back = apply.apply(
              false, reinterpret_cast<const uint8_t*>(form.data()),
              static_cast<uint32_t>(form.size()), reinterpret_cast<const uint8_t*>(rule.data()),
              static_cast<uint32_t>(rule.size()), length, true);
          // A null result counts as a rule that does not fit the form. The result is compared by
          // its returned length, not up to a terminator.
          if (back && std::string(reinterpret_cast<const char*>(back), length) == head)
            found = true;
          // The link back is checked for each rule in the group, whether or not it fits this form.
          EXPECT_NE(std::find(rules.at(r).tags.at(27).begin(), rules.at(r).tags.at(27).end(),
                              words[w].tags.at(42)[0]),
                    rules.at(r).tags.at(27).end());
        }
        EXPECT_TRUE(found) << form << " -> " << head;
      }
      // Old rules: the form's ending and the headword's ending.
      for (const std::string& form : d.old.at(head)) {
        bool found = false;
        // Old rules share the index with the groups and are found by their text being the end of
        // the form. Groups have empty text and are passed over. An entry that does match must
        // carry tag 7 or tag 11, or at() throws.
        for (const ReadEntry& e : rules) {
          if (e.text.empty() || e.text.size() > form.size() ||
              form.compare(form.size() - e.text.size(), e.text.size(), e.text) != 0)
            continue;
          const std::vector<uint32_t>& pair = e.tags.count(7) ? e.tags.at(7) : e.tags.at(11);
          StrDescriptor ending;
          ASSERT_TRUE(inflections.get_pool_string(pair[1], pair[0], ending, false).ok());
          // With the text "er" and an empty headword ending, "walker" would be cut to "walk" and
          // nothing added.
          const std::string restored =
              form.substr(0, form.size() - e.text.size()) +
              std::string(reinterpret_cast<const char*>(ending.get_data()), ending.get_length());
          if (restored == head) found = true;
        }
        EXPECT_TRUE(found) << form << " -> " << head;
      }
      // The key it names points back to it.
      ASSERT_EQ(words[w].tags.at(53).size(), 1u);
      const ReadEntry& key = keys.at(words[w].tags.at(53)[0]);
      EXPECT_TRUE(d.keys.at(key.text).count(head));
      const std::vector<uint32_t>& back = key.tags.at(37);
      EXPECT_NE(std::find(back.begin(), back.end(), w), back.end()) << head;
    }
    // Each word was found in its key's list above, so equal sizes mean the list holds no extra or
    // repeated positions.
    for (const ReadEntry& key : keys) EXPECT_EQ(key.tags.at(37).size(), d.keys.at(key.text).size());

    // The naming index.
    std::map<std::string, Tags> naming;
    for (const ReadEntry& e : entries(db.get(), f.at(48))) naming[e.text] = e.tags;
    EXPECT_EQ(naming.at("dictionary").at(1),
              std::vector<uint32_t>{static_cast<uint32_t>(f.at(40))});
    // The pair is a record and the tag that leads there: tag 53 is the one followed above from a
    // word to its key. The pair under "colour" goes the other way with tag 37.
    EXPECT_EQ(naming.at("dictionary").at(7),
              (std::vector<uint32_t>{static_cast<uint32_t>(f.at(52)), 53}));
    EXPECT_EQ(naming.at("colour").at(2), std::vector<uint32_t>{static_cast<uint32_t>(f.at(52))});
    EXPECT_EQ(naming.at("colour").at(6),
              (std::vector<uint32_t>{static_cast<uint32_t>(f.at(40)), 37}));
    EXPECT_EQ(naming.at("gloss").at(11),
              (std::vector<uint32_t>{0, static_cast<uint32_t>(f.at(40)), 69}));
    EXPECT_TRUE(naming.count("other"));
  }
}

}  // namespace
