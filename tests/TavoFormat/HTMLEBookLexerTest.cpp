// The markup lexer: the markup automaton's lexemes in each global state,
// the character limit, joining and quote stripping, character references
// in text and in attribute values, and resynchronising after a jump into
// the middle of markup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/LexerTables.h"
#include "Foundation/Memory.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/HTMLEBookLexer.h"

namespace {

std::string bytes(const StrDescriptor& d) {
  return std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length());
}

// A book of the given pieces.
struct Book {
  explicit Book(const std::vector<std::string>& pieces) {
    for (const std::string& p : pieces)
      EXPECT_TRUE(book.open(StrDescriptor(p.data(), static_cast<uint32_t>(p.size()))));
  }
  EBookInMemory book;
};

// The pieces of text cut every n bytes.
std::vector<std::string> cut(const std::string& text, size_t n) {
  std::vector<std::string> pieces;
  for (size_t at = 0; at < text.size(); at += n) pieces.push_back(text.substr(at, n));
  return pieces;
}

// "lexeme:text" for every lexeme read in global state `state` (which the
// automaton's switches do not change), "none" where no lexeme is accepted.
std::vector<std::string> lexemes(const std::string& text, int32_t state, size_t piece = 1000,
                                 int32_t limit = EBookLexer::kNoLimit) {
  Book book(cut(text, piece));
  HTMLEBookLexer lexer;
  lexer.init_lexer(_CHTMLLLexerinit);
  lexer.attach(&book.book, 0);
  std::vector<std::string> out;
  for (int guard = 0; guard < 1000; ++guard) {
    lexer.get_lexer().set_global_lex_state(state);
    uint32_t index = 0;
    const int32_t r = lexer.get_one_lex(index, limit);
    if (r == EBookLexer::LEX_END) return out;
    StrDescriptor joined;
    EXPECT_TRUE(lexer.unify_lex_to(joined, false, false, false));
    if (r == EBookLexer::LEX_NONE) {
      out.push_back("none:" + bytes(joined));
      if (joined.is_empty()) lexer.set_position(lexer.get_position() + 1);
      continue;
    }
    out.push_back(std::to_string(index) + ":" + bytes(joined));
  }
  ADD_FAILURE() << "no end";
  return out;
}

using Lexemes = std::vector<std::string>;

