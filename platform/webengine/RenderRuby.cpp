#include "platform/webengine/RenderRuby.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/webengine/Document.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/LayoutUnits.h"
#include "platform/webengine/Node.h"
#include "platform/webengine/PreferredWidths.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/TextShaper.h"
#include "platform/webengine/VerticalText.h"
#include "platform/webengine/WidthIterator.h"

namespace WebCore {

namespace {

// An annotation takes the room of its text's content area (from the top of
// its first line's text to the bottom of its last line's), whatever its
// line height, as browsers set it: its lines move up by the leading above
// that, and it is as tall as the area.
void fitToContentArea(RenderRubyText& text) {
  if (!text.childrenInline() || text.lines().empty()) return;
  float top = 0, bottom = 0;
  bool any = false;
  for (const auto& line : text.lines())
    for (const InlineBox* leaf : line->leaves()) {
      if (!leaf->isInlineTextBox()) continue;
      const float from = leaf->y(), to = leaf->y() + leaf->logicalHeight();
      top = any ? std::min(top, from) : from;
      bottom = any ? std::max(bottom, to) : to;
      any = true;
    }
  if (!any) return;
  if (top != 0)
    for (const auto& line : text.lines()) line->moveDown(-top);
  text.setHeight(bottom - top);
}

// The boxes of the elements that start or end a base's one line (an rb, a
// span in it) reach the base's edges on that side, as browsers measure
// them: the room a spread base's text stands in is theirs.
void stretchEdgeInlines(RenderRubyBase& base) {
  if (base.lines().size() != 1) return;
  const RootInlineBox& root = *base.lines().front();
  auto flowAt = [](const InlineFlowBox& box, bool first) -> InlineFlowBox* {
    if (box.children().empty()) return nullptr;
    InlineBox* child = first ? box.children().front() : box.children().back();
    return child->isInlineFlowBox() ? static_cast<InlineFlowBox*>(child) : nullptr;
  };
  const float width = base.width();
  for (InlineFlowBox* f = flowAt(root, true); f; f = flowAt(*f, true)) {
    f->setLogicalWidth(std::min(width, f->x() + f->logicalWidth()));
    f->setX(0);
  }
  for (InlineFlowBox* f = flowAt(root, false); f; f = flowAt(*f, false))
    f->setLogicalWidth(std::max(0.0f, width - f->x()));
}

// How far inside a text's boxes the em boxes of the faces drawing it lie.
EmBoxInsets emBoxInsetsOf(const RenderText& text) {
  const Font font(FontDescription::fromStyle(text.style()));
  EmBoxInsets insets(font.fontMetrics(), text.style().usesCentralBaseline());
  for (const SimpleFontData* face : text.shaped().fonts)
    if (face) insets.add(*face);
  if (text.shaped().fonts.empty()) insets.add(*font.primaryFont());
  return insets;
}

// How far inside the annotation's box the em boxes of the faces drawing
// its text lie, over and under (the least over its texts).
struct AnnotationInsets {
  float over = 0, under = 0;
};
AnnotationInsets annotationEmInsets(const RenderRubyText& text) {
  AnnotationInsets least;
  bool any = false;
  for (const auto& line : text.lines())
    for (const InlineBox* leaf : line->leaves()) {
      if (!leaf->isInlineTextBox() || !leaf->renderer()->isText()) continue;
      const EmBoxInsets insets = emBoxInsetsOf(*static_cast<const RenderText*>(leaf->renderer()));
      least.over = any ? std::min(least.over, insets.over()) : insets.over();
      least.under = any ? std::min(least.under, insets.under()) : insets.under();
      any = true;
    }
  return least;
}

std::shared_ptr<RenderStyle> runStyle(const RenderStyle& ruby) {
  auto style = RenderStyle::createInheriting(ruby);
  style->setKeyword(CSSPropertyDisplay, static_cast<int>(EDisplay::InlineBlock));
  return style;
}

std::shared_ptr<RenderStyle> baseStyle(const RenderStyle& ruby) {
  // A base narrower than its run stands in the run's middle.
  auto style = RenderStyle::createInheriting(ruby);
  style->setKeyword(CSSPropertyDisplay, static_cast<int>(EDisplay::Block));
  style->setKeyword(CSSPropertyTextAlign, static_cast<int>(ETextAlignValue::Center));
  return style;
}

float maxWidthOf(const RenderBlock* block) {
  if (!block) return 0;
  float mn = 0, mx = 0;
  block->preferredWidths(mn, mx);
  return mx;
}

// A justified line's shares for a base's characters, as its text takes
// them: one after each character (the last one's only when something
// follows the run), one before the first when the line gave one there;
// each text box widens by its shares and moves by those before it.
void spreadBaseText(RenderRubyBase& base, float share, bool before, bool followed) {
  if (base.lines().size() != 1 || base.style().direction() != EDirection::Ltr) return;
  const FontHelper* hook = staticFontHelper();
  const auto& leaves = base.firstRootBox()->leaves();
  const InlineBox* lastText = nullptr;
  for (const InlineBox* leaf : leaves)
    if (leaf->isInlineTextBox()) lastText = leaf;
  float moved = 0;
  bool first = true;
  // The inlines holding the leaves move by the shares before their first
  // leaf and widen by those up to the end of their last.
  std::vector<std::pair<InlineFlowBox*, std::pair<float, float>>> flows;
  auto holders = [&](const InlineBox* leaf, float before, float after) {
    for (InlineFlowBox* f = leaf->parent(); f && f != base.firstRootBox(); f = f->parent()) {
      auto it =
          std::find_if(flows.begin(), flows.end(), [&](const auto& e) { return e.first == f; });
      if (it == flows.end())
        flows.push_back({f, {before, after}});
      else
        it->second.second = after;
    }
  };
  for (InlineBox* leaf : leaves) {
    leaf->setX(leaf->x() + moved);
    const float start = moved;
    if (!leaf->isInlineTextBox()) {
      holders(leaf, start, moved);
      continue;
    }
    auto* box = static_cast<InlineTextBox*>(leaf);
    const String& units = static_cast<const RenderText*>(box->renderer())->text();
    const unsigned from = box->start();
    const unsigned to = std::min<unsigned>(from + box->len(), static_cast<unsigned>(units.size()));
    bool endsTaking = true, ignored = false;
    const unsigned count = to > from ? justificationOpportunities(units.data() + from, to - from,
                                                                  endsTaking, ignored, hook)
                                     : 0;
    const bool lead = before && first;
    const bool trimmed = !followed && box == lastText && count > 0 && endsTaking;
    first = false;
    const unsigned shares = count + (lead ? 1 : 0) - (trimmed ? 1 : 0);
    if (!shares) {
      holders(leaf, start, moved);
      continue;
    }
    box->setExpansion(share * static_cast<float>(shares));
    box->setExpansionEnds(lead, !trimmed, JustifyBy::Auto);
    box->setLogicalWidth(box->logicalWidth() + share * static_cast<float>(shares));
    moved += share * static_cast<float>(shares);
    holders(leaf, start, moved);
  }
  for (auto& [flow, shift] : flows) {
    flow->setX(flow->x() + shift.first);
    flow->setLogicalWidth(flow->logicalWidth() + shift.second - shift.first);
  }
}

}  // namespace

void mapRubyBoxToContainer(const RenderBox& box, const RenderBoxModelObject* repaintContainer,
                           bool fixed, bool useTransforms, TransformState& state) {
  if (&box == repaintContainer) return;
  const FloatPoint offset = box.offsetFromContainer();
  state.move(offset.x, offset.y);
  Document* document = nullptr;
  for (const RenderObject* o = &box; o && !document; o = o->parent())
    if (o->node()) document = o->node()->document();
  if (RenderHelper* hook = document ? document->renderHelper() : nullptr) {
    hook->RenderRubyProcess(&box, const_cast<RenderBoxModelObject*>(repaintContainer), fixed,
                            useTransforms, state);
    return;
  }
  if (box.parent())
    box.parent()->mapLocalToContainer(repaintContainer, fixed, useTransforms, state);
}

void RenderRubyRun::mapLocalToContainer(const RenderBoxModelObject* repaintContainer, bool fixed,
                                        bool useTransforms, TransformState& state) const {
  mapRubyBoxToContainer(*this, repaintContainer, fixed, useTransforms, state);
}

void RenderRubyBase::mapLocalToContainer(const RenderBoxModelObject* repaintContainer, bool fixed,
                                         bool useTransforms, TransformState& state) const {
  mapRubyBoxToContainer(*this, repaintContainer, fixed, useTransforms, state);
}

void RenderRubyText::mapLocalToContainer(const RenderBoxModelObject* repaintContainer, bool fixed,
                                         bool useTransforms, TransformState& state) const {
  mapRubyBoxToContainer(*this, repaintContainer, fixed, useTransforms, state);
}

bool rubyAnnotationIsOver(const RenderStyle& style) {
  const ERubyPosition p = style.rubyPosition();
  return p != ERubyPosition::Under && p != ERubyPosition::After;
}

bool rubyAnnotationIsBefore(const RenderStyle& style) {
  const bool over = rubyAnnotationIsOver(style);
  // Over is the line's right side in vertical text: after the base when
  // blocks stack from the left.
  return style.writingMode() == EWritingMode::VerticalLr ? !over : over;
}

RenderRubyRun::RenderRubyRun(std::shared_ptr<const RenderStyle> style)
    : RenderBlock(nullptr, std::move(style)) {
  setInline(true);
  setChildrenInline(false);
}

RenderRubyBase::RenderRubyBase(std::shared_ptr<const RenderStyle> style)
    : RenderBlock(nullptr, std::move(style)) {
  setChildrenInline(true);
}

RenderRubyBase* RenderRubyRun::rubyBase() const {
  for (RenderObject* c = firstChild(); c; c = c->nextSibling())
    if (c->isRubyBase()) return static_cast<RenderRubyBase*>(c);
  return nullptr;
}

RenderRubyText* RenderRubyRun::rubyText() const {
  for (RenderObject* c = firstChild(); c; c = c->nextSibling())
    if (c->isRubyText()) return static_cast<RenderRubyText*>(c);
  return nullptr;
}

// Text as a line holds it: runs of white space one space, none at the
// start (one may stay at the end).
static void appendCollapsed(String& units, const String& original) {
  for (UChar u : original) {
    const bool space = u == ' ' || u == '\n' || u == '\t';
    if (!space)
      units += u;
    else if (!units.empty() && units.back() != ' ')
      units += u' ';
  }
}

// The shares of units[0, end) (see spreadShares).
static unsigned sharesOf(const String& units, size_t end) {
  if (end > 0 && units[end - 1] == ' ') --end;
  if (end == 0) return 1;
  const unsigned count =
      WidthIterator::expansionOpportunityCount(units.data(), static_cast<unsigned>(end));
  UChar32 last = units[end - 1];
  if (end > 1 && U16_IS_TRAIL(units[end - 1]) && U16_IS_LEAD(units[end - 2]))
    last = U16_GET_SUPPLEMENTARY(units[end - 2], units[end - 1]);
  const bool trailing = count > 0 && isExpansionOpportunity(last);
  return count - (trailing ? 1 : 0) + 1;
}

// The shares a spread base's free room is cut into: one per expansion
// opportunity between its characters (spaces, the gaps after ideographs),
// and one for its two ends together, as its line is spread.
static unsigned spreadShares(const RenderRubyBase* base) {
  String units;
  if (base)
    for (const RenderObject* o = base->firstChild(); o; o = o->nextInPreOrder(base))
      if (o->isText() && !o->isBR())
        appendCollapsed(units, static_cast<const RenderText*>(o)->originalText());
  return sharesOf(units, units.size());
}

// How far the em box of a font of that size reaches above its baseline:
// the em shared between ascent and descent as the font shares them, in
// whole pixels.
static float emAscent(const FontMetrics& metrics, float size) {
  const float sum = metrics.floatAscent + metrics.floatDescent;
  return sum > 0 ? std::round(size * metrics.floatAscent / sum)
                 : static_cast<float>(metrics.ascent);
}

// The highest em box above its baseline of the fonts that draw a text (-1
// when none does).
static float textEmAscent(const RenderText& text) {
  float top = -1;
  for (const SimpleFontData* font : text.shaped().fonts)
    if (font) top = std::max(top, emAscent(font->fontMetrics(), font->size()));
  return top;
}

// Half an em across vertical text, in whole pixels of a size rounded to
// whole pixels, as browsers centre em boxes there.
static float halfEmAcross(float fontSize) {
  return std::ceil(std::round(fontSize) / 2);
}

// The top of the base's text above its baseline: the highest em box of the
// fonts that draw its characters (a fallback font's for ideographs in a
// Latin font); fallback, that of the run's own font.
static float baseTextAscent(const RenderRubyBase* base, const FontMetrics& own, float size) {
  float top = -1;
  if (base)
    for (const RenderObject* o = base->firstChild(); o; o = o->nextInPreOrder(base))
      if (o->isText() && !o->isBR())
        top = std::max(top, textEmAscent(*static_cast<const RenderText*>(o)));
  return top >= 0 ? top : emAscent(own, size);
}

// Whether no run of the run's ruby has a base with content (a lone rt).
static bool rubyHasNoBase(const RenderRubyRun& run) {
  if (!rubyBaseText(run).empty()) return false;
  const RenderObject* ruby = run.parent();
  if (!ruby || !ruby->isRuby()) return true;
  for (const RenderObject* o = ruby->firstChild(); o; o = o->nextSibling())
    if (o != &run && o->isRubyRun() && !rubyBaseText(static_cast<const RenderRubyRun&>(*o)).empty())
      return false;
  return true;
}

// How far a wider annotation may hang over each neighbour: it spreads its
// base with half a share of the extra space at each end; those halves may
// hang, up to half the annotation's font size (whole pixels).
static float annotationHang(unsigned shares, float baseWidth, const RenderRubyText* text,
                            float annotation) {
  // (An annotation over no base hangs over nothing: the run is as wide.)
  if (!text || annotation <= baseWidth || baseWidth <= 0) return 0;
  const float share = (annotation - baseWidth) / static_cast<float>(shares);
  // Up to half the annotation's size in whole pixels, as browsers hang it.
  return std::min(std::floor(std::round(text->style().fontSize()) / 2), share / 2);
}

// The run's width: its base's, or its annotation's less what hangs over
// its neighbours.
static float runWidth(float baseWidth, float annotation, float before, float after) {
  if (before <= 0 && after <= 0) return std::max(baseWidth, annotation);
  return std::max(baseWidth, annotation - before - after);
}

float RenderRubyRun::keepAnnotationInsideLine(bool atLineStart, bool atLineEnd, bool wrapsAfter) {
  RenderRubyText* text = rubyText();
  if (!text || (hangBefore_ <= 0 && hangAfter_ <= 0)) return 0;
  // At the line's start, and at its end where it does not wrap (a forced
  // break or the paragraph's end), the run widens by the hang it gives up
  // there (a hang over a neighbour on the line stays), as browsers size it.
  auto placeBase = [&] {
    if (RenderRubyBase* base = rubyBase())
      base->setX(baseSpread_ ? text->x() : (hangAfter_ - hangBefore_) / 2);
  };
  float added = 0;
  if (atLineStart && hangBefore_ > 0) {
    setWidth(width() + hangBefore_);
    text->setX(text->x() + hangBefore_);
    added += hangBefore_;
    hangBefore_ = 0;
    placeBase();
  }
  if (atLineEnd && !wrapsAfter && hangAfter_ > 0) {
    setWidth(width() + hangAfter_);
    added += hangAfter_;
    hangAfter_ = 0;
    placeBase();
  } else if (atLineEnd && wrapsAfter) {
    // Where the line wraps after it the room of its hangs stays after it.
    added += hangBefore_ + hangAfter_;
    hangBefore_ = hangAfter_ = 0;
  }
  return added;
}

float RenderRubyRun::hangOverNeighbours() const {
  return hangBefore_ + hangAfter_;
}

void RenderRubyRun::takeExpansion(float expansion, bool followed, bool before) {
  if (expansion <= 0 || isSpreadByAnnotation()) return;
  // The annotation spans the base's characters: the space after the last
  // one is not its.
  const unsigned opportunities =
      std::max(1u, expansionOpportunityCount(followed) + (before ? 1 : 0));
  const float share = expansion / opportunities;
  const float spanned = width() + (followed ? expansion - share : expansion);
  setWidth(width() + expansion);
  if (RenderRubyBase* base = rubyBase()) {
    base->setWidth(width());
    spreadBaseText(*base, share, before, followed);
  }
  if (RenderRubyText* text = rubyText(); text && text->width() < spanned) {
    // Laid out again as wide: spread across it.
    const float x = text->x(), y = text->y();
    text->layoutBlock(spanned, -1);
    fitToContentArea(*text);
    text->setX(x);
    text->setY(y);
  }
}

bool RenderRubyRun::baseStartsWithIdeograph() const {
  const RenderRubyBase* base = rubyBase();
  if (!base) return false;
  for (const RenderObject* o = base->firstChild(); o; o = o->nextInPreOrder(base))
    if (o->isText() && !o->isBR()) {
      const String& units = static_cast<const RenderText*>(o)->text();
      if (units.empty()) continue;
      UChar32 c;
      unsigned i = 0;
      U16_NEXT(units.data(), i, units.size(), c);
      return isIdeographOpportunity(c, staticFontHelper());
    }
  return false;
}

void RenderRubyRun::alignSpreadBaseWithLineEdge(bool atStart) {
  RenderRubyBase* base = rubyBase();
  if (!baseSpread_ || !base || base->lines().size() != 1 ||
      base->style().direction() != EDirection::Ltr)
    return;
  const auto& leaves = base->firstRootBox()->leaves();
  if (leaves.empty()) return;
  // The spread leaves the same inset at both ends; the text moves, the
  // boxes of the inlines holding it keep the spread's extent.
  const float inset = leaves.front()->x();
  for (InlineBox* leaf : leaves) leaf->setX(leaf->x() + (atStart ? -inset : inset));
}

bool RenderRubyRun::isSpreadByAnnotation() const {
  return maxWidthOf(rubyText()) > maxWidthOf(rubyBase());
}

unsigned RenderRubyRun::expansionOpportunityCount(bool followed) const {
  // As the base's text takes them (spreadBaseText).
  const FontHelper* hook = staticFontHelper();
  unsigned count = 0;
  bool lastTakes = false;
  if (const RenderRubyBase* base = rubyBase())
    for (const RenderObject* o = base->firstChild(); o; o = o->nextInPreOrder(base))
      if (o->isText() && !o->isBR()) {
        const String& units = static_cast<const RenderText*>(o)->text();
        if (units.empty()) continue;
        bool endsTaking = true, ignored = false;
        count += justificationOpportunities(units.data(), static_cast<unsigned>(units.size()),
                                            endsTaking, ignored, hook);
        lastTakes = endsTaking;
      }
  if (count == 0) return 0;
  // The space after the base's last character is the run's only when
  // something follows it; a spread base has no room between its
  // characters.
  if (isSpreadByAnnotation()) return followed ? 1 : 0;
  return count - (lastTakes && !followed ? 1 : 0);
}

void RenderRubyRun::preferredWidthAndHangs(float& width, float& before, float& after) const {
  if (parted_) {
    width = wholeWidth_, before = wholeHangBefore_, after = wholeHangAfter_;
    return;
  }
  if (isLaterPart()) {
    width = before = after = 0;
    return;
  }
  const float baseWidth = maxWidthOf(rubyBase()), annotation = maxWidthOf(rubyText());
  const float hang = annotationHang(spreadShares(rubyBase()), baseWidth, rubyText(), annotation);
  before = std::max(0.0f, std::min(hang, hangLimitBefore_));
  after = std::max(0.0f, std::min(hang, hangLimitAfter_));
  width = runWidth(baseWidth, annotation, before, after);
}

void RenderRubyRun::computePreferredWidths(float& minWidth, float& maxWidth) const {
  float before, after;
  preferredWidthAndHangs(minWidth, before, after);
  maxWidth = minWidth;
}

void RenderRubyRun::layoutBlock(float, float) {
  setMargins({});
  collapsedMarginsFromOwn();
  RenderRubyBase* base = rubyBase();
  RenderRubyText* text = rubyText();
  const float annotation = maxWidthOf(text);
  const float baseWidth = maxWidthOf(base);
  const float hang = annotationHang(spreadShares(base), baseWidth, text, annotation);
  hangBefore_ = std::max(0.0f, std::min(hang, hangLimitBefore_));
  hangAfter_ = std::max(0.0f, std::min(hang, hangLimitAfter_));
  const float width = runWidth(baseWidth, annotation, hangBefore_, hangAfter_);
  float height = 0;
  const FontMetrics& metrics = Font(FontDescription::fromStyle(style())).fontMetrics();
  baseline_ = static_cast<float>(metrics.ascent);
  // A base narrower than its annotation is spread across it, space around
  // its characters as an annotation is spread across a wider base.
  baseSpread_ = base && text && annotation > baseWidth;
  if (base) {
    base->setX(0);
    base->setY(0);
    base->layoutBlock(baseSpread_ ? std::max(width, annotation) : width, -1);
    stretchEdgeInlines(*base);
    height = base->height();
    if (const RootInlineBox* line = base->firstRootBox()) baseline_ = line->y() + line->baseline();
  }
  emTop_ = baseline_ - metrics.ascent;
  emBottom_ = baseline_ + metrics.descent;
  bool anyText = false;
  if (base)
    for (const auto& line : base->lines())
      for (const InlineBox* leaf : line->leaves()) {
        if (!leaf->isInlineTextBox() || !leaf->renderer()->isText()) continue;
        const EmBoxInsets insets = emBoxInsetsOf(*static_cast<const RenderText*>(leaf->renderer()));
        const float top = leaf->y() + insets.over();
        const float bottom = leaf->y() + leaf->logicalHeight() - insets.under();
        emTop_ = anyText ? std::min(emTop_, top) : top;
        emBottom_ = anyText ? std::max(emBottom_, bottom) : bottom;
        anyText = true;
      }
  if (text) {
    const float textWidth = std::max(width, annotation);
    text->layoutBlock(textWidth, -1);
    fitToContentArea(*text);
    // The line makes room for the annotation's em boxes on its far side.
    const AnnotationInsets insets = annotationEmInsets(*text);
    emInset_ = rubyAnnotationIsBefore(style()) ? insets.over : insets.under;
    // Centred over the base: out over the neighbours it hangs over.
    if (hangBefore_ > 0 || hangAfter_ > 0) {
      text->setX(-hangBefore_);
      if (base) base->setX(baseSpread_ ? text->x() : (hangAfter_ - hangBefore_) / 2);
    } else {
      text->setX((width - textWidth) / 2);
      if (baseSpread_) base->setX(text->x());
    }
    // Against the base's text, not its leading; vertical glyphs stand
    // centred across the line, so there against their em box.
    float textTop = baseline_ - metrics.ascent, textBottom = baseline_ + metrics.descent;
    if (isHorizontalWritingMode()) {
      // Against the em box of the base's text: a font's ascent reaches
      // higher than its em.
      textTop = baseline_ - baseTextAscent(base, metrics, style().fontSize());
      // Under it against the em boxes of the faces drawing its text.
      if (anyText) textBottom = emBottom_;
      // Against every text of the base: a superscript's reaches higher, a
      // subscript's lower, as browsers place the annotation (it stood over
      // a subscript under its base).
      if (base)
        for (const auto& line : base->lines())
          for (const InlineBox* leaf : line->leaves()) {
            if (!leaf->isInlineTextBox() || !leaf->renderer()->isText()) continue;
            const auto* piece = static_cast<const RenderText*>(leaf->renderer());
            textTop = std::min(textTop, leaf->y() + emBoxInsetsOf(*piece).over());
          }
    } else {
      const float centre = (textTop + textBottom) / 2;
      const float half = halfEmAcross(style().fontSize());
      textTop = std::max(textTop, centre - half);
      textBottom = std::min(textBottom, centre + half);
    }
    // Where the ruby has no base at all, against the room a line of its text
    // takes, leading and all, as browsers set it (the line grows for it).
    if (rubyHasNoBase(*this)) {
      textTop = baseline_ - computedLineAscent(style());
      textBottom = textTop + computedLineHeight(style());
    }
    edge_ = rubyAnnotationIsBefore(style()) ? textTop : textBottom;
    // Emphasis marks on the annotation's text stand between it and the
    // base on that side; on the far side they reach out past it, as
    // browsers set them.
    const RenderStyle& ts = text->style();
    float marks = 0;
    marksAway_ = 0;
    if (ts.textEmphasisMark().shape != TextEmphasisMark::None) {
      const float h =
          Font(FontDescription::fromStyle(ts)).emphasisMarkHeight(ts.textEmphasisMarkString());
      (ts.textEmphasisUnder() == rubyAnnotationIsOver(style()) ? marks : marksAway_) = h;
    }
    // Its em boxes, not its box, stand against the base's text under the
    // base, and on either side of vertical text.
    const bool before = rubyAnnotationIsBefore(style());
    // Across vertical text its box reaches past its em box towards the base
    // by half what it is wider, less half a pixel where its size in whole
    // pixels is odd, and away from it by the rest, as browsers place it
    // (the line makes room for the em box alone).
    float near = before ? insets.under : insets.over;
    if (!isHorizontalWritingMode()) {
      const float half = halfEmAcross(ts.fontSize());
      near = std::max(0.0f, text->height() / 2 - half);
      emInset_ = std::max(0.0f, text->height() - near - 2 * half);
    }
    text->setY(before ? textTop - text->height() - marks + near : textBottom + marks - near);
  }
  setWidth(width);
  setHeight(height);
  moveAnnotation(0);
  setNeedsLayout(false);
}

bool RenderRubyRun::hasAnnotation() const {
  return rubyText() != nullptr;
}

float RenderRubyRun::annotationBaselineDepth() const {
  const RenderRubyText* text = rubyText();
  if (!text) return 0;
  const RootInlineBox* line = text->childrenInline() ? text->firstRootBox() : nullptr;
  const float baseline =
      text->y() + (!line || text->style().usesCentralBaseline() ? text->height() / 2
                                                                : line->y() + line->baseline());
  return rubyAnnotationIsBefore(style()) ? edge_ - baseline : baseline - edge_;
}

void RenderRubyRun::moveAnnotation(float dy) {
  RenderRubyText* text = rubyText();
  before_ = after_ = 0;
  if (!text) return;
  text->setY(text->y() + dy);
  edge_ += dy;
  if (rubyAnnotationIsBefore(style()))
    before_ = std::max(0.0f, marksAway_ - text->y() - emInset_);
  else
    after_ = std::max(0.0f, text->y() + text->height() - emInset_ + marksAway_ - height());
}

size_t buildRubyRuns(RenderRuby& ruby) {
  std::vector<RenderObject*> children;
  while (RenderObject* c = ruby.firstChild()) children.push_back(ruby.removeChild(c));
  size_t made = 0;
  RenderRubyRun* run = nullptr;
  auto newRun = [&] {
    run = new RenderRubyRun(runStyle(ruby.style()));
    run->addChild(new RenderRubyBase(baseStyle(ruby.style())));
    ruby.addChild(run);
    made += 2;
  };
  for (RenderObject* c : children) {
    const bool startsRun = !run || run->rubyText();
    if (c->isRubyText()) {
      if (startsRun) newRun();
      run->addChild(c);
    } else if (startsRun && isCollapsibleWhitespaceText(c)) {
      delete c;  // white space between runs
    } else {
      if (startsRun) newRun();
      run->rubyBase()->addChild(c);
    }
  }
  return made;
}

std::u16string rubyBaseText(const RenderRubyRun& run) {
  std::u16string out;
  const RenderObject* base = run.rubyBase();
  for (const RenderObject* o = base ? base->firstChild() : nullptr; o;) {
    bool enter = false;
    if (o->isText() && !o->isBR()) {
      // (Before its lines are laid out a text has no collapsed text yet.)
      const auto* text = static_cast<const RenderText*>(o);
      out += text->text().empty() ? text->originalText() : text->text();
    } else if (o->isRenderInline()) {
      enter = o->firstChild() != nullptr;
    } else if (!o->isPositioned() && !o->isFloating() && !o->isBR()) {
      out.push_back(0xFFFC);
    }
    if (enter) {
      o = o->firstChild();
      continue;
    }
    while (o != base && !o->nextSibling()) o = o->parent();
    o = o == base ? nullptr : o->nextSibling();
  }
  const size_t from = out.find_first_not_of(u" \t\n\r");
  if (from == std::u16string::npos) return {};
  return out.substr(from, out.find_last_not_of(u" \t\n\r") - from + 1);
}

namespace {

// The one plain text a ruby base or annotation holds, or null.
RenderText* soleText(const RenderBlock* block) {
  RenderObject* c = block ? block->firstChild() : nullptr;
  if (!c || c->nextSibling() || !c->isText() || c->isBR() || c->isCombineText() ||
      c->isListMarker())
    return nullptr;
  auto* text = static_cast<RenderText*>(c);
  return text->isFirstLetterFragment() ? nullptr : text;
}

bool isWhiteSpace(UChar c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the content of units lies, white space at its ends left out.
std::pair<unsigned, unsigned> contentRange(const String& units) {
  unsigned from = 0, to = static_cast<unsigned>(units.size());
  while (from < to && isWhiteSpace(units[from])) ++from;
  while (to > from && isWhiteSpace(units[to - 1])) --to;
  return {from, to};
}

// Where a laid-out text's content lies.
std::pair<unsigned, unsigned> contentOf(const RenderText& text) {
  return contentRange(text.text());
}

// The width of a laid-out text's content up to unit `to` (its spaces at
// the end hanging).
float contentWidthUpTo(const RenderText& text, unsigned to) {
  const auto [from, end] = contentOf(text);
  const auto& advances = text.shaped().advances;
  const String& t = text.text();
  unsigned last = std::min(to, end);
  while (last > from && (t[last - 1] == ' ' || t[last - 1] == '\t')) --last;
  float w = 0;
  for (unsigned i = from; i < last && i < advances.size(); ++i) w += advances[i];
  return w;
}

// The breaks inside the content of t, units of text (a line may break
// before each), in order. (word-break: keep-all keeps its letters and
// ideographs together: it breaks at spaces.)
std::vector<unsigned> breaksWithin(const RenderText& text, const String& t) {
  const auto [from, to] = contentRange(t);
  std::vector<unsigned> out;
  if (to <= from) return out;
  const std::vector<uint8_t> breaks = lineBreakOpportunities(t, lineBreakModeOf(text));
  const bool keepAll = text.style().keyword(CSSPropertyWordBreak) == kWordBreakKeepAll;
  for (unsigned i = from + 1; i < to && i < breaks.size(); ++i) {
    if (!breaks[i] || U16_IS_TRAIL(t[i])) continue;
    if (keepAll && t[i - 1] != ' ' && t[i] != ' ') continue;
    out.push_back(i);
  }
  return out;
}

// The breaks inside a laid-out text's content.
std::vector<unsigned> breaksInside(const RenderText& text) {
  return breaksWithin(text, text.text());
}

// The last of the breaks whose piece before it is at most width wide; with
// atLeastFirst, when none is, the first (the text's end when there is
// none). 0 when there is none to take.
unsigned cutWithin(const RenderText& text, const std::vector<unsigned>& breaks, float width,
                   bool atLeastFirst) {
  unsigned best = 0;
  for (unsigned i : breaks)
    if (contentWidthUpTo(text, i) <= width + 0.01f) best = i;
  if (best || !atLeastFirst) return best;
  return breaks.empty() ? contentOf(text).second : breaks.front();
}

// Gives a text a new piece of its node's text: measured anew, as before
// its first layout.
void setPieceText(RenderText& text, String original) {
  text.setOriginalText(std::move(original));
  text.setCollapsedText(String(), {});
  text.shaped() = ShapedText();
  text.firstLineShaped() = ShapedText();
}

// Moves the units of text from cut on into a later part of it, a text of
// its own; returns that part.
RenderText* partText(RenderText& text, unsigned cut) {
  const std::vector<unsigned>& offsets = text.domOffsets();
  const String& original = text.originalText();
  const unsigned at =
      std::min<unsigned>(cut < offsets.size() ? offsets[cut] - text.domStart()
                                              : static_cast<unsigned>(original.size()),
                         static_cast<unsigned>(original.size()));
  auto* later =
      new RenderText(text.node(), text.stylePtr(), original.substr(at), text.domStart() + at);
  // (The spaces ending the first piece end its line: they go.)
  unsigned keep = at;
  if (collapsesSpaces(text.style().whiteSpace()))
    while (keep > 0 && isWhiteSpace(original[keep - 1])) --keep;
  setPieceText(text, original.substr(0, keep));
  if (RenderObject* next = text.nextPart()) later->setNextPart(next);
  text.setNextPart(later);
  preferredWidthsChangedAt(&text);
  return later;
}

// How many units of content a text holds as its line holds it (measured
// before its first layout too: from its text collapsed).
unsigned contentLength(const RenderText& text) {
  if (!text.text().empty()) {
    const auto [from, to] = contentOf(text);
    return to - from;
  }
  String units;
  appendCollapsed(units, text.originalText());
  return static_cast<unsigned>(units.size()) - (!units.empty() && units.back() == ' ' ? 1 : 0);
}

// The first piece of a base's text up to the first break a line may take
// inside it: its width (as the content's widths round it) and its shares
// (see spreadShares). False where the text is one piece.
bool firstPieceOf(const RenderText& base, float& width, unsigned& shares) {
  String units;
  ShapedText local;
  const ShapedText* shaped = &base.shaped();
  if (!base.text().empty() && base.shaped().advances.size() == base.text().size()) {
    units = base.text();
  } else {
    appendCollapsed(units, base.originalText());
    const RenderStyle& style = base.style();
    const Font font(FontDescription::fromStyle(style));
    local = shapeText(font, units, style.direction() == EDirection::Rtl, nullptr);
    if (!base.isHorizontalWritingMode())
      applyVerticalAdvances(units, style.textOrientation(), font.letterSpacing(), local);
    shaped = &local;
  }
  if (shaped->advances.size() < units.size()) return false;
  const std::vector<unsigned> breaks = breaksWithin(base, units);
  if (breaks.empty()) return false;
  const unsigned from = contentRange(units).first;
  unsigned end = breaks.front();
  while (end > from && isWhiteSpace(units[end - 1])) --end;
  float w = 0;
  for (unsigned i = from; i < end; ++i) w += shaped->advances[i];
  width = ceilToLayoutUnit(w);
  shares = sharesOf(units.substr(from, end - from), end - from);
  return width > 0;
}

}  // namespace

bool rubyRunMayPart(const RenderRubyRun& run) {
  const RenderText* base = soleText(run.rubyBase());
  if (!base || !run.parent() || !wraps(run.parent()->style().whiteSpace()) ||
      !wraps(base->style().whiteSpace()))
    return false;
  const RenderRubyText* annotation = run.rubyText();
  const RenderText* text = soleText(annotation);
  if (annotation && !text && annotation->firstChild()) return false;
  return contentLength(*base) >= 5 || (text && contentLength(*text) >= 9);
}

bool RenderRubyRun::narrowestWidthAndHangs(float& width, float& before, float& after,
                                           bool& gluesAfter) const {
  if (parted_) {
    width = wholeNarrowest_, before = wholeNarrowestBefore_, after = wholeNarrowestAfter_;
    gluesAfter = wholeGluesAfter_;
    return true;
  }
  if (isLaterPart() || !rubyRunMayPart(*this)) return false;
  float piece = 0;
  unsigned shares = 1;
  if (!firstPieceOf(*soleText(rubyBase()), piece, shares)) return false;
  const float annotation = maxWidthOf(rubyText());
  const float hang = annotationHang(shares, piece, rubyText(), annotation);
  before = std::max(0.0f, std::min(hang, hangLimitBefore_));
  after = std::max(0.0f, std::min(hang, hangLimitAfter_));
  width = runWidth(piece, annotation, before, after);
  gluesAfter = true;
  return true;
}

bool rubyRunPartition(const RenderRubyRun& run, float room, unsigned& baseCut, unsigned& textCut,
                      bool firstAtLeast) {
  const RenderText* base = soleText(run.rubyBase());
  const RenderText* text = soleText(run.rubyText());
  if (!base) return false;
  const auto [baseFrom, baseTo] = contentOf(*base);
  const float baseWidth = contentWidthUpTo(*base, baseTo);
  const float textWidth = text ? contentWidthUpTo(*text, contentOf(*text).second) : 0;
  if (baseWidth <= 0) return false;
  // The wider text leads (the annotation where they are alike): its
  // longest piece that fits, the other taking the same share of its own
  // width of the room. Where the other's piece does not fit, the wider's
  // piece before is taken, the other's share of it with it, even where
  // that does not fit either (the annotation then reaches past the line),
  // as long as the base's piece fits.
  const bool textLeads = text && textWidth >= baseWidth;
  const RenderText& lead = textLeads ? *text : *base;
  const RenderText* other = textLeads ? base : (textWidth > 0 ? text : nullptr);
  const float share = textLeads ? baseWidth / textWidth : textWidth / baseWidth;
  const std::vector<unsigned> leadBreaks = breaksInside(lead);
  const std::vector<unsigned> otherBreaks = other ? breaksInside(*other) : std::vector<unsigned>();
  // An annotation with no break that leads goes whole with the base's
  // piece before its longest within its share of the room (none where one
  // piece is within it alone).
  if (textLeads && leadBreaks.empty() && !otherBreaks.empty()) {
    unsigned before = 0, fitting = 0;
    for (unsigned at : otherBreaks) {
      if (contentWidthUpTo(*base, at) > room * share + 0.01f) break;
      before = fitting, fitting = at;
    }
    if (before) {
      baseCut = before;
      textCut = contentOf(*text).second;
      return true;
    }
  }
  bool longest = true;
  for (auto at = leadBreaks.rbegin(); at != leadBreaks.rend(); ++at) {
    const float piece = contentWidthUpTo(lead, *at);
    if (piece > room + 0.01f) continue;
    const float otherShare = (longest ? room : piece) * share;
    unsigned leadCut = *at;
    unsigned otherCut = other ? cutWithin(*other, otherBreaks, otherShare, true) : 0;
    // A base whose share would be all of it keeps its last piece for the
    // later part, and the annotation takes the same share of its own.
    if (textLeads && otherShare >= baseWidth - 0.01f && !otherBreaks.empty()) {
      otherCut = otherBreaks.back();
      leadCut = cutWithin(lead, leadBreaks,
                          textWidth * contentWidthUpTo(*base, otherCut) / baseWidth, true);
    }
    baseCut = textLeads ? otherCut : leadCut;
    textCut = textLeads ? leadCut : otherCut;
    const bool fits = !other || contentWidthUpTo(*other, otherCut) <= room + 0.01f;
    if (fits || (!longest && contentWidthUpTo(*base, baseCut) <= room + 0.01f))
      return baseCut > baseFrom && baseCut < baseTo;
    if (!longest) break;
    longest = false;
  }
  // None fits: where the run must part all the same, the wider's first
  // piece and the other's share of it, reaching past the line.
  if (!firstAtLeast) return false;
  // (An annotation with no break goes whole with the base's first piece.)
  if (leadBreaks.empty()) {
    if (!textLeads || otherBreaks.empty()) return false;
    baseCut = otherBreaks.front();
    textCut = contentOf(*text).second;
    return true;
  }
  unsigned leadCut = leadBreaks.front();
  const unsigned otherCut =
      other ? cutWithin(*other, otherBreaks, contentWidthUpTo(lead, leadCut) * share, true) : 0;
  // (An annotation takes the share of the base's piece where that is the
  // wider.)
  if (textLeads)
    leadCut = std::max(leadCut,
                       cutWithin(lead, leadBreaks,
                                 textWidth * contentWidthUpTo(*base, otherCut) / baseWidth, true));
  baseCut = textLeads ? otherCut : leadCut;
  textCut = textLeads ? leadCut : otherCut;
  return baseCut > baseFrom && baseCut < baseTo;
}

RenderRubyRun* partRubyRun(RenderRubyRun& run, unsigned baseCut, unsigned textCut) {
  RenderText& base = *soleText(run.rubyBase());
  RenderRubyText* annotation = run.rubyText();
  RenderText* text = soleText(annotation);
  if (!run.parted_ && !run.isLaterPart()) {
    run.preferredWidthAndHangs(run.wholeWidth_, run.wholeHangBefore_, run.wholeHangAfter_);
    run.wholeNarrowest_ = run.wholeWidth_, run.wholeNarrowestBefore_ = run.wholeHangBefore_;
    run.wholeNarrowestAfter_ = run.wholeHangAfter_, run.wholeGluesAfter_ = false;
    run.narrowestWidthAndHangs(run.wholeNarrowest_, run.wholeNarrowestBefore_,
                               run.wholeNarrowestAfter_, run.wholeGluesAfter_);
    run.wholeBase_ = base.originalText();
    run.wholeText_ = text ? text->originalText() : String();
    run.parted_ = true;
  }
  auto* later = new RenderRubyRun(run.stylePtr());
  auto* laterBase = new RenderRubyBase(run.rubyBase()->stylePtr());
  later->addChild(laterBase);
  laterBase->addChild(partText(base, baseCut));
  // An annotation all in the first part leaves none to the later one.
  if (text && textCut < contentOf(*text).second) {
    auto* laterText = new RenderRubyText(annotation->node(), annotation->stylePtr());
    later->addChild(laterText);
    laterText->addChild(partText(*text, textCut));
    if (RenderObject* next = annotation->nextPart()) laterText->setNextPart(next);
    annotation->setNextPart(laterText);
  }
  run.parent()->addChild(later, run.nextSibling());
  if (RenderObject* next = run.nextPart()) later->setNextPart(next);
  run.setNextPart(later);
  preferredWidthsChangedAt(&run);
  return later;
}

void joinPartedRubyRuns(RenderBlock& block) {
  for (RenderObject* o = block.firstChild(); o;) {
    bool enter = false;
    if (o->isRubyRun() && static_cast<RenderRubyRun*>(o)->parted_) {
      auto& run = *static_cast<RenderRubyRun*>(o);
      std::vector<RenderObject*> laters;
      for (RenderObject* later = run.nextPart(); later; later = later->nextPart())
        laters.push_back(later);
      for (RenderObject* later : laters) {
        later->parent()->removeChild(later);
        delete later;
      }
      // The texts' later parts went with the later runs.
      RenderText* base = soleText(run.rubyBase());
      if (base) {
        setPieceText(*base, run.wholeBase_);
        base->clearNextPart();
        preferredWidthsChangedAt(base);
      }
      if (RenderRubyText* annotation = run.rubyText()) {
        annotation->clearNextPart();
        if (RenderText* text = soleText(annotation)) {
          setPieceText(*text, run.wholeText_);
          text->clearNextPart();
          preferredWidthsChangedAt(text);
        }
      }
      run.clearNextPart();
      run.parted_ = false;
    } else if (o->isRenderInline()) {
      enter = o->firstChild() != nullptr;
    }
    if (enter) {
      o = o->firstChild();
      continue;
    }
    while (o != &block && !o->nextSibling()) o = o->parent();
    o = o == &block ? nullptr : o->nextSibling();
  }
}

bool isInRubyText(const RenderObject* o) {
  for (; o; o = o->parent()) {
    if (o->isRubyText()) return true;
    // Any other block but a ruby's own or an anonymous one lays out lines
    // of its own.
    if (o->isRenderBlock() && !o->isRubyRun() && !o->isRubyBase() &&
        !static_cast<const RenderBlock*>(o)->isAnonymousBlock())
      return false;
  }
  return false;
}

}  // namespace WebCore
