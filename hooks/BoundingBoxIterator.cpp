/*
 * Turns character ranges of one text box into whole-pixel page rectangles. The factory picks a
 * subclass from the style, and its constructor works out the measures that hold for the whole box,
 * such as the line's top and thickness. Each advance then measures a range along the line, lets
 * the subclass prepare its size, maps the piece to the page and lets the subclass place it, and
 * last applies the content's transforms on horizontal pages. Measured widths accumulate across
 * calls, which is why ranges must ascend.
 */
#include "hooks/BoundingBoxIterator.h"

#include <cmath>

#include "hooks/LanguageOptions.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"

namespace WebCore {

const RenderStyle& boxStyle(const InlineTextBox& box) {
  return box.isFirstLineStyle() ? box.renderer()->firstLineStyle() : box.renderer()->style();
}

namespace {

bool isJustifiedSpace(UChar c) {
  return c == ' ' || c == 0xA0 || c == '\t';
}

}  // namespace

int bodyWritingModeOf(const RenderObject& object) {
  const RenderView* view = object.view();
  const Node* node = object.node();
  const Element* body = node && node->document() ? node->document()->body() : nullptr;
  if (!view || !body) return 0;
  // The body's renderer sits near the top of the tree.
  for (const RenderObject* o = view; o; o = o->nextInPreOrder(view))
    if (o->node() == body) return static_cast<int>(o->style().writingMode());
  // Also reached when the body has no renderer; the page then counts as horizontal.
  return 0;
}

IntRect pageRectOfTextBox(const InlineTextBox& box) {
  // Line boxes lie in their block's logical coordinates (along the line,
  // across lines); the renderer turns them into the page's.
  const auto& text = static_cast<const RenderText&>(*box.renderer());
  const LogicalRect r =
      text.absoluteRectOfLineRect({box.x(), box.y(), box.logicalWidth(), box.logicalHeight()});
  // Position and size are rounded separately, halves away from zero: x 10.4 and width 5.4 give 10
  // and 5.
  return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
          static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

using Impl = RenderTreeAsBElementImpl;

Impl::BoundingBoxIterator::BoundingBoxIterator(const InlineTextBox& box, LanguageOptions* options,
                                               String characters)
    : font_(FontDescription::fromStyle(boxStyle(box))),
      box_(&box),
      options_(options),
      characters_(std::move(characters)),
      content_(*box.renderer()) {
  bodyWritingMode_ = bodyWritingModeOf(*box.renderer());
  // run_ points into characters_, so that string must not change or move while the iterator lives.
  run_.characters = characters_.data();
  run_.length = static_cast<unsigned>(characters_.size());
  run_.xpos = box.x();
  run_.expansion = box.expansion();
  run_.rtl = box.bidiLevel() & 1;
  run_.allowTabs = boxStyle(box).whiteSpace() == EWhiteSpace::Pre ||
                   boxStyle(box).whiteSpace() == EWhiteSpace::PreWrap;
  widthIterator_ = std::make_unique<WidthIterator>(&font_, run_, options);
  complexPath_ = Font::needsComplexPath(characters_);
  const auto& text = static_cast<const RenderText&>(*box.renderer());
  const std::vector<float>& advances = text.shapedFor(box).advances;
  // The renderer's advances are used only if they cover the whole box: one starting at 8 with 5
  // characters needs at least 13. Text that is just U+FFFC goes to the width iterator instead.
  if (text.text() != u"\uFFFC" && box.start() + run_.length <= advances.size()) {
    advances_ = &advances;
    unsigned spaces = 0;
    for (UChar c : characters_) spaces += isJustifiedSpace(c);
    // An expansion of 12 over 4 spaces adds 3 to each; a run without spaces gets 0 and avoids the
    // division.
    perSpace_ = spaces ? box.expansion() / static_cast<float>(spaces) : 0;
  }
}

float Impl::BoundingBoxIterator::widthUpTo(unsigned offset) {
  if (!advances_) {
    widthIterator_->advance(offset, nullptr);
    return widthIterator_->runWidthSoFar();
  }
  // Resumes where the last call stopped, so after a call for 5 a call for 3 still returns the
  // width of 5. The bound on the run's length keeps the index inside the advances the constructor
  // checked.
  for (; measured_ < offset && measured_ < run_.length; ++measured_)
    measuredWidth_ += (*advances_)[box_->start() + measured_] +
                      (isJustifiedSpace(characters_[measured_]) ? perSpace_ : 0);
  return measuredWidth_;
}

Impl::BoundingBoxIterator::~BoundingBoxIterator() = default;

// Needs the x the prepare step has just set; horizontal placement uses only the x of the result.
FloatPoint Impl::BoundingBoxIterator::absolutePieceOrigin() const {
  return box_->renderer()->localToAbsolute(
      {static_cast<float>(rect_.x), static_cast<float>(rect_.y)});
}

LogicalRect Impl::BoundingBoxIterator::physicalSpan(float along, float extent) const {
  const auto& text = static_cast<const RenderText&>(*box_->renderer());
  return text.absoluteRectOfLineRect({box_->x() + along, box_->y(), extent, box_->logicalHeight()});
}

int Impl::BoundingBoxIterator::pageWidth() const {
  const RenderView* view = box_->renderer()->view();
  return view && view->frameView() ? view->frameView()->pageWidth() : 0;
}

int Impl::BoundingBoxIterator::calculateTrueAscent(LanguageOptions* options) const {
  const FontMetrics& metrics = font_.fontMetrics();
  // The cap height is rounded first and the halved sum loses its fraction: 14.6 becomes 15, and
  // with an ascent of 20 the result is 17.
  if (options && options->tavo7Compatibility())
    return (static_cast<int>(metrics.capHeight + 0.5f) + metrics.ascent) / 2;
  return metrics.ascent;
}

std::unique_ptr<Impl::BoundingBoxIterator> Impl::BoundingBoxIterator::create(
    const InlineTextBox& box, LanguageOptions* options) {
  bool combined = false;
  String characters = getCharactersInRun(box, combined);
  const RenderStyle& style = box.renderer()->style();
  // The renderer's own style decides here, even on a first line, while the font comes from
  // boxStyle.
  if (style.isHorizontalWritingMode())
    return std::make_unique<HorizontalBoundingBoxIterator>(box, options, std::move(characters));
  if (style.textCombineAll() && combined)
    return std::make_unique<TextCombineBoundingBoxIterator>(box, options, std::move(characters));
  return std::make_unique<VerticalBoundingBoxIterator>(box, options, std::move(characters));
}

void Impl::BoundingBoxIterator::advance(int from, int to) {
  // The range is clamped to the run, and an end before the start makes it empty: (6, 2) is
  // measured as [6, 6).
  if (from < 0) from = 0;
  if (to > length()) to = length();
  if (to < from) to = from;
  // Complex text is measured from the box's x cut to a whole number. The vertical subclass
  // subtracts the same cut value, so the two must change together.
  if (complexPath_) {
    prepareBoundingBoxFromComplexSelectionRect(
        font_.selectionRectForComplexText(run_, static_cast<float>(static_cast<int>(box_->x())), 0,
                                          static_cast<float>(getLogicalHeight()),
                                          static_cast<unsigned>(from), static_cast<unsigned>(to)));
  } else {
    // Measured in its own statement because C++ does not fix the order of a call's arguments: if
    // the end were measured first, the start would return the end's width and the piece would be
    // empty.
    const float a = widthUpTo(static_cast<unsigned>(from));
    prepareBoundingBoxFromWidths(a, widthUpTo(static_cast<unsigned>(to)));
  }
  computeBoundingBox(absolutePieceOrigin(), from, to);
  // Pieces on vertical pages are mirrored from the page's right edge: the
  // content's transforms are shown on horizontal pages only.
  shown_ = bodyWritingMode_ == 0 ? content_.shown(rect_) : rect_;
}

// Horizontal text: the piece's top is its baseline less the true ascent.
Impl::HorizontalBoundingBoxIterator::HorizontalBoundingBoxIterator(const InlineTextBox& box,
                                                                   LanguageOptions* options,
                                                                   String characters)
    : BoundingBoxIterator(box, options, std::move(characters)) {
  bodyHorizontal_ = bodyWritingMode_ == 0;
  const FontMetrics& metrics = font_.fontMetrics();
  const int trueAscent = calculateTrueAscent(options);
  // A smaller true ascent lowers the top and leaves the bottom in place: with y 100, ascent 20,
  // true ascent 17 and descent 5, the top is 103 and the height 22, ending at 125 as before.
  lineTop_ = pageRectOfTextBox(box).y + metrics.ascent - trueAscent;
  rect_.height = metrics.descent + trueAscent;
}

void Impl::HorizontalBoundingBoxIterator::prepareBoundingBoxFromComplexSelectionRect(
    const FloatRect& r) {
  rect_.x = static_cast<int>(r.x + 0.5f);
  rect_.width = static_cast<int>(r.width + 0.5f);
}

void Impl::HorizontalBoundingBoxIterator::prepareBoundingBoxFromWidths(float from, float to) {
  // Right-to-left pieces are counted from the box's right edge: in a box 100 wide at x 10, the
  // piece from 20 to 50 starts at 10 + 100 - 50 = 60.
  rect_.x = static_cast<int>(rtl() ? box_->x() + boxLength() - to : box_->x() + from);
  rect_.width = static_cast<int>(to - from);
}

void Impl::HorizontalBoundingBoxIterator::computeBoundingBox(const FloatPoint& absolute, int, int) {
  // On other pages x is the distance from the page's right edge to the piece's right side: page
  // width 600, x 100 and width 40 give 460.
  rect_.x = bodyHorizontal_ ? static_cast<int>(absolute.x)
                            : static_cast<int>(static_cast<float>(pageWidth()) - absolute.x -
                                               static_cast<float>(rect_.width));
  rect_.y = lineTop_;
}

Impl::VerticalBoundingBoxIterator::VerticalBoundingBoxIterator(const InlineTextBox& box,
                                                               LanguageOptions* options,
                                                               String characters)
    : BoundingBoxIterator(box, options, std::move(characters)) {
  const FontMetrics& metrics = font_.fontMetrics();
  const int trueAscent = calculateTrueAscent(options);
  const int thickness = metrics.descent + trueAscent;
  const IntRect line = pageRectOfTextBox(box);
  // With line x 500, width 30, ascent 20, true ascent 17 and descent 5, this gives 527. Body modes
  // 0 and 3 subtract the thickness of 22 and keep the left edge, 505; modes 1 and 2 on a page 600
  // wide keep the mirrored 73.
  lineTop_ = line.x + line.width - metrics.ascent + trueAscent;
  if (bodyWritingMode_ == 0 || bodyWritingMode_ == 3)
    lineTop_ -= thickness;
  else
    lineTop_ = pageWidth() - lineTop_;
  rect_.width = thickness;
}

// Works from the prepared span, because rect_ still holds the previous piece's position, or zero,
// at this point.
FloatPoint Impl::VerticalBoundingBoxIterator::absolutePieceOrigin() const {
  const LogicalRect piece = physicalSpan(along_, alongExtent_);
  return {piece.x, piece.y};
}

void Impl::VerticalBoundingBoxIterator::prepareBoundingBoxFromComplexSelectionRect(
    const FloatRect& r) {
  // The selection rectangle runs along the line from the box's start.
  along_ = r.x - static_cast<float>(static_cast<int>(box_->x()));
  alongExtent_ = r.width;
  rect_.height = static_cast<int>(r.width + 0.5f);
}

void Impl::VerticalBoundingBoxIterator::prepareBoundingBoxFromWidths(float from, float to) {
  along_ = rtl() ? boxLength() - to : from;
  alongExtent_ = to - from;
  rect_.height = static_cast<int>(to - from);
}

void Impl::VerticalBoundingBoxIterator::computeBoundingBox(const FloatPoint& absolute, int, int) {
  rect_.y = static_cast<int>(absolute.y);
  rect_.x = lineTop_;
}

// A text-combine run: its characters side by side in one block of the
// vertical line, whose top and whole advance are measured once.
Impl::TextCombineBoundingBoxIterator::TextCombineBoundingBoxIterator(const InlineTextBox& box,
                                                                     LanguageOptions* options,
                                                                     String characters)
    : VerticalBoundingBoxIterator(box, options, std::move(characters)) {
  const FontMetrics& metrics = font_.fontMetrics();
  // Set once, since the prepare steps below write only the width.
  rect_.height = metrics.descent + calculateTrueAscent(options);
  const LogicalRect line = physicalSpan(0, boxLength());
  // The painter centres the font's height on the em the line gives the
  // run; the true ascent trims its top.
  const float top = rtl() ? line.y + line.height : line.y;
  // For left-to-right text with top 200, line height 40, font height 25, ascent 20 and true ascent
  // 17: 200 + 7.5 + 3, cut to 210.
  combinedTop_ =
      static_cast<int>(top + (line.height - static_cast<float>(metrics.height())) / 2 +
                       static_cast<float>(metrics.ascent - calculateTrueAscent(options)));
  // A separate iterator measures the whole run, so the forward-only member iterator stays at the
  // start for the pieces.
  WidthIterator whole(&font_, run_, options);
  // Subtracted below so that any width reported before the first character is not counted.
  const float none = whole.runWidthSoFar();
  whole.advance(run_.length, nullptr);
  const float width = whole.runWidthSoFar() - none;
  combinedWidth_ = static_cast<int>(width);
  const float em = font_.size();
  scale_ = width > em && width > 0 ? em / width : 1;
  inset_ = (line.width - width * scale_) / 2;
  boxThickness_ = static_cast<int>(line.width);
}

void Impl::TextCombineBoundingBoxIterator::prepareBoundingBoxFromComplexSelectionRect(
    const FloatRect& r) {
  // Each piece spans the whole box along the line, as the characters lie side by side across it;
  // only the width varies.
  along_ = 0;
  alongExtent_ = boxLength();
  rect_.width = static_cast<int>(r.width * scale_ + 0.5f);
}

void Impl::TextCombineBoundingBoxIterator::prepareBoundingBoxFromWidths(float from, float to) {
  along_ = 0;
  alongExtent_ = boxLength();
  rect_.width = static_cast<int>((to - from) * scale_);
}

void Impl::TextCombineBoundingBoxIterator::computeBoundingBox(const FloatPoint&, int, int to) {
  // Measured from the line's top edge: the box's thickness less the
  // advance up to the piece's end, set where the painter centres the
  // characters (the combined width itself when they fill the box).
  const float end = widthUpTo(static_cast<unsigned>(to)) * scale_;
  const int thickness = boxThickness_ > 0 ? boxThickness_ : combinedWidth_;
  // With thickness 24, inset 2, a scaled end of 10 and lineTop_ 73, x is 12 + 73 = 85. Later
  // pieces have a larger end and so a smaller x.
  rect_.x = static_cast<int>(static_cast<float>(thickness) - inset_ - end) + lineTop_;
  rect_.y = combinedTop_;
}

}  // namespace WebCore
