// The page base: hit tests, the closest element by position, covering
// rectangles and text of ranges (on pages of the fixture kind), snapshots,
// and clear; on random pages, the closest element and the element index by
// position against a linear search.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "VLX/Reader/PageSnapshotInfo.h"
#include "VLX/ReaderInternal/MediaPageElements.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/WordPageElement.h"
#include "support/TestPaths.h"
#include "support/fixturekind/FixtureDocument.h"

using namespace VLX::Reader;
using VLX::ReaderInternal::DocumentPage;
using VLX::ReaderInternal::ImagePageElement;
using VLX::ReaderInternal::PageElementBoundary;
using VLX::ReaderInternal::PositionUtils;
using VLX::ReaderInternal::WordPageElement;
using ZTM::Foundation::Rectangle;

namespace {

Position at(long long position) {
  return PositionUtils::createPosition(position);
}

// Builds a word over the positions from start to end with a single rectangle. The tests hand the
// element to a page and do not delete it themselves.
WordPageElement* word(long long start, long long end, const char* text, Rectangle r) {
  return new WordPageElement(at(start), at(end), PageElementBoundary(text, r, true));
}

// An image takes up one position, so its start and end are equal.
ImagePageElement* image(long long start, Rectangle r) {
  return new ImagePageElement("img", PageElementBoundary("", r, true), at(start), at(start));
}

// Writes each rectangle as x,y,width,height with semicolons between them, so that a whole list can
// be compared as one string. An empty list gives an empty string.
std::string rects(const ZTM::Foundation::IArray<Rectangle>& list) {
  std::string out;
  for (unsigned long i = 0; i < list.getCount(); ++i) {
    const Rectangle& r = list.getItem(i);
    out += (i ? ";" : "") + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
           std::to_string(r.width) + "," + std::to_string(r.height);
  }
  return out;
}

// createText returns an array that the caller must free with delete[], hence the array form of
// unique_ptr. The characters are copied into the string before that happens.
std::string text(const DocumentPage& page, long long a, long long b, int max) {
  std::unique_ptr<char[]> t(page.createText(at(a), at(b), max));
  return t.get();
}

// The list is dereferenced without a check, so a range that covers nothing must still return an
// empty list and not null.
std::string covering(const DocumentPage& page, long long a, long long b) {
  std::unique_ptr<ZTM::Foundation::IArray<Rectangle>> list(
      page.createCoveringRectangles(at(a), at(b)));
  return rects(*list);
}

// Reads the fixture book and returns one of its pages. The document is destroyed on return, so the
// page has to stand on its own. EXPECT is used because ASSERT cannot appear in a function that
// returns a value.
std::unique_ptr<fixturekind::FixturePage> mixedPage(size_t index) {
  const std::string path = std::string(TEST_DATA_DIR) + "/fixturekind/mixed.fix";
  fixturekind::FixtureBook book;
  std::string why;
  EXPECT_TRUE(book.read(path, why)) << why;
  fixturekind::FixtureDocument document(new fixturekind::FixtureInfo(), path.c_str(),
                                        std::move(book));
  return std::unique_ptr<fixturekind::FixturePage>(document.createPage(index));
}

}  // namespace

TEST(DocumentPage, AnEmptyPageFindsNothing) {
  fixturekind::FixturePage page(0, 100, IDocumentPage::kPageTypeReflowable);
  EXPECT_EQ(page.getElementAtPoint(5, 5, 0xFF, false), nullptr);
  EXPECT_EQ(page.getElementClosestToPoint(5, 5, 0xFF, false), nullptr);
  unsigned int distance = 0;
  EXPECT_EQ(page.getElementIndexClosestToPoint(5, 5, 0xFF, distance), -1);
  // The distance starts at 0 and must be set to the largest 32-bit value when nothing is found, so
  // that it cannot be read as a direct hit.
  EXPECT_EQ(distance, 0xFFFFFFFFu);
  EXPECT_EQ(covering(page, 0, 100), "");
  EXPECT_EQ(text(page, 0, 100, 0), "");
  // With no elements, the place after any position is index 0, which equals the count, and the
  // place before it is -1. Neither may be used as an index unchecked.
  EXPECT_EQ(page.findClosestElementIndex(at(50), false), 0);
  EXPECT_EQ(page.findClosestElementIndex(at(50), true), -1);
}

