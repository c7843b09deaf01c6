// The book text search: the string checker, the markup and plain-text
// searchers over books cut into buffers, the search directions, progress
// and stop requests, and the edge cases of whole words, case and entities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/EBookSearcher.h"
#include "TavoFormat/StringChecker.h"

namespace {

// The length travels with the pointer, so zero bytes and bytes above 0x7F in a test text count
// like the rest.
StrDescriptor text_of(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// A piece of 0 puts the whole text into one buffer. An empty text opens no buffer, since the loop
// ends before its first round.
struct Book {
  explicit Book(const std::string& text, size_t piece = 0) {
    if (piece == 0) piece = text.empty() ? 1 : text.size();
    // Each piece is opened after the one before it, and substr shortens the last: "abcdefghij"
    // with a piece of 4 gives "abcd", "efgh" and "ij".
    for (size_t at = 0; at < text.size(); at += piece)
      EXPECT_TRUE(book.open(text_of(text.substr(at, piece))));
  }
  EBookInMemory book;
};

// Every match, forwards ("START END") or backwards ("START").
std::vector<std::string> all(EBookSearcher& searcher, const std::string& pattern, bool word,
                             bool nocase, bool back) {
  std::vector<std::string> out;
  // The kind is passed by reference and full_search moves it on from FIRST to NEXT, so the same
  // call in the loop continues instead of finding the first match again.
  int32_t kind = back ? EBookSearcher::SEARCH_LAST : EBookSearcher::SEARCH_FIRST;
  uint32_t a = 0, b = EBookSearcher::kEnd, start = 0;
  const StrDescriptor p = text_of(pattern);
  // The bound turns a search that makes no progress into a test failure instead of a hang.
  for (int guard = 0; guard < 1000; ++guard) {
    const uint32_t before = back ? b : a;
    if (!searcher.full_search(p, a, b, start, word, nocase, kind)) return out;
    if (back) {
      out.push_back(std::to_string(start));
      // Going back, b becomes the start of the match just found, e.g. 40, 25, 15, 7. If it did not
      // fall, the next round would meet the same match again.
      if (b >= before) return out;
    } else {
      // Going forward, a comes back as the end of the match and is where the next round starts. b
      // is set back to kEnd so that the next round again covers the rest of the book.
      out.push_back(std::to_string(start) + " " + std::to_string(a));
      b = EBookSearcher::kEnd;
    }
  }
  ADD_FAILURE() << "no end";
  return out;
}

using Found = std::vector<std::string>;

std::vector<std::string> markup(const std::string& text, const std::string& pattern, bool word,
                                bool nocase = false, bool back = false, size_t piece = 0) {
  // The book is declared before the searcher, so it is destroyed after the searcher that is
  // attached to it.
  Book book(text, piece);
  HTMLEBookSearcher searcher;
  searcher.attach(&book.book);
  return all(searcher, pattern, word, nocase, back);
}

TEST(StringChecker, SubstringRestartsAfterAFalseStart) {
  StringChecker checker;
  ASSERT_TRUE(checker.build(text_of("ab"), false, true, true));
  const std::string text = "aaab";
  // A value that no position here can give, which shows that the match writes start.
  uint32_t start = 99;
  std::vector<bool> done;
  for (size_t i = 0; i < text.size(); ++i)
    done.push_back(
        checker.feed(static_cast<uint8_t>(text[i]), static_cast<uint32_t>(10 + i), start));
  EXPECT_EQ(done, (std::vector<bool>{false, false, false, true}));
  // The positions fed are 10 to 13. The match is complete at the "b" at 13, so it starts at 12,
  // after two false starts.
  EXPECT_EQ(start, 12u);
  // "aab" against "aab" inside "aaab": a restart in the middle of a match.
  ASSERT_TRUE(checker.build(text_of("aab"), false, true, true));
  bool found = false;
  // feed stands left of ||, so each byte still reaches the checker after a match was found.
  for (size_t i = 0; i < text.size(); ++i)
    found = checker.feed(static_cast<uint8_t>(text[i]), static_cast<uint32_t>(i), start) || found;
  EXPECT_TRUE(found);
  // The third "a" does not fit the "b" of the pattern, but the "aa" at 1 and 2 is still a valid
  // beginning. A checker that restarted from nothing would miss the match.
  EXPECT_EQ(start, 1u);
  // Case: the pattern and the bytes are lowered.
  ASSERT_TRUE(checker.build(text_of("AbC"), true, false, true));
  EXPECT_FALSE(checker.feed('a'));
  EXPECT_FALSE(checker.feed('B'));
  EXPECT_TRUE(checker.feed('c'));
  // An empty pattern or no memory: no checker.
  EXPECT_FALSE(checker.build(StrDescriptor(), false, false, true));
  EXPECT_TRUE(checker.is_stopped());
  f_fail_allocation_after(0);
  EXPECT_FALSE(checker.build(text_of("x"), false, true, true));
  // The failure switch is global and not part of the checker, so it is put back before anything
  // else allocates.
  f_fail_allocation_after(-1);
  // The failed build was for "x", yet feeding "x" gives no match.
  EXPECT_FALSE(checker.feed('x'));
}

TEST(HTMLEBookSearcher, EdgeCases) {
  struct Case {
    const char* name;
    std::string text;
    std::string pattern;
    bool word;
    // Positions are byte offsets into the markup, tags included. For whole words the end lies
    // after the lexeme that confirmed the word: in "<p>the theme</p>" the word covers 3 to 6 and
    // the space makes the end 7; where "</p>" confirms it, the end is 4 bytes after the word.
    Found found;
  } cases[] = {
      {"three letters inside a longer word", "<p>theme the</p>", "the", true, {"9 16"}},
      {"a space accepts", "<p>the theme</p>", "the", true, {"3 7"}},
      {"end tag of a block accepts", "<p>x the</p>y", "the", true, {"5 12"}},
      {"inline end tag then letters", "<p><b>the</b>me the</p>", "the", true, {"16 23"}},
      {"/> does not separate", "<p>the<br/>x</p>", "the", true, {}},
      {"> on a break row separates", "<p>the<br>x</p>", "the", true, {"3 10"}},
      {"the pattern written twice", "<p>thethe the</p>", "the", true, {"6 10", "10 17"}},
      {"restart after a false start", "<p>aab</p>", "ab", false, {"4 6"}},
      {"an entity", "<p>caf&eacute; caf&#233;</p>", "f\xc3\xa9", false, {"5 14", "17 24"}},
      {"a line-feed reference is a space", "<p>a&#10;b a&#32;b</p>", "a b", false, {"3 10"}},
      {"tags and comments are not text",
       "<p>x<!-- the -->y<a title=\"the\">z</a></p>",
       "the",
       false,
       {}},
      {"substring end after the lexeme", "<p>xthey and</p>", "the", false, {"4 8"}},
      {"a pending match at the end is not reported", "<p>x</p>the", "the", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markup(c.text, c.pattern, c.word), c.found);
    // Pieces of 1 and 3 bytes cut through tags, entities and words: with 1, "&eacute;" is spread
    // over eight buffers. The positions must not depend on the cutting.
    for (size_t piece : {1, 3})
      EXPECT_EQ(markup(c.text, c.pattern, c.word, false, false, piece), c.found);
  }
}

TEST(HTMLEBookSearcher, CaseAndWordsPerCharacter) {
  // The literals are split because a \x escape takes in each hex digit that follows: "\xa9cole"
  // would read the "c" as part of the number. "\xafve" needs no split, as "v" is not a hex digit.
  const std::string text =
      "<p>\xc3\x89"
      "cole \xc3\xa9"
      "cole \xc3\x89"
      "COLE na\xc3\xafve\xc3\xa9</p>";
  // Ignoring case per character finds every spelling.
  EXPECT_EQ(markup(text,
                   "\xc3\xa9"
                   "cole",
                   false, true),
            (Found{"3 9", "10 16", "17 23"}));
  EXPECT_EQ(markup(text,
                   "\xc3\x89"
                   "COLE",
                   false, true),
            (Found{"3 9", "10 16", "17 23"}));
  EXPECT_EQ(markup(text,
                   "\xc3\xa9"
                   "cole",
                   false, false),
            (Found{"10 16"}));
  // A continuation byte never ends a word: "na\xc3\xafve" holds "ve" only
  // inside a word.
  EXPECT_EQ(markup(text, "ve", true), (Found{}));
  // The word fills 24 to 32, and the 4 bytes of "</p>" that confirm it bring the end to 36.
  EXPECT_EQ(markup(text, "na\xc3\xafve\xc3\xa9", true), (Found{"24 36"}));
}

TEST(HTMLEBookSearcher, BackwardSearchAndRanges) {
  const std::string text = "<p>one the two the three the</p><p>four the</p>";
  const Found forward = markup(text, "the", false);
  ASSERT_EQ(forward, (Found{"7 10", "15 18", "25 28", "40 43"}));
  // With 16, a buffer boundary falls inside the "the" at 15; with 1, each match is spread over
  // three buffers.
  for (size_t piece : {0, 1, 5, 16}) {
    EXPECT_EQ(markup(text, "the", false, false, true, piece), (Found{"40", "25", "15", "7"}))
        << piece;
    // Whole words give the same list, since a space or "</p>" follows each "the".
    EXPECT_EQ(markup(text, "the", true, false, true, piece), (Found{"40", "25", "15", "7"}))
        << piece;
  }
  // Backward from a position: the last match that starts before it.
  Book book(text, 7);
  HTMLEBookSearcher searcher;
  searcher.attach(&book.book);
  int32_t kind = EBookSearcher::SEARCH_PREVIOUS;
  // The match at 25 starts at the limit itself and so does not count; the one at 15 is the answer.
  uint32_t a = 0, b = 25, start = 0;
  ASSERT_TRUE(searcher.full_search(text_of("the"), a, b, start, false, false, kind));
  EXPECT_EQ(start, 15u);
  EXPECT_EQ(b, 15u);
  // Forward within a range: a match must start before its end.
  kind = EBookSearcher::SEARCH_NEXT;
  // The next match starts at 15, outside 11 to 14.
  a = 11;
  b = 14;
  EXPECT_FALSE(searcher.full_search(text_of("the"), a, b, start, false, false, kind));
  // Starts as true to show that a search which merely finds nothing clears it.
  bool stopped = true;
  uint32_t s = 0, e = 0;
  EXPECT_FALSE(searcher.search(text_of("the"), 0, 5, s, e, false, false, stopped));
  EXPECT_FALSE(stopped);
  // Starting at 8 passes over the match at 7, and a range end of 100 may lie beyond the 47 bytes
  // of the text.
  EXPECT_TRUE(searcher.search(text_of("the"), 8, 100, s, e, false, false, stopped));
  EXPECT_EQ(s, 15u);
}

// Counts the progress calls; stops after a number of them when asked.
class Progress : public EBookSearching {
 public:
  bool searching(uint32_t distance) override {
    distances.push_back(distance);
    // Returning false asks the searcher to stop. With stop_after at 2, the first call returns true
    // and the second false; a negative value lets the search run on.
    return stop_after < 0 || static_cast<int>(distances.size()) < stop_after;
  }
  std::vector<uint32_t> distances;
  int stop_after = -1;
};

// Whole words: every lexeme is read (substring search skips the bytes that
// cannot start a match).
TEST(HTMLEBookSearcher, ProgressEvery200LexemesAndStops) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "w ";  // 1000 lexemes
  text += "target";
  Book book(text);
  HTMLEBookSearcher searcher;
  searcher.attach(&book.book);
  Progress progress;
  searcher.set_progress_interface(&progress);
  bool stopped = false;
  uint32_t s = 0, e = 0;
  ASSERT_FALSE(
      searcher.search(text_of("target"), 0, EBookSearcher::kEnd, s, e, true, false, stopped));
  EXPECT_FALSE(stopped);  // the word at the very end is not accepted
  ASSERT_TRUE(
      searcher.search(text_of("target"), 0, EBookSearcher::kEnd, s, e, false, false, stopped));
  EXPECT_EQ(s, 1000u);
  // The list is not cleared between the two searches, so it holds the calls of both: 0 to 1000 in
  // steps of 200 from the whole-word search, then a single 1000 from the substring search, which
  // skipped every "w " before its first call.
  EXPECT_EQ(progress.distances, (std::vector<uint32_t>{0, 200, 400, 600, 800, 1000, 1000}));
  progress.distances.clear();
  progress.stop_after = 2;
  // A whole-word search is needed here: the substring search makes one call on this text and would
  // not reach the second, which asks for the stop.
  EXPECT_FALSE(
      searcher.search(text_of("target"), 0, EBookSearcher::kEnd, s, e, true, false, stopped));
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(searcher.was_stopped_by_progress());
  EXPECT_EQ(progress.distances.size(), 2u);
}

TEST(HTMLEBookSearcher, UnacceptedMarkupStops) {
  Book book("<p>a <3 the</p>");
  HTMLEBookSearcher searcher;
  searcher.attach(&book.book);
  bool stopped = false;
  uint32_t s = 0, e = 0;
  EXPECT_FALSE(
      searcher.search(text_of("the"), 0, EBookSearcher::kEnd, s, e, false, false, stopped));
  // No progress interface is set, so stopped also reports a search that broke off at markup it
  // does not accept, here "<3".
  EXPECT_TRUE(stopped);
}

std::vector<std::string> plain(const std::string& text, const std::string& pattern, bool word,
                               bool nocase = false, bool back = false, size_t piece = 0) {
  Book book(text, piece);
  TXTEBookSearcher searcher;
  searcher.attach(&book.book);
  return all(searcher, pattern, word, nocase, back);
}

TEST(TXTEBookSearcher, MatchesAcrossBuffers) {
  const std::string text = "the theme, the end. thethe the";
  for (size_t piece : {0, 1, 4, 7}) {
    // A piece of 1 also cuts the two-byte characters of the last search in half.
    SCOPED_TRACE(piece);
    // In plain text the end excludes the separator: a whole word at 0 gives "0 3", where the
    // markup searcher would count the space as well.
    EXPECT_EQ(plain(text, "the", false, false, false, piece),
              (Found{"0 3", "4 7", "11 14", "20 23", "23 26", "27 30"}));
    // A pending whole word is accepted at the end of the text.
    EXPECT_EQ(plain(text, "the", true, false, false, piece),
              (Found{"0 3", "11 14", "23 26", "27 30"}));
    EXPECT_EQ(plain(text, "the", false, false, true, piece),
              (Found{"27", "23", "20", "11", "4", "0"}));
    EXPECT_EQ(plain("\xc3\x89"
                    "cole \xc3\xa9"
                    "cole",
                    "\xc3\xa9"
                    "cole",
                    false, true, false, piece),
              (Found{"0 6", "7 13"}));
  }
  // A search from the middle of a buffer goes on into the next one and
  // stops at the end of the range.
  Book book("abcdefghij", 4);
  TXTEBookSearcher searcher;
  searcher.attach(&book.book);
  bool stopped = true;
  uint32_t s = 0, e = 0;
  // "def" starts in the first buffer, "abcd", and ends in the second, "efgh".
  EXPECT_TRUE(searcher.search(text_of("def"), 2, 7, s, e, false, false, stopped));
  EXPECT_EQ(s, 3u);
  EXPECT_EQ(e, 6u);
  // "ghi" starts at 6, inside the range, but needs the bytes at 7 and 8, past its end. Running out
  // of range is not a stop.
  EXPECT_FALSE(searcher.search(text_of("ghi"), 2, 7, s, e, false, false, stopped));
  EXPECT_FALSE(stopped);
  // Progress: once per buffer.
  Progress progress;
  searcher.set_progress_interface(&progress);
  EXPECT_FALSE(searcher.search(text_of("zz"), 1, 10, s, e, false, false, stopped));
  // Distances count from the start of the search: the buffers begin at 0, 4 and 8, and from
  // position 1 that gives 0, 3 and 7.
  EXPECT_EQ(progress.distances, (std::vector<uint32_t>{0, 3, 7}));
  progress.distances.clear();
  progress.stop_after = 1;
  EXPECT_FALSE(searcher.search(text_of("zz"), 0, 10, s, e, false, false, stopped));
  EXPECT_TRUE(stopped);
}

TEST(EBookSearcher, DocumentSearchersFindText) {
  // The searchers that documents hand out are the ones filled here.
  Book book("<p>x</p>");
  EBookSearcher* searcher = new HTMLEBookSearcher();
  searcher->attach(&book.book);
  EXPECT_EQ(searcher->get_book(), &book.book);
  // Both limits are 0 and the "x" at 3 is still found: SEARCH_FIRST does not depend on the range
  // passed in.
  uint32_t a = 0, b = 0, start = 0;
  int32_t kind = EBookSearcher::SEARCH_FIRST;
  EXPECT_TRUE(searcher->full_search(text_of("x"), a, b, start, false, false, kind));
  EXPECT_EQ(kind, EBookSearcher::SEARCH_NEXT);
  delete searcher;
}

}  // namespace
