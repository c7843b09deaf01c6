// Word iteration over small books: the version-7 and version-8 lexing
// rules, positions and offset tables, blocks and backward walks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TavoFormat/EBookInMemory.h"
#include "tavo8sdk/ZQ8WordIterator.h"

namespace {

using ZQ8WordIterator::WordIteratorPDB;

// A book of the text, held in memory in pieces of 4096 bytes (lexemes run
// across the pieces as across text records). Plain text without markup is
// read as plain text.
struct TextBook {
  explicit TextBook(const std::string& text, bool markup = true) {
    for (size_t at = 0; at < text.size(); at += 4096) {
      const std::string piece = text.substr(at, 4096);
      // Each call adds a further piece to the same book. An empty text opens nothing and leaves ok
      // false.
      ok = book.open(StrDescriptor(piece.data(), static_cast<uint32_t>(piece.size())));
    }
    (void)markup;
  }
  EBookInMemory book;
  bool ok = false;
};

// A copy of one word, so lists can be compared after their iterator is gone. end is the word's
// last position, not the one behind it.
struct W {
  std::string text;
  uint32_t start, end;
  bool operator==(const W& o) const { return text == o.text && start == o.start && end == o.end; }
};

// gtest prints words with this when a comparison fails; without it the message would show raw
// bytes.
std::ostream& operator<<(std::ostream& os, const W& w) {
  return os << "'" << w.text << "' " << w.start << "-" << w.end;
}

void configure(WordIteratorPDB& it, EBookBase& book, bool v8) {
  // The parser's second argument chooses the rules: true for version 7, false for version 8. Only
  // the version-8 walk also gets block cache values. Callers do this before their first GoTo.
  it.setWordParserInstance(new ZQ8WordIterator::WordParser(book, !v8));
  if (v8) it.setBlockCacheValues(100, 100);
}

std::vector<W> forward(EBookBase& book, bool v8, uint32_t from = 0) {
  WordIteratorPDB it(book);
  configure(it, book, v8);
  std::vector<W> out;
  // GoTo lands on the first word that starts at or after from, and the walk ends when Next finds
  // no further word.
  for (it.GoTo(from); it.IsValid(); it.Next())
    out.push_back({it.GetItem().text, it.GetItem().startPosition, it.GetItem().endPosition});
  return out;
}

std::vector<W> backward(EBookBase& book, bool v8) {
  WordIteratorPDB it(book);
  configure(it, book, v8);
  std::vector<W> out;
  // Going to the book's size leaves no current word, so the first Previous has to step from behind
  // the end onto the last word.
  it.GoTo(static_cast<uint32_t>(book.size()));
  for (it.Previous(); it.IsValid(); it.Previous())
    out.insert(out.begin(),
               W{it.GetItem().text, it.GetItem().startPosition, it.GetItem().endPosition});
  return out;
}

// The title's "T" is text too, but it is in none of the expected lists: a walk that returned it
// would fail the tests.
const char* kBody = "<html><head><title>T</title></head><body>";

TEST(WordIteration, LexingRulesByVersion) {
  struct Case {
    const char* what;
    std::string markup;
    // The versions differ in two ways here. A no-break space joins words in version 7 and splits
    // them in version 8; ideographs are one word each in version 7, while version 8 keeps a run
    // together, even with the letters before it. Skipped elements nest: the first </script> closes
    // only the inner script, so "d" is skipped too.
    std::vector<std::string> v7, v8;
  } cases[] = {
      {"inline markup", "<p>wo<b>rd</b> next</p>", {"word", "next"}, {"word", "next"}},
      {"block tags break",
       "<p>one</p><p>two</p><span>x</span>y",
       {"one", "two", "xy"},
       {"one", "two", "xy"}},
      {"skipped elements",
       "a <script>b<script>c</script>d</script>e<style>f</style>g <textarea>h</textarea>",
       {"a", "eg"},
       {"a", "eg"}},
      {"nbsp", "one&nbsp;two", {"one\xC2\xA0two"}, {"one", "two"}},
      {"soft hyphen", "co&shy;operate", {"cooperate"}, {"cooperate"}},
      {"ideographs",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
       {"\xE6\x97\xA5", "\xE6\x9C\xAC", "\xE8\xAA\x9E"},
       {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}},
      {"ideograph after a word",
       "ab\xE6\x97\xA5 c",
       {"ab", "\xE6\x97\xA5", "c"},
       {"ab\xE6\x97\xA5", "c"}},
      {"punctuation stays", "it's, done.", {"it's,", "done."}, {"it's,", "done."}},
  };
  for (const Case& c : cases) {
    TextBook b(std::string(kBody) + c.markup + "</body></html>");
    ASSERT_TRUE(b.ok);
    for (bool v8 : {false, true}) {
      std::vector<std::string> got;
      for (const W& w : forward(b.book, v8)) got.push_back(w.text);
      EXPECT_EQ(got, v8 ? c.v8 : c.v7) << c.what << (v8 ? " v8" : " v7");
    }
  }
}

TEST(WordIteration, OffsetTablesOfAWordCutByMarkup) {
  const std::string text = std::string(kBody) + "wo<b>rd</b> next";
  TextBook b(text);
  ASSERT_TRUE(b.ok);
  WordIteratorPDB it(b.book);
  configure(it, b.book, true);
  it.GoTo(0);
  ASSERT_TRUE(it.IsValid());
  const ZQ8WordIterator::Word& w = it.GetItem();
  const uint32_t first = static_cast<uint32_t>(text.find("wo"));
  const uint32_t third = static_cast<uint32_t>(text.find("rd"));
  EXPECT_EQ(w.text, "word");
  EXPECT_EQ(w.startPosition, first);
  EXPECT_EQ(w.endPosition, third + 1);
  // The two tables run in step, one entry per piece. "d" is at text offset 3, in the piece that
  // starts at text offset 2 and 5 positions into the word, so it lies at first + 5 + (3 - 2),
  // which is endPosition.
  EXPECT_EQ(w.positionOffsets, (std::vector<uint32_t>{0, third - first}));
  EXPECT_EQ(w.textOffsets, (std::vector<uint32_t>{0, 2}));
  // The word follows the body tag without a blank, yet the first word counts as having a leading
  // space.
  EXPECT_TRUE(w.hasLeadingSpace);
}

TEST(WordIteration, PlainTextWords) {
  TextBook b("alpha beta\tgamma\r\ndelta", false);
  ASSERT_TRUE(b.ok);
  // The tab takes one position and "\r\n" two, so gamma ends at 15 and delta starts at 18.
  const std::vector<W> want = {
      {"alpha", 0, 4}, {"beta", 6, 9}, {"gamma", 11, 15}, {"delta", 18, 22}};
  for (bool v8 : {false, true}) {
    EXPECT_EQ(forward(b.book, v8), want);
    EXPECT_EQ(backward(b.book, v8), want);
    // A position inside a word goes on from the next word.
    const std::vector<W> from = forward(b.book, v8, 2);
    ASSERT_FALSE(from.empty());
    EXPECT_EQ(from.front(), want[1]);
  }
}

TEST(WordIteration, LongBookForwardEqualsBackwardAndGoTo) {
  std::string body;
  // Every fifth word has an "x" in italics that must join it, as in "w5x", and a closing paragraph
  // tag stands in for the blank after every seventeenth. Each number therefore gives one word,
  // 3000 in all.
  for (int i = 0; i < 3000; ++i)
    body += (i % 17 == 0 ? "<p>" : "") + std::string("w") + std::to_string(i) +
            (i % 5 == 0 ? "<i>x</i>" : "") + (i % 17 == 16 ? "</p>" : " ");
  const std::string text = std::string(kBody) + body + "</body></html>";
  TextBook b(text);
  ASSERT_TRUE(b.ok);
  for (bool v8 : {false, true}) {
    const std::vector<W> words = forward(b.book, v8);
    ASSERT_EQ(words.size(), 3000u);
    EXPECT_EQ(backward(b.book, v8), words) << v8;
    size_t k = 0;
    for (uint32_t p = 0; p < text.size(); p += 97) {
      while (k < words.size() && words[k].start < p) ++k;
      const std::vector<W> from = forward(b.book, v8, p);
      // No word starts at or behind p any more, so the jump must find nothing instead of falling
      // back to the last word.
      if (k == words.size()) {
        EXPECT_TRUE(from.empty());
        continue;
      }
      ASSERT_FALSE(from.empty()) << p;
      EXPECT_EQ(from.front(), words[k]) << p << " v8 " << v8;
    }
  }
}

// A long run of words without markup at the end of the text: a jump into
// it finds its footing a step at a time and still lands on the word the
// walk from the start reaches, also when a lone ">" ends the text.
TEST(WordIteration, GoToInALongRunWithoutMarkup) {
  std::string run;
  for (int i = 0; i < 3000; ++i) run += "w" + std::to_string(i) + " ";
  const std::string head = std::string(kBody) + "<p>start</p>";
  const std::string tails[] = {run, run + ">"};
  for (const std::string& tail : tails) {
    const std::string text = head + tail;
    TextBook b(text);
    ASSERT_TRUE(b.ok);
    for (bool v8 : {false, true}) {
      const std::vector<W> words = forward(b.book, v8);
      // A lower bound, because the text also holds "start" and the closing ">" may add to the
      // count.
      ASSERT_GE(words.size(), 3000u);
      size_t k = 0;
      for (uint32_t p = 0; p < text.size(); p += 97) {
        while (k < words.size() && words[k].start < p) ++k;
        const std::vector<W> from = forward(b.book, v8, p);
        if (k == words.size()) {
          EXPECT_TRUE(from.empty()) << p;
          continue;
        }
        ASSERT_FALSE(from.empty()) << p;
        EXPECT_EQ(from.front(), words[k]) << p << " v8 " << v8 << " length " << text.size();
      }
    }
  }
}

TEST(WordIteration, JumpIntoAWordCutByALongTag) {
  // The tag inside "word" is longer than the 256 positions that lexing
  // first goes back: a jump behind it still knows "rd" as a later piece.
  const std::string tag = "<a title=\"" + std::string(700, 'x') + "\">";
  // The tag takes 712 positions, so "wo" starts 714 positions before "rd".
  const std::string text = std::string(kBody) + "<p>one wo" + tag + "rd</a> fish</p></body></html>";
  TextBook b(text);
  ASSERT_TRUE(b.ok);
  const uint32_t rd = static_cast<uint32_t>(text.find("rd</a>"));
  for (bool v8 : {false, true}) {
    SCOPED_TRACE(v8);
    const std::vector<W> words = forward(b.book, v8);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1].text, "word");
    // The first two positions lie inside the title value, the others on the two letters of "rd".
    // All are behind the start of "word", so each jump must go on to "fish" and never give "rd" as
    // a word.
    for (uint32_t p : {rd - 600, rd - 100, rd, rd + 1}) {
      const std::vector<W> from = forward(b.book, v8, p);
      ASSERT_FALSE(from.empty()) << p;
      EXPECT_EQ(from.front(), words[2]) << p;
    }
  }
}