// Distances are squared: x 53 lies 3 past the edge at 50, which gives 9. At x 30 both words are 10
// away, so both score 100 and the lower index wins. The type decides between elements at equal
// distance, before the index does. getElementAtPoint accepts distance 0 alone, while the closest
// search accepts any distance.
TEST(DocumentPage, HitTestsPreferTheSmallerTypeThenTheEarlierElement) {
  struct Case {
    const char* name;
    int x, y;
    unsigned int mask;
    int closest;  // index, -1 none
    unsigned int distance;
    bool atPoint;
  };
  // 0 image and 1 word both at 10..20 on x, 2 a word at 40..50; all
  // 10 pixels high from y 0.
  const Case cases[] = {
      {"the word beats the image in the same place", 15, 5, 0xFF, 1, 0, true},
      {"only images asked for", 15, 5, IPageElement::eElementImage, 0, 0, true},
      {"3 pixels outside the word", 53, 5, 0xFF, 2, 9, false},
      {"between words: equal distance, the earlier wins", 30, 5, IPageElement::eElementWord, 1, 100,
       false},
      {"no kind asked for", 15, 5, 0, -1, 0xFFFFFFFFu, false},
  };
  fixturekind::FixturePage page(0, 100, IDocumentPage::kPageTypeReflowable);
  page.addElement(image(0, Rectangle(10, 0, 10, 10)));
  page.addElement(word(1, 4, "one", Rectangle(10, 0, 10, 10)));
  page.addElement(word(6, 9, "two", Rectangle(40, 0, 10, 10)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned int distance = 0;
    EXPECT_EQ(page.getElementIndexClosestToPoint(c.x, c.y, c.mask, distance), c.closest);
    EXPECT_EQ(distance, c.distance);
    // The index is tested first, since -1 converted to unsigned long would ask for an element far
    // past the end.
    const IPageElement* expected =
        c.closest < 0 ? nullptr
                      : &page.getElements().getItem(static_cast<unsigned long>(c.closest));
    EXPECT_EQ(page.getElementClosestToPoint(c.x, c.y, c.mask, false), expected);
    EXPECT_EQ(page.getElementAtPoint(c.x, c.y, c.mask, false), c.atPoint ? expected : nullptr);
    // Selects the const overload, which must give the same element.
    const DocumentPage& constant = page;
    EXPECT_EQ(constant.getElementClosestToPoint(c.x, c.y, c.mask, false), expected);
  }
}

// With the flag set, the x offset picks the character: (85 - 70) / 12 is 1.25, so it is the second
// one, at position 20 + 1 = 21. Without the flag the same point gives the whole word.
TEST(DocumentPage, TheCharacterFlagPicksACharacterOfAnIdeographicWord) {
  std::unique_ptr<fixturekind::FixturePage> page = mixedPage(0);
  // 日本語 lies at 70..106 on y 30..42, one character per 12 pixels.
  const IPageElement* character = page->getElementAtPoint(85, 35, 0xFF, true);
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->getType(), IPageElement::eElementCharacter);
  EXPECT_EQ(character->getId().getData().getInt64(), 21);
  const IPageElement* whole = page->getElementAtPoint(85, 35, 0xFF, false);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->getType(), IPageElement::eElementWord);
  // A Latin word answers itself.
  const IPageElement* latin = page->getElementAtPoint(20, 15, 0xFF, true);
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(latin->getType(), IPageElement::eElementWord);
}