TEST(HTMLEBookLexer, TextStateLexemes) {
  struct Case {
    std::string text;
    Lexemes expected;
  } cases[] = {
      {"word  \t\nnext", {"11:word", "9:  \t\n", "11:next"}},
      {"a&amp;b", {"11:a", "10:&amp;", "11:b"}},
      {"&amp &#65;&#x4a;& x", {"10:&amp", "9: ", "10:&#65;", "10:&#x4a;", "10:&", "9: ", "11:x"}},
      {"&a:b_c9;;", {"10:&a:b_c9;", "11:;"}},
      {"<p></p><?x<!d<!--c--><![CDATA[",
       {"8:<", "11:p>", "7:</", "11:p>", "3:<?", "11:x", "5:<!", "11:d", "6:<!--", "11:c-->",
        "4:<![CDATA["}},
      // "<!-" and "<![" that do not complete are no lexeme.
      {"<!-x", {"none:<!-", "11:x"}},
      {"<![CD>", {"none:<![CD", "11:>"}},
      // Ideographic characters and U+200C stand alone; other non-ASCII
      // characters belong to words.
      {"\xe6\x97\xa5\xe6\x9c\xac caf\xc3\xa9\xe2\x80\x8cx",
       {"11:\xe6\x97\xa5", "11:\xe6\x9c\xac", "9: ", "11:caf\xc3\xa9", "11:\xe2\x80\x8c", "11:x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lexemes(c.text, 7), c.expected);
    // The same lexemes however the text is cut.
    for (size_t n : {1, 2, 3}) EXPECT_EQ(lexemes(c.text, 7, n), c.expected) << n;
  }
}

TEST(HTMLEBookLexer, TagStatesLexemes) {
  // The first lexemes read in each state.
  struct Case {
    std::string text;
    int32_t state;
    Lexemes expected;
  } cases[] = {
      {" p-1:x_y 1", 2, {"14: ", "19:p-1:x_y", "14: ", "none:"}},
      {"a=\"x y\" b='q\"' c=v/w d/>",
       6,
       {"19:a", "15:=", "12:\"x y\"", "14: ", "19:b", "15:=", "12:'q\"'", "14: ", "19:c",
        "15:=", "18:v/w", "14: ", "18:d/", "17:>"}},
      {"/> > x.y", 6, {"16:/>", "14: ", "17:>", "14: ", "18:x.y"}},
      {"/ x\x01", 6, {"18:/", "14: ", "19:x", "none:"}},
      // A quoted value holding ">" is no lexeme.
      {"a=\"x>y\"", 6, {"19:a", "15:=", "none:\"x", "17:>", "18:y\""}},
      {" = 'v' x", 3, {"13: = 'v' "}},
      {"=v>", 3, {"13:=v"}},
      {"no value>", 3, {"none:"}},
      {"a b > c", 4, {"0:a b >"}},
      {"c -- d --->x", 5, {"1:c -- d --->"}},
      {"a]] b]]]>x", 0, {"2:a]] b]]]>"}},
      {"if (a < b) </x", 1, {"20:if (a < b) </"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Lexemes got = lexemes(c.text, c.state);
    if (got.size() > c.expected.size()) got.resize(c.expected.size());
    EXPECT_EQ(got, c.expected);
  }
}

TEST(HTMLEBookLexer, TextLexemesAreCutAtThirtyCharacters) {
  const std::string word(70, 'w');
  EXPECT_EQ(lexemes(word, 7, 1000, 30),
            (Lexemes{"11:" + std::string(30, 'w'), "11:" + std::string(30, 'w'),
                     "11:" + std::string(10, 'w')}));
  // Multi-byte characters count once each, across buffers too.
  std::string accents;
  for (int i = 0; i < 31; ++i) accents += "\xc3\xa9";
  EXPECT_EQ(lexemes(accents, 7, 3, 30), (Lexemes{"11:" + accents.substr(0, 60), "11:\xc3\xa9"}));
}

// The lexer positioned on one lexeme of text read in state.
struct OneLexeme {
  OneLexeme(const std::vector<std::string>& pieces, int32_t state) : book(pieces) {
    lexer.init_lexer(_CHTMLLLexerinit);
    lexer.attach(&book.book, 0);
    lexer.get_lexer().set_global_lex_state(state);
    uint32_t index = 0;
    EXPECT_EQ(lexer.get_one_lex(index, EBookLexer::kNoLimit), EBookLexer::LEX_OK);
  }
  Book book;
  HTMLEBookLexer lexer;
};

TEST(HTMLEBookLexer, EntitiesInText) {
  struct Case {
    std::string entity;
    int32_t type;
    std::string text;
  } cases[] = {
      {"&amp;", 1, "&"},
      {"&amp", 1, "&"},
      {"&#65;", 1, "A"},
      {"&#x41;", 1, "A"},
      {"&#X41", 1, "A"},
      {"&#150;", 1, "\xe2\x80\x93"},  // code page 1252
      {"&#128;", 1, "\xe2\x82\xac"},  // the euro sign
      {"&#129;", 1, "\xc2\x81"},      // undefined in 1252: kept
      {"&#160;", 1, "\xc2\xa0"},      // nbsp
      {"&#10;", 5, " "},
      {"&#32;", 5, ""},
      {"&#9;", 5, ""},
      {"&shy;", 4, ""},
      {"&#173;", 4, ""},
      {"&zwnj;", 5, ""},
      {"&#x65e5;", 5, "\xe6\x97\xa5"},  // ideographic
      {"&#x1F600;", 1, "\xf0\x9f\x98\x80"},
      {"&", 1, "&"},
      {"&bogus;", 1, "&bogus;"},
      {"&AMP;", 1, "&AMP;"},  // names are case-sensitive
      {"&#;", 1, "&#;"},
      {"&#x;", 1, "&#x;"},
      {"&#12a;", 1, "&#12a;"},
      // Never invalid UTF-8: 0, surrogates, beyond U+10FFFF and values that
      // would overflow stay as written.
      {"&#0;", 1, "&#0;"},
      {"&#xD800;", 1, "&#xD800;"},
      {"&#x110000;", 1, "&#x110000;"},
      {"&#99999999999999999999;", 1, "&#99999999999999999999;"},
      {"&#xFFFFFFFFF41;", 1, "&#xFFFFFFFFF41;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entity);
    for (size_t n : {100, 1, 2}) {
      OneLexeme one(cut(c.entity, n), 7);
      StrDescriptor out(std::string("old"));
      EXPECT_EQ(one.lexer.unify_lex_interpret_entity(out, false), c.type);
      EXPECT_EQ(bytes(out), c.text);
    }
  }
  // Appended to a text already there.
  OneLexeme one({"&eacute;"}, 7);
  StrDescriptor out(std::string("caf"));
  EXPECT_EQ(one.lexer.unify_lex_interpret_entity(out, true), 1);
  EXPECT_EQ(bytes(out), "caf\xc3\xa9");
}

TEST(HTMLEBookLexer, AttributeValuesJoinStripAndDecode) {
  struct Case {
    std::string value;
    bool interpret;
    bool strip;
    std::string expected;
  } cases[] = {
      {"\"a&amp;b\"", true, true, "a&b"},
      {"\"a&ampb\"", true, true, "a&ampb"},
      {"\"a &amp b\"", true, true, "a &amp b"},  // a reference followed by a space stays
      {"\"x&amp\"", true, true, "x&"},           // ... at the very end it decodes
      {"\"&#65;&#10;&#32;&#9;z\"", true, true, "A   z"},
      {"\"&#0;&#150;\"", true, true, "&#0;\xe2\x80\x93"},
      {"\"a&amp;b\"", false, true, "a&amp;b"},
      {"\"a&amp;b\"", true, false, "\"a&b\""},
      {"'q\"'", false, true, "q\""},
      {"x'", false, true, "x"},  // a quote at one end only
      {"\"\"", true, true, ""},
      {"&a", true, true, "&a"},  // two bytes are not decoded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    for (size_t n : {100, 1, 2, 3}) {
      Book book(cut(c.value, n));
      HTMLEBookLexer lexer;
      lexer.init_lexer(_CHTMLLLexerinit);
      lexer.attach(&book.book, 0);
      lexer.get_lexer().set_global_lex_state(6);
      uint32_t index = 0;
      // Quoted and unquoted values; "&a" is read as a run.
      ASSERT_EQ(lexer.get_one_lex(index, EBookLexer::kNoLimit), EBookLexer::LEX_OK);
      StrDescriptor out(std::string("old"));
      EXPECT_TRUE(lexer.unify_lex_to(out, c.interpret, c.strip, false));
      EXPECT_EQ(bytes(out), c.expected) << n;
      StrDescriptor appended(std::string(">"));
      EXPECT_TRUE(lexer.unify_lex_to(appended, c.interpret, c.strip, true));
      EXPECT_EQ(bytes(appended), ">" + c.expected) << n;
    }
  }
}

TEST(HTMLEBookLexer, TextTypes) {
  EXPECT_EQ(HTMLEBookLexer::get_text_type(StrDescriptor()), 1);
  EXPECT_EQ(HTMLEBookLexer::get_text_type(StrDescriptor(std::string("abc"))), 1);
  EXPECT_EQ(HTMLEBookLexer::get_text_type(StrDescriptor(std::string("\xe6\x97\xa5x"))), 5);
  EXPECT_EQ(HTMLEBookLexer::get_text_type(StrDescriptor(std::string("\xe2\x80\x8c"))), 5);
  EXPECT_EQ(HTMLEBookLexer::get_text_type(StrDescriptor(std::string("x\xe6\x97\xa5"))), 1);
}

TEST(HTMLEBookLexer, FindsReferences) {
  HTMLEBookLexer lexer;
  const std::string text = "a&b;c&#x9 &&d&";
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  HTMLEBookLexer::SEntityRef ref;
  std::vector<std::string> found;
  for (uint32_t at = 0; lexer.find_lex_entity(b, static_cast<uint32_t>(text.size()), at, ref);
       at = ref.end)
    found.push_back(text.substr(ref.start, ref.end - ref.start) + (ref.numeric ? "#" : "") +
                    (ref.terminated ? ";" : ""));
  // The character that ends a reference belongs to it; a lone "&" at the
  // very end is none.
  EXPECT_EQ(found, (std::vector<std::string>{
                       "&b;;",
                       "&#x9 #",
                       "&&",
                   }));
}

// Resynchronising: where the next lexeme starts after a jump to position.
std::string resumed_at(const std::string& text, int32_t position, size_t piece = 1000) {
  Book book(cut(text, piece));
  HTMLEBookLexer lexer;
  lexer.init_lexer(_CHTMLLLexerinit);
  lexer.attach(&book.book, 0);
  lexer.set_position(position);
  if (!lexer.recover_html()) return "fail";
  return text.substr(static_cast<size_t>(lexer.get_position()));
}

TEST(HTMLEBookLexer, RecoverAfterAJumpIntoMarkup) {
  const std::string text = "<p class=\"x\">one two<b>three</b>";
  for (size_t piece : {1000, 1, 4}) {
    SCOPED_TRACE(piece);
    // Inside a start tag: just after its ">".
    EXPECT_EQ(resumed_at(text, 5, piece), "one two<b>three</b>");
    // Inside the first of two words before a tag: at the space between.
    EXPECT_EQ(resumed_at(text, 14, piece), " two<b>three</b>");
    // Inside a word directly before a tag: at the "<".
    EXPECT_EQ(resumed_at(text, 25, piece), "</b>");
    // Just after a tag's ">": stepping back finds it.
    EXPECT_EQ(resumed_at(text, 13, piece), "one two<b>three</b>");
    // At 0 the reading stays there (up to the first ">").
    EXPECT_EQ(resumed_at("ab>cd", 0, piece), "cd");
    // At the end of the text it stops there.
    EXPECT_EQ(resumed_at("abc def", 5, piece), "");
  }
  // Ideographic characters count like white space.
  EXPECT_EQ(resumed_at("x\xe6\x97\xa5yz<i>", 2), "\xe6\x97\xa5yz<i>");
  EXPECT_EQ(resumed_at("ab\xe6\x97\xa5yz<i>", 1), "\xe6\x97\xa5yz<i>");
  // No text at all.
  EXPECT_EQ(resumed_at("", 3), "fail");
}

TEST(HTMLEBookLexer, OutOfMemoryWhileJoining) {
  for (long n = 0;; ++n) {
    Book book(cut("\"a&amp;b&#233;c\"", 3));
    HTMLEBookLexer lexer;
    lexer.init_lexer(_CHTMLLLexerinit);
    lexer.attach(&book.book, 0);
    lexer.get_lexer().set_global_lex_state(6);
    uint32_t index = 0;
    f_fail_allocation_after(n);
    const int32_t read = lexer.get_one_lex(index, EBookLexer::kNoLimit);
    StrDescriptor out;
    const bool joined = read == EBookLexer::LEX_OK && lexer.unify_lex_to(out, true, true, false);
    f_fail_allocation_after(-1);
    if (joined) {
      EXPECT_EQ(bytes(out),
                "a&b\xc3\xa9"
                "c");
      break;
    }
    ASSERT_LT(n, 200);
  }
}

}  // namespace
