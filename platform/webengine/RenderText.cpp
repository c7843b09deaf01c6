#include "platform/webengine/RenderText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/MultiColumnLayout.h"
#include "platform/webengine/Node.h"
#include "platform/webengine/PreferredWidths.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/TextShaper.h"

namespace WebCore {

RootInlineBox* InlineBox::root() const {
  const InlineBox* box = this;
  while (box->parent_) box = box->parent_;
  return static_cast<RootInlineBox*>(const_cast<InlineBox*>(box));
}

bool InlineBox::isFirstLineStyle() const {
  return root()->isFirstLine();
}

RootInlineBox::RootInlineBox(RenderBlock* block) : InlineFlowBox(block) {}

RenderBlock* RootInlineBox::block() const {
  return static_cast<RenderBlock*>(renderer());
}

namespace {

void moveInlineBoxDown(InlineBox* box, float dy) {
  box->setY(box->y() + dy);
  RenderObject* r = box->renderer();
  if (r && r->isBox() && !box->isInlineFlowBox())
    static_cast<RenderBox*>(r)->setY(static_cast<RenderBox*>(r)->y() + dy);
  if (box->isInlineFlowBox())
    for (InlineBox* child : static_cast<InlineFlowBox*>(box)->children())
      moveInlineBoxDown(child, dy);
}

}  // namespace

void RootInlineBox::moveDown(float dy) {
  moveInlineBoxDown(this, dy);
  lineTop_ += dy;
  lineBottom_ += dy;
}

RenderText::RenderText(Node* node, std::shared_ptr<const RenderStyle> style, String original,
                       unsigned domStart)
    : RenderObject(node, std::move(style)), original_(std::move(original)), domStart_(domStart) {
  setInline(true);
}

void RenderText::setCollapsedText(String text, std::vector<unsigned> domOffsets) {
  text_ = std::move(text);
  domOffsets_ = std::move(domOffsets);
  preferredWidthsChangedAt(this);
}

void RenderText::appendTextBox(InlineTextBox* box) {
  if (last_)
    last_->setNextTextBox(box);
  else
    first_ = box;
  last_ = box;
}

IntRect RenderText::linesBoundingBox() const {
  if (!first_) return {};
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
  for (InlineTextBox* b = first_; b; b = b->nextTextBox()) {
    left = std::min(left, b->x());
    top = std::min(top, b->y());
    right = std::max(right, b->x() + b->logicalWidth());
    bottom = std::max(bottom, b->y() + b->logicalHeight());
  }
  return roundedIntRect(left, top, right - left, bottom - top);
}

LogicalRect RenderText::absoluteRectOfLineRect(LogicalRect r, bool useTransforms) const {
  if (const RenderBlock* block = containingBlock()) r = block->physicalRectOfContent(r);
  return parent() ? parent()->localToAbsoluteRect(r, useTransforms) : r;
}

namespace {

// The union of the rectangles of boxes of a block's lines (boxes calls its
// argument with each, logical) as shown turns each.
template <typename Boxes, typename Shown>
LogicalRect unionOfLines(const Boxes& boxes, const Shown& shown) {
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
  boxes([&](const LogicalRect& line) {
    const LogicalRect r = shown(line);
    left = std::min(left, r.x), top = std::min(top, r.y);
    right = std::max(right, r.x + r.width), bottom = std::max(bottom, r.y + r.height);
  });
  return {left, top, right - left, bottom - top};
}

// The lines as a mapping shows them.
template <typename Boxes>
IntRect mappedLineBoxesBounds(const RenderBlock* block, const AffineTransform& mapping,
                              const Boxes& boxes) {
  const LogicalRect r = unionOfLines(boxes, [&](const LogicalRect& line) {
    return boundsOfMappedRect(mapping, block ? block->physicalRectOfContent(line) : line);
  });
  return roundedIntRect(r.x, r.y, r.width, r.height);
}

// The lines as the columns of a multi-column container show each, moved
// by the relative offsets of the inlines around them.
template <typename Boxes>
IntRect lineBoxesInColumnsBounds(const RenderBlock& block, FloatPoint relative,
                                 const Boxes& boxes) {
  const LogicalRect r = unionOfLines(boxes, [&](const LogicalRect& line) {
    const FloatPoint at = block.localToAbsolute({line.x, line.y});
    return LogicalRect{at.x + relative.x, at.y + relative.y, line.width, line.height};
  });
  return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
          static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

// Whether the block's lines show in columns (horizontal ones: no others
// are laid out in columns).
bool linesInColumns(const RenderBlock* block) {
  return block && anyColumnsLaidOut() && block->isHorizontalWritingMode() &&
         (block->hasColumns() || isInsideColumns(*block));
}

}  // namespace

IntRect RenderText::absoluteBoundingBoxRect(bool useTransforms) const {
  const RenderBlock* block = containingBlock();
  const bool turned = block && !block->isHorizontalWritingMode() && first_;
  LogicalRect r;
  if (turned) {
    // Turned before rounding: a line's flipped edges fall where Chromium's do.
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (InlineTextBox* b = first_; b; b = b->nextTextBox()) {
      left = std::min(left, b->x());
      top = std::min(top, b->y());
      right = std::max(right, b->x() + b->logicalWidth());
      bottom = std::max(bottom, b->y() + b->logicalHeight());
    }
    r = {left, top, right - left, bottom - top};
  } else {
    const IntRect box = linesBoundingBox();
    r = {float(box.x), float(box.y), float(box.width), float(box.height)};
  }
  if (block) r = block->physicalRectOfContent(r);
  if (parent()) {
    const TransformState state = parent()->mapToAbsolute({r.x, r.y}, useTransforms);
    if (state.transformed() && first_) {
      // Under a transform: the union of its lines as each shows.
      return mappedLineBoxesBounds(block, state.mapping(), [this](const auto& add) {
        for (InlineTextBox* b = first_; b; b = b->nextTextBox())
          add(LogicalRect{b->x(), b->y(), b->logicalWidth(), b->logicalHeight()});
      });
    }
    if (first_ && linesInColumns(block)) {
      const FloatPoint self = parent()->localToAbsolute(), origin = block->localToAbsolute();
      return lineBoxesInColumnsBounds(
          *block, {self.x - origin.x, self.y - origin.y}, [this](const auto& add) {
            for (InlineTextBox* b = first_; b; b = b->nextTextBox())
              add(LogicalRect{b->x(), b->y(), b->logicalWidth(), b->logicalHeight()});
          });
    }
    r.x = state.mappedPoint().x, r.y = state.mappedPoint().y;
  }
  if (turned) return roundedIntRect(r.x, r.y, r.width, r.height);
  return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
          static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

bool RenderInline::isCulled() const {
  return !hasBoxOfItsOwnStyle() && !holdsOtherMetrics_;
}

bool RenderInline::hasBoxOfItsOwnStyle() const {
  const RenderStyle& s = style();
  if (s.position() != EPosition::Static || s.hasTransform() || s.opacity() < 1) return true;
  const BoxEdges b = borders();
  if (b.top || b.right || b.bottom || b.left) return true;
  // (A margin or padding on any side, as browsers give such an inline a box:
  // one across the line too.)
  for (CSSPropertyID id : {CSSPropertyPaddingTop, CSSPropertyPaddingRight, CSSPropertyPaddingBottom,
                           CSSPropertyPaddingLeft, CSSPropertyMarginTop, CSSPropertyMarginRight,
                           CSSPropertyMarginBottom, CSSPropertyMarginLeft}) {
    const Length& l = s.length(id);
    if (l.value != 0 || l.offset != 0 || l.isAuto()) return true;
  }
  if ((s.resolvedColor(CSSPropertyBackgroundColor) >> 24) != 0 ||
      s.component(CSSPropertyBackgroundImage) || s.component(CSSPropertyBoxShadow))
    return true;
  return s.borderWidth(CSSPropertyOutlineWidth) > 0;
}

namespace {

// What a line box of an inline covers: its own place, or for an inline
// without a box of its own whose boxes inside share its metrics, the union
// of what it holds (its text, the boxes of the inlines inside it, where
// their relative offsets move them): an inline round a bordered one is as
// large as that one, as browsers measure it.
LogicalRect coveredRect(const InlineFlowBox& box) {
  const LogicalRect own{box.x(), box.y(), box.logicalWidth(), box.logicalHeight()};
  const RenderObject* o = box.renderer();
  if (!o || !o->isRenderInline() || box.children().empty() ||
      !static_cast<const RenderInline*>(o)->isCulled())
    return own;
  const bool horizontal = o->style().isHorizontalWritingMode();
  float left = own.x, right = own.x + own.width, top = 1e30f, bottom = -1e30f;
  for (const InlineBox* child : box.children()) {
    LogicalRect r =
        child->isInlineFlowBox()
            ? coveredRect(static_cast<const InlineFlowBox&>(*child))
            : LogicalRect{child->x(), child->y(), child->logicalWidth(), child->logicalHeight()};
    // A relatively positioned inline counts where it is moved to.
    if (horizontal && child->isInlineFlowBox() && child->renderer()->isRelPositioned()) {
      const FloatPoint offset = child->renderer()->offsetFromContainer();
      r.x += offset.x, r.y += offset.y;
      left = std::min(left, r.x), right = std::max(right, r.x + r.width);
    }
    // (One that takes no room along the line counts for nothing, as
    // browsers unite rectangles: an empty inline's padding.)
    if (!(r.width > 0)) continue;
    top = std::min(top, r.y), bottom = std::max(bottom, r.y + r.height);
  }
  if (top > bottom) return own;
  return {left, top, right - left, bottom - top};
}

}  // namespace

template <typename Add>
void RenderInline::forEachMeasuredLineBox(const Add& add) const {
  // A line where the inline takes no room (it holds only a forced break, an
  // empty inline or collapsed spaces there) is left out, as browsers measure
  // it; when every line is such, the last one stands for the inline.
  bool anyWide = false;
  for (const InlineFlowBox* b : boxes_) anyWide = anyWide || b->logicalWidth() > 0;
  for (InlineFlowBox* b : boxes_) {
    if (anyWide ? !(b->logicalWidth() > 0) : b != boxes_.back()) continue;
    add(coveredRect(*b));
  }
}

LogicalRect RenderInline::logicalLinesBoundingBox() const {
  if (boxes_.empty()) return {};
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
  forEachMeasuredLineBox([&](const LogicalRect& b) {
    left = std::min(left, b.x);
    top = std::min(top, b.y);
    right = std::max(right, b.x + b.width);
    bottom = std::max(bottom, b.y + b.height);
  });
  return {left, top, right - left, bottom - top};
}

IntRect RenderInline::linesBoundingBox() const {
  if (boxes_.empty()) return {};
  const LogicalRect r = logicalLinesBoundingBox();
  return roundedIntRect(r.x, r.y, r.width, r.height);
}

FloatPoint RenderInline::offsetFromContainer() const {
  const RenderBlock* block = containingBlock();
  const float w = block ? block->contentWidth() : 0;
  // Percentages of the block's height where its height is given.
  float h = -1;
  if (block && block->isHorizontalWritingMode() &&
      block->style().length(CSSPropertyHeight).isFixed()) {
    const BoxEdges b = block->borders(), p = block->paddingBox();
    h = std::max(0.0f, block->height() - b.top - b.bottom - p.top - p.bottom);
  }
  FloatPoint offset = relativePositionOffset(w, h);
  physicalOffset(block ? block->writingMode() : writingMode(), offset.x, offset.y);
  return offset;
}

void RenderInline::absoluteRects(std::vector<IntRect>& rects) const {
  const RenderBlock* block = containingBlock();
  if (!block) return;
  // The hook is handed the block's absolute corner its lines start from:
  // its right edge when blocks stack from the right.
  const FloatPoint origin = block->localToAbsolute();
  // This inline's relative offset and those of the inlines around it.
  const FloatPoint self = localToAbsolute();
  const FloatPoint relative{self.x - origin.x, self.y - origin.y};
  const bool flipped = isFlippedBlocksWritingMode(block->writingMode());
  const int tx = static_cast<int>(origin.x + relative.x + (flipped ? block->physicalWidth() : 0));
  const int ty = static_cast<int>(origin.y + relative.y);
  Document* document = nullptr;
  for (const RenderObject* o = this; o && !document; o = o->parent())
    if (o->node()) document = o->node()->document();
  RenderHelper* hook = document ? document->renderHelper() : nullptr;
  // In columns each box shows where its column puts it.
  const bool columns = block->hasColumns() || isInsideColumns(*block);
  for (InlineFlowBox* box : boxes_) {
    if (hook &&
        hook->RenderLineBoxContainerProcess(rects, tx, ty, box, const_cast<RenderStyle*>(&style())))
      continue;
    const LogicalRect r = block->physicalRectOfContent(
        {box->x(), box->y(), box->logicalWidth(), box->logicalHeight()});
    const FloatPoint at =
        columns ? block->localToAbsolute({r.x, r.y}) : FloatPoint{origin.x + r.x, origin.y + r.y};
    rects.push_back(roundedIntRect(at.x + relative.x, at.y + relative.y, r.width, r.height));
  }
}

IntRect RenderInline::absoluteBoundingBoxRect(bool useTransforms) const {
  const RenderBlock* block = containingBlock();
  const bool turned = block && !block->isHorizontalWritingMode() && !boxes_.empty();
  LogicalRect r;
  if (turned) {
    r = block->physicalRectOfContent(logicalLinesBoundingBox());
  } else if (boxes_.empty() && block) {
    // On no line (a block holding only inlines without content): at the
    // top of the block's content box where its first line, empty, would
    // stand after its indent and aligned, as browsers place it; after the
    // block's last forced break, where the next line would stand.
    const BoxEdges b = block->borders(), p = block->paddingBox();
    const bool rtl = block->style().direction() == EDirection::Rtl;
    const float cw = block->contentWidth();
    const bool afterLines = !block->lines().empty();
    const float indent = afterLines ? 0 : block->firstLineIndent(cw);
    const float left = b.left + p.left + (rtl ? 0 : indent);
    const float right = b.left + p.left + cw - (rtl ? indent : 0);
    const float x = left + alignmentShare(block->style().textAlign(), !rtl) * (right - left);
    const LogicalRect corner{x, afterLines ? block->lines().back()->lineBottom() : b.top + p.top, 0,
                             0};
    r = block->isHorizontalWritingMode() ? corner : block->physicalRectOfContent(corner);
  } else {
    const IntRect box = linesBoundingBox();
    r = {float(box.x), float(box.y), float(box.width), float(box.height)};
  }
  const TransformState state = mapToAbsolute({r.x, r.y}, useTransforms);
  if (state.transformed() && !boxes_.empty()) {
    // Under a transform: the union of its lines as each shows.
    return mappedLineBoxesBounds(block, state.mapping(),
                                 [this](const auto& add) { forEachMeasuredLineBox(add); });
  }
  if (!boxes_.empty() && linesInColumns(block)) {
    const FloatPoint self = localToAbsolute(), origin = block->localToAbsolute();
    return lineBoxesInColumnsBounds(*block, {self.x - origin.x, self.y - origin.y},
                                    [this](const auto& add) { forEachMeasuredLineBox(add); });
  }
  r.x = state.mappedPoint().x, r.y = state.mappedPoint().y;
  if (turned) return roundedIntRect(r.x, r.y, r.width, r.height);
  return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
          static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

bool isCollapsibleWhitespaceText(const RenderObject* o) {
  if (!o->isText() || o->isBR()) return false;
  const EWhiteSpace ws = o->style().whiteSpace();
  if (!collapsesSpaces(ws)) return false;
  for (UChar c : static_cast<const RenderText*>(o)->originalText())
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  return true;
}

namespace {

// A character (one unit, or a surrogate pair) in the case the transform
// asks for, by Unicode's full case mappings for upper and lower case ("ß"
// and "ﬁ" grow to "SS" and "FI" in upper case) in the locale's forms;
// capitalizing gives the simple title case ("ß" and "ﬁ" stay, a Turkish i
// becomes I), as browsers show them.
String transform(std::u16string_view c, ETextTransform t, const char* locale) {
  UChar out[8];
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length = static_cast<int32_t>(c.size());
  int32_t n = 0;
  if (t == ETextTransform::Uppercase && locale[0] == 'e') {
    // Greek capitals drop their accents and breathings (keeping the
    // diaeresis), as browsers upper-case Greek words; one character alone
    // would read to ICU as a word of its own, which keeps them.
    UChar upper[8];
    const int32_t u = u_strToUpper(upper, 8, c.data(), length, "", &error);
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(error);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(error);
    if (U_FAILURE(error) || u <= 0 || u > 8) return String(c);
    icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString(upper, u), error);
    icu::UnicodeString kept;
    for (int32_t k = 0; k < decomposed.length(); ++k) {
      const UChar m = decomposed[k];
      if (m == 0x0300 || m == 0x0301 || m == 0x0342 || m == 0x0313 || m == 0x0314 || m == 0x0343 ||
          m == 0x0344)
        continue;
      kept.append(m);
    }
    const icu::UnicodeString composed = nfc->normalize(kept, error);
    if (U_FAILURE(error) || composed.length() > 8) return String(c);
    return String(std::u16string_view(composed.getBuffer(), composed.length()));
  }
  if (t == ETextTransform::Uppercase) {
    n = u_strToUpper(out, 8, c.data(), length, locale, &error);
  } else if (t == ETextTransform::Lowercase) {
    n = u_strToLower(out, 8, c.data(), length, locale, &error);
  } else {
    UChar32 cp = 0;
    size_t at = 0;
    U16_NEXT(c.data(), at, c.size(), cp);
    UBool failed = false;
    U16_APPEND(out, n, 8, u_totitle(cp), failed);
    if (failed) return String(c);
  }
  if (U_FAILURE(error) || n <= 0 || n > 8) return String(c);
  return String(out, static_cast<size_t>(n));
}

}  // namespace

namespace {

bool isGreekLetter(UChar c) {
  return ((c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF)) && u_isalpha(c);
}

// What Greek upper case makes of a character by the ones beside it, as
// browsers upper-case Greek words: "ή" standing alone (the word "or")
// keeps its accent; an ι or υ after a vowel whose accent went takes a
// diaeresis ("ρολόι" as "ΡΟΛΟΪ", "άυλος" as "ΑΫΛΟΣ").
void greekContext(std::u16string_view text, size_t i, unsigned units, String& shown) {
  const UChar c = text[i];
  const UChar before = i > 0 ? text[i - 1] : 0;
  const UChar after = i + units < text.size() ? text[i + units] : 0;
  if (c == 0x03AE && !isGreekLetter(before) && !isGreekLetter(after)) {
    shown = String(u"\u0389");
    return;
  }
  const bool accentedVowel = before == 0x03AC || before == 0x03AD || before == 0x03AE ||
                             before == 0x03AF || before == 0x03CC || before == 0x03CD ||
                             before == 0x03CE;
  if (accentedVowel && c == 0x03B9) shown = String(u"\u03AA");
  if (accentedVowel && c == 0x03C5) shown = String(u"\u03AB");
}

}  // namespace

const char* caseLocale(std::u16string_view language) {
  for (const char* code : {"tr", "az", "lt", "el"})
    if (isLanguage(language, code)) return code;
  return "";
}

unsigned appendTransformed(std::u16string_view text, size_t i, UChar c, ETextTransform tt,
                           bool wordStart, String& out, bool smallCaps, const char* locale) {
  // Unchanged characters and ASCII ones take the quick way (but for the i
  // and I of Turkish and Azerbaijani, and the Lithuanian dotted i).
  const bool upper =
      tt == ETextTransform::Uppercase || (tt == ETextTransform::Capitalize && wordStart);
  const bool special = locale[0] && (c == 'i' || c == 'I');
  if ((c < 0x80 && !special) ||
      ((tt == ETextTransform::None || (tt == ETextTransform::Capitalize && !wordStart)) &&
       !smallCaps)) {
    if (tt == ETextTransform::Lowercase && c >= 'A' && c <= 'Z')
      c += 'a' - 'A';
    else if (upper && c >= 'a' && c <= 'z')
      c -= 'a' - 'A';
    out.push_back(c);
    return 1;
  }
  // A surrogate pair is transformed whole.
  const unsigned units = U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1]) ? 2 : 1;
  const std::u16string_view character = text.substr(i, units);
  const bool transforms =
      tt != ETextTransform::None && (tt != ETextTransform::Capitalize || wordStart);
  String shown = transforms ? transform(character, tt, locale) : String(character);
  if (transforms && tt == ETextTransform::Uppercase && locale[0] == 'e')
    greekContext(text, i, units, shown);
  if (!smallCaps) {
    out += shown;
    return units;
  }
  // Small capitals show a lower-case letter as its full upper case: one
  // whose capitals are several ("ß" as "SS", "ﬁ" as "FI") stands as their
  // lower-case letters, each then a small capital.
  for (size_t k = 0; k < shown.size();) {
    const size_t from = k;
    UChar32 cp = 0;
    U16_NEXT(shown.data(), k, shown.size(), cp);
    const std::u16string_view one = std::u16string_view(shown).substr(from, k - from);
    const String capitals = transform(one, ETextTransform::Uppercase, locale);
    const bool several = u_countChar32(capitals.data(), static_cast<int32_t>(capitals.size())) > 1;
    out += several ? transform(capitals, ETextTransform::Lowercase, locale) : String(one);
  }
  return units;
}

String transformedText(const String& text, ETextTransform tt, bool smallCaps, const char* locale) {
  if (tt == ETextTransform::None && !smallCaps) return text;
  String out;
  out.reserve(text.size());
  std::vector<uint8_t> starts;
  if (tt == ETextTransform::Capitalize) starts = capitalizedStarts(text, 0);
  for (size_t i = 0; i < text.size();)
    i += appendTransformed(text, i, text[i], tt, !starts.empty() && starts[i], out, smallCaps,
                           locale);
  return out;
}

bool isWordBreakElement(const RenderObject& o) {
  const Node* node = o.node();
  return o.isRenderInline() && node && node->isElementNode() &&
         static_cast<const Element*>(node)->hasTagName(u"wbr");
}

float tabStopAdvance(const RenderStyle& tabStyle, const Font& blockFont, float x) {
  const float space =
      blockFont.primaryFont()->spaceWidth() + blockFont.letterSpacing() + blockFont.wordSpacing();
  float interval = 8 * space;
  if (const CSSValue* size = tabStyle.component(CSSPropertyTabSize))
    interval = size->kind == CSSValue::Number ? float(size->number) * space : float(size->number);
  if (!(interval > 0) || !std::isfinite(interval)) return -1;
  // A line that a negative indent starts before the content edge reaches
  // the stops from there too.
  // (Far out, where floats lose the fraction, or not a number: a whole
  // interval.)
  double past = double(x) - std::floor(double(x) / interval) * interval;
  if (!(past >= 0 && past < interval)) past = 0;
  // Less than half the font's own space (its spacing left out) to the
  // stop reaches the next one, as browsers place tabs.
  float advance = interval - static_cast<float>(past);
  if (advance < blockFont.primaryFont()->spaceWidth() / 2) advance += interval;
  return advance;
}

const String& RenderText::textFor(const InlineTextBox& box) const {
  return box.isFirstLineStyle() && firstLineText_.size() == text_.size() ? firstLineText_ : text_;
}

const ShapedText& RenderText::shapedFor(const InlineTextBox& box) const {
  return box.isFirstLineStyle() && !firstLineShaped_.advances.empty() ? firstLineShaped_ : shaped_;
}

String languageOfText(const RenderObject& text) {
  const Node* node = text.node();
  const Element* element =
      node ? toElement(node->isElementNode() ? node : node->parentNode()) : nullptr;
  return element ? languageOf(*element) : String();
}

LineBreakMode lineBreakModeOf(const RenderObject& text) {
  return lineBreakMode(text.style().keyword(CSSPropertyLineBreak), languageOfText(text));
}

}  // namespace WebCore