// Inside an element both searches give its index. In a gap they part: position 5 lies between
// [0,4] and [6,10], so the answers are 1 and 0. Past the last element the forward search gives 10,
// one more than the last index, so callers must compare it with the count. Positions outside the
// page give -1 both ways.
TEST(DocumentPage, FindClosestElementIndexBetweenAndInsideElements) {
  std::unique_ptr<fixturekind::FixturePage> page = mixedPage(0);
  struct Case {
    long long position;
    int after, before;
  };
  // Elements: 0 [0,4] 1 [6,10] 2 [12,17] 3 [20,23] 4 [24,27] 5 [30] 6 [40,45]
  // 7 [50,52] 8 [60] 9 [70,74]; the page holds 0 to 199.
  const Case cases[] = {
      {0, 0, 0},  {5, 1, 0},   {21, 3, 3},   {28, 5, 4},    {46, 7, 6},
      {74, 9, 9}, {75, 10, 9}, {199, 10, 9}, {200, -1, -1}, {-5, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(page->findClosestElementIndex(at(c.position), false), c.after);
    EXPECT_EQ(page->findClosestElementIndex(at(c.position), true), c.before);
  }
}

// The maximum limits the words of the text and has no part in the rectangles, which is why three
// cases with different maximums share one list. Neighbouring pieces on a line merge into one
// rectangle, gaps included. Starting at 21 drops the first 12-pixel character at x 70, so the
// rectangle runs from 82 to 150 and is 68 wide.
TEST(DocumentPage, TextAndCoveringRectanglesOfRanges) {
  struct Case {
    const char* name;
    size_t page;
    long long a, b;
    int max;
    const char* text;
    const char* rects;
  };
  const Case cases[] = {
      {"Latin words join with one blank", 0, 0, 17, 0, "Hello world again",
       "10,10,90,12;10,30,50,12"},
      {"ideographic words join without one", 1, 230, 232, 0, "一二三", "10,150,36,12"},
      {"a Latin word after ideographic ones gets a blank", 1, 231, 243, 0, "二三 four",
       "22,150,68,12"},
      {"maximum 2 of five words", 1, 200, 243, 2, "Page two",
       "10,10,40,12;10,30,160,90;10,130,40,12;10,150,80,12"},
      {"maximum 0 takes all", 1, 200, 243, 0, "Page two 一二三 four",
       "10,10,40,12;10,30,160,90;10,130,40,12;10,150,80,12"},
      {"a negative maximum takes nothing", 1, 200, 243, -1, "",
       "10,10,40,12;10,30,160,90;10,130,40,12;10,150,80,12"},
      {"a start inside an ideographic word keeps its characters from there", 0, 21, 27, 0,
       "本語 text", "82,30,68,12"},
      {"an end inside one keeps its characters up to there", 0, 17, 20, 0, "again 日",
       "10,30,72,12"},
      {"a range inside one word", 0, 21, 21, 0, "本", "82,30,12,12"},
      {"reversed positions are swapped", 0, 27, 21, 0, "本語 text", "82,30,68,12"},
      {"images and media are no text but are covered", 0, 28, 62, 0, "hyphenated 東京",
       "10,50,100,80;10,140,60,12;10,156,76,12;10,180,30,10"},
      {"a word over two lines gives a rectangle per line", 0, 40, 45, 0, "hyphenated",
       "10,140,60,12;10,156,30,12"},
      {"positions between elements", 0, 5, 5, 0, "", ""},
      {"both before the page", 1, 0, 150, 0, "", ""},
      {"both after the page", 0, 300, 400, 0, "", ""},
      {"a range over the whole page", 0, -1, 500, 0,
       "Hello world again 日本語 text hyphenated 東京 fin",
       "10,10,90,12;10,30,140,12;10,50,100,80;10,140,60,12;10,156,76,12;10,180,80,12"},
  };
  // Each page is read once and shared by the cases; c.page is the index into this array.
  std::unique_ptr<fixturekind::FixturePage> pages[] = {mixedPage(0), mixedPage(1)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(*pages[c.page], c.a, c.b, c.max), c.text);
    EXPECT_EQ(covering(*pages[c.page], c.a, c.b), c.rects);
  }
}

