// The render hook: the justification threshold, the extra opportunities of
// ruby and images, the line-breaking answers, emphasis and flipped-mode
// geometry, and decorations merged into aligned lines (checked on the pixel
// rows cairo paints).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "hooks/CJKLanguageOptions.h"
#include "hooks/RenderHelperImpl.h"
#include "platform/webengine/Frame.h"

namespace {

using namespace WebCore;

// Checks RenderHelperImpl by feeding it language options, widths and flags, then comparing both
// the returned answers and the arguments it updates in place. PreProcessPunctuation gets its
// language through the static Frame::languageOptions, so tests that touch that pointer must clear
// it again before their local options go away. The decoration tests pass the pieces of a line one
// by one to handleAlignedDecoration, while a DecorationLine carries the pending stroke from call
// to call. The last piece is announced by a false final argument, after which the line must have
// been drawn and nothing may stay pending. PaintedCanvas then tells how many strokes were made and
// which pixels they reached.
TEST(RenderHelperJustification, ThresholdByLanguage) {
  LanguageOptions neutral("");
  EnglishLanguageOptions english("en");
  JapaneseLanguageOptions japanese("ja");
  ChineseLanguageOptions chinese("zh");
  // Widths are filled out of 100, so the rows bracket each language's limit: English changes its
  // answer between 60 and 70, Japanese and Chinese between 75 and 85. Neutral options justify any
  // line in the table that is not empty.
  const struct {
    const LanguageOptions* options;
    float filled;
    bool justified;
  } cases[] = {
      {&english, 70, true},  {&english, 60, false},  {&english, 100, true},
      {&japanese, 85, true}, {&japanese, 75, false}, {&chinese, 85, true},
      {&chinese, 75, false}, {&neutral, 0, false},   {&neutral, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filled);
    EXPECT_EQ(RenderHelperImpl::shouldJustify(*c.options, 100, c.filled), c.justified);
  }
  // With no available width there is no ratio to take, and the answer must be a plain false.
  EXPECT_FALSE(RenderHelperImpl::shouldJustify(english, 0, 0));
}

TEST(RenderHelperJustification, FinalHangingMarkIsLeftOut) {
  JapaneseLanguageOptions japanese("ja");
  EnglishLanguageOptions english("en");
  // Overflowing by the final full stop only: measured without it.
  EXPECT_FLOAT_EQ(RenderHelperImpl::widthBeforeJustifying(japanese, 0x3002, 10, 100, 105), 95);
  // At exactly 100 of 100 the line does not overflow, so the full stop keeps its width. Only an
  // overflowing line ending in a mark that may hang is shortened: 105 - 10 = 95 in the case above.
  EXPECT_FLOAT_EQ(RenderHelperImpl::widthBeforeJustifying(japanese, 0x3002, 10, 100, 100), 100);
  // An ideograph cannot hang, so the overflow stays in the measure; the next case shows that
  // English lets no mark hang, not even the same full stop.
  EXPECT_FLOAT_EQ(RenderHelperImpl::widthBeforeJustifying(japanese, 0x4EBA, 10, 100, 105), 105);
  EXPECT_FLOAT_EQ(RenderHelperImpl::widthBeforeJustifying(english, 0x3002, 10, 100, 105), 105);
}

TEST(RenderHelperJustification, RubyAndImageShareTheFreeSpace) {
  JapaneseLanguageOptions japanese("ja");
  EnglishLanguageOptions english("en");
  std::vector<unsigned> opportunities;
  unsigned total = 0;
  bool extra = false;
  // Only a ruby or image run (the first flag) in justified text counts. Of the four calls the
  // third fails on the flag and the fourth on LEFT, which leaves two entries of 1 and a total of
  // 2.
  RenderHelperImpl::addExtraOpportunity(japanese, true, JUSTIFY, extra, opportunities, total);
  RenderHelperImpl::addExtraOpportunity(japanese, true, JUSTIFY, extra, opportunities, total);
  RenderHelperImpl::addExtraOpportunity(japanese, false, JUSTIFY, extra, opportunities, total);
  RenderHelperImpl::addExtraOpportunity(japanese, true, LEFT, extra, opportunities, total);
  EXPECT_TRUE(extra);
  EXPECT_EQ(opportunities, std::vector<unsigned>({1, 1}));
  EXPECT_EQ(total, 2u);
  unsigned long index = 0;
  float width = 80, share = 0;
  // Each share is the free space divided by the opportunities still open, and width, total and
  // index move on with it. Here (100 - 80) / 2 = 10 takes width to 90; the next call gives (100 -
  // 90) / 1 = 10 and fills the line exactly. The answer turns false on the call that uses up the
  // last opportunity.
  EXPECT_TRUE(RenderHelperImpl::shareExtraSpace(japanese, true, opportunities, total, index, 100,
                                                width, share));
  EXPECT_FLOAT_EQ(share, 10);
  EXPECT_FLOAT_EQ(width, 90);
  EXPECT_FALSE(RenderHelperImpl::shareExtraSpace(japanese, true, opportunities, total, index, 100,
                                                 width, share));
  EXPECT_FLOAT_EQ(share, 10);
  EXPECT_FLOAT_EQ(width, 100);
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(index, 2u);
  // Past the counted opportunities nothing is read or shared.
  EXPECT_FALSE(RenderHelperImpl::shareExtraSpace(japanese, true, opportunities, total, index, 100,
                                                 width, share));
  EXPECT_FLOAT_EQ(share, 0);
  // Other runs, and languages without extra cases, change nothing.
  EXPECT_TRUE(RenderHelperImpl::shareExtraSpace(japanese, false, opportunities, total, index, 100,
                                                width, share));
  std::vector<unsigned> none;
  unsigned noneTotal = 0;
  extra = false;
  RenderHelperImpl::addExtraOpportunity(english, true, JUSTIFY, extra, none, noneTotal);
  EXPECT_FALSE(extra);
  EXPECT_TRUE(none.empty());
  // The earlier calls left index at 2; it starts over here for the empty list.
  index = 0;
  EXPECT_TRUE(
      RenderHelperImpl::shareExtraSpace(english, true, none, noneTotal, index, 100, width, share));
}

class RenderHelperLines : public testing::Test {
 protected:
  // The tests point this static at options on their own stack. The hook takes back only options it
  // published itself, so the pointer has to be cleared here or it would outlive them.
  void TearDown() override { Frame::languageOptions = nullptr; }
};

TEST_F(RenderHelperLines, NextLineCheckAndChinesePunctuation) {
  RenderHelperImpl hook;
  for (const auto& [c, want] : std::vector<std::pair<UChar, bool>>{{'.', true},
                                                                   {',', true},
                                                                   {0x3002, false},
                                                                   {';', false},
                                                                   {'a', false},
                                                                   {0xFF0C, false}}) {
    // Starting from the opposite answer proves that NextLineCheck writes the result in both
    // directions, rather than leaving a lucky initial value.
    bool result = !want;
    hook.NextLineCheck(c, result);
    EXPECT_EQ(result, want) << std::hex << static_cast<int>(c);
  }
  ChineseLanguageOptions chinese("zh");
  JapaneseLanguageOptions japanese("ja");
  const struct {
    const LanguageOptions* options;
    UChar current, next;
    bool found;
  } cases[] = {
      {&chinese, 0x3002, 0x4EBA, true},   // a full stop may not start a line
      {&chinese, 0xFF0C, 0x4EBA, true},   // nor a full-width comma, in Chinese
      {&chinese, 0x4EBA, 0x201C, true},   // an opening quote may not end one
      {&chinese, 0x201C, 0x201C, false},  // ... but after another the break is already refused
      {&chinese, 0x4EBA, 0x4EBA, false}, {&japanese, 0x3002, 0x4EBA, false},  // Chinese only
  };
  for (const auto& c : cases) {
    // PreProcessPunctuation has no options parameter, so the case's language is handed over
    // through the static. The cast is needed because the static points to non-const options.
    Frame::languageOptions = const_cast<LanguageOptions*>(c.options);
    bool found = false;
    // A position of -1 must survive when no break is found; otherwise the hook stores the 7 it was
    // given.
    int position = -1;
    hook.PreProcessPunctuation(c.current, c.next, 7, found, position);
    EXPECT_EQ(found, c.found) << std::hex << int(c.current) << " " << int(c.next);
    EXPECT_EQ(position, c.found ? 7 : -1);
  }
}

TEST_F(RenderHelperLines, NextLineAnswers) {
  JapaneseLanguageOptions japanese("ja");
  EnglishLanguageOptions english("en");
  // In the calls below the three flags stand for a hang already pending, the digit rule and an
  // enclosing border. The last two numbers are the width used so far and the width available.
  NextLineAnswer a =
      RenderHelperImpl::nextLineProcess(japanese, 0x3063, false, false, false, 50, 100);
  EXPECT_FALSE(a.canStart);  // small tsu
  EXPECT_TRUE(a.canEnd);
  // An opening corner bracket is the reverse of the small tsu: it may start a line but may not end
  // one.
  a = RenderHelperImpl::nextLineProcess(japanese, 0x300C, false, false, false, 50, 100);
  EXPECT_TRUE(a.canStart);
  EXPECT_FALSE(a.canEnd);
  a = RenderHelperImpl::nextLineProcess(english, '5', false, true, false, 50, 100);
  EXPECT_FALSE(a.canStart);  // the digit rule
  a = RenderHelperImpl::nextLineProcess(english, '5', true, false, false, 50, 100);
  EXPECT_TRUE(a.canStart);
  EXPECT_TRUE(a.moveBreakToPosition);  // a pending hang ends before a character that may start
  EXPECT_FALSE(a.hanging);
  // The full stop may not start a line, so the pending hang goes on instead of ending before it.
  a = RenderHelperImpl::nextLineProcess(japanese, 0x3002, true, false, false, 100, 100);
  EXPECT_FALSE(a.moveBreakToPosition);
  EXPECT_TRUE(a.hanging);
  // Hanging begins only once the width reaches the available 100; at 99 the mark is still treated
  // as ordinary.
  a = RenderHelperImpl::nextLineProcess(japanese, 0x3002, false, false, false, 99, 100);
  EXPECT_FALSE(a.hanging);
  a = RenderHelperImpl::nextLineProcess(japanese, 0x3002, false, false, true, 100, 100);
  EXPECT_FALSE(a.hanging);  // not inside a border
  a = RenderHelperImpl::nextLineProcess(english, 0x3002, false, false, false, 100, 100);
  EXPECT_FALSE(a.hanging);

  float width = 40, pending = 15;
  bool force = false, committed = false;
  // 40 + 15 = 55 fits in 100, so the pending part moves into width and is zeroed, which keeps it
  // from being added twice.
  EXPECT_TRUE(RenderHelperImpl::commitPendingWidth(width, pending, 100, force, committed, true));
  EXPECT_FLOAT_EQ(width, 55);
  EXPECT_FLOAT_EQ(pending, 0);
  EXPECT_TRUE(committed);
  width = 120, pending = 5, committed = false;
  EXPECT_FALSE(RenderHelperImpl::commitPendingWidth(width, pending, 100, force, committed, true));
  // Force lets a line that is already too wide take its pending width once; the commit clears the
  // flag, so later text is measured normally again.
  force = true;
  EXPECT_TRUE(RenderHelperImpl::commitPendingWidth(width, pending, 100, force, committed, true));
  EXPECT_FALSE(force);
  EXPECT_FALSE(RenderHelperImpl::commitPendingWidth(width, pending, 100, force, committed, false));
  width = 10, pending = 5;
  // Pending width is not committed before text whose first character may not start a line, nor
  // before empty text; width therefore stays 10 until the ideograph makes it 10 + 5 = 15.
  EXPECT_FALSE(RenderHelperImpl::commitBeforeText(japanese, u"\u3002\u4EBA", 2, width, pending));
  EXPECT_FALSE(RenderHelperImpl::commitBeforeText(japanese, u"", 0, width, pending));
  EXPECT_FLOAT_EQ(width, 10);
  EXPECT_TRUE(RenderHelperImpl::commitBeforeText(japanese, u"\u4EBA", 1, width, pending));
  EXPECT_FLOAT_EQ(width, 15);
  EXPECT_TRUE(RenderHelperImpl::breakAfterPosition(1, true));
  EXPECT_FALSE(RenderHelperImpl::breakAfterPosition(0, true));
}

TEST(RenderHelperGeometry, EmphasisFlippedRectsAndHeights) {
  const struct {
    int alignment;
    bool dot, horizontal;
    float moved;
  } cases[] = {{0, true, true, 0}, {1, false, true, 4}, {2, false, true, 8},
               {1, true, true, 6}, {2, true, false, 8}, {3, true, true, 0}};
  for (const auto& c : cases) {
    // A start other than zero shows that the shift is added to x. Of the 8 passed in, alignment 1
    // moves by half, or by 6 for a dot in horizontal text; alignment 2 moves by all of it, and 0
    // and 3 by nothing.
    float x = 100;
    RenderHelperImpl::alignEmphasisOrigin(c.alignment, c.dot, c.horizontal, 8, x);
    EXPECT_FLOAT_EQ(x - 100, c.moved) << c.alignment << c.dot << c.horizontal;
  }
  // The mark sits at 20 + 16, raised by half of what the third argument exceeds the fourth: (30 -
  // 20) / 2 = 5. When it is the smaller one, as in the next call, nothing is subtracted.
  DecorationPoint p = RenderHelperImpl::combinedEmphasisOrigin({10, 20}, 16, 30, 20);
  EXPECT_FLOAT_EQ(p.y, 20 + 16 - 5);
  p = RenderHelperImpl::combinedEmphasisOrigin({10, 20}, 16, 20, 30);
  EXPECT_FLOAT_EQ(p.y, 36);
  // The x is counted back from the flipped extent, 500 - 20.5 - 24.2 = 455.3, and cut to 455 only
  // after the subtraction; cutting each term first would give 456. The y is 10 + 30.7 = 40.7, cut
  // to 40 and not rounded up.
  const IntRect r = RenderHelperImpl::flippedLineBoxRect(500, 10, 20.5f, 30.7f, 100.9f, 24.2f);
  EXPECT_EQ(r.x, 455);
  EXPECT_EQ(r.y, 40);
  EXPECT_EQ(r.width, 100);
  EXPECT_EQ(r.height, 24);
  JapaneseLanguageOptions japanese("ja");
  EnglishLanguageOptions english("en");
  int height = 0;
  EXPECT_FALSE(RenderHelperImpl::decorationHeight(english, true, 20, 19.4f, height));
  // The flag picks which of the two heights is used, and the fraction is dropped: 23.5 gives 23
  // and 19.4 gives 19. English declines.
  EXPECT_TRUE(RenderHelperImpl::decorationHeight(japanese, true, 23.5f, 19.4f, height));
  EXPECT_EQ(height, 23);
  EXPECT_TRUE(RenderHelperImpl::decorationHeight(japanese, false, 23.5f, 19.4f, height));
  EXPECT_EQ(height, 19);
  // The box starts at (10, 20) and is 30 wide and 40 high. Horizontally the underline lies one
  // pixel below it, 20 + 40 + 1 = 61, and the line-through at 20 + 20 = 40. Vertically the
  // underline lies one pixel left of it, at 9, the overline on its right edge, at 40, and the
  // length is the box's height.
  const struct {
    ETextDecoration decoration;
    bool horizontal;
    float x, y, length;
  } images[] = {{UNDERLINE, true, 10, 61, 30},    {OVERLINE, true, 10, 20, 30},
                {LINE_THROUGH, true, 10, 40, 30}, {UNDERLINE, false, 9, 20, 40},
                {OVERLINE, false, 40, 20, 40},    {LINE_THROUGH, false, 25, 20, 40}};
  for (const auto& c : images) {
    const ImageDecoration d =
        RenderHelperImpl::imageDecoration(c.decoration, c.horizontal, {10, 20}, 30, 40);
    EXPECT_FLOAT_EQ(d.start.x, c.x) << c.decoration << c.horizontal;
    EXPECT_FLOAT_EQ(d.start.y, c.y) << c.decoration << c.horizontal;
    EXPECT_FLOAT_EQ(d.size.width, c.length);
    // The length is carried in size.width for vertical decorations too, so size.height stays zero.
    EXPECT_FLOAT_EQ(d.size.height, 0);
  }
}

TEST(RenderHelperDecorations, MergeableTransforms) {
  // cairo_matrix_t lists xx, yx, xy, yy, then the translation. Uniform scales and quarter turns
  // either way qualify, whatever the translation; an uneven scale, a 45 degree turn and a skew do
  // not.
  const struct {
    cairo_matrix_t m;
    bool mergeable;
  } cases[] = {
      {{1, 0, 0, 1, 0, 0}, true},    {{2, 0, 0, 2, 5, 7}, true},
      {{0, 1, -1, 0, 3, 0}, true},   {{0, -2, 2, 0, 0, 0}, true},
      {{2, 0, 0, 1, 0, 0}, false},   {{0.7, 0.7, -0.7, 0.7, 0, 0}, false},
      {{1, 0, 0.3, 1, 0, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isScaledIdentityOrTranslationOrVerticalRotation(c.m), c.mergeable)
        << c.m.xx << " " << c.m.yx << " " << c.m.xy << " " << c.m.yy;
}

// A canvas over a cairo image surface that strokes each decoration one
// pixel wide and counts the lines drawn.
class PaintedCanvas : public DecorationCanvas {
 public:
  PaintedCanvas(int width, int height)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)),
        cr_(cairo_create(surface_)) {
    cairo_set_line_width(cr_, 1);
    // Without antialiasing a pixel is either painted or left at zero, so a one-pixel stroke cannot
    // bleed into the neighbouring rows the tests compare.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  }
  ~PaintedCanvas() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  cairo_t* cr() { return cr_; }
  cairo_matrix_t transform() const override {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return m;
  }
  void setTransform(const cairo_matrix_t& m) override { cairo_set_matrix(cr_, &m); }
  void save() override { cairo_save(cr_); }
  void restore() override { cairo_restore(cr_); }
  void drawLine(DecorationPoint from, DecorationPoint to) override {
    ++lines;
    // Centred on the pixel row (or column) the coordinate names.
    const bool flat = from.y == to.y;
    // At y 24 the stroke is centred on 24.5 and covers 24 to 25, which is row 24 alone; centred on
    // 24 it would straddle two rows.
    cairo_move_to(cr_, from.x + (flat ? 0 : 0.5), from.y + (flat ? 0.5 : 0));
    cairo_line_to(cr_, to.x + (flat ? 0 : 0.5), to.y + (flat ? 0.5 : 0));
    cairo_stroke(cr_);
  }
  // The pixel rows that hold ink, and the columns.
  std::set<int> inkedRows() { return inked(true); }
  std::set<int> inkedColumns() { return inked(false); }

  int lines = 0;

 private:
  std::set<int> inked(bool rows) {
    // cairo may still hold back drawing, so the surface must be flushed before its bytes are read
    // directly.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    // Rows may be padded, so they are stepped by the stride and not by the width.
    const int stride = cairo_image_surface_get_stride(surface_);
    std::set<int> out;
    for (int y = 0; y < cairo_image_surface_get_height(surface_); ++y)
      for (int x = 0; x < cairo_image_surface_get_width(surface_); ++x)
        if (data[y * stride + x]) out.insert(rows ? y : x);
    return out;
  }
  // Must stay declared before cr_: members are initialised in declaration order, and the context
  // is created from this surface.
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Three boxes of one line whose pieces the hook sees one after another.
struct Piece {
  float x, y, length;
};

void paintPieces(PaintedCanvas& canvas, DecorationLine& line, ETextDecoration decoration,
                 const std::vector<Piece>& pieces, int threshold) {
  // The last argument is true while another piece follows. The final false makes the hook draw
  // what it has gathered; without it the merged line would stay pending and never reach the
  // canvas.
  for (size_t i = 0; i < pieces.size(); ++i)
    handleAlignedDecoration(canvas, {pieces[i].x, pieces[i].y}, {pieces[i].length, 0}, line,
                            decoration, true, threshold, i + 1 < pieces.size());
}

TEST(RenderHelperDecorations, UnderlinesMergeAtTheLowerPosition) {
  PaintedCanvas canvas(100, 60);
  DecorationLine line(true);
  // The pieces lie 4 apart, within the threshold, so they join in one stroke at the larger y, 24,
  // running over columns 0 to 59.
  paintPieces(canvas, line, UNDERLINE, {{0, 20, 30}, {30, 24, 30}}, decorationThreshold(16));
  EXPECT_EQ(canvas.lines, 1);
  EXPECT_EQ(canvas.inkedRows(), std::set<int>({24}));
  EXPECT_EQ(*canvas.inkedColumns().begin(), 0);
  EXPECT_EQ(*canvas.inkedColumns().rbegin(), 59);
  EXPECT_FALSE(line.isPending());
}

TEST(RenderHelperDecorations, DistantUnderlinesDrawApart) {
  PaintedCanvas canvas(100, 60);
  DecorationLine line(true);
  // A gap of 20 is beyond the threshold made from -16.7, so each piece keeps its own row.
  paintPieces(canvas, line, UNDERLINE, {{0, 20, 30}, {30, 40, 30}}, decorationThreshold(-16.7f));
  EXPECT_EQ(canvas.lines, 2);
  EXPECT_EQ(canvas.inkedRows(), std::set<int>({20, 40}));
}

TEST(RenderHelperDecorations, OverlineKeepsTheUpperPosition) {
  PaintedCanvas canvas(100, 60);
  DecorationLine line(true);
  // The smallest y wins: 8 replaces 12, and the later 10 does not pull the line down again.
  paintPieces(canvas, line, OVERLINE, {{0, 12, 30}, {30, 8, 30}, {60, 10, 30}}, 16);
  EXPECT_EQ(canvas.lines, 1);
  EXPECT_EQ(canvas.inkedRows(), std::set<int>({8}));
}

TEST(RenderHelperDecorations, LineThroughAtTheMidpoint) {
  PaintedCanvas canvas(100, 60);
  DecorationLine line(true);
  // The outermost positions are 20 and 30, whose midpoint is 25; the third piece at 24 lies
  // between them.
  paintPieces(canvas, line, LINE_THROUGH, {{0, 30, 30}, {30, 20, 30}, {60, 24, 30}}, 16);
  EXPECT_EQ(canvas.lines, 1);
  EXPECT_EQ(canvas.inkedRows(), std::set<int>({25}));
}

TEST(RenderHelperDecorations, NothingMergesUnderARotation) {
  PaintedCanvas canvas(100, 100);
  cairo_translate(canvas.cr(), 50, 10);
  cairo_rotate(canvas.cr(), M_PI / 4);
  DecorationLine line(true);
  // The offset of 4 would merge on an upright canvas; under a 45 degree turn both pieces are drawn
  // at once and none is kept. Lines are counted here because the strokes are slanted and fill no
  // single row.
  paintPieces(canvas, line, UNDERLINE, {{0, 20, 20}, {20, 24, 20}}, 16);
  EXPECT_EQ(canvas.lines, 2);
  EXPECT_FALSE(line.isPending());
}

TEST(RenderHelperDecorations, VerticalUnderlinesKeepTheLeftPosition) {
  // Vertical text: the page turned a quarter clockwise.
  PaintedCanvas canvas(100, 100);
  // Maps a point (x, y) to device (80 - y, x), so text running along x goes down the page.
  cairo_matrix_t turned = {0, 1, -1, 0, 80, 0};
  cairo_set_matrix(canvas.cr(), &turned);
  DecorationLine line(false);
  for (int i = 0; i < 2; ++i)
    handleAlignedDecoration(canvas, {i * 30.0f, i ? 10.0f : 14.0f}, {30, 0}, line, UNDERLINE, false,
                            16, i == 0);
  EXPECT_EQ(canvas.lines, 1);
  // Device x of the two pieces: 80 - 14 = 66 and 80 - 10 = 70; the left one
  // wins, and the line runs down 60 pixels from the first piece's start.
  EXPECT_EQ(canvas.inkedColumns(), std::set<int>({66}));
  EXPECT_EQ(*canvas.inkedRows().begin(), 0);
  EXPECT_EQ(*canvas.inkedRows().rbegin(), 59);
}

TEST(RenderHelperDecorations, HookKeepsOneLinePerDecoration) {
  RenderHelperImpl hook;
  DecorationLine* underline = hook.pendingLine(UNDERLINE);
  // Asserted rather than expected, since the pointer is dereferenced below.
  ASSERT_TRUE(underline);
  // When several decorations are combined, underline is chosen ahead of line-through.
  EXPECT_EQ(hook.pendingLine(static_cast<ETextDecoration>(UNDERLINE | LINE_THROUGH)), underline);
  EXPECT_NE(hook.pendingLine(OVERLINE), underline);
  EXPECT_NE(hook.pendingLine(LINE_THROUGH), hook.pendingLine(OVERLINE));
  EXPECT_EQ(hook.pendingLine(TDNONE), nullptr);
  EXPECT_TRUE(underline->horizontal());
  EXPECT_FALSE(underline->isPending());
}

TEST(RenderHelperOptions, HookPublishesAndTakesBackOnlyItsOwnOptions) {
  // A hook publishes its options only when it finds the pointer empty, so the test has to start
  // from null.
  Frame::languageOptions = nullptr;
  auto first = std::make_unique<RenderHelperImpl>();
  auto second = std::make_unique<RenderHelperImpl>();
  const LanguageOptions* neutral = Frame::languageOptions;
  ASSERT_TRUE(neutral);
  EXPECT_EQ(&RenderHelperImpl::options(), neutral);
  // The second hook found options already in place and does not own them; destroying it must leave
  // the first one's pointer untouched.
  second.reset();
  EXPECT_EQ(Frame::languageOptions, neutral);
  first.reset();
  EXPECT_EQ(Frame::languageOptions, nullptr);
  JapaneseLanguageOptions reader("ja");
  // Options set by someone else must survive a hook's whole life, from construction to
  // destruction.
  Frame::languageOptions = &reader;
  { RenderHelperImpl hook; }
  EXPECT_EQ(Frame::languageOptions, &reader);
  // This test has no fixture to clean up after it, and reader is about to go out of scope.
  Frame::languageOptions = nullptr;
}

}  // namespace
