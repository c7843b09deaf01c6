// The dictionary fixtures built by "bookdump v7build -body -index DB" and
// looked up in DB with the reader's dictionary search: every headword and
// inflected form leads to its headword in its named index, and every key
// of a key index leads back to the main entries it names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Language.h"
#include "Foundation/OpenFlags.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/DictionarySearch.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/IndexEntryControl.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

StrDescriptor sd(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

std::string text_of(Index& index, const IndexState& state) {
  StrDescriptor key;
  if (index.get_entry_text(state, key, false).failed()) return "?";
  return std::string(reinterpret_cast<const char*>(key.get_data()), key.get_length());
}

// The values of tag in the entry of index whose key is name; empty when
// the key or the tag is missing.
std::vector<uint32_t> tag_of(Index& index, const std::string& name, uint8_t tag) {
  IndexState state;
  if (!index.search(sd(name), state, true)) return {};
  IndexEntryControl control(index);
  uint32_t length = 0, per_element = 0;
  if (!control.is_valid() || control.set_entry(state).failed() ||
      control.get_tagged_subgroup(tag, length, per_element).failed() || length == 0)
    return {};
  std::vector<uint32_t> values(control.get_current_subgroup_nb_elem(length, 1));
  if (!values.empty() &&
      control.get_next_sub(values.data(), static_cast<uint32_t>(values.size())).failed())
    return {};
  return values;
}

// A fixture built into a scratch database.
struct BuiltDictionary {
  testsupport::ScratchFolder scratch{"v7dict-search"};
  std::map<long, long> fields;  // record-0 field -> record
  std::unique_ptr<PalmDatabase> db;
  Index naming, inflections;
  bool ok = false;

  explicit BuiltDictionary(const std::string& fixture) {
    const std::string file = std::string(TEST_DATA_DIR) + "/converter/v7dict/" + fixture;
    const std::string path = scratch.file("indexes.db");
    const auto built = run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
                                   " v7build -body -index " + quoted(path) + " " +
                                   quoted(scratch.file("stream.out")) + " " + quoted(file));
    if (built.status != 0) return;
    std::istringstream lines(built.out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      std::string word;
      long field = 0, record = 0;
      if (in >> word >> field >> record && word == "index") fields[field] = record;
    }
    db = PalmDatabase::access_database(path.c_str(), OPEN_READ_EXISTING, 0, 0, nullptr);
    ok = db && fields.count(48) && fields.count(44) &&
         naming.open(db.get(), static_cast<uint16_t>(fields[48])).ok() &&
         inflections.open(db.get(), static_cast<uint16_t>(fields[44])).ok();
  }

  // The named index or key index (tag 1 or 2 of its naming entry).
  bool open(Index& index, const std::string& name, uint8_t tag) {
    const std::vector<uint32_t> record = tag_of(naming, name, tag);
    return !record.empty() && index.open(db.get(), static_cast<uint16_t>(record[0])).ok();
  }
};

struct Lookup {
  const char* index;
  const char* word;
  std::vector<std::string> found;  // headwords, in the order the search gives them
};

struct KeyLookup {
  const char* keys;
  const char* key;
  const char* index;               // the named index its entries point into
  std::vector<std::string> mains;  // sorted
};

struct Fixture {
  const char* name;
  std::vector<Lookup> words;
  std::vector<KeyLookup> keys;
};

TEST(DictionaryBuildSearch, HeadwordsFormsAndKeysAreFound) {
  const Fixture fixtures[] = {
      {"animals.html",
       {{"en", "cat", {"cat", "cat"}},
        {"en", "kitty", {"kitty"}},
        {"en", "kitties", {"kitty"}},
        {"en", "run", {"run"}},
        {"en", "race", {"race"}},
        {"en", "runs", {"run"}},
        {"en", "racing", {"run"}},
        {"fr", "chat", {"chat"}},
        {"en", "chat", {}},
        {"fr", "cat", {}}},
       {{"topic", "new york", "en", {"cat"}},
        {"topic", "cats", "en", {"cat", "cat"}},
        {"", "sprint", "en", {"cat", "run"}}}},
      {"nested.html",
       {{"main", "ice cream", {"ice cream"}},
        {"main", "icecream", {"icecream"}},
        {"main", "cone", {"cone", "cone"}},
        {"main", "ice", {"ice"}},
        {"other", "goose", {"goose"}},
        {"other", "geese", {"goose"}},
        {"main", "geese", {}}},
       {{"kw", "ice cream", "main", {"ice cream"}}, {"kw", "cone", "main", {"cone", "ice cream"}}}},
  };
  const uint16_t english = f_find_lid("en", 2);
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    BuiltDictionary dict(fixture.name);
    ASSERT_TRUE(dict.ok);
    for (const Lookup& lookup : fixture.words) {
      SCOPED_TRACE(std::string(lookup.index) + ": " + lookup.word);
      Index main;
      ASSERT_TRUE(dict.open(main, lookup.index, 1));
      DictionarySearch search(&main, &dict.naming, nullptr, &dict.inflections, english, nullptr);
      CombStorage<DictionarySearchResult> results;
      const bool found = search.searchAlpha(sd(lookup.word), results, false, false, true);
      EXPECT_EQ(found, !lookup.found.empty());
      std::vector<std::string> headwords;
      for (uint32_t i = 0; i < results.get_count(); ++i)
        headwords.push_back(text_of(main, results[i].state));
      EXPECT_EQ(headwords, lookup.found);
    }
    for (const KeyLookup& lookup : fixture.keys) {
      SCOPED_TRACE(std::string(lookup.keys) + ": " + lookup.key);
      Index keys, main;
      ASSERT_TRUE(dict.open(keys, lookup.keys, 2));
      ASSERT_TRUE(dict.open(main, lookup.index, 1));
      // The back-reference tag of the main index: its (table, tag) pair.
      const std::vector<uint32_t> pairs = tag_of(dict.naming, lookup.keys, 6);
      ASSERT_EQ(pairs.size(), 2u);
      const std::vector<uint32_t> entries =
          tag_of(keys, lookup.key, static_cast<uint8_t>(pairs[1]));
      std::vector<std::string> mains;
      for (uint32_t n : entries) mains.push_back(text_of(main, main.follow_xlink(n)));
      std::sort(mains.begin(), mains.end());
      EXPECT_EQ(mains, lookup.mains);
    }
  }
}

}  // namespace
