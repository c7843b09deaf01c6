// The built-in word tree of tag and attribute names: every word of the
// list (tests/data/converter/css/html_words.txt, one per line, line n has
// id n) and nothing else.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "converter/css/HtmlWordTree.h"
#include "support/TestPaths.h"

namespace {

uint32_t lookup(const std::string& text, HtmlWordRef* last = nullptr) {
  HtmlWordRef node;
  f_init_ternary_node(node);
  f_HTMLWordsRootNode(node);
  uint32_t id = 0;
  const bool found = f_follow_up_word_tree(node, reinterpret_cast<const uint8_t*>(text.data()),
                                           static_cast<uint32_t>(text.size()), id);
  if (last != nullptr) *last = node;
  return found ? id : 0;
}

std::vector<std::string> words() {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/converter/css/html_words.txt");
  std::vector<std::string> list;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) list.push_back(line);
  return list;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

TEST(HtmlWordTree, EveryWordGivesItsIdInAnyCase) {
  const std::vector<std::string> list = words();
  ASSERT_EQ(list.size(), 326u);
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(lookup(list[i]), i + 1) << list[i];
    EXPECT_EQ(lookup(lower(list[i])), i + 1) << list[i];
  }
}

TEST(HtmlWordTree, NamedCases) {
  EXPECT_EQ(lookup("html"), 1u);
  EXPECT_EQ(lookup("Html"), 1u);
  EXPECT_EQ(lookup("HTML"), 1u);
  EXPECT_EQ(lookup("QLV:PAGEBREAK"), 121u);
  EXPECT_EQ(lookup("idx:entry"), 315u);
  EXPECT_EQ(lookup("TABLE"), 44u);
  EXPECT_EQ(lookup("TABINDEX"), 113u);
  for (const std::string& unknown :
       {std::string("HTM"), std::string("HTMLX"), std::string("TAB"), std::string(),
        std::string("\xC3\x84"
                    "B"),
        std::string("h1 "), std::string("b\0", 2)})
    EXPECT_EQ(lookup(unknown), 0u) << unknown;
  // Only a-z fold: "_" and digits are themselves, other bytes never match.
  EXPECT_EQ(lookup("input_restrict"), 149u);
  EXPECT_EQ(lookup("qlv:auto-submit"), 146u);
}

TEST(HtmlWordTree, NoOtherTextIsAWord) {
  const std::vector<std::string> list = words();
  const std::set<std::string> known(list.begin(), list.end());
  // Every proper prefix of a word, and every word with one more character
  // of the alphabet, is not a word unless listed.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:-_";
  for (const std::string& w : list) {
    for (size_t n = 1; n < w.size(); ++n) {
      const std::string prefix = w.substr(0, n);
      if (!known.count(prefix)) {
        EXPECT_EQ(lookup(prefix), 0u) << prefix;
      }
    }
    for (const char c : alphabet) {
      const std::string longer = w + c;
      if (!known.count(longer)) {
        EXPECT_EQ(lookup(longer), 0u) << longer;
      }
    }
  }
}

TEST(HtmlWordTree, TheReferenceEndsAtTheLastNodeReached) {
  HtmlWordRef node = nullptr;
  uint32_t id = 0;
  EXPECT_FALSE(f_follow_up_word_tree(node, reinterpret_cast<const uint8_t*>("A"), 1, id));
  HtmlWordRef after_h = nullptr;
  lookup("H", &after_h);
  ASSERT_NE(after_h, nullptr);
  EXPECT_EQ(after_h->character, 'H');
  // The walk can go on from where a prefix ended.
  HtmlWordRef next = after_h + after_h->equal;
  EXPECT_TRUE(f_follow_up_word_tree(next, reinterpret_cast<const uint8_t*>("TML"), 3, id));
  EXPECT_EQ(id, 1u);
}

}  // namespace
