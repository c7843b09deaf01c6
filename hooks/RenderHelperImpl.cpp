/*
 * Applies the language options of the hook's document at the engine's line layout, line breaking
 * and painting points. Many slots only unpack engine objects, hand plain values to static
 * functions that hold the rules, and write the answers back through reference parameters or onto a
 * box. Justification runs in steps: the line is tested against the threshold, ruby and images add
 * opportunities, and the free space is then shared out by an index that walks the same list in
 * order. The document, the substitution colours and the three pending decoration lines last from
 * one call to the next.
 */
#include "hooks/RenderHelperImpl.h"

#include <unicode/uchar.h>

#include <cmath>

#include "platform/webengine/Document.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/WidthIterator.h"

namespace WebCore {

RenderHelperImpl::RenderHelperImpl() = default;

namespace {

// The last unit of run [start, stop) of a text as its style's font measures
// it within the run.
float lastCharacterWidth(const RenderText& text, const BidiRun& run, bool firstLine) {
  const String& chars = text.text();
  // The run must hold at least one unit: for an empty one, length - 1 would wrap around, as both
  // are unsigned. RenderBlockLineLayoutPreProcess checks this before it calls.
  const unsigned length = run.stop - run.start;
  const Font font(FontDescription::fromStyle(firstLine ? text.firstLineStyle() : text.style()));
  WidthIterator it(&font, TextRun{chars.data() + run.start, length});
  // The width is the difference of two running totals: 84 before the last unit and 100 after it
  // give 16.
  it.advance(length - 1, nullptr);
  const float before = it.runWidthSoFar();
  it.advance(length, nullptr);
  return it.runWidthSoFar() - before;
}

// A null object counts as having no border, so it does not keep a mark from hanging in
// nextLineProcess.
bool hasBorder(const RenderObject* object) {
  if (!object) return false;
  const RenderStyle& style = object->style();
  for (CSSPropertyID side : {CSSPropertyBorderTopWidth, CSSPropertyBorderRightWidth,
                             CSSPropertyBorderBottomWidth, CSSPropertyBorderLeftWidth})
    if (style.borderWidth(side) > 0) return true;
  return false;
}

// The objects that take extra justification space: ruby runs and images.
bool isRubyOrImage(const BidiRun* run) {
  return run && run->object && (run->object->isReplaced() || run->object->isRubyRun());
}

}  // namespace

Color RenderHelperImpl::PreprocessTextColor(const Color& color) const {
  return substituteColors_ ? textColor_ : color;
}

Color RenderHelperImpl::PreprocessBackgroundColor(const Color& color) const {
  return substituteColors_ ? backgroundColor_ : color;
}

// The colours are stored even when substitute is false, but the two Preprocess methods then hand
// back what they are given.
void RenderHelperImpl::setPreprocessedRenderColor(const Color& text, const Color& background,
                                                  bool substitute) {
  textColor_ = text;
  backgroundColor_ = background;
  substituteColors_ = substitute;
}

// Looked up on each call and not cached, so a document given to setDocument later takes effect at
// the next slot call.
const LanguageOptions& RenderHelperImpl::documentOptions() const {
  return hookLanguageOptions(nullptr, document_ ? document_->languageOptions() : nullptr);
}

void RenderHelperImpl::RenderBlockLineLayoutPreProcess(const RenderBlock* block,
                                                       const BidiRun* lastRun, bool firstLine,
                                                       float availableWidth, float& totalWidth,
                                                       bool& justify) const {
  // The answer stands at true for the early return below: a line with no last run, or one inside a
  // ruby base or ruby text, is not held to the threshold.
  justify = true;
  if (!lastRun || (block && (block->isRubyBase() || block->isRubyText()))) return;
  const LanguageOptions& o = documentOptions();
  const auto* text = lastRun->object && lastRun->object->isText()
                         ? static_cast<const RenderText*>(lastRun->object)
                         : nullptr;
  // These bounds make both the read at stop - 1 and the measuring of the last unit valid.
  if (text && lastRun->stop > lastRun->start && lastRun->stop <= text->text().size()) {
    const UChar last = text->text()[lastRun->stop - 1];
    if (o.isHangingPunctuation(last) && totalWidth > availableWidth)
      totalWidth -= lastCharacterWidth(*text, *lastRun, firstLine);
  }
  // totalWidth is the caller's own variable, so a width reduced for a hanging mark also goes back
  // to the engine. With 300 available, a total of 308 and a mark of 16, it returns as 292 and the
  // free share is 8 / 300.
  justify = shouldJustify(o, availableWidth, totalWidth);
}

void RenderHelperImpl::RenderBlockLineLayoutProcess(const BidiRun* run, ETextAlign align,
                                                    bool& extraCases,
                                                    std::vector<unsigned>& opportunities,
                                                    unsigned& totalOpportunities) {
  addExtraOpportunity(documentOptions(), isRubyOrImage(run), align, extraCases, opportunities,
                      totalOpportunities);
}

bool RenderHelperImpl::RenderBlockLineLayoutPostProcess(
    BidiRun* run, std::vector<unsigned>& opportunities, unsigned& totalOpportunities,
    unsigned long& index, const float& availableWidth, float& totalWidth) {
  float share = 0;
  const bool more = shareExtraSpace(documentOptions(), isRubyOrImage(run), opportunities,
                                    totalOpportunities, index, availableWidth, totalWidth, share);
  // The box grows by exactly what shareExtraSpace has added to totalWidth. A run without a box
  // still uses up its opportunity and its share of the width.
  if (share != 0 && run->box) run->box->setLogicalWidth(run->box->logicalWidth() + share);
  return more;
}

void RenderHelperImpl::NextLinePreProcess(float& width, float& pendingWidth, float availableWidth,
                                          bool& force, bool& committed, bool enabled,
                                          InlineIterator* lineBreak, RenderObject* object) {
  // The commit comes first in the condition, so the widths are updated even when there is no line
  // break to move.
  if (commitPendingWidth(width, pendingWidth, availableWidth, force, committed, enabled) &&
      lineBreak)
    lineBreak->moveToStartOf(object);
}

void RenderHelperImpl::NextLineProcess(UChar c, bool& canStart, bool& canEnd, bool& hanging,
                                       bool digitRule, InlineIterator* lineBreak,
                                       RenderObject* object, int position, int nextBreakable,
                                       float lineWidth, float availableWidth) {
  // The incoming hanging flag is the state left before this character; it is read here and
  // replaced below by the answer for c.
  const NextLineAnswer answer = nextLineProcess(documentOptions(), c, hanging, digitRule,
                                                hasBorder(object), lineWidth, availableWidth);
  canStart = answer.canStart;
  canEnd = answer.canEnd;
  if (answer.moveBreakToPosition && lineBreak)
    lineBreak->moveTo(object, static_cast<unsigned>(position), nextBreakable);
  hanging = answer.hanging;
}

void RenderHelperImpl::NextLinePostProcess(float width, bool enabled, InlineIterator* lineBreak,
                                           RenderObject* object, int position, int nextBreakable) {
  // The break goes behind the current character: at position 7 it moves to 8.
  if (breakAfterPosition(width, enabled) && lineBreak)
    lineBreak->moveTo(object, static_cast<unsigned>(position + 1), nextBreakable);
}

void RenderHelperImpl::NextLineTest(RenderObject* object, float& width, float& pendingWidth,
                                    InlineIterator* lineBreak) {
  if (object && object->isText()) {
    const String& text = static_cast<const RenderText*>(object)->text();
    // A text whose first character may not start a line leaves the widths and the line break as
    // they were, so it stays joined to what precedes it.
    if (!commitBeforeText(documentOptions(), text.data(), static_cast<unsigned>(text.size()), width,
                          pendingWidth))
      return;
  } else {
    // Anything that is not text, a null object included, commits its pending width without a test.
    width += pendingWidth;
    pendingWidth = 0;
  }
  if (lineBreak) lineBreak->moveToStartOf(object);
}

void RenderHelperImpl::PreProcessPunctuation(const UChar& current, const UChar& next,
                                             unsigned position, bool& found,
                                             int& foundPosition) const {
  const LanguageOptions& o = documentOptions();
  // For other languages, and when the test below fails, found and foundPosition keep the values
  // the caller put in them.
  if (!o.isChinese()) return;
  // The second half looks one character ahead: if next may not end a line but current may, the
  // position of current is reported. Where current may not end a line either, as with two opening
  // brackets in a row, this half reports nothing.
  if (!o.canStartLine(current) || (!o.canEndLine(next) && o.canEndLine(current))) {
    found = true;
    foundPosition = static_cast<int>(position);
  }
}

void RenderHelperImpl::NextLineCheck(UChar c, bool& result) {
  result = c == '.' || c == ',';
}

// RenderBlockLineLayoutPreProcess writes out the same rule itself, so that it measures the mark
// only when the line overflows. A change to one has to be made in both.
float RenderHelperImpl::widthBeforeJustifying(const LanguageOptions& options, UChar lastCharacter,
                                              float lastWidth, float availableWidth,
                                              float totalWidth) {
  if (options.isHangingPunctuation(lastCharacter) && totalWidth > availableWidth)
    return totalWidth - lastWidth;
  return totalWidth;
}

bool RenderHelperImpl::shouldJustify(const LanguageOptions& options, float availableWidth,
                                     float totalWidth) {
  // A line with no room has no free share to measure.
  if (!(availableWidth > 0)) return false;
  // The free share is a fraction of the available width: 400 available and 380 used give 0.05, and
  // the line is justified if the threshold is greater than that. An overfull line has a negative
  // share, which any threshold of zero or more exceeds.
  return options.justificationThresholdPercent() > (availableWidth - totalWidth) / availableWidth;
}

void RenderHelperImpl::addExtraOpportunity(const LanguageOptions& options, bool rubyOrImage,
                                           ETextAlign align, bool& extraCases,
                                           std::vector<unsigned>& opportunities,
                                           unsigned& totalOpportunities) {
  if (!options.hasExtraJustificationCases() || !rubyOrImage || align != JUSTIFY) return;
  extraCases = true;
  // The list entry and the total must rise together, because shareExtraSpace divides one by the
  // other.
  opportunities.push_back(1);
  ++totalOpportunities;
}

bool RenderHelperImpl::shareExtraSpace(const LanguageOptions& options, bool rubyOrImage,
                                       std::vector<unsigned>& opportunities,
                                       unsigned& totalOpportunities, unsigned long& index,
                                       float availableWidth, float& totalWidth, float& share) {
  share = 0;
  // Returning true here means carry on: a run that takes no extra space leaves the index and the
  // counts alone.
  if (!options.hasExtraJustificationCases() || !rubyOrImage) return true;
  // An index past the opportunities counted for the line, or none left,
  // gives no share.
  if (index >= opportunities.size() || totalOpportunities == 0) return totalOpportunities != 0;
  const unsigned n = opportunities[index++];
  // Each share is taken from what is still free, over the opportunities still left. With 300
  // available, 270 used and opportunities 2 and 1, the first share is 30 * 2 / 3 = 20, the second
  // 10 * 1 / 1 = 10, and the line ends at 300. For this, totalWidth and totalOpportunities must
  // both be updated after every share.
  share = (availableWidth - totalWidth) * static_cast<float>(n) /
          static_cast<float>(totalOpportunities);
  totalWidth += share;
  // Subtracting no more than is left keeps the unsigned total from wrapping around when an entry
  // exceeds it.
  totalOpportunities -= n < totalOpportunities ? n : totalOpportunities;
  return totalOpportunities != 0;
}

bool RenderHelperImpl::commitPendingWidth(float& width, float& pendingWidth, float availableWidth,
                                          bool& force, bool& committed, bool enabled) {
  // The test uses the width before the pending part is added: with 100 available, 90 committed and
  // 20 pending, the commit goes through and width becomes 110. A refusal changes nothing.
  if (!enabled || !(availableWidth >= width || force)) return false;
  width += pendingWidth;
  pendingWidth = 0;
  committed = true;
  // A forced commit is good for one use, while committed is set here and not cleared.
  force = false;
  return true;
}

NextLineAnswer RenderHelperImpl::nextLineProcess(const LanguageOptions& options, UChar c,
                                                 bool hanging, bool digitRule, bool hasBorder,
                                                 float lineWidth, float availableWidth) {
  NextLineAnswer answer;
  answer.canEnd = options.canEndLine(c);
  // The digit rule bars every Unicode decimal digit from starting a line, full-width ones
  // included, as u_isdigit is not limited to ASCII.
  answer.canStart = options.canStartLine(c) && !(digitRule && u_isdigit(c));
  // This reads the flag passed in, which concerns an earlier mark; answer.hanging below concerns c
  // itself.
  answer.moveBreakToPosition = hanging && answer.canStart;
  answer.hanging = false;
  // A mark hangs only once the line is full, a width exactly equal to the available one included,
  // and not when its object has a border.
  if (options.hangingPunctuation() && options.isHangingPunctuation(c) && !hasBorder)
    answer.hanging = lineWidth >= availableWidth;
  return answer;
}

bool RenderHelperImpl::commitBeforeText(const LanguageOptions& options, const UChar* text,
                                        unsigned length, float& width, float& pendingWidth) {
  // Only the first UTF-16 unit is looked at. An empty text or a refused character leaves both
  // widths untouched.
  if (!text || length == 0 || !options.canStartLine(text[0])) return false;
  width += pendingWidth;
  pendingWidth = 0;
  return true;
}

DecorationPoint RenderHelperImpl::combinedEmphasisOrigin(DecorationPoint textOrigin, float ascent,
                                                         float boxWidth, float boxHeight) {
  // Half of what the box is wider than high is taken off the y position, rounded up: a box 45 wide
  // and 20 high gives 12.5, so 13. A box no wider than it is high gives zero or less, which the
  // next line ignores.
  const float overhang = std::ceil((boxWidth - boxHeight) / 2);
  return {textOrigin.x, textOrigin.y + ascent - (overhang > 0 ? overhang : 0)};
}

void RenderHelperImpl::alignEmphasisOrigin(int alignment, bool dotMark, bool horizontal,
                                           float xHeight, float& originX) {
  // Alignments other than 1 and 2 return before the dot adjustment, so their origin does not move
  // at all.
  if (alignment == 1)
    originX += xHeight / 2;
  else if (alignment == 2)
    originX += xHeight;
  else
    return;
  // Added on top of the alignment: with an x-height of 8 and alignment 1, a dot in horizontal text
  // moves by 4 + 2 = 6.
  if (dotMark && horizontal) originX += xHeight / 4;
}

IntRect RenderHelperImpl::flippedLineBoxRect(int tx, int ty, float boxX, float boxY,
                                             float logicalWidth, float logicalHeight) {
  return IntRect{static_cast<int>(tx - boxX - logicalHeight), static_cast<int>(ty + boxY),
                 static_cast<int>(logicalWidth), static_cast<int>(logicalHeight)};
}

bool RenderHelperImpl::decorationHeight(const LanguageOptions& options, bool horizontal,
                                        float fontHeight, float cjkWidth, int& height) {
  if (!options.textDecorationAtHeight()) return false;
  height = static_cast<int>(fontHeight);
  // A CJK width of zero counts as not known, and vertical text then keeps the font's height. Both
  // values lose their fraction, so 23.7 becomes 23.
  if (!horizontal && cjkWidth != 0) height = static_cast<int>(cjkWidth);
  return true;
}

ImageDecoration RenderHelperImpl::imageDecoration(ETextDecoration decoration, bool horizontal,
                                                  DecorationPoint origin, float w, float h) {
  ImageDecoration d;
  // The size's width holds the length in both modes, the image's width in horizontal text and its
  // height in vertical; the size's height stays zero.
  d.size = {horizontal ? w : h, 0};
  // This start stands for a horizontal overline. For a horizontal image 60 high at (10, 20), the
  // underline starts at (10, 81) and the line-through at (10, 50).
  d.start = origin;
  if (decoration == UNDERLINE)
    d.start = horizontal ? DecorationPoint{origin.x, origin.y + h + 1.0f}
                         : DecorationPoint{origin.x - 1.0f, origin.y};
  else if (decoration == OVERLINE && !horizontal)
    d.start = {origin.x + w, origin.y};
  else if (decoration == LINE_THROUGH)
    d.start = horizontal ? DecorationPoint{origin.x, origin.y + h / 2}
                         : DecorationPoint{origin.x + w / 2, origin.y};
  return d;
}

// The decoration is tested bit by bit, so underline with line-through gives the underline's line.
// The pointer leads to the hook's own member: what a caller leaves there is still there for the
// next box.
DecorationLine* RenderHelperImpl::pendingLine(ETextDecoration decoration) {
  if (decoration & UNDERLINE) return &underline_;
  if (decoration & OVERLINE) return &overline_;
  if (decoration & LINE_THROUGH) return &lineThrough_;
  return nullptr;
}

void RenderHelperImpl::RenderRubyProcess(const RenderBox* box,
                                         RenderBoxModelObject* repaintContainer, bool fixed,
                                         bool useTransforms, TransformState& state) {
  if (!box) return;
  // Under blocks that stack from the right the mapping goes on from the
  // containing block (whose coordinates the box's flipped offset is in).
  const RenderBlock* block = box->containingBlock();
  // Table cells and rows go on through their parent even under flipped blocks.
  const bool tablePart =
      box->style().display() == EDisplay::TableCell || box->style().display() == EDisplay::TableRow;
  const RenderObject* parent =
      block && isFlippedBlocksWritingMode(block->writingMode()) && !tablePart
          ? static_cast<const RenderObject*>(block)
          : box->parent();
  // The walk ends when the next object up is the repaint container or there is none; otherwise
  // that object carries the mapping further.
  if (parent && parent != repaintContainer)
    parent->mapLocalToContainer(repaintContainer, fixed, useTransforms, state);
}

bool RenderHelperImpl::RenderLineBoxContainerProcess(std::vector<IntRect>& rects, int tx, int ty,
                                                     InlineFlowBox* box, RenderStyle* style) {
  // A false answer adds nothing to rects.
  if (!box || !style || !isFlippedBlocksWritingMode(style->writingMode())) return false;
  // The box's position across the lines runs leftwards from tx; along the
  // line down from ty. The rectangle is as wide as the box is thick.
  const int across = static_cast<int>(box->y()), along = static_cast<int>(box->x());
  const int thickness = static_cast<int>(box->logicalHeight());
  // With tx 500, ty 20, a box at y 40 and x 10, 30 thick and 200 long, the rectangle starts at
  // (430, 30) and is 30 wide and 200 high. Thickness is subtracted because the rectangle is given
  // by its left edge while the lines are counted from the right.
  rects.push_back(
      {tx - across - thickness, ty + along, thickness, static_cast<int>(box->logicalWidth())});
  return true;
}

}  // namespace WebCore