TEST(WordIteration, MarkupAndTextAsTheAutomatonReadsThem) {
  // Inside a tag, what ends it decides what follows: a ">" inside a quoted
  // value ends the tag there, "/>" closes it only as a lexeme of its own
  // (not at the end of an unquoted value), a malformed lead byte swallows
  // the bytes behind it; in text, words stop at blanks, entities, tags and
  // ideographs, and a character may be cut by a record's end. Each case is also cut by a
  // text-record boundary at every byte of its markup, and read backwards.
  struct Case {
    const char* what;
    // Two of the cases traced: in title="x>y" the tag ends at the first ">", so y">b is text and
    // joins the "a" before it. In title="\xE3">x">y the lead byte takes the quote and the ">"
    // behind it as its own, so the value runs on to the second quote and only "y" is text.
    std::string markup;
    // With src=a/ the slash belongs to the value, the script stays open and "x" is skipped; with
    // src="a"/ the element is closed and "x" is a word.
    std::vector<std::string> words;
  } cases[] = {
      {"names, values and blanks",
       "<span a = \"1\" b=2 c\td='x'\n>wo</span>rd next",
       {"word", "next"}},
      {"\">\" inside a quoted value", "a<span title=\"x>y\">b</span> c", {"ay\">b", "c"}},
      {"\"<\" inside a quoted value", "a<span title='x<y'>b</span> c", {"ab", "c"}},
      {"other quote inside a value", "<span t='a\"b' u=\"c'd\">one</span> two", {"one", "two"}},
      {"unquoted value ending in a slash", "<script src=a/>x</script>y z", {"y", "z"}},
      {"slash after a quoted value", "<script src=\"a\"/>x y", {"x", "y"}},
      {"slash after the name", "<script/>x y", {"x", "y"}},
      {"lone slash", "<span / a=b>wo</span>rd", {"word"}},
      {"\"<\" inside a tag", "<span <b>word</b> next", {"word", "next"}},
      {"control character", "<span\x01 a=b\x02>wo</span>rd", {"word"}},
      {"characters beyond ASCII",
       "<span title=\"\xC3\xBC\xE6\x97\xA5\" x=\xC3\xA9>w\xC3\xA9</span> n",
       {"w\xC3\xA9", "n"}},
      {"lead byte swallowing a quote", "<span title=\"\xE3\">x\">y</span> z", {"y", "z"}},
      {"block tag with attributes", "one<p class=\"c\" id=p1>two</p>", {"one", "two"}},
      {"value left open", "one <span title=\"abc", {"one"}},
      {"names in capitals, digits and hyphens",
       "<SCRIPT>x</Script>a<H1>b</h1><my-tag>c</my-tag>d",
       {"a", "b", "cd"}},
      {"nested skipped elements",
       "<script><script>x</script>y</script>z <style a=b>w</style>v",
       {"z", "v"}},
      {"name with a colon", "<dc:title>t</dc:title> u", {"u"}},
      {"blank before the name", "a< p>b</ p>c", {"a", "b", "c"}},
      {"comment and declaration", "a<!-- <p> -->b<?x y?>c<!DOCTYPE d>e", {"abce"}},
      {"words of two-byte characters",
       "d\xC3\xA9j\xC3\xA0 vu \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A.",
       {"d\xC3\xA9j\xC3\xA0", "vu", "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A."}},
      {"entities and ideographs inside words",
       "a&amp;b c\xE6\x97\xA5"
       "d e&nbsp;f",
       {"a&b",
        "c\xE6\x97\xA5"
        "d",
        "e", "f"}},
      {"entities of several lengths one after another",
       "x&#x1F600;y &amp; &eacute;t&eacute; &bogus; a&lt;b &#233;",
       {"x\xF0\x9F\x98\x80y", "&", "\xC3\xA9t\xC3\xA9", "&bogus;", "a<b", "\xC3\xA9"}},
      {"three-byte characters",
       "don\xE2\x80\x99t \xE2\x80\x94 \xE8\x8D\x89\xE6\x9E\x95\xE3\x81\xAF a\xE2\x80\x8C"
       "b",
       {"don\xE2\x80\x99t", "\xE2\x80\x94", "\xE8\x8D\x89\xE6\x9E\x95\xE3\x81\xAF",
        "a\xE2\x80\x8C"
        "b"}},
      {"four-byte and malformed characters",
       "\xF0\x9F\x98\x80x y\xE3zz w\xE3",
       {"\xF0\x9F\x98\x80x", "y\xE3zz", "w\xE3"}},
      {"control characters and blanks",
       "a\x01\x7F"
       "b \t\r\n c",
       {"a\x01\x7F"
        "b",
        "c"}},
      {"closing tag with attributes", "a<p>b</p class=x>c", {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The blank at the end keeps the words of the markup apart from the prefix.
    const std::string prefix = std::string(kBody) + "<p> ";
    std::vector<W> whole;
    // The first record ends cut bytes into the markup (0: one record).
    for (size_t cut = 0; cut <= c.markup.size(); ++cut) {
      EBookInMemory book;
      // A cut of 0 stands for no cut, so the whole markup goes into the first record.
      const std::string first = prefix + c.markup.substr(0, cut ? cut : std::string::npos);
      ASSERT_TRUE(book.open(StrDescriptor(first.data(), static_cast<uint32_t>(first.size()))));
      const std::string rest = cut ? c.markup.substr(cut) : std::string();
      // When the cut is at the markup's end nothing is left, and no empty second record is opened.
      if (!rest.empty()) {
        ASSERT_TRUE(book.open(StrDescriptor(rest.data(), static_cast<uint32_t>(rest.size()))));
      }
      const std::vector<W> words = forward(book, true);
      // The uncut book comes first and is checked against the expected texts. Its words then serve
      // as the measure for every cut, positions included, so a record boundary may change neither
      // text nor place.
      if (cut == 0) {
        std::vector<std::string> got;
        for (const W& w : words) got.push_back(w.text);
        EXPECT_EQ(got, c.words);
        whole = words;
      } else {
        EXPECT_EQ(words, whole) << "cut " << cut;
      }
      // Walking back must give the same words, though it meets the cut from the other side.
      EXPECT_EQ(backward(book, true), words) << "cut " << cut;
    }
  }
}

TEST(WordIteration, EndsAndBeyond) {
  TextBook b(std::string(kBody) + "one two</body></html>");
  ASSERT_TRUE(b.ok);
  WordIteratorPDB it(b.book);
  configure(it, b.book, false);
  // A position far behind the end leaves no current word, but the iterator stays usable: the next
  // GoTo finds the first word again.
  it.GoTo(100000);
  EXPECT_FALSE(it.IsValid());
  it.GoTo(0);
  ASSERT_TRUE(it.IsValid());
  // Stepping back from the first word leaves no current word either, and the test starts over with
  // GoTo before it goes forward.
  it.Previous();
  EXPECT_FALSE(it.IsValid());
  it.GoTo(0);
  it.Next();
  ASSERT_TRUE(it.IsValid());
  EXPECT_EQ(it.GetItem().text, "two");
  it.Next();
  EXPECT_FALSE(it.IsValid());
}

}  // namespace