TEST(DocumentPage, ACutWordWithNoCharacterInTheRangeAddsNoRectangle) {
  // 漢字 covers 250 to 253 on the line of "four", its characters at 251
  // and 252: a range ending at 250 cuts it and holds neither. The word
  // still counts (a blank goes before its empty share), and its empty
  // piece leaves the line's rectangle as it is.
  std::unique_ptr<fixturekind::FixturePage> page = mixedPage(1);
  EXPECT_EQ(text(*page, 240, 250, 0), "four ");
  EXPECT_EQ(covering(*page, 240, 250), "50,150,40,12");
  EXPECT_EQ(text(*page, 240, 251, 0), "four 漢");
  // The line grows from 40 to 62: 10 pixels of gap and 12 for the one character inside the range.
  EXPECT_EQ(covering(*page, 240, 251), "50,150,62,12");
}

namespace {
// A page that works its type out when first asked, as the version-8 page
// does, and counts how often it does.
class LazyTypePage : public fixturekind::FixturePage {
 public:
  LazyTypePage() : FixturePage(0, 10, 0) {}
  // The getter is const but has to store its result, so it casts the const away for the cached
  // field. The counter is mutable for the same reason. After the first call the stored value is
  // returned and the counter stands still.
  unsigned int getPageType() const override {
    if (cachedPageType_ == kPageTypeNotWorkedOut) {
      ++workedOut;
      const_cast<LazyTypePage*>(this)->cachedPageType_ = kPageTypeFixedLayoutSingle;
    }
    return cachedPageType_;
  }
  mutable int workedOut = 0;
};
}  // namespace

TEST(DocumentPage, ClearEmptiesTheListsAndForgetsThePageType) {
  LazyTypePage page;
  page.addElement(word(0, 3, "word", Rectangle(0, 0, 5, 5)));
  // A null link must not be stored: the count of links is checked to be 0 below.
  page.addLink(nullptr);
  page.addDecorativeRectangle(Rectangle(1, 2, 3, 4));
  EXPECT_EQ(page.getPageType(), IDocumentPage::kPageTypeFixedLayoutSingle);
  EXPECT_EQ(page.getPageType(), IDocumentPage::kPageTypeFixedLayoutSingle);
  EXPECT_EQ(page.workedOut, 1);
  EXPECT_EQ(page.getElements().getCount(), 1u);
  EXPECT_EQ(page.getLinks().getCount(), 0u);
  EXPECT_EQ(page.getDecorativeRectangles().getCount(), 1u);
  // Besides emptying the lists, clear must put the cached type back to its marker for not worked
  // out. The next request then computes it again, and the counter goes from 1 to 2.
  page.clear();
  EXPECT_EQ(page.getElements().getCount(), 0u);
  EXPECT_EQ(page.getDecorativeRectangles().getCount(), 0u);
  EXPECT_EQ(page.getPageType(), IDocumentPage::kPageTypeFixedLayoutSingle);
  EXPECT_EQ(page.workedOut, 2);
  // The base's own answers.
  const fixturekind::FixturePage plain(0, 10, 0);
  // The qualified name calls the base's version directly, past any override in a derived class.
  EXPECT_EQ(plain.DocumentPage::getPageType(), IDocumentPage::kPageTypeReflowable);
  EXPECT_FALSE(plain.hasScalableGraphics());
  EXPECT_EQ(plain.getTopPositionId(), plain.getFirstPositionId());
}

// The values are sums of single bits, for example 132 = 128 + 4 and 264 = 256 + 8. Each tile value
// is the matching page value plus 32: 264 + 32 = 296 and 528 + 32 = 560. Code that tests single
// bits depends on these sums staying as they are.
TEST(DocumentPage, PageTypeConstants) {
  EXPECT_EQ(IDocumentPage::kPageTypeFixedLayoutFacingPagesOrDoublePageSpread, 132u);
  EXPECT_EQ(IDocumentPage::kPageTypeFixedLayoutFirstPage, 264u);
  EXPECT_EQ(IDocumentPage::kPageTypeFixedLayoutSecondPage, 528u);
  EXPECT_EQ(DocumentPage::kPageTypeFixedLayoutBlank, 96u);
  EXPECT_EQ(DocumentPage::kPageTypeFixedLayoutBlankOrUnknown, 96u);
  EXPECT_EQ(DocumentPage::kPageTypeFixedLayoutFirstTile, 296u);
  EXPECT_EQ(DocumentPage::kPageTypeFixedLayoutSecondTile, 560u);
  EXPECT_EQ(IDocumentPage::kPageTypeCover, 1024u);
}

