// The word iterators over ICU's word breaks (one run, and words that run on
// from one run into the next), and the bounding boxes of pieces: the true
// ascent of books laid out as the older readers did, the horizontal
// pieces' widths, and a combined run measured as one block.
#include <gtest/gtest.h>
#include <unicode/brkiter.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WalkerSupport.h"
#include "hooks/BoundingBoxIterator.h"
#include "hooks/WordIterator.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"

namespace walker_test {
namespace {

using Impl = WebCore::RenderTreeAsBElementImpl;

std::unique_ptr<icu::BreakIterator> wordBreaker() {
  UErrorCode status = U_ZERO_ERROR;
  return std::unique_ptr<icu::BreakIterator>(
      icu::BreakIterator::createWordInstance(icu::Locale("en"), status));
}

// The pieces (start, end, split) of each run of text under the multi-run
// iterator, runs given by their lengths.
std::vector<std::vector<std::tuple<int, int, bool>>> multiRunPieces(const std::u16string& text,
                                                                    std::vector<int> runs) {
  auto breaker = wordBreaker();
  Impl::MultiRunWordIterator words(breaker.get());
  words.setText(text.data(), static_cast<int>(text.size()));
  std::vector<std::vector<std::tuple<int, int, bool>>> out;
  int at = 0;
  for (int length : runs) {
    words.selectRun(at, length);
    out.emplace_back();
    int start = words.first();
    for (int end = words.next(); end != -1; start = end, end = words.next())
      out.back().emplace_back(start, end, words.splitWord());
    at += length;
  }
  return out;
}

TEST(WordIterators, OneRunGivesItsBoundariesThenMinusOne) {
  auto breaker = wordBreaker();
  Impl::WordIterator words(breaker.get());
  const std::u16string text = u"Hi, you";
  words.setText(text.data(), static_cast<int>(text.size()));
  std::vector<int> bounds{words.first()};
  for (int b = words.next(); b != -1; b = words.next()) bounds.push_back(b);
  EXPECT_EQ(bounds, (std::vector<int>{0, 2, 3, 4, 7}));
  EXPECT_FALSE(words.splitWord());
  // A new text replaces the old one; no text and no breaker give -1.
  const std::u16string other = u"ok";
  words.setText(other.data(), 2);
  EXPECT_EQ(words.first(), 0);
  EXPECT_EQ(words.next(), 2);
  EXPECT_EQ(words.next(), -1);
  Impl::WordIterator none(nullptr);
  none.setText(other.data(), 2);
  EXPECT_EQ(none.first(), -1);
  EXPECT_EQ(none.next(), -1);
}

TEST(WordIterators, MultiRunSplitsAWordAtTheRunsEnd) {
  using P = std::tuple<int, int, bool>;
  // "de|fgh": the first run ends inside a word.
  EXPECT_EQ(
      multiRunPieces(u"abc defgh", {6, 3}),
      (std::vector<std::vector<P>>{{{0, 3, false}, {3, 4, false}, {4, 6, true}}, {{0, 3, false}}}));
  // A run that ends on a boundary yields its last word and then -1; the
  // next starts cleanly at 0.
  EXPECT_EQ(multiRunPieces(u"abc defgh", {4, 5}),
            (std::vector<std::vector<P>>{{{0, 3, false}, {3, 4, false}}, {{0, 5, false}}}));
  // A word over three runs.
  EXPECT_EQ(multiRunPieces(u"abcdef", {2, 2, 2}),
            (std::vector<std::vector<P>>{{{0, 2, true}}, {{0, 2, true}}, {{0, 2, false}}}));
}

class BoundingBoxes : public WithHooks<::testing::Test> {};

const WebCore::InlineTextBox* firstBoxOf(const WalkedPage& page, const char* id) {
  WebCore::Element* element = page.document()->getElementById(WebCore::fromUTF8(id));
  WebCore::RenderObject* root = page.frame->view()->renderView();
  for (WebCore::RenderObject* o = root; o; o = o->nextInPreOrder(root))
    if (o->isText() && o->node() && o->node()->parentNode() == element)
      return static_cast<WebCore::RenderText*>(o)->firstTextBox();
  return nullptr;
}

TEST_F(BoundingBoxes, TrueAscentHalvesCapHeightAndAscent) {
  const WalkedPage page = layOutPage(
      "<body style=\"margin:0\"><p id=p style=\"font:20px DejaVu Sans\">Ab</p></body>", "en");
  const WebCore::InlineTextBox* box = firstBoxOf(page, "p");
  ASSERT_NE(box, nullptr);
  // The font the box measures with, given ascent 12 and cap height 9.4.
  const WebCore::Font font(WebCore::FontDescription::fromStyle(box->renderer()->style()));
  auto& metrics = const_cast<WebCore::SimpleFontData*>(font.primaryFont())->mutableFontMetrics();
  const WebCore::FontMetrics saved = metrics;
  metrics.ascent = 12;
  metrics.capHeight = 9.4f;
  auto iterator = Impl::BoundingBoxIterator::create(*box, page.options.get());
  EXPECT_EQ(iterator->calculateTrueAscent(page.options.get()), 10);
  iterator->advance(0, 1);
  const int top = static_cast<int>(box->y());
  EXPECT_EQ(iterator->y(), top + 2);
  EXPECT_EQ(iterator->height(), 10 + metrics.descent);
  metrics = saved;
}

TEST_F(BoundingBoxes, PiecesOfAHorizontalRunFollowTheWidths) {
  const WalkedPage page = layOutPage(
      "<body style=\"margin:0\"><p id=p style=\"font:16px DejaVu Sans Mono;margin:0;"
      "padding-left:7px\">abcd</p></body>",
      "en");
  const WebCore::InlineTextBox* box = firstBoxOf(page, "p");
  ASSERT_NE(box, nullptr);
  auto iterator = Impl::BoundingBoxIterator::create(*box, page.options.get());
  EXPECT_EQ(iterator->writingMode(), 0);
  EXPECT_EQ(iterator->length(), 4);
  const WebCore::Font font(WebCore::FontDescription::fromStyle(box->renderer()->style()));
  const float advance = font.width(WebCore::TextRun{u"a", 1});
  iterator->advance(0, 1);
  EXPECT_EQ(iterator->x(), 7);
  EXPECT_EQ(iterator->width(), static_cast<int>(advance));
  iterator->advance(2, 4);
  EXPECT_EQ(iterator->x(), static_cast<int>(7 + 2 * advance));
  EXPECT_EQ(iterator->width(), static_cast<int>(2 * advance));
}

// The pieces of a first line follow the widths of its ::first-line style
// (they took the paragraph's own widths).
TEST_F(BoundingBoxes, PiecesOfAFirstLineFollowItsStylesWidths) {
  const WalkedPage page = layOutPage(
      "<body style=\"margin:0\"><style>p::first-line{font-size:32px}</style>"
      "<p id=p style=\"font:16px DejaVu Sans Mono;margin:0\">abcd</p></body>",
      "en");
  const WebCore::InlineTextBox* box = firstBoxOf(page, "p");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isFirstLineStyle());
  auto iterator = Impl::BoundingBoxIterator::create(*box, page.options.get());
  const WebCore::Font font(WebCore::FontDescription::fromStyle(box->renderer()->firstLineStyle()));
  const float advance = font.width(WebCore::TextRun{u"a", 1});
  iterator->advance(2, 4);
  EXPECT_EQ(iterator->x(), static_cast<int>(2 * advance));
  EXPECT_EQ(iterator->width(), static_cast<int>(2 * advance));
}

// A line below a block of fractional height starts between two pixels:
// the pieces are placed from the top pagination gives the line (rounded),
// so the line lies on the page that pagination starts with it.
TEST_F(BoundingBoxes, ALineBetweenTwoPixelsTakesItsRoundedTop) {
  struct Case {
    const char* above;
    int top;
  };
  for (const Case& c : {Case{"10.6px", 11}, Case{"10.4px", 10}, Case{"10px", 10}}) {
    const WalkedPage page =
        layOutPage(std::string("<body style=\"margin:0\"><div style=\"height:") + c.above +
                       "\"></div><p id=p style=\"font:20px DejaVu Sans;"
                       "font-style:italic;margin:0\">Ab</p></body>",
                   "en");
    const WebCore::InlineTextBox* box = firstBoxOf(page, "p");
    ASSERT_NE(box, nullptr) << c.above;
    auto iterator = Impl::BoundingBoxIterator::create(*box, page.options.get());
    iterator->advance(0, 2);
    EXPECT_EQ(WebCore::pageRectOfTextBox(*box).y, c.top) << c.above;
    // The glyphs' top lies the font's ascent less its true ascent lower.
    const WebCore::Font font(WebCore::FontDescription::fromStyle(box->renderer()->style()));
    const int shift = font.fontMetrics().ascent - iterator->calculateTrueAscent(page.options.get());
    EXPECT_EQ(iterator->y(), c.top + shift) << c.above;
  }
}

}  // namespace
}  // namespace walker_test
