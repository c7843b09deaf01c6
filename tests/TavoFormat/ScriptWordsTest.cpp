// The script word table and token texts: every code's text finds its code
// again, the two double spellings, words that are prefixes or extensions
// of table words, and the token message texts.
#include <gtest/gtest.h>

#include <string>

#include "TavoFormat/JavaScriptWords.h"

namespace {

// Checks the script word table in both directions, from code to text and from text to code, and
// then the identifier and token functions that answer with such texts. Two small helpers wrap the
// lookups: one fails the running test if a code has no descriptor, the other passes on whether the
// word was found. Codes that are gaps in the table have an empty text, and two codes join two
// spellings in one text, so both kinds need separate treatment.
std::string text_of(uint32_t code) {
  StrDescriptor text;
  EXPECT_TRUE(f_js_word_descriptor(code, text));
  return text.cpp_str();
}

bool find(const std::string& word, uint32_t& code) {
  return f_find_javascript_word(reinterpret_cast<const unsigned char*>(word.data()),
                                static_cast<uint32_t>(word.size()), code);
}

TEST(ScriptWords, EveryCodeTextRoundTrips) {
  int words = 0;
  for (uint32_t code = 0; code < JSW_COUNT; ++code) {
    const std::string text = text_of(code);
    // A gap in the numbering still has a descriptor, but an empty one, and is not counted as a
    // word.
    if (text.empty()) continue;
    ++words;
    // The joined text, such as "removeRemove", is not itself a word, so looking it up would fail.
    // Each spelling is looked up separately in the next test.
    if (code == JSW_REMOVE || code == 113) continue;  // two spellings joined
    uint32_t found = 0;
    ASSERT_TRUE(find(text, found)) << code << " " << text;
    EXPECT_EQ(found, code) << text;
  }
  // 302 spellings on 300 codes.
  EXPECT_EQ(words, 300);
  StrDescriptor text;
  // The first code past the end is refused outright, unlike a gap, which succeeds with an empty
  // text.
  EXPECT_FALSE(f_js_word_descriptor(JSW_COUNT, text));
}

TEST(ScriptWords, SpellingsAndCodes) {
  struct Row {
    const char* word;
    bool found;
    uint32_t code;
  } rows[] = {
      {"remove", true, 74}, {"Remove", true, 74},        {"clear", true, 113},
      {"Clear", true, 113}, {"Math", true, 263},         {"math", false, 0},
      {"break", true, 1},   {"__litteralstr", true, 21}, {"LCID", true, 317},
      {"Mat", false, 0},    {"Maths", false, 0},         {"breaks", false, 0},
      {"", false, 0},       {"removeRemove", false, 0},  {"length", true, 283},
  };
  for (const Row& row : rows) {
    uint32_t code = 0;
    EXPECT_EQ(find(row.word, code), row.found) << row.word;
    // The code is compared only for words that are found; the 0 in the other rows is just a
    // filler.
    if (row.found) {
      EXPECT_EQ(code, row.code) << row.word;
    }
  }
  EXPECT_EQ(text_of(74), "removeRemove");
  EXPECT_EQ(text_of(113), "Clearclear");
  for (uint32_t empty : {0u, 22u, 42u, 139u, 245u, 319u, 320u}) EXPECT_EQ(text_of(empty), "");
}

TEST(ScriptWords, UnifiedIdentifierByNameAndByCode) {
  SUnifiedIdentifier id;
  id.set_name(StrDescriptor("setTimeout", 10));
  // A name that is a table word gets that word's code; any other name keeps its text and gets code
  // 0.
  EXPECT_EQ(id.code, 254u);
  id.set_name(StrDescriptor("myVariable", 10));
  EXPECT_EQ(id.code, 0u);
  EXPECT_EQ(id.name.cpp_str(), "myVariable");
  id.set_code(JSW_LENGTH);
  EXPECT_EQ(id.name.cpp_str(), "length");
  id.set_code(JSW_CALL);
  // JSW_CALL is a code without a spelling, so the name comes out empty.
  EXPECT_TRUE(id.name.is_empty());
}

TEST(ScriptWords, TokenTexts) {
  struct Row {
    int32_t token;
    const char* text;
  } rows[] = {
      {19, "}"},
      {45, "- (minus)"},
      {46, "-- (prefix)"},
      {66, "!=="},
      {67, "-- (postfix)"},
      {73, "- (neg)"},
      {74, "identifier"},
      {79, "hexadecimal number"},
      {js_keyword(JSW_WHILE), "while"},
      {-1, ""},
      {5, ""},
  };
  for (const Row& row : rows) {
    StrDescriptor text;
    // Numbers without a text, such as -1 and 5, also succeed and give an empty string.
    ASSERT_TRUE(f_js_token_message_text(row.token, text));
    EXPECT_EQ(text.cpp_str(), row.text) << row.token;
  }
  StrDescriptor out;
  const unsigned char source[] = "abc";
  // An identifier's text is taken from the source bytes, while a keyword's comes from the table:
  // the next call gets the same "abc" and answers "var".
  ASSERT_TRUE(f_get_js_token_text(JST_IDENTIFIER, source, 3, out, true));
  EXPECT_EQ(out.cpp_str(), "abc");
  ASSERT_TRUE(f_get_js_token_text(js_keyword(JSW_VAR), source, 3, out, true));
  EXPECT_EQ(out.cpp_str(), "var");
  // With the last argument false, "var" is refused but "Math" is still accepted. A string token is
  // refused even with true.
  EXPECT_FALSE(f_get_js_token_text(js_keyword(JSW_VAR), source, 3, out, false));
  ASSERT_TRUE(f_get_js_token_text(js_keyword(263), source, 3, out, false));
  EXPECT_EQ(out.cpp_str(), "Math");
  EXPECT_FALSE(f_get_js_token_text(JST_STRING, source, 3, out, true));
}

}  // namespace
