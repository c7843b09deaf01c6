// The book text lexer over the buffers of a flow: lexemes that straddle
// buffers and records, the character limit, multi-byte characters cut by a
// buffer's end, positions, the part operations, consolidation when the
// book runs out of buffers, memory failure, and books that cannot supply
// their text.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/LexerTables.h"
#include "Foundation/Memory.h"
#include "Foundation/TernaryTree.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/EBookLexer.h"
#include "TavoFormat/EBookPDB.h"
#include "TextBookSupport.h"

namespace {

// Action codes of the plain-text automaton.
constexpr uint16_t kWord = 17;
constexpr uint16_t kSpaces = 13;
constexpr uint16_t kLineBreak = 15;

// A book of one flow cut into buffers of at most `piece` bytes, whose
// buffers can be limited, refused or bent out of shape.
class PieceBook : public EBookBase {
 public:
  PieceBook(std::string text, uint32_t piece) : text_(std::move(text)), piece_(piece) {}

  void close() override {}
  bool get_buffer(int32_t position, SBuffer& buffer, uint32_t flow, bool) override {
    ++requests;
    if (refuse || flow != 0 || position < 0 || position >= readable ||
        static_cast<size_t>(position) >= text_.size())
      return false;
    if (max_held >= 0 && held >= max_held) return false;
    const uint32_t start = static_cast<uint32_t>(position) / piece_ * piece_;
    buffer = SBuffer();
    buffer.position = buffer.record_start = static_cast<int32_t>(start);
    buffer.data = reinterpret_cast<const uint8_t*>(text_.data()) + start;
    buffer.length = std::min<uint32_t>(piece_, static_cast<uint32_t>(text_.size()) - start);
    buffer.positions = stuck ? 0 : buffer.length;
    buffer.id = static_cast<uint16_t>(start / piece_);
    ++held;
    return true;
  }
  void free_buffer(uint16_t) override { --held; }
  int32_t translate_position_to_flowpos(int32_t record_start, int32_t offset, uint32_t) override {
    return record_start + offset;
  }
  int32_t translate_position_to_relbook(int32_t record_start, int32_t position, uint32_t) override {
    return position - record_start;
  }
  int32_t size() override { return static_cast<int32_t>(text_.size()); }
  int32_t find_content_type() override { return 1; }
  uint16_t get_language() override { return 0; }

  int held = 0;       // buffers handed out and not given back
  int max_held = -1;  // refuse a buffer while this many are held (-1: no limit)
  int requests = 0;
  bool refuse = false;           // no buffer at all
  int32_t readable = INT32_MAX;  // no buffer from this position on
  bool stuck = false;            // buffers that cover no position

 private:
  std::string text_;
  uint32_t piece_;
};

// A book held in memory, one piece per string.
std::unique_ptr<EBookInMemory> memory_book(const std::vector<std::string>& pieces) {
  auto book = std::make_unique<EBookInMemory>();
  for (const std::string& p : pieces) EXPECT_TRUE(book->open(StrDescriptor(p.data(), p.size())));
  return book;
}

struct Lexeme {
  int32_t result = 0;
  uint16_t action = 0;  // with result 0
  std::string text;     // the parts joined
  uint32_t parts = 0;
};

// Bytes of a descriptor (without the framework's allocator, which the
// memory tests make fail).
std::string bytes(const StrDescriptor& d) {
  return std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length());
}

std::string joined(const EBookLexer& lexer) {
  std::string text;
  for (uint32_t i = 0; i < lexer.lex_parts_count(); ++i) text += bytes(lexer.lex_part(i));
  return text;
}

Lexeme next_lex(EBookLexer& lexer, int32_t limit = EBookLexer::kNoLimit) {
  Lexeme l;
  uint32_t index = 0;
  l.result = lexer.get_one_lex(index, limit);
  if (l.result == EBookLexer::LEX_OK) l.action = lexer.get_lexer().action(index).code;
  l.text = joined(lexer);
  l.parts = lexer.lex_parts_count();
  return l;
}

// "action:text" for every lexeme until the end, "none" for a position
// where no lexeme begins (stepped over), "memory" for result 3.
std::vector<std::string> all_lexemes(EBookLexer& lexer, int32_t limit = EBookLexer::kNoLimit) {
  std::vector<std::string> out;
  for (int guard = 0; guard < 10000; ++guard) {
    const Lexeme l = next_lex(lexer, limit);
    if (l.result == EBookLexer::LEX_END) return out;
    if (l.result == EBookLexer::LEX_NONE) {
      out.push_back("none");
      lexer.set_position(lexer.get_position() + 1);
    } else if (l.result == EBookLexer::LEX_MEMORY) {
      out.push_back("memory");
    } else {
      out.push_back(std::to_string(l.action) + ":" + l.text);
    }
  }
  ADD_FAILURE() << "no end of text";
  return out;
}

