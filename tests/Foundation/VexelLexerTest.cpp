#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/LexerTables.h"
#include "Foundation/VexelLexer.h"
#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"

namespace {

struct Step {
  bool done;
  uint32_t position;
  int32_t token;
};

// One call from a fresh token state over text[from, end).
Step next(VexelLexer& lexer, const std::string& text, uint32_t from,
          uint32_t budget = 0xFFFFFFFFu) {
  lexer.state = 0;
  lexer.token = -1;
  uint32_t position = from;
  const bool done =
      lexer.follow_transitions_ex(reinterpret_cast<const unsigned char*>(text.data()), position,
                                  static_cast<uint32_t>(text.size()) - from, budget);
  return {done, position, lexer.token};
}

// Tokens of the whole text with the plain-text automaton, as "token:length".
std::string text_tokens(const std::string& text) {
  VexelLexer lexer;
  lexer.init_lexer(_CTXTLLexerinit);
  std::string out;
  uint32_t position = 0;
  while (position < text.size()) {
    const Step s = next(lexer, text, position);
    if (s.position == position) return out + "stuck";
    out += std::to_string(s.token) + ":" + std::to_string(s.position - position) + " ";
    position = s.position;
  }
  return out;
}

TEST(VexelLexer, PlainTextWordThenSpace) {
  VexelLexer lexer;
  lexer.init_lexer(_CTXTLLexerinit);
  const std::string text = "ab c";
  Step s = next(lexer, text, 0);
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.position, 2u);
  EXPECT_EQ(s.token, 0);
  s = next(lexer, text, 2);
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.position, 3u);
  EXPECT_EQ(s.token, 1);
}

TEST(VexelLexer, InputRunningOutInsideAToken) {
  VexelLexer lexer;
  lexer.init_lexer(_CTXTLLexerinit);
  Step s = next(lexer, "ab", 0);
  EXPECT_FALSE(s.done);
  EXPECT_EQ(s.position, 2u);
  // With nothing more: the token is the accept code; complete only when the
  // budget is used up.
  const unsigned char none = 0;
  uint32_t position = 0;
  uint32_t budget = 0xFFFFFFFFu;
  EXPECT_FALSE(lexer.follow_transitions_ex(&none, position, 0, budget));
  EXPECT_EQ(lexer.token, 0);
  budget = 0;
  EXPECT_TRUE(lexer.follow_transitions_ex(&none, position, 0, budget));
  EXPECT_EQ(lexer.token, 0);
  // The automaton state carries over to the next buffer.
  lexer.state = 1;
  position = 0;
  budget = 0xFFFFFFFFu;
  const std::string more = "cd e";
  EXPECT_TRUE(lexer.follow_transitions_ex(reinterpret_cast<const unsigned char*>(more.data()),
                                          position, 4, budget));
  EXPECT_EQ(position, 2u);
  EXPECT_EQ(lexer.token, 0);
}

TEST(VexelLexer, PlainTextTokens) {
  const struct {
    const char* text;
    const char* tokens;
  } kCases[] = {
      {"\r\nx", "3:2 0:1 "},   // CR LF is one line end
      {"\rx", "3:1 0:1 "},     // CR alone
      {"\n\rx", "3:2 0:1 "},   // LF CR
      {"\n\n", "3:1 3:1 "},    // two line ends
      {"  \t x", "2:4 0:1 "},  // spaces and tabs holding a tab
      {"\t  ", "2:3 "},       {"   a", "1:3 0:1 "},
      {"a\x01", "0:1 stuck"},  // a control byte cannot start a token
  };
  for (const auto& c : kCases) EXPECT_EQ(text_tokens(c.text), c.tokens) << c.text;
}

TEST(VexelLexer, BudgetEndsTheToken) {
  VexelLexer lexer;
  lexer.init_lexer(_CTXTLLexerinit);
  const Step s = next(lexer, "ab", 0, 1);
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.position, 1u);
  EXPECT_EQ(s.token, 0);
}

