#include "platform/webengine/RenderListItem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/webengine/CSSCounters.h"
#include "platform/webengine/CSSValue.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/RenderImage.h"

namespace WebCore {

namespace {

bool isListElement(const Node* node) {
  if (!node || !node->isElementNode()) return false;
  const auto* e = static_cast<const Element*>(node);
  return e->hasTagName(u"ol") || e->hasTagName(u"ul") || e->hasTagName(u"menu") ||
         e->hasTagName(u"dir");
}

bool integerAttribute(const Node* node, std::u16string_view name, int& value) {
  if (!node || !node->isElementNode()) return false;
  const auto* e = static_cast<const Element*>(node);
  if (!e->hasAttribute(name)) return false;
  const std::string text = toUTF8(e->getAttribute(name));
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  // Ordinals far past any real list are clamped (their text stays short).
  value = static_cast<int>(std::clamp<long long>(n, -kMaxListOrdinal, kMaxListOrdinal));
  return true;
}

bool isReversedList(const RenderObject* list) {
  const Node* node = list ? list->node() : nullptr;
  return node && node->isElementNode() && static_cast<const Element*>(node)->hasTagName(u"ol") &&
         static_cast<const Element*>(node)->hasAttribute(u"reversed");
}

// The list that numbers an item: its nearest list ancestor, else its parent.
const RenderObject* listOf(const RenderObject& item) {
  for (const RenderObject* o = item.parent(); o; o = o->parent())
    if (isListElement(o->node())) return o;
  return item.parent();
}

// The gap between a picture marker and the item's content.
constexpr float kMarkerPictureGap = 7;

// The list-style-image of an item as its marker, when the picture loads
// (else the list-style-type shows).
RenderImage* markerPicture(const RenderListItem& item) {
  const CSSValue* value = item.style().component(CSSPropertyListStyleImage);
  if (!value || value->kind != CSSValue::Url || value->text.empty()) return nullptr;
  Document* document = item.node() ? item.node()->document() : nullptr;
  std::string url;
  NaturalSize natural;
  if (!loadUnnamedPicture(document, value->text, url, natural, picturesOriented(item.style())))
    return nullptr;
  // What the picture does not size itself, the default object size of a
  // marker does: a square of half the font's ascent, as browsers size it.
  const double side = Font(FontDescription::fromStyle(item.style())).fontMetrics().ascent / 2.0;
  double width = 0, height = 0;
  concreteObjectSize(natural, side, side, width, height);
  auto style = RenderStyle::createInheriting(item.style());
  style->setKeyword(CSSPropertyDisplay, static_cast<int>(EDisplay::Inline));
  const bool outside = item.style().listStylePosition() != EListStylePosition::Inside;
  style->setLength(CSSPropertyMarginLeft,
                   Length::fixed(outside ? -(static_cast<float>(width) + kMarkerPictureGap) : 0));
  style->setLength(CSSPropertyMarginRight, Length::fixed(kMarkerPictureGap));
  auto* picture = new RenderImage(nullptr, std::move(style), static_cast<float>(width),
                                  static_cast<float>(height), false);
  picture->setInline(true);
  picture->setSourceURL(std::move(url));
  return picture;
}

// The block whose first line is the item's first line: down the first
// children (past white space that collapses away beside a block) while
// they are blocks in the flow (not a float, a positioned box, a table or a
// list item of its own).
RenderObject* firstLineHolder(RenderListItem* item) {
  RenderObject* holder = item;
  for (;;) {
    RenderObject* child = holder->firstChild();
    while (child && isCollapsibleWhitespaceText(child)) child = child->nextSibling();
    if (!child || !child->isRenderBlock() || child->isInline() || child->isFloating() ||
        child->isPositioned() || child->isTable() || child->isListItem())
      return holder;
    holder = child;
  }
}

// Quirks mode: an outside marker whose item starts with a ul or ol stands
// on a line of its own above the list, as browsers have it. The line is an
// anonymous block holding an empty line.
void giveMarkerItsOwnLine(RenderListItem* item) {
  const Node* node = item->node();
  const Document* document = node ? node->document() : nullptr;
  if (!document || !document->inQuirksMode() ||
      item->style().listStylePosition() == EListStylePosition::Inside)
    return;
  RenderObject* first = item->firstChild();
  while (first && isCollapsibleWhitespaceText(first)) first = first->nextSibling();
  if (!first || first->isInline() || !first->node() || !first->node()->isElementNode()) return;
  const auto* element = static_cast<const Element*>(first->node());
  if (!element->hasTagName(u"ul") && !element->hasTagName(u"ol")) return;
  auto lineStyle = RenderStyle::createInheriting(item->style());
  lineStyle->setKeyword(CSSPropertyDisplay, static_cast<int>(EDisplay::Block));
  std::shared_ptr<const RenderStyle> shared = std::move(lineStyle);
  auto* line = new RenderBlock(nullptr, shared);
  line->addChild(new RenderBR(nullptr, shared));
  item->addChild(line, item->firstChild());
}

}  // namespace

std::optional<int> listItemCounterReset(const Element& element) {
  if (!element.isHTMLElement() || !isListElement(&element)) return std::nullopt;
  if (!element.hasTagName(u"ol")) return 0;
  const bool reversed = element.hasAttribute(u"reversed");
  int start = reversed ? 0 : 1;
  integerAttribute(&element, u"start", start);
  return reversed ? start + 1 : start - 1;
}

int listItemCounterStep(const Element& item) {
  for (const Node* n = item.parentNode(); n; n = n->parentNode())
    if (isListElement(n))
      return static_cast<const Element*>(n)->hasTagName(u"ol") &&
                     static_cast<const Element*>(n)->hasAttribute(u"reversed")
                 ? -1
                 : 1;
  return 1;
}

String listMarkerText(int ordinal, int type) {
  using namespace list_style_type;
  if (type == kNone) return {};
  MarkerShape shape;
  return counterRepresentation(ordinal, type) +
         (listMarkerShape(type, shape) ? u" " : counterSuffix(type));
}

bool listMarkerShape(int type, MarkerShape& shape) {
  using namespace list_style_type;
  switch (type) {
    case kDisc:
      shape = MarkerShape::Disc;
      return true;
    case kCircle:
      shape = MarkerShape::Circle;
      return true;
    case kSquare:
      shape = MarkerShape::Square;
      return true;
    case kDisclosureOpen:
      shape = MarkerShape::DisclosureOpen;
      return true;
    case kDisclosureClosed:
      shape = MarkerShape::DisclosureClosed;
      return true;
    default:
      return false;
  }
}

bool markerIsBullet(const RenderStyle& style, std::u16string_view text, MarkerShape& shape) {
  const int type = style.keyword(CSSPropertyListStyleType);
  return listMarkerShape(type, shape) && text == std::u16string_view(listMarkerText(1, type));
}

float disclosureMarkerSize(float fontSize) {
  return fontSize * 0.66f;
}

float RenderListMarker::symbolWidth() const {
  MarkerShape shape;
  if (!markerIsBullet(style(), originalText(), shape)) return -1;
  // A triangle and 0.4 em after it; a bullet and about an em after it.
  if (shape == MarkerShape::DisclosureOpen || shape == MarkerShape::DisclosureClosed)
    return disclosureMarkerSize(style().fontSize()) + style().fontSize() * 0.4f;
  const int ascent = Font(FontDescription::fromStyle(style())).fontMetrics().ascent;
  return static_cast<float>((ascent * 2 / 3 + 1) / 2 + 2) + style().fontSize() - 1;
}

void RenderListItem::layoutBlock(float containingWidth, float containingHeight) {
  const HandedFloats handed = handedFloats();
  RenderBlock::layoutBlock(containingWidth, containingHeight);
  float push = 0;
  const std::optional<float> baseline =
      hasOutsideMarker() ? firstLineBaseline() : std::optional<float>();
  if (baseline) {
    // The first line's baseline below the content's top, without the push.
    const float below = *baseline - borders().top - paddingBox().top - markerPush_;
    push = std::max(0.0f, std::floor(markerAscent() - below));
  }
  if (push == markerPush_) return;
  markerPush_ = push;
  handFloatsAgain(handed);
  RenderBlock::layoutBlock(containingWidth, containingHeight);
}

float RenderListItem::markerAscent() const {
  float above = computedLineAscent(markerStyle());
  // On central baselines (vertical text set upright) the marker's middle
  // stands on the line's, not its baseline.
  if (style().usesCentralBaseline()) {
    const FontMetrics marker = Font(FontDescription::fromStyle(markerStyle())).fontMetrics();
    const FontMetrics line = Font(FontDescription::fromStyle(style())).fontMetrics();
    above -= (marker.ascent - marker.descent) / 2 - (line.ascent - line.descent) / 2;
  }
  return above;
}

float RenderListItem::emptyLinePush() const {
  return std::max(0.0f, std::floor(markerAscent() - computedLineAscent(style())));
}

float RenderListItem::emptyLineBaseline() const {
  return borders().top + paddingBox().top + emptyLinePush() + computedLineAscent(style());
}

float RenderListItem::emptyContentHeight() const {
  // The outside marker needs a line of its own when the content has none.
  if (!hasOutsideMarker() || firstLineBaseline()) return 0;
  return computedLineHeight(style()) + emptyLinePush();
}

size_t prepareListMarkers(RenderObject* root) {
  // Each list's last ordinal.
  std::map<const RenderObject*, int> previous;
  auto stepped = [](int ordinal, int step) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(ordinal) + step,
                                                  -kMaxListOrdinal, kMaxListOrdinal));
  };
  // A reversed list counts down from the number of its items.
  std::map<const RenderObject*, int> itemCount;
  for (RenderObject* o = root; o; o = o->nextInPreOrder(root))
    if (o->isListItem()) {
      int& count = itemCount[listOf(*o)];
      count = std::min(count + 1, kMaxListOrdinal);
    }
  size_t made = 0;
  for (RenderObject* o = root; o; o = o->nextInPreOrder(root)) {
    if (!o->isListItem()) continue;
    auto* item = static_cast<RenderListItem*>(o);
    const RenderObject* list = listOf(*item);
    const bool reversed = isReversedList(list);
    // An item's counter-set of list-item gives its ordinal, its
    // counter-increment of list-item the step from the one before, as
    // browsers number markers (the list's counter-reset is not theirs).
    int ordinal = 1;
    int step = reversed ? -1 : 1;
    if (auto set = counterValueFor(item->style(), CSSPropertyCounterSet, u"list-item")) {
      ordinal = *set;
    } else {
      if (auto by = counterValueFor(item->style(), CSSPropertyCounterIncrement, u"list-item"))
        step = *by;
      if (integerAttribute(item->node(), u"value", ordinal)) {
      } else if (auto it = previous.find(list); it != previous.end()) {
        ordinal = stepped(it->second, step);
      } else {
        int start = reversed ? itemCount[list] : 1;
        if (list) integerAttribute(list->node(), u"start", start);
        ordinal = stepped(stepped(start, reversed ? 1 : -1), step);
      }
    }
    ordinal = std::clamp(ordinal, -kMaxListOrdinal, kMaxListOrdinal);
    previous[list] = ordinal;
    item->setOrdinal(ordinal);
    // (An item without a marker has no line for it.)
    auto ownLine = [&] {
      const RenderObject* before = item->firstChild();
      giveMarkerItsOwnLine(item);
      if (item->firstChild() != before) made += 2;
    };
    if (RenderImage* picture = markerPicture(*item)) {
      ownLine();
      // A picture in place of the text: an inline at the content's start
      // (outside: moved back out of the line by its margins, keeping the
      // first line as tall as it is, in the block that holds the first
      // line, so that a paragraph in the item starts beside it).
      item->setMarkerText({});
      RenderObject* holder = item;
      if (item->style().listStylePosition() != EListStylePosition::Inside)
        holder = firstLineHolder(item);
      holder->addChild(picture, holder->firstChild());
      ++made;
      continue;
    }
    // The ::marker's content, else a string list-style-type, else the
    // counter of the item's list-style-type.
    const CSSValue* marker = item->style().component(CSSPropertyListStyleType);
    item->setMarkerText(
        item->markerContentText() ? *item->markerContentText()
        : marker && marker->kind == CSSValue::String
            ? marker->text
            : listMarkerText(ordinal, item->style().keyword(CSSPropertyListStyleType)));
    if (!item->markerText().empty()) ownLine();
    if (item->markerText().empty() ||
        item->style().listStylePosition() != EListStylePosition::Inside)
      continue;
    // An inside marker: an inline box with the text at the content's start.
    // Its spaces are kept (it wraps as its item wraps), its letters shown
    // as they are, and its text isolated from the content's directions.
    auto markerStyle = RenderStyle::createInheriting(item->markerStyle());
    markerStyle->setKeyword(CSSPropertyWhiteSpaceCollapse, kWhiteSpacePreserve);
    markerStyle->setKeyword(CSSPropertyTextTransform, 0);
    markerStyle->setKeyword(CSSPropertyUnicodeBidi, 3);  // isolate
    std::shared_ptr<const RenderStyle> shared = std::move(markerStyle);
    auto* box = new RenderInline(nullptr, shared);
    box->setInline(true);
    box->addChild(new RenderListMarker(shared, item->markerText()));
    item->addChild(box, item->firstChild());
    made += 2;
  }
  return made;
}

}  // namespace WebCore