void attach_text(EBookLexer& lexer, EBookBase& book) {
  lexer.init_lexer(_CTXTLLexerinit);
  lexer.attach(&book, 0);
}

TEST(EBookLexer, WordAcrossTwoTextRecordsIsOneLexemeOfTwoParts) {
  // Records of 256 positions: "xx...x de€" | "hij kl". The euro sign
  // starts in the first record; its last byte is repeated there as the
  // record's overlap (trailing entry 0x01), as the book format keeps
  // characters whole.
  textbook::TextHeader h;
  h.text_length = 263;
  h.record_count = 2;
  h.record_size = 256;
  h.extra_flags = 1;
  const std::string first = std::string(251, 'x') + " de\xE2\x82" + "\xAC\x01";
  const std::string second = std::string("\xAChij kl") + '\0';
  auto book = textbook::open_book({h.bytes(), first, second});
  EBookLexer lexer;
  attach_text(lexer, *book);
  EXPECT_EQ(next_lex(lexer).text, std::string(251, 'x'));
  EXPECT_EQ(next_lex(lexer).text, " ");
  const Lexeme word = next_lex(lexer);
  EXPECT_EQ(word.action, kWord);
  EXPECT_EQ(word.text, "de\xE2\x82\xAChij");
  ASSERT_EQ(word.parts, 2u);
  EXPECT_EQ(lexer.lex_part(0).cpp_str(), "de\xE2\x82\xAC");
  EXPECT_EQ(lexer.lex_part(1).cpp_str(), "hij");
  EXPECT_EQ(lexer.sizeof_lex_parts(), 8u);
  EXPECT_EQ(lexer.get_position(), 260);
  EXPECT_EQ(all_lexemes(lexer), (std::vector<std::string>{"13: ", "17:kl"}));
  EXPECT_EQ(lexer.get_position(), 263);
}

TEST(EBookLexer, WordEndingInARecordsOverlapGoesOnBehindTheCharacter) {
  // "xx...x de€" | " kl": the euro sign's last byte is both the first
  // record's overlap and the second record's first byte. A lexeme that
  // ends with that character (here by the limit of three characters) ends
  // the first buffer; reading goes on behind the character, not at the
  // second record's first position.
  textbook::TextHeader h;
  h.text_length = 260;
  h.record_count = 2;
  h.record_size = 256;
  h.extra_flags = 1;
  const std::string first = std::string(251, 'x') + " de\xE2\x82" + "\xAC\x01";
  const std::string second = std::string("\xAC kl") + '\0';
  auto book = textbook::open_book({h.bytes(), first, second});
  EBookLexer lexer;
  attach_text(lexer, *book);
  EXPECT_EQ(next_lex(lexer).text, std::string(251, 'x'));
  EXPECT_EQ(next_lex(lexer).text, " ");
  const Lexeme word = next_lex(lexer, 3);
  EXPECT_EQ(word.action, kWord);
  EXPECT_EQ(word.text, "de\xE2\x82\xAC");
  EXPECT_EQ(lexer.get_position(), 257);
  EXPECT_EQ(all_lexemes(lexer), (std::vector<std::string>{"13: ", "17:kl"}));
  EXPECT_EQ(lexer.get_position(), 260);
}

TEST(EBookLexer, CharacterLimitCutsLongLexemes) {
  const std::string letters(70, 'w');
  auto book = memory_book({letters.substr(0, 25), letters.substr(25) + "  x"});
  EBookLexer lexer;
  attach_text(lexer, *book);
  std::vector<size_t> lengths;
  for (Lexeme l = next_lex(lexer, 30); l.result == EBookLexer::LEX_OK; l = next_lex(lexer, 30))
    lengths.push_back(l.text.size());
  EXPECT_EQ(lengths, (std::vector<size_t>{30, 30, 10, 2, 1}));

  // Without a limit the word is one lexeme; a limit of 0 reads nothing.
  lexer.set_position(0);
  EXPECT_EQ(next_lex(lexer).text, letters);
  lexer.set_position(0);
  EXPECT_EQ(next_lex(lexer, 0).result, EBookLexer::LEX_NONE);
  EXPECT_EQ(lexer.get_position(), 0);
}