TEST(VexelLexer, MultiByteCharactersAreOneCharacter) {
  VexelLexer lexer;
  lexer.init_lexer(_CTXTLLexerinit);
  MbcsLeadByte utf8(65001);
  lexer.lead_bytes = &utf8;
  // "中" (ideographic, class 0x81) and "é" (class 0x80) are both "other"
  // characters in the plain-text automaton; a word of 5 bytes.
  const std::string word = "\xe4\xb8\xad\xc3\xa9 ";
  Step s = next(lexer, word, 0);
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.position, 5u);
  EXPECT_EQ(s.token, 0);
  // The XML tag state tells the classes apart from letters: a multi-byte
  // character after a name makes bad tag text, consumed whole.
  lexer.init_lexer(_CXMLLLexerinit);
  lexer.set_global_lex_state(6);
  s = next(lexer, "a\xe4\xb8\xad>", 0);
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.position, 4u);
  EXPECT_EQ(lexer.action(s.token).code, 10);
}

// Action codes of the lexemes of the XML automaton, with their lengths.
TEST(VexelLexer, XmlLexemes) {
  const struct {
    int32_t global_state;
    const char* text;
    uint32_t length;
    int code;        // action code; -1 for none; 0xFFFF for discarded
    int next_state;  // global state after the token
  } kCases[] = {
      {7, "ab&c", 2, 6, 7},        {7, "&amp;x", 5, 16, 7},
      {7, "&#x41;", 6, 16, 7},     {7, "&T ", 2, 16, 7},
      {7, "<a", 1, 5, 1},          {7, "</a", 2, 4, 1},
      {7, "<?x", 2, 2, 1},         {7, "<!D", 2, 3, 1},
      {7, "<!-- x", 4, 0xFFFF, 5}, {7, "<![CDATA[x", 9, 83, 0},
      {7, "<!-x", 3, -1, 7},       {1, " \t\r\nb", 4, 0xFFFF, 1},
      {1, "a-1:b_c>", 7, 11, 6},   {1, ">", 0, -1, 1},
      {6, "x=", 1, 11, 6},         {6, "=", 1, 8, 6},
      {6, "\"", 1, 85, 2},         {6, "'", 1, 85, 3},
      {6, ">", 1, 1, 7},           {6, "/>", 2, 9, 7},
      {6, "/ ", 1, 10, 6},         {6, "a.b ", 3, 10, 6},
      {6, "1a ", 2, 10, 6},        {6, "b/>", 1, 11, 6},
      {2, "x'y\"", 3, 6, 2},       {2, "\"", 1, 86, 6},
      {2, "<", 0, -1, 2},          {2, ">a", 1, 6, 2},
      {3, "x\"y'", 3, 6, 3},       {3, "'", 1, 86, 6},
      {4, " junk>x", 6, 1, 7},     {5, "a--b-->x", 7, 0xFFFF, 7},
      {5, "--->x", 4, 0xFFFF, 7},  {0, "a]]]>x", 5, 84, 7},
      {0, "]>]]>", 5, 84, 7},
  };
  VexelLexer lexer;
  lexer.init_lexer(_CXMLLLexerinit);
  EXPECT_EQ(lexer.current_global_state, 7);
  for (const auto& c : kCases) {
    lexer.set_global_lex_state(c.global_state);
    const Step s = next(lexer, c.text, 0);
    EXPECT_TRUE(s.done) << c.text;
    if (c.code < 0) {
      EXPECT_EQ(s.token, -1) << c.text;
      continue;
    }
    EXPECT_EQ(s.position, c.length) << c.text;
    ASSERT_GE(s.token, 0) << c.text;
    ASSERT_LT(s.token, lexer.token_count());
    const SLexerAction& action = lexer.action(s.token);
    EXPECT_EQ(action.code, c.code) << c.text;
    EXPECT_EQ(action.kind(), c.code == 0xFFFF ? SLexerAction::kKindSkip : 0) << c.text;
    const int next_state = action.switches_state() ? action.next_state : c.global_state;
    EXPECT_EQ(next_state, c.next_state) << c.text;
  }
}

// Every transition of the generated tables stays inside its table.
TEST(VexelLexer, TablesAreClosed) {
  for (const SLexerInit<signed char>* init : {&_CXMLLLexerinit, &_CTXTLLexerinit}) {
    for (int32_t g = 0; g < init->global_state_count; ++g) {
      const int32_t w = init->row_widths[g];
      for (int c = 0; c < 256; ++c) {
        ASSERT_LT(init->character_maps[g][c], w - 1);
      }
      EXPECT_EQ(init->character_maps[g][0x82], init->character_maps[g][0x80]);
      EXPECT_EQ(init->character_maps[g][0xFF], init->character_maps[g][0x80]);
      // Rows are found by walking from state 0.
      int32_t rows = 1;
      for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < w - 1; ++c) {
          const int v = init->tables[g][w * r + c];
          if (v >= rows) rows = v + 1;
          if (v <= -2) {
            EXPECT_LT(-v - 2, init->token_count);
          }
        }
        const int accept = init->tables[g][w * r + w - 1];
        EXPECT_LT(accept, init->token_count);
        ASSERT_LT(rows, 128);
      }
    }
    for (int32_t t = 0; t < init->token_count; ++t) {
      if (init->actions[t].switches_state()) {
        EXPECT_LT(init->actions[t].next_state, init->global_state_count);
      }
    }
  }
}

