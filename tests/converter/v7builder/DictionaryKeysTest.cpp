// Dictionary keys: key texts and names, key indexes and their
// back-references, exactness, word splits through the excluded and
// compound word lists, scriptable keys, indent and style.
#include <gtest/gtest.h>

#include "DictionaryTestSupport.h"

namespace {

using dicttest::DictionaryBuild;
using dicttest::Messages;
using V = std::vector<uint32_t>;
using S = std::vector<std::string>;

// A value attribute with the idx prefix is not used, so the search goes on to the key attribute or
// the text. An unprefixed but empty value ends the search: the key is dropped with warning 14004
// although there is text. Keys without a name go to the index with the empty name.
TEST(DictionaryKeys, KeyTextComesFromUnprefixedValueThenKeyAttributeThenText) {
  struct Case {
    const char* key;
    const char* label;  // null: an empty key (warning 14004)
  } cases[] = {
      {"<idx:key value=\"v\" key=\"k\">t</idx:key>", "v"},
      {"<idx:key key=\" k \">t</idx:key>", "k"},
      {"<idx:key> t </idx:key>", "t"},
      {"<idx:key idx:value=\"p\" key=\"k\">t</idx:key>", "k"},
      {"<idx:key idx:value=\"p\">t</idx:key>", "t"},
      {"<tei-ms:key value=\"tm\"/>", "tm"},
      {"<idx:key value=\"\">t</idx:key>", nullptr},
      {"<idx:key></idx:key>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    DictionaryBuild build;
    Messages messages;
    build.body(std::string("<idx:entry name=\"d\"><idx:orth>a</idx:orth>") + c.key +
               "</idx:entry>");
    if (c.label == nullptr) {
      EXPECT_TRUE(build.keys_of("").empty());
      EXPECT_TRUE(messages.has("W14004"));
    } else {
      EXPECT_EQ(dicttest::labels(build.keys_of("")), S{c.label});
    }
  }
}

TEST(DictionaryKeys, KeyEntriesPointBackAtTheMainEntry) {
  DictionaryBuild build;
  build.body(
      "<idx:entry name=\"d\"><idx:orth>a</idx:orth></idx:entry>"
      "<idx:entry name=\"d\"><idx:orth>b</idx:orth><idx:orth>bb</idx:orth>"
      "<idx:key name=\"k\">kb</idx:key><idx:key type=\"k\">kb2</idx:key>"
      "<idx:key name=\"other\">ob</idx:key></idx:entry>"
      "<idx:entry name=\"d\"><idx:orth>c</idx:orth><idx:key name=\"k\">kb</idx:key></idx:entry>");
  // The call fills in the tag number under which entries of key index k refer to entries of d.
  // That number is needed to read the references below.
  uint32_t back = 0;
  EXPECT_GE(build.indexes().get_key_index(reinterpret_cast<const uint8_t*>("k"), 1,
                                          build.index_number("d"), back),
            0);
  const auto keys = build.keys_of("k");
  // Keys are found or added: the same text twice is one entry.
  ASSERT_EQ(dicttest::labels(keys), (S{"kb", "kb2"}));
  // The entries of d are a 0, b 1, bb 2 and c 3. The key kb occurs under b and c, so it holds 1
  // and 3; it refers to the main entry b and not to the further headword bb.
  EXPECT_EQ(keys[0].all(back), (std::vector<V>{{1}, {3}}));
  EXPECT_EQ(keys[1].all(back), (std::vector<V>{{1}}));
  EXPECT_EQ(dicttest::labels(build.keys_of("other")), S{"ob"});
}

// Excluded words are dropped, and a compound word is joined to the word after it. "The New York
// stories" loses The, joins New to York and gives two keys. A compound word at the end has nothing
// to join and gives no key, while two in a row keep joining, as in "new new york". Commas and
// hyphens separate words, the lists match without regard to case, and the keys come out in lower
// case.
TEST(DictionaryKeys, EachWordSplitsThroughTheWordLists) {
  struct Case {
    const char* text;
    S keys;
  } cases[] = {
      {"The New York stories", {"new york", "stories"}},
      {"the big new", {"big"}},
      {"New new York", {"new new york"}},
      {"A b, c-d", {"b", "c", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DictionaryBuild build;
    build.body(std::string("<idx:exclude-keys value=\" The, A \"/>"
                           "<idx:compound-keys value=\"New\"/>"
                           "<idx:entry name=\"d\"><idx:orth>x</idx:orth>"
                           "<idx:key name=\"k\" each-word=\"1\">") +
               c.text + "</idx:key></idx:entry>");
    EXPECT_EQ(dicttest::labels(build.keys_of("k")), c.keys);
  }
}

// A reserved key name ends the work on the rest of the entry. Keys read before it stay in their
// index, and the headword keeps its place.
TEST(DictionaryKeys, ReservedOrMixedKindNamesStopTheEntry) {
  DictionaryBuild build;
  Messages messages;
  build.body(
      "<idx:entry name=\"d\" scriptable=\"yes\"><idx:orth>a</idx:orth><idx:key>first</idx:key>"
      "<idx:key name=\"url\">u</idx:key><idx:key>later</idx:key><idx:short>s</idx:short>"
      "<idx:string name=\"p\" value=\"v\"/></idx:entry>");
  EXPECT_EQ(messages.with_prefix("E2"), S{"E22005"});
  EXPECT_EQ(dicttest::labels(build.keys_of("")), S{"first"});
  const auto list = build.entries_of("d");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].tags.size(), 1u);  // 257 only: no short, string or script length
  // The entry asked to be scriptable, but one that was stopped must not be left on the parser's
  // list.
  EXPECT_TRUE(build.parser->scriptable_entries.empty());
}

TEST(DictionaryKeys, ExactIsSetByTheFirstKeyAndReportedOnceWhenMixed) {
  DictionaryBuild build;
  Messages messages;
  build.body(
      "<idx:entry name=\"d\"><idx:orth>a</idx:orth><idx:key name=\"k\" exact=\"YES\">A</idx:key>"
      "</idx:entry><idx:entry name=\"d\"><idx:orth>b</idx:orth><idx:key name=\"k\">B</idx:key>"
      "<idx:key name=\"k\">C</idx:key></idx:entry>");
  // The first key put into k decides for the whole index, and YES counts despite its capitals.
  EXPECT_TRUE(build.key_index("k")->is_exact_compare());
  // Both B and C lack the attribute and so disagree with the index, but one report covers them.
  // The keys are still added.
  EXPECT_EQ(messages.with_prefix("E2"), S{"E22013"});
  EXPECT_EQ(dicttest::labels(build.keys_of("k")), (S{"A", "B", "C"}));
}

TEST(DictionaryKeys, ScriptableKeysSetTheForeignKeyTagForEveryWord) {
  DictionaryBuild build;
  build.body(
      "<idx:entry name=\"d\"><idx:orth>a</idx:orth>"
      "<idx:key name=\"k\" scriptable=\"yes\">one</idx:key>"
      "<idx:key name=\"k\" scriptable=\"yes\" each-word=\"y\">two three</idx:key>"
      "<idx:key name=\"k\">four</idx:key></idx:entry>");
  const uint32_t foreign = build.indexes().get_foreign_key_tag(build.index_number("d"), 0);
  const auto list = build.entries_of("d");
  ASSERT_EQ(list.size(), 1u);
  // The values are entry numbers in k: one is 0, and the split key adds two as 1 and three as 2.
  // The key four is number 3 and not scriptable, so it is missing here.
  EXPECT_EQ(list[0].all(foreign), (std::vector<V>{{0}, {1}, {2}}));
}

// With each-word one element makes several entries. The indent 3 and the italic bit go to two, the
// last of them, and one keeps an indent of 0.
TEST(DictionaryKeys, IndentAndStyleGoToTheLastKeyEntry) {
  DictionaryBuild build;
  build.body(
      "<idx:entry name=\"d\"><idx:orth>a</idx:orth>"
      "<idx:key name=\"k\" indent=\"3\" style=\"italic\" each-word=\"y\">one two</idx:key>"
      "</idx:entry>");
  const auto keys = build.keys_of("k");
  ASSERT_EQ(dicttest::labels(keys), (S{"one", "two"}));
  EXPECT_EQ(keys[0].attribute, 0);
  EXPECT_EQ(keys[1].attribute, 3);
  EXPECT_EQ(keys[1].flags, 2u);
}

}  // namespace