TEST(EBookLexer, MultiByteCharactersStayWholeAcrossBuffers) {
  const std::string euro = "\xE2\x82\xAC";
  const std::string face = "\xF0\x9F\x98\x80";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    int32_t limit;
    std::vector<std::string> lexemes;
  } cases[] = {
      {"cut after the lead byte",
       {"x\xE2", "\x82\xACy z"},
       -1,
       {"17:x" + euro + "y", "13: ", "17:z"}},
      {"each character counts once", {"x\xE2\x82", "\xACy"}, 2, {"17:x" + euro, "17:y"}},
      {"four bytes over three buffers", {"\xF0\x9F", "\x98", "\x80!"}, 1, {"17:" + face, "17:!"}},
      {"lexeme ends before a cut character",
       {"a \xE2", "\x82\xAC"},
       -1,
       {"17:a", "13: ", "17:" + euro}},
      {"limit reached before a cut character", {"ab\xE2", "\x82\xAC"}, 2, {"17:ab", "17:" + euro}},
      {"cut by the end of the text", {"ab\xE2\x82"}, -1, {"17:ab\xE2\x82"}},
      {"cut by the end, limited", {"a\xE2\x82"}, 2, {"17:a\xE2", "17:\x82"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto book = memory_book(c.pieces);
    EBookLexer lexer;
    attach_text(lexer, *book);
    EXPECT_EQ(all_lexemes(lexer, c.limit), c.lexemes);
  }
  // The parts of a cut character lie in the buffers that hold its bytes.
  auto book = memory_book({"\xF0\x9F", "\x98", "\x80!"});
  EBookLexer lexer;
  attach_text(lexer, *book);
  EXPECT_EQ(next_lex(lexer, 1).parts, 3u);
  EXPECT_EQ(lexer.get_position(), 4);
}

TEST(EBookLexer, PositionsFollowTheBookTranslation) {
  // Western text: the euro sign is one position and three bytes of the
  // converted buffer.
  textbook::TextHeader h;
  h.encoding = 1252;
  h.text_length = 7;
  auto book = textbook::open_book({h.bytes(), "\x80\x80 ab\x80\n"});
  EBookLexer lexer;
  attach_text(lexer, *book);
  struct Step {
    uint16_t action;
    std::string text;
    int32_t position_after;
  } steps[] = {{kWord, "\xE2\x82\xAC\xE2\x82\xAC", 2},
               {kSpaces, " ", 3},
               {kWord, "ab\xE2\x82\xAC", 6},
               {kLineBreak, "\n", 7}};
  for (const Step& s : steps) {
    const Lexeme l = next_lex(lexer);
    ASSERT_EQ(l.result, EBookLexer::LEX_OK) << s.text;
    EXPECT_EQ(l.action, s.action);
    EXPECT_EQ(l.text, s.text);
    EXPECT_EQ(lexer.get_position(), s.position_after) << s.text;
  }
  EXPECT_EQ(next_lex(lexer).result, EBookLexer::LEX_END);

  // Moving into the text starts the next lexeme there.
  lexer.set_position(4);
  EXPECT_EQ(next_lex(lexer).text, "b\xE2\x82\xAC");
  lexer.set_position(1);
  EXPECT_EQ(lexer.get_position(), 1);
  EXPECT_EQ(lexer.read_current_char(), 0xE2);
  EXPECT_EQ(lexer.get_position(), 1);
}

TEST(EBookLexer, LineBreaksSpacesAndTabs) {
  auto book = memory_book({"a\r", "\nb\n\rc\r\r \t d"});
  EBookLexer lexer;
  attach_text(lexer, *book);
  EXPECT_EQ(all_lexemes(lexer),
            (std::vector<std::string>{"17:a", "15:\r\n", "17:b", "15:\n\r", "17:c", "15:\r",
                                      "15:\r", "14: \t ", "17:d"}));
}

TEST(EBookLexer, ControlBytesBeginNoLexemeAndConsumeNothing) {
  auto book = memory_book({std::string("\x01", 1) + "ab" + std::string("\0\x1B", 2) + "c"});
  EBookLexer lexer;
  attach_text(lexer, *book);
  EXPECT_EQ(next_lex(lexer).result, EBookLexer::LEX_NONE);
  EXPECT_EQ(lexer.get_position(), 0);
  EXPECT_EQ(lexer.read_current_char(), 0x01);
  lexer.set_position(0);
  EXPECT_EQ(all_lexemes(lexer),
            (std::vector<std::string>{"none", "17:ab", "none", "none", "17:c"}));
}

TEST(EBookLexer, BuffersGoBackOnceNoLexemeViewsThem) {
  // Buffers of 3 bytes: "ab " | "cd\x01" | "ef". Each case leaves the
  // lexer where no part of a lexeme is held; the cache can then give back
  // every buffer but the current one.
  PieceBook book(
      "ab cd\x01"
      "ef",
      3);
  EBookLexer lexer;
  attach_text(lexer, book);
  EXPECT_EQ(next_lex(lexer).text, "ab");
  EXPECT_EQ(next_lex(lexer).text, " ");
  EXPECT_EQ(next_lex(lexer).text, "cd");
  lexer.get_enumerator().check_free_buffers(lexer.get_current_buffer());
  EXPECT_EQ(book.held, 1);
  // No lexeme begins at the control byte: nothing of it is held.
  EXPECT_EQ(next_lex(lexer).result, EBookLexer::LEX_NONE);
  lexer.set_position(lexer.get_position() + 1);
  lexer.get_enumerator().check_free_buffers(nullptr);
  EXPECT_EQ(book.held, 0);
  EXPECT_EQ(next_lex(lexer).text, "ef");
  lexer.lex_parts_pop(lexer.lex_parts_count());
  lexer.get_enumerator().check_free_buffers(lexer.get_current_buffer());
  EXPECT_LE(book.held, 1);
  lexer.set_position(0);
  lexer.get_enumerator().check_free_buffers(nullptr);
  EXPECT_EQ(book.held, 0);
  EXPECT_EQ(all_lexemes(lexer),
            (std::vector<std::string>{"17:ab", "13: ", "17:cd", "none", "17:ef"}));
}

TEST(EBookLexer, ReadingCharactersAcrossBuffers) {
  auto book = memory_book({"ab", "", "c"});
  EBookLexer lexer;
  attach_text(lexer, *book);
  EXPECT_TRUE(lexer.has_more_char());
  EXPECT_EQ(lexer.read_current_char(), 'a');
  EXPECT_EQ(next_lex(lexer).text, "abc");
  EXPECT_FALSE(lexer.has_more_char());
  EXPECT_EQ(lexer.read_current_char(), 0);
  lexer.set_position(2);
  EXPECT_EQ(lexer.read_current_char(), 'c');
  EXPECT_TRUE(lexer.has_more_char());
}

TEST(EBookLexer, PartOperations) {
  auto book = memory_book({"bo", "DY ", "&a", "mp; "});
  EBookLexer lexer;
  attach_text(lexer, *book);
  // Whole-lexeme lookup folds a-z; the sub-range lookup does not.
  ASSERT_EQ(next_lex(lexer).text, "boDY");
  uint16_t body = 0;
  ASSERT_TRUE(f_find_html_word(reinterpret_cast<const unsigned char*>("BODY"), 4, body));
  EXPECT_EQ(lexer.identify_lex(f_HTMLTagPropsRootNode()), body);
  EXPECT_EQ(lexer.identify_sub_lex(f_HTMLTagPropsRootNode(), 0, 0, 1, 2), 0);
  next_lex(lexer);
  ASSERT_EQ(next_lex(lexer).text, "&amp;");
  EHTMLEntity amp{};
  ASSERT_TRUE(f_find_html_entity(reinterpret_cast<const unsigned char*>("amp"), 3, amp));
  EXPECT_EQ(lexer.identify_sub_lex(f_HTMLEntitiesRootNode(), 0, 1, 1, 2), amp);
  EXPECT_EQ(lexer.identify_lex(f_HTMLEntitiesRootNode()), 0);

  StrDescriptor out(std::string("<"));
  EXPECT_TRUE(lexer.concat_lex_parts(out, 0, 1, 1, 2));
  EXPECT_EQ(out.cpp_str(), "<amp");
  // Ranges are cut to the parts.
  EXPECT_TRUE(lexer.concat_lex_parts(out, 1, 2, 7, 99));
  EXPECT_EQ(out.cpp_str(), "<amp;");

  lexer.lex_parts_pop(1);
  EXPECT_EQ(joined(lexer), "&a");
  EXPECT_EQ(lexer.sizeof_lex_parts(), 2u);
  lexer.lex_parts_pop(5);
  EXPECT_EQ(lexer.lex_parts_count(), 0u);
  EXPECT_EQ(lexer.identify_lex(f_HTMLTagPropsRootNode()), 0);
}

TEST(EBookLexer, PartsAreConsolidatedWhenTheBookRunsOutOfBuffers) {
  // The book holds at most two buffers: a word over four of them needs the
  // parts copied before the cache can be emptied.
  PieceBook book("abcdefghij klmnop", 3);
  book.max_held = 2;
  {
    EBookLexer lexer;
    attach_text(lexer, book);
    const Lexeme word = next_lex(lexer);
    EXPECT_EQ(word.text, "abcdefghij");
    EXPECT_LT(word.parts, 4u);
    EXPECT_EQ(lexer.get_position(), 10);
    EXPECT_EQ(all_lexemes(lexer), (std::vector<std::string>{"13: ", "17:klmnop"}));
  }
  // Every buffer went back to the book.
  EXPECT_EQ(book.held, 0);
}

TEST(EBookLexer, BooksThatCannotSupplyTheirText) {
  {
    EBookLexer unattached;
    uint32_t lexeme = 0;
    EXPECT_EQ(unattached.get_one_lex(lexeme, -1), EBookLexer::LEX_END);
    EXPECT_FALSE(unattached.has_more_char());
    EXPECT_EQ(unattached.read_current_char(), 0);
    EXPECT_EQ(unattached.get_position(), 0);
  }
  {
    // Without an automaton no lexeme begins anywhere.
    auto book = memory_book({"abc"});
    EBookLexer lexer;
    lexer.attach(book.get(), 0);
    EXPECT_EQ(next_lex(lexer).result, EBookLexer::LEX_NONE);
  }
  struct Case {
    const char* name;
    bool refuse;
    bool stuck;
  } cases[] = {{"refused", true, false}, {"buffers covering no position", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PieceBook book("some text", 4);
    book.refuse = c.refuse;
    book.stuck = c.stuck;
    {
      EBookLexer lexer;
      attach_text(lexer, book);
      EXPECT_EQ(next_lex(lexer).result, EBookLexer::LEX_END);
      EXPECT_FALSE(lexer.try_buffer_load());
      EXPECT_EQ(lexer.read_current_char(), 0);
    }
    EXPECT_EQ(book.held, 0);
  }
  // A flow whose buffers fail past the first ends the lexeme there, after
  // the parts were consolidated for a second try.
  PieceBook book("abcdef", 4);
  book.readable = 4;
  EBookLexer lexer;
  attach_text(lexer, book);
  const Lexeme l = next_lex(lexer);
  EXPECT_EQ(l.text, "abcd");
  EXPECT_EQ(l.parts, 1u);
  EXPECT_EQ(next_lex(lexer).result, EBookLexer::LEX_END);
  EXPECT_EQ(lexer.get_position(), 4);
}

TEST(EBookLexer, OutOfMemoryGivesResult3AndTheLexerGoesOn) {
  // Fails the n-th allocation for n = 0, 1, ... while reading the whole
  // text; after each failure the same lexer reads the rest unchanged.
  const std::vector<std::string> pieces = {"one tw", "o\xE2", "\x82\xAC thr", "ee"};
  const std::vector<std::string> expected = {"17:one", "13: ", "17:two\xE2\x82\xAC",
                                             "13: ", "17:three"};
  bool memory_seen = false;
  bool completed = false;
  for (long n = 0; n < 500 && !completed; ++n) {
    SCOPED_TRACE(n);
    auto book = memory_book(pieces);
    EBookLexer lexer;
    attach_text(lexer, *book);
    std::vector<std::string> got;
    const long refused_before = f_injected_failures();
    {
      AllocationFailureScope scope(n);
      Lexeme l = next_lex(lexer);
      for (; l.result == EBookLexer::LEX_OK; l = next_lex(lexer))
        got.push_back(std::to_string(l.action) + ":" + l.text);
      if (l.result == EBookLexer::LEX_MEMORY) {
        memory_seen = true;
        EXPECT_EQ(l.parts, 0u);
      } else {
        // A buffer that could not be cached ends the text where it was.
        ASSERT_EQ(l.result, EBookLexer::LEX_END);
      }
    }
    completed = f_injected_failures() == refused_before;
    for (const std::string& rest : all_lexemes(lexer)) got.push_back(rest);
    EXPECT_EQ(got, expected);
  }
  EXPECT_TRUE(completed);
  EXPECT_TRUE(memory_seen);
}

}  // namespace