// The snapshot keeps a buffer of its own, shown by a different address with the same bytes, so the
// caller keeps ownership of what it passed in. Setting another buffer replaces the content, length
// included, and null leaves the snapshot without one.
TEST(PageSnapshotInfo, CopiesItsBytesAndDropsThemOnNull) {
  PageSnapshotInfo none(at(5), nullptr);
  EXPECT_EQ(none.getBuffer(), nullptr);
  EXPECT_EQ(none.getStartPositionId().getData().getInt64(), 5);
  none.setStartPositionId(at(9));
  EXPECT_EQ(none.getStartPositionId().getData().getInt64(), 9);

  const unsigned char bytes[] = {1, 2, 3};
  ZTM::Foundation::Buffer given(bytes, sizeof bytes);
  PageSnapshotInfo snapshot(at(7), &given);
  ASSERT_NE(snapshot.getBuffer(), nullptr);
  EXPECT_NE(snapshot.getBuffer(), &given);
  ASSERT_EQ(snapshot.getBuffer()->getLength(), 3u);
  EXPECT_EQ(snapshot.getBuffer()->getData()[2], 3);
  const unsigned char other[] = {9};
  ZTM::Foundation::Buffer replacement(other, sizeof other);
  snapshot.setBuffer(&replacement);
  ASSERT_EQ(snapshot.getBuffer()->getLength(), 1u);
  EXPECT_EQ(snapshot.getBuffer()->getData()[0], 9);
  snapshot.setBuffer(nullptr);
  EXPECT_EQ(snapshot.getBuffer(), nullptr);

  // A fixture page's snapshot starts at its first position.
  std::unique_ptr<fixturekind::FixturePage> page = mixedPage(1);
  std::unique_ptr<IPageSnapshotInfo> taken(page->createPageSnapshotInfo());
  EXPECT_EQ(taken->getStartPositionId().getData().getInt64(), 200);
  EXPECT_EQ(taken->getBuffer(), nullptr);
}

namespace {

// Distance along one axis from p to the closed range [from, from + length]. Both ends count as
// inside: for 40 and 10, p = 50 gives 0 and p = 53 gives 3. The comparisons come before the
// subtractions, so no negative value is converted to unsigned.
unsigned long long axis(long long from, long long length, long long p) {
  if (p < from) return static_cast<unsigned long long>(from - p);
  if (p > from + length) return static_cast<unsigned long long>(p - from - length);
  return 0;
}

// Squared distance from the point to the nearest rectangle, capped.
unsigned long long linearDistance(const IPageElement& element, int x, int y) {
  // The cap equals the distance reported when nothing is found. An element without rectangles
  // therefore counts as being as far away as possible.
  unsigned long long best = 0xFFFFFFFFull;
  const ZTM::Foundation::IArray<Rectangle>& list = element.getCoveringRectangles();
  for (unsigned long i = 0; i < list.getCount(); ++i) {
    const Rectangle& r = list.getItem(i);
    const unsigned long long dx = axis(r.x, r.width, x), dy = axis(r.y, r.height, y);
    // The sum is formed in 64 bits and then capped, so large distances cannot wrap round and look
    // near.
    best = std::min(best, std::min(dx * dx + dy * dy, 0xFFFFFFFFull));
  }
  return best;
}

}  // namespace