TEST(VexelLexer, PlainTextActions) {
  VexelLexer lexer;
  lexer.init_lexer(_CTXTLLexerinit);
  ASSERT_EQ(lexer.token_count(), 4);
  const uint16_t codes[] = {17, 13, 14, 15};
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(lexer.action(t).code, codes[t]);
    EXPECT_EQ(lexer.action(t).kind(), 0);
  }
}

// One transition per character, as the tables define it: the lexer's
// result for the same call, whatever shortcuts it takes.
struct Reference {
  const SLexerInit<signed char>& init;
  int32_t global;
  const MbcsLeadByte* lead;

  int32_t accept(int32_t s) const {
    const int32_t w = init.row_widths[global];
    return init.tables[global][w * s + w - 1];
  }
  uint32_t column(const unsigned char* c, uint32_t n) const {
    const unsigned char* map = init.character_maps[global];
    if (c[0] < 0x80) return map[c[0]];
    uint32_t code = 0;
    QLVUnicode::read_char_utf8(c, n, code);
    if (QLVUnicode::is_ideographic(code) || code == 0x200C) return map[0x81];
    return map[code > 0x7F ? 0x80 : c[0]];
  }
  bool follow(const unsigned char* bytes, uint32_t& position, uint32_t count, uint32_t& budget,
              int32_t& state, int32_t& token) const {
    const int32_t w = init.row_widths[global];
    uint32_t i = position;
    while (count > 0) {
      const uint32_t n = lead && bytes[i] >= 0x80 ? 1 + lead->trailing_count(bytes[i]) : 1;
      if (n > count) break;  // the input ends inside the character
      const int32_t v = init.tables[global][w * state + column(bytes + i, n)];
      if (v == -1) {
        token = accept(state);
        state = v;
        return true;
      }
      if (v <= -2) {
        state = v;
        position = i + n;
        token = -v - 2;
        return true;
      }
      state = v;
      i += n;
      position = i;
      count -= n;
      if (--budget == 0) break;
    }
    token = accept(state);
    return budget == 0;
  }
};

// Random texts made of the bytes the automata tell apart, long runs of
// plain bytes, characters beyond ASCII (whole, cut, or lead bytes of other
// code pages before ASCII bytes), lexed from every global state with and
// without a budget, in whole and in cut calls: the lexer gives the
// reference's positions, tokens, states and budgets.
TEST(VexelLexer, SameResultsAsOneTransitionPerCharacter) {
  static const char* const kPieces[] = {
      "<",
      "&",
      ">",
      "\"",
      "'",
      "-",
      "]",
      "=",
      "/",
      "!",
      "?",
      "[",
      " ",
      "\n",
      "\r",
      "\t",
      "a",
      "Z",
      "1",
      ":",
      ";",
      "#",
      "\xC3\xA9",
      "\xE4\xB8\xAD",
      "\x80",
      "\xC3",
      "\xE4\xB8",
      "\x82<",
      "\x8F&<",
      "\xF0\x9F\x98\x80",
      "\xE2\x80\x8C",
      "\x81"
      "a",
      "plain words \xC3\xA9t\xC3\xA9 and more words\xE4\xB8\xAD",
  };
  const SLexerInit<signed char>* const kAutomata[] = {&_CXMLLLexerinit, &_CTXTLLexerinit,
                                                      &_CHTMLLLexerinit, &_CHTMLSearchLLexerinit};
  const MbcsLeadByte utf8(65001), sjis(932), euc(51932);
  const MbcsLeadByte* const kLeads[] = {nullptr, &utf8, &sjis, &euc};
  std::mt19937 rng(19);
  VexelLexer lexer;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int pieces = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < pieces; ++k) {
      if (rng() % 3 == 0)
        text.append(1 + rng() % 40, "abc xyz"[rng() % 7]);  // a plain run
      else
        text += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    }
    const SLexerInit<signed char>& init = *kAutomata[rng() % 4];
    const MbcsLeadByte* lead = kLeads[rng() % 4];
    const int32_t global = static_cast<int32_t>(rng() % init.global_state_count);
    const Reference reference{init, global, lead};
    lexer.init_lexer(init);
    lexer.set_global_lex_state(global);
    lexer.lead_bytes = lead;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto n = static_cast<uint32_t>(text.size());
    uint32_t at = 0;
    int32_t state = 0;
    while (at < n) {
      // Sometimes the call ends early (a chunk end), sometimes the budget.
      const uint32_t count = rng() % 4 == 0 ? 1 + rng() % (n - at) : n - at;
      const uint32_t start_budget = rng() % 4 == 0 ? 1 + rng() % 20 : VexelLexer::kNoBudget;
      uint32_t want_position = at, got_position = at;
      uint32_t want_budget = start_budget, got_budget = start_budget;
      int32_t want_state = state, want_token = -1;
      lexer.state = state;
      lexer.token = -1;
      const bool want =
          reference.follow(bytes, want_position, count, want_budget, want_state, want_token);
      const bool got = lexer.follow_transitions_ex(bytes, got_position, count, got_budget);
      const std::string where = "round " + std::to_string(round) + " at " + std::to_string(at);
      ASSERT_EQ(got, want) << where;
      ASSERT_EQ(got_position, want_position) << where;
      ASSERT_EQ(got_budget, want_budget) << where;
      ASSERT_EQ(lexer.state, want_state) << where;
      ASSERT_EQ(lexer.token, want_token) << where;
      // A new token after a complete one; the same one goes on otherwise.
      // From the next byte when nothing was consumed.
      state = want ? 0 : want_state;
      at = want_position > at ? want_position : at + 1;
    }
  }
}

