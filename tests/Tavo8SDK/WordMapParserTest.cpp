// The word-map parser: maps written from a book's lexed pieces give the
// words of lexing; pieces of one lexeme, leading spaces, entities, and map
// entries that name no text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TavoFormat/BookTestSupport.h"
#include "TavoFormat/EBookInMemory.h"
#include "tavo8sdk/WordBreakMapWriter.h"
#include "tavo8sdk/WordMapParser.h"

namespace {

using namespace ZQ8WordIterator;
using Piece = std::pair<uint32_t, uint32_t>;  // first position, positions

struct MapBook {
  explicit MapBook(const std::string& text) {
    (void)book.open(StrDescriptor(text.data(), static_cast<uint32_t>(text.size())));
    std::string r0(280, '\0');
    r0.replace(20, 4, booktest::be32(264));
    r0.replace(208, 4, booktest::be32(1));
    r0.replace(264, 4, booktest::be32(~0u));
    db = booktest::memory_db("BOOK", "TAVO", {r0, "flis"});
  }
  // Writes one batch per word of pieces.
  void write(const std::vector<std::vector<Piece>>& words) {
    Tavo8SDK::WordBreakMapWriter writer(*db);
    ASSERT_EQ(writer.initialize(), 0);
    for (const auto& pieces : words) {
      const uint32_t base = pieces.front().first;
      std::vector<Tavo8SDK::WordBreakMapWriter::PositionEntry> entries;
      for (size_t i = 0; i < pieces.size(); ++i) {
        entries.push_back({pieces[i].first - base, false, true});
        entries.push_back(
            {pieces[i].first + pieces[i].second - base, true, i + 1 == pieces.size()});
      }
      ASSERT_EQ(writer.push_to_map(base, entries), 0);
    }
    ASSERT_EQ(writer.write_final_map_records(), 0);
  }
  std::vector<Word> words(uint32_t from = 0, bool same = false) {
    WordIteratorPDB it(book);
    auto* parser = new WordMapParser(book, *db, 1);
    EXPECT_TRUE(parser->LoadWordMapRecordStore());
    parser->SetReturnSameWordMode(same);
    it.setWordParserInstance(parser);
    it.setBlockCacheValues(100, 100);
    std::vector<Word> out;
    for (it.GoTo(from); it.IsValid(); it.Next()) out.push_back(it.GetItem());
    return out;
  }
  EBookInMemory book;
  std::unique_ptr<PalmDatabase> db;
};

std::vector<std::string> texts(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (const Word& w : words) out.push_back(w.text);
  return out;
}

TEST(WordMapParser, MapGivesTheWordsOfLexing) {
  std::string body = "<html><body><p>wo<b>rd</b> fish&amp;chips caf&eacute; &lt;x</p>";
  for (int i = 0; i < 200; ++i) body += "w" + std::to_string(i) + (i % 9 ? " " : "<br/>");
  body += "</body></html>";
  MapBook m(body);
  m.write(collect_word_pieces(m.book));
  WordIteratorPDB lexing(m.book);
  lexing.setWordParserInstance(new WordParser(m.book));
  std::vector<Word> lexed;
  for (lexing.GoTo(0); lexing.IsValid(); lexing.Next()) lexed.push_back(lexing.GetItem());
  const std::vector<Word> mapped = m.words();
  ASSERT_EQ(texts(mapped), texts(lexed));
  for (size_t i = 0; i < lexed.size(); ++i) {
    EXPECT_EQ(mapped[i].startPosition, lexed[i].startPosition) << i;
    EXPECT_EQ(mapped[i].endPosition, lexed[i].endPosition) << i << " " << lexed[i].text;
    EXPECT_TRUE(mapped[i].hasLeadingSpace);
  }
  EXPECT_EQ(texts(mapped)[0], "word");
  EXPECT_EQ(mapped[0].positionOffsets.size(), 2u);
  EXPECT_EQ(texts(mapped)[1], "fish&chips");
  // GoTo lands on the first word at or after the position.
  for (uint32_t p = 0; p < body.size(); p += 97) {
    size_t k = 0;
    while (k < lexed.size() && lexed[k].startPosition < p) ++k;
    const std::vector<Word> from = m.words(p);
    if (k == lexed.size()) continue;
    ASSERT_FALSE(from.empty()) << p;
    EXPECT_EQ(from.front().startPosition, lexed[k].startPosition) << p;
  }
}

TEST(WordMapParser, PiecesOfOneLexemeAndMissingText) {
  const std::string text = "<p>abcdef ghi</p>";
  MapBook m(text);
  // abc|def as two pieces of one word, then ghi; leading spaces only where
  // a batch begins.
  m.write({{{3, 3}, {6, 3}}, {{10, 3}}});
  const std::vector<Word> words = m.words();
  ASSERT_EQ(texts(words), (std::vector<std::string>{"abcdef", "ghi"}));
  EXPECT_EQ(words[0].positionOffsets, (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(words[0].textOffsets, (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(words[0].endPosition, 8u);
  // Same-word mode lands on the word that holds the position, from its
  // first piece.
  EXPECT_EQ(m.words(7, true).front().text, "abcdef");
  EXPECT_EQ(m.words(7, false).front().text, "ghi");

  // A map entry in the middle of markup names no text: that word is lost
  // and the walk goes on with the next entry.
  MapBook broken(text);
  broken.write({{{0, 2}}, {{10, 3}}});
  EXPECT_EQ(texts(broken.words()), (std::vector<std::string>{"ghi"}));
}

TEST(WordMapParser, JumpsIntoAWordCutByMarkupLandOnAWholeWord) {
  // A jump that meets a later piece of a word goes on to the next word, or
  // in same-word mode back to the word's first piece, also when that piece
  // lies more than one search step (256 positions) back.
  const std::string longTag = "<span title=\"" + std::string(700, 'x') + "\">";
  const std::string text =
      "<p>one wo<b>rd</b> fish " + std::string("ab") + longTag + "cd</span> ef</p>";
  const uint32_t cd = static_cast<uint32_t>(text.find("cd<"));
  MapBook m(text);
  m.write(collect_word_pieces(m.book));
  ASSERT_EQ(texts(m.words()), (std::vector<std::string>{"one", "word", "fish", "abcd", "ef"}));
  struct Case {
    uint32_t p;
    bool same;
    const char* first;
  } cases[] = {
      {4, true, "one"},         {6, true, "word"},       {7, false, "word"}, {8, false, "fish"},
      {10, false, "fish"},      {12, false, "fish"},     {8, true, "word"},  {10, true, "word"},
      {13, true, "word"},       {18, true, "fish"},      {cd, false, "ef"},  {cd, true, "abcd"},
      {cd - 300, true, "abcd"}, {cd - 300, false, "ef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.p) + (c.same ? " same" : ""));
    const std::vector<Word> from = m.words(c.p, c.same);
    ASSERT_FALSE(from.empty());
    EXPECT_EQ(from.front().text, c.first);
  }

  // Within one word of pieces that runs on for more than 64 KiB positions
  // a jump deep inside stops looking back and starts at the piece there.
  std::string pieces = "<p>";
  for (int i = 0; i < 12000; ++i) pieces += "ab<b></b>";
  MapBook huge(pieces + " end</p>");
  huge.write(collect_word_pieces(huge.book));
  const std::vector<Word> deep = huge.words(100000 + 3 - 100000 % 9);
  ASSERT_EQ(deep.size(), 2u);
  EXPECT_EQ(deep.front().startPosition, 100000 + 3 - 100000 % 9);
  EXPECT_EQ(deep.back().text, "end");
  EXPECT_EQ(huge.words(10, true).front().startPosition, 3u);
}

}  // namespace