// Checks the page's searches against plain scans over the same data. The fixed seed makes a run
// repeatable, and the trace names the failing round.
TEST(DocumentPage, OnRandomPagesTheSearchesAgreeWithALinearOne) {
  std::mt19937 random(79);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Pages start at different positions, so a search that confuses a position with an offset into
    // the page is caught.
    const long long first = std::uniform_int_distribution<int>(0, 50)(random);
    fixturekind::FixturePage page(first, first + 1000, IDocumentPage::kPageTypeReflowable);
    std::vector<std::pair<long long, long long>> spans;
    long long next = first + std::uniform_int_distribution<int>(0, 3)(random);
    const int count = std::uniform_int_distribution<int>(0, 40)(random);
    // Stopping below first + 990 keeps all spans on the page: a start of at most 989 with up to 6
    // more positions ends at 995, before the page's end at 1000.
    for (int i = 0; i < count && next < first + 990; ++i) {
      const long long end = next + std::uniform_int_distribution<int>(0, 6)(random);
      const Rectangle r(std::uniform_int_distribution<int>(0, 400)(random),
                        std::uniform_int_distribution<int>(0, 600)(random),
                        std::uniform_int_distribution<int>(1, 60)(random),
                        std::uniform_int_distribution<int>(1, 20)(random));
      if (std::uniform_int_distribution<int>(0, 3)(random) == 0)
        page.addElement(image(next, r));
      else
        page.addElement(word(next, end, "w", r));
      // The end is read back from the page because an image ignores the random end and stops at
      // its start. Before the append, spans.size() is the index of the element just added.
      spans.emplace_back(next,
                         page.getElements().getItem(spans.size()).getEndId().getData().getInt64());
      // Spans rise and do not overlap, which the position searches rely on. After an end of 12 the
      // next start is 13 to 17, so both adjacent spans and gaps occur.
      next = spans.back().second + 1 + std::uniform_int_distribution<int>(0, 4)(random);
    }
    for (int probe = 0; probe < 30; ++probe) {
      // Probes reach five positions beyond the page on either side, where both answers must be -1.
      const long long p = std::uniform_int_distribution<long long>(first - 5, first + 1005)(random);
      int after = -1, before = -1;
      if (p >= first && p <= first + 1000) {
        // Counts the spans that start at or before p; the last of them is the only one that can
        // contain it. For [0,4] and [6,10], p = 5 gives 1, and span 0 ends too early, so the
        // answers are 1 and 0. With p = 7 the count is 2 and the span contains it, so both are 1.
        // Ahead of all spans the count is 0, giving 0 and -1.
        const long long below =
            std::count_if(spans.begin(), spans.end(), [&](const auto& s) { return s.first <= p; });
        const bool inside = below > 0 && spans[static_cast<size_t>(below - 1)].second >= p;
        after = static_cast<int>(inside ? below - 1 : below);
        before = static_cast<int>(below - 1);
      }
      EXPECT_EQ(page.findClosestElementIndex(at(p), false), after) << p;
      EXPECT_EQ(page.findClosestElementIndex(at(p), true), before) << p;

      // The points also fall outside the area of the elements, which ends at x 460 and y 620.
      const int x = std::uniform_int_distribution<int>(-20, 480)(random);
      const int y = std::uniform_int_distribution<int>(-20, 640)(random);
      // A mask of 0 asks for no kind, so the case without a result comes up often.
      const unsigned int mask = std::uniform_int_distribution<int>(0, 3)(random);
      std::tuple<unsigned long long, unsigned int, unsigned long> best{~0ull, 0, 0};
      int expected = -1;
      for (unsigned long i = 0; i < page.getElements().getCount(); ++i) {
        const IPageElement& e = page.getElements().getItem(i);
        if (!(e.getType() & mask)) continue;
        // Tuples compare from left to right: distance first, then the type's value, then the
        // index. This is the order of preference the page's own search must follow.
        const auto key =
            std::make_tuple(linearDistance(e, x, y), static_cast<unsigned int>(e.getType()), i);
        if (expected < 0 || key < best) best = key, expected = static_cast<int>(i);
      }
      unsigned int distance = 0;
      EXPECT_EQ(page.getElementIndexClosestToPoint(x, y, mask, distance), expected);
      const IPageElement* closest = page.getElementClosestToPoint(x, y, mask, false);
      // Without a match there is no element to compare with, and indexing with -1 must be avoided,
      // so the probe ends here.
      if (expected < 0) {
        EXPECT_EQ(closest, nullptr);
        continue;
      }
      EXPECT_EQ(distance, std::get<0>(best));
      EXPECT_EQ(closest, &page.getElements().getItem(static_cast<unsigned long>(expected)));
    }
  }
}