// The tokens of text lexed from the initial global state of init, switching
// global states as the actions say, as "token:length" (by the reference when
// reference is set, else by a new lexer).
std::string automaton_tokens(const SLexerInit<signed char>& init, const std::string& text,
                             bool reference) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const auto n = static_cast<uint32_t>(text.size());
  // The reference alone, so that the threads below bind the first lexers.
  VexelLexer lexer;
  if (!reference) lexer.init_lexer(init);
  int32_t global = init.initial_state;
  std::string out;
  for (uint32_t at = 0; at < n;) {
    uint32_t position = at;
    uint32_t budget = VexelLexer::kNoBudget;
    int32_t state = 0;
    int32_t token = -1;
    if (reference) {
      Reference{init, global, nullptr}.follow(bytes, position, n - at, budget, state, token);
    } else {
      lexer.set_global_lex_state(global);
      lexer.state = 0;
      lexer.token = -1;
      lexer.follow_transitions_ex(bytes, position, n - at, budget);
      token = lexer.token;
    }
    out += std::to_string(token) + ":" + std::to_string(position - at) + " ";
    if (token >= 0 && init.actions[token].switches_state()) global = init.actions[token].next_state;
    at = position > at ? position : at + 1;
  }
  return out;
}

// Lexers of every automaton made in several threads at once, the first of
// each automaton among them: each lexes as one transition per character
// does.
TEST(VexelLexer, LexersOfSeveralThreadsAtOnce) {
  const SLexerInit<signed char>* const kAutomata[] = {&_CXMLLLexerinit, &_CTXTLLexerinit,
                                                      &_CHTMLLLexerinit, &_CHTMLSearchLLexerinit};
  // Long runs in text, names, values and comments, where the lexers pass
  // over bytes by the runs found for their automaton.
  const std::string text =
      "<paragraph class=\"a long attribute value of many words\" id='another long one'>"
      "plain text that runs on for a while without markup &amp; more      words</paragraph>"
      "<!-- a comment with - dashes -- and > signs that runs on -->"
      "<br/>tail of the line\r\n  <![CDATA[raw content ] ]] of some length]]> "
      "<script>x = 'y'; if (a < b) c = \"d\";</script> the end";
  std::vector<std::string> expected;
  for (const SLexerInit<signed char>* init : kAutomata)
    expected.push_back(automaton_tokens(*init, text, true));
  constexpr int kThreads = 8;
  constexpr int kRounds = 8;
  std::vector<std::string> got[kThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
        got[t].push_back(automaton_tokens(*kAutomata[(t + round) % 4], text, false));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    for (int round = 0; round < kRounds; ++round)
      EXPECT_EQ(got[t][round], expected[(t + round) % 4]) << "thread " << t << ", round " << round;
}

}  // namespace
