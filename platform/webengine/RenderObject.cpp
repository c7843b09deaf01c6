/*
 * Keeps the render tree's links and resolves where its boxes stand. Objects are joined to a parent
 * and siblings through raw pointers, which the adding, removing, walking and deleting code must
 * keep consistent. A position is found by climbing from an object through its parents, with a
 * state object gathering column shifts, transforms and offsets on the way; the rectangle functions
 * build on that climb and round to whole pixels at the end. Boxes store their place and size in
 * the terms of their holder's writing mode, so the physical getters convert before anything is
 * mapped.
 */
#include "platform/webengine/RenderObject.h"

#include <algorithm>
#include <cmath>

#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/LayoutUnits.h"
#include "platform/webengine/MultiColumnLayout.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderLayer.h"
#include "platform/webengine/RenderText.h"
#include "platform/webengine/TransformOperations.h"

namespace WebCore {

// NaN is tested first because it compares false with both bounds, so std::clamp would hand it back
// unchanged.
float clampLength(float value) {
  if (!(value == value)) return 0;  // NaN
  return std::clamp(value, -kMaxLayoutLength, kMaxLayoutLength);
}

// A percentage may carry a fixed offset: 50% with an offset of -10 on a base of 200 gives 90.
// Types other than Fixed and Percent yield autoValue as it is, without clamping.
float valueForLength(const Length& length, float base, float autoValue) {
  switch (length.type) {
    case Length::Fixed:
      return clampLength(length.value);
    case Length::Percent:
      return clampLength(base * length.value / 100.0f + length.offset);
    default:
      return autoValue;
  }
}

IntRect enclosingIntRect(float x, float y, float width, float height) {
  constexpr float kLimit = 1e9f;
  x = std::clamp(x, -kLimit, kLimit), y = std::clamp(y, -kLimit, kLimit);
  width = std::clamp(width, 0.0f, kLimit), height = std::clamp(height, 0.0f, kLimit);
  const int left = static_cast<int>(std::floor(x));
  const int top = static_cast<int>(std::floor(y));
  const int right = static_cast<int>(std::ceil(x + width));
  const int bottom = static_cast<int>(std::ceil(y + height));
  return {left, top, right - left, bottom - top};
}

// Rounds the edges and takes the size from them, so rectangles that share an edge still meet. With
// x 0.4 and width 1.2 the edges fall on 0 and 2, a width of 2, though 1.2 alone would round to 1.
IntRect roundedIntRect(float x, float y, float width, float height) {
  // Coordinates past the layout's lengths (many clamped lengths added up)
  // saturate.
  constexpr float kLimit = 1e9f;
  x = std::clamp(x, -kLimit, kLimit), y = std::clamp(y, -kLimit, kLimit);
  width = std::clamp(width, 0.0f, kLimit), height = std::clamp(height, 0.0f, kLimit);
  const int left = static_cast<int>(std::lround(x)), top = static_cast<int>(std::lround(y));
  return {left, top, static_cast<int>(std::lround(x + width)) - left,
          static_cast<int>(std::lround(y + height)) - top};
}

// The logical style is derived from the argument before it is moved into physical_. Members
// initialise in declaration order, so style_ has to be declared ahead of physical_.
RenderObject::RenderObject(Node* node, std::shared_ptr<const RenderStyle> style)
    : node_(node), style_(logicalStyleFor(style)), physical_(std::move(style)) {}

void RenderObject::setStyle(std::shared_ptr<const RenderStyle> style) {
  style_ = logicalStyleFor(style);
  physical_ = std::move(style);
  preferredWidthsChangedEverywhere();
}

// Deletes the whole subtree but leaves the links of the parent and siblings alone: an object still
// in a tree has to be taken out with removeChild before it is deleted by itself.
RenderObject::~RenderObject() {
  // Children are deleted iteratively so that a deep tree never recurses
  // deeply: each level is unlinked and handed to a work list.
  std::vector<RenderObject*> work;
  for (RenderObject* c = firstChild_; c;) {
    RenderObject* next = c->next_;
    work.push_back(c);
    c = next;
  }
  firstChild_ = lastChild_ = nullptr;
  while (!work.empty()) {
    RenderObject* o = work.back();
    work.pop_back();
    for (RenderObject* c = o->firstChild_; c;) {
      RenderObject* next = c->next_;
      work.push_back(c);
      c = next;
    }
    // The children are already on the work list. Clearing the links keeps the destructor of o from
    // finding them and deleting them a second time.
    o->firstChild_ = o->lastChild_ = nullptr;
    delete o;
  }
}

const RenderStyle& RenderObject::firstLineStyle() const {
  return firstLine_ ? *firstLine_ : *style_;
}

// Takes ownership: the child dies with this object unless it is removed first. A null beforeChild
// appends; otherwise beforeChild must be a child of this object. The child must not be linked
// elsewhere, as its old links are overwritten without being undone.
void RenderObject::addChild(RenderObject* child, RenderObject* beforeChild) {
  preferredWidthsChangedEverywhere();
  child->parent_ = this;
  if (!beforeChild) {
    child->previous_ = lastChild_;
    child->next_ = nullptr;
    if (lastChild_)
      lastChild_->next_ = child;
    else
      firstChild_ = child;
    lastChild_ = child;
    return;
  }
  // The left neighbour is read from beforeChild->previous_ here, so that pointer may be redirected
  // to the new child only as the last step.
  child->next_ = beforeChild;
  child->previous_ = beforeChild->previous_;
  if (beforeChild->previous_)
    beforeChild->previous_->next_ = child;
  else
    firstChild_ = child;
  beforeChild->previous_ = child;
}

// Unlinks without deleting, so the caller owns the returned child and its subtree. The child must
// belong to this object, whose first and last pointers are corrected when it stood at an end.
RenderObject* RenderObject::removeChild(RenderObject* child) {
  preferredWidthsChangedEverywhere();
  if (child->previous_)
    child->previous_->next_ = child->next_;
  else
    firstChild_ = child->next_;
  if (child->next_)
    child->next_->previous_ = child->previous_;
  else
    lastChild_ = child->previous_;
  child->parent_ = child->previous_ = child->next_ = nullptr;
  return child;
}

RenderObject* RenderObject::nextInPreOrder(const RenderObject* stayWithin) const {
  if (firstChild_) return firstChild_;
  return nextInPreOrderAfterChildren(stayWithin);
}

// Skips this object's subtree and climbs until some ancestor has a next sibling. The climb stops
// at stayWithin before looking at its sibling, so a walk never leaves that subtree; with null it
// runs to the end of the tree.
RenderObject* RenderObject::nextInPreOrderAfterChildren(const RenderObject* stayWithin) const {
  for (const RenderObject* o = this; o && o != stayWithin; o = o->parent_)
    if (o->next_) return o->next_;
  return nullptr;
}

// The answer depends on the position: a fixed box climbs to a transformed box or the view, another
// positioned box also stops at a non-static ancestor, and the rest take the nearest block. In a
// view holding a relative block, an absolute child gets that block and a fixed child the view.
RenderBlock* RenderObject::containingBlock() const {
  RenderObject* o = parent_;
  if (isPositioned()) {
    // A transformed box holds positioned boxes of every kind, as a
    // positioned one holds absolute ones.
    auto transformed = [](const RenderObject* r) {
      return r->isBox() && r->style().hasTransform();
    };
    if (style_->position() == EPosition::Fixed) {
      while (o && !o->isRenderView() && !transformed(o)) o = o->parent_;
    } else {
      while (o && !o->isRenderView() && o->style().position() == EPosition::Static &&
             !transformed(o))
        o = o->parent_;
      // An inline ancestor that is positioned hands over to its block.
      while (o && !o->isRenderBlock()) o = o->parent_;
    }
  } else {
    while (o && !o->isRenderBlock()) o = o->parent_;
  }
  return static_cast<RenderBlock*>(o);
}

// Climbs to the topmost object, which is the view only once the subtree is attached; before that
// the result is null and callers must allow for it.
RenderView* RenderObject::view() const {
  const RenderObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->isRenderView() ? static_cast<RenderView*>(const_cast<RenderObject*>(o)) : nullptr;
}

RenderLayer* RenderObject::enclosingLayer() const {
  for (const RenderObject* o = this; o; o = o->parent_)
    if (RenderLayer* l = o->layer()) return l;
  return nullptr;
}

// The new transform goes on after everything gathered so far. The mapping and the tracked point
// are advanced together, so that a rectangle can later be taken through the same path as the
// point.
void TransformState::applyTransform(const AffineTransform& transform) {
  mapping_ = transform * mapping();
  transformed_ = true;
  double x = 0, y = 0;
  transform.map(point_.x, point_.y, x, y);
  point_ = {static_cast<float>(x), static_cast<float>(y)};
}

FloatPoint RenderObject::localToAbsolute(FloatPoint point) const {
  return mapToAbsolute(point, false).mappedPoint();
}

TransformState RenderObject::mapToAbsolute(FloatPoint point, bool useTransforms) const {
  TransformState state(point);
  mapLocalToContainer(nullptr, false, useTransforms, state);
  return state;
}

// Without a transform only the corner is mapped and the size kept, so in columns the whole
// rectangle moves with its top left corner. Once a transform was met, all four corners have to be
// mapped, since a rotation or skew changes the bounds.
LogicalRect RenderObject::localToAbsoluteRect(LogicalRect rect, bool useTransforms) const {
  const TransformState state = mapToAbsolute({rect.x, rect.y}, useTransforms);
  if (state.transformed()) return boundsOfMappedRect(state.mapping(), rect);
  return {state.mappedPoint().x, state.mappedPoint().y, rect.width, rect.height};
}

// Gives the upright box around the four mapped corners. A quarter turn that takes (x, y) to (-y,
// x) turns a 10 by 4 rectangle at the origin into one at (-4, 0), 4 wide and 10 high.
LogicalRect boundsOfMappedRect(const AffineTransform& m, LogicalRect rect) {
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
  for (const double x : {double(rect.x), double(rect.x) + rect.width})
    for (const double y : {double(rect.y), double(rect.y) + rect.height}) {
      double mx = 0, my = 0;
      m.map(x, y, mx, my);
      left = std::min(left, mx), right = std::max(right, mx);
      top = std::min(top, my), bottom = std::max(bottom, my);
    }
  return {float(left), float(top), float(right - left), float(bottom - top)};
}

void RenderObject::mapLocalToContainer(const RenderBoxModelObject* repaintContainer, bool fixed,
                                       bool useTransforms, TransformState& state) const {
  // Iterative: only boxes with a mapping of their own (ruby) recurse.
  const bool columns = anyColumnsLaidOut();
  // At each step the point is in the coordinates of o, so the order matters: column shift, then
  // the box's transform, then the offset that carries it into the container's coordinates. A null
  // repaintContainer climbs to the root.
  for (const RenderObject* o = this; o && o != repaintContainer; o = o->parent_) {
    // The ancestor's own mapping finishes the climb, hence the return. The test against this lets
    // an override call this function for its own object without being sent back to itself.
    if (o != this && o->mapsItself()) {
      o->mapLocalToContainer(repaintContainer, fixed, useTransforms, state);
      return;
    }
    if (columns && o->hasColumns()) {
      // A point of a multi-column container's flow shows in its column.
      const FloatPoint flow = state.mappedPoint();
      const FloatPoint shown = static_cast<const RenderBlock*>(o)->columnSet()->map(flow);
      state.move(shown.x - flow.x, shown.y - flow.y);
    }
    // Transformed boxes have layers: the layer test spares the style's.
    if (useTransforms && o->layer() && o->isBox() && o->style().hasTransform())
      state.applyTransform(static_cast<const RenderBox*>(o)->transformOfBox());
    const FloatPoint offset = o->offsetFromContainer();
    state.move(offset.x, offset.y);
  }
}

IntRect RenderObject::absoluteBoundingBoxRect(bool) const {
  return {};
}

void RenderObject::markContainingBlocksForLayout() {
  for (RenderObject* o = this; o; o = o->parent_) o->needsLayout_ = true;
}

RenderBoxModelObject::RenderBoxModelObject(Node* node, std::shared_ptr<const RenderStyle> style)
    : RenderObject(node, std::move(style)) {}

RenderBoxModelObject::~RenderBoxModelObject() = default;

// The transform case also matters for mapping: mapLocalToContainer looks at the style's transform
// only on boxes with a layer, so a transformed box without one would be mapped as if
// untransformed.
bool RenderBoxModelObject::requiresLayer() const {
  const RenderStyle& s = style();
  if (isRenderView()) return true;
  if (s.position() != EPosition::Static) return true;
  if (s.opacity() < 1) return true;
  if (isBox() && s.hasTransform()) return true;
  // (A picture clips its own content where it paints in its line.)
  if (isBox() && s.hasOverflowClip() && !isReplaced()) return true;
  return false;
}

// An existing layer is kept while one is still required, so pointers to it stay valid; it is
// destroyed as soon as no condition holds.
void RenderBoxModelObject::updateLayer() {
  if (requiresLayer()) {
    if (!layer_) layer_ = std::make_unique<RenderLayer>(this);
  } else {
    layer_.reset();
  }
}

IntRect RenderObject::partsBoundingBoxRect(bool useTransforms) const {
  const IntRect own = absoluteBoundingBoxRect(useTransforms);
  // A lone box returns its rectangle untouched, even with one zero side. A box with either link
  // goes through the loop, where 0 by 20 counts as taking no room and comes back as 0 by 0.
  if (!nextPart_ && !splitPart_) return own;
  // Parts that take no room (an empty part without edges at a line's end,
  // an empty block) count for nothing, as in browsers: with none that
  // takes room, the box is empty where the last part stands.
  bool any = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  IntRect last = own;
  // The chain is followed forwards only, so the call belongs on the first part; from a later one
  // the earlier parts are left out. Parts at (10, 0) sized 50 by 20 and at (0, 20) sized 30 by 20
  // give (0, 0) sized 60 by 40.
  for (const RenderObject* part = this; part; part = part->nextPart_) {
    const IntRect r = part == this ? own : part->absoluteBoundingBoxRect(useTransforms);
    last = r;
    if (r.width <= 0 || r.height <= 0) continue;
    if (!any) {
      left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
      any = true;
      continue;
    }
    left = std::min(left, r.x), top = std::min(top, r.y);
    right = std::max(right, r.x + r.width), bottom = std::max(bottom, r.y + r.height);
  }
  return any ? IntRect{left, top, right - left, bottom - top} : IntRect{last.x, last.y, 0, 0};
}

BoxEdges RenderBoxModelObject::borders() const {
  const RenderStyle& s = style();
  return {s.borderWidth(CSSPropertyBorderTopWidth), s.borderWidth(CSSPropertyBorderRightWidth),
          s.borderWidth(CSSPropertyBorderBottomWidth), s.borderWidth(CSSPropertyBorderLeftWidth)};
}

// Padding takes the whole layout units it covers, as browsers lay it out
// (0.5em at 12.8px is 6.390625 px).
BoxEdges RenderBoxModelObject::padding(float w) const {
  const RenderStyle& s = style();
  auto side = [&](CSSPropertyID id) {
    // All four sides, top and bottom too, take their percentages from w. A percentage with a
    // negative offset can fall below zero, such as 5% - 10 on 100, and is raised to 0.
    return floorToLayoutUnit(std::max(0.0f, valueForLength(s.length(id), w)));
  };
  return {side(CSSPropertyPaddingTop), side(CSSPropertyPaddingRight),
          side(CSSPropertyPaddingBottom), side(CSSPropertyPaddingLeft)};
}

// A negative h stands for a height that is not known. The result is in the terms of the holder's
// writing mode, the same terms in which the offset functions below turn relative_ into physical
// axes.
FloatPoint RenderBoxModelObject::relativePositionOffset(float w, float h) const {
  if (!isRelPositioned()) return {};
  // A box of another mode than its holder's is moved in the holder's terms.
  std::shared_ptr<const RenderStyle> inHolder;
  if (isBox()) {
    const auto* box = static_cast<const RenderBox*>(this);
    if (const EWritingMode mode = box->holderWritingMode(); mode != box->writingMode())
      inHolder = logicalStyleIn(physicalStyle(), mode);
  }
  const RenderStyle& s = inHolder ? *inHolder : style();
  FloatPoint p;
  const Length& left = s.length(CSSPropertyLeft);
  const Length& right = s.length(CSSPropertyRight);
  const Length& top = s.length(CSSPropertyTop);
  const Length& bottom = s.length(CSSPropertyBottom);
  // Both sides given: the start of the containing block's lines wins.
  const RenderBlock* cb = containingBlock();
  const bool rtl = cb && cb->style().direction() == EDirection::Rtl;
  // With left 10 and right 20 a left-to-right block moves the box by 10, a right-to-left one by
  // -20. Vertically there is no such choice: a usable top wins over bottom.
  if (!left.isAuto() && (right.isAuto() || !rtl))
    p.x = valueForLength(left, w);
  else if (!right.isAuto())
    p.x = -valueForLength(right, w);
  // A percentage of a containing block whose height is not known is auto.
  auto given = [&](const Length& l) { return !l.isAuto() && !(h < 0 && l.isPercent()); };
  if (given(top))
    p.y = valueForLength(top, h);
  else if (given(bottom))
    p.y = -valueForLength(bottom, h);
  return p;
}

// Edges of top 1, right 2, bottom 3, left 4 become top 4, right 1, bottom 2, left 3 when blocks
// stack from the right, and top 4, right 3, bottom 2, left 1 when they stack from the left.
BoxEdges physicalEdges(BoxEdges e, EWritingMode mode) {
  if (!isVerticalWritingMode(mode)) return e;
  // Logical top and bottom are the block start and end.
  if (isFlippedBlocksWritingMode(mode)) return {e.left, e.top, e.right, e.bottom};
  return {e.left, e.bottom, e.right, e.top};
}

// The inverse of physicalEdges for the same mode, so a change to one needs the matching change in
// the other. For blocks stacking from the left the swap is its own inverse.
BoxEdges logicalEdges(BoxEdges e, EWritingMode mode) {
  if (!isVerticalWritingMode(mode)) return e;
  if (isFlippedBlocksWritingMode(mode)) return {e.right, e.bottom, e.left, e.top};
  return {e.left, e.bottom, e.right, e.top};
}

const RenderBox* RenderBox::holder() const {
  for (const RenderObject* o = parent(); o; o = o->parent())
    if (o->isBox()) return static_cast<const RenderBox*>(o);
  return nullptr;
}

EWritingMode RenderBox::holderWritingMode() const {
  const RenderBox* h = holder();
  return h ? h->writingMode() : writingMode();
}

// The holder's mode decides, not the box's own, because width_ and height_ are kept in the
// holder's terms. For a box whose mode differs from its holder's the two would give different
// answers.
float RenderBox::physicalWidth() const {
  return isVerticalWritingMode(holderWritingMode()) ? height_ : width_;
}

float RenderBox::physicalHeight() const {
  return isVerticalWritingMode(holderWritingMode()) ? width_ : height_;
}

bool RenderBox::isOrthogonalToHolder() const {
  return isVerticalWritingMode(writingMode()) != isVerticalWritingMode(holderWritingMode());
}

// Content is laid out in the box's own mode, so this conversion uses writingMode() where the box's
// own place uses the holder's.
LogicalRect RenderBox::physicalRectOfContent(LogicalRect logical) const {
  return physicalRect(writingMode(), physicalWidth(), logical);
}

BoxEdges RenderBox::physicalBorders() const {
  return physicalEdges(borders(), writingMode());
}

BoxEdges RenderBox::physicalPadding() const {
  return physicalEdges(padding_, writingMode());
}

FloatPoint RenderBox::offsetFromContainer() const {
  if (const RenderBox* h = holder()) return offsetInHolder(h->physicalWidth());
  // The view: in text whose blocks stack from the right it starts at the
  // right edge of the page box and runs into negative x.
  float dx = relative_.x, dy = relative_.y;
  const EWritingMode mode = holderWritingMode();
  physicalOffset(mode, dx, dy);
  const float pageWidth = isRenderView() ? static_cast<const RenderView*>(this)->pageWidth() : 0;
  // With a page 800 wide and content 1000 wide the view starts at -200, which puts its right edge
  // on the page's.
  const float x = isFlippedBlocksWritingMode(mode) ? pageWidth - physicalWidth() : x_;
  return {x + dx, y_ + dy};
}

// The holder's physical width is needed because, with blocks stacking from the right, a distance
// from the block start has to be turned into one from the left edge.
FloatPoint RenderBox::offsetInHolder(float holderPhysicalWidth) const {
  float dx = relative_.x, dy = relative_.y;
  const EWritingMode mode = holderWritingMode();
  physicalOffset(mode, dx, dy);
  const LogicalRect r = physicalRect(mode, holderPhysicalWidth, {x_, y_, width_, height_});
  return {r.x + dx, r.y + dy};
}

AffineTransform RenderBox::transformOfBox() const {
  const RenderStyle& s = style();
  if (!s.hasTransform()) return {};
  const double w = physicalWidth(), h = physicalHeight();
  const FloatPointD origin = transformOriginPoint(s.component(CSSPropertyTransformOrigin), w, h);
  return transformAroundOrigin(transformMatrix(*s.component(CSSPropertyTransform), w, h), origin.x,
                               origin.y);
}

IntRect RenderBox::absoluteBoundingBoxRect(bool useTransforms) const {
  std::vector<ColumnPiece> pieces;
  if (columnPiecesOf(*this, pieces)) {
    // Across columns: the union of its pieces.
    const FloatPoint p = localToAbsolute();
    double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
    for (const ColumnPiece& piece : pieces) {
      // Sideways each piece shows the full width moved by its own dx; vertically its clip tells
      // which slice shows. A box 200 wide at x 0 with pieces at dx 0 and 220 spans 0 to 420.
      left = std::min(left, p.x + piece.dx);
      right = std::max(right, p.x + piece.dx + physicalWidth());
      top = std::min(top, piece.clip.y);
      bottom = std::max(bottom, piece.clip.y + piece.clip.height);
    }
    return roundedIntRect(float(left), float(top), float(right - left), float(bottom - top));
  }
  const LogicalRect r =
      localToAbsoluteRect({0, 0, physicalWidth(), physicalHeight()}, useTransforms);
  return roundedIntRect(r.x, r.y, r.width, r.height);
}

}  // namespace WebCore

namespace WebCore {

// Besides the root, only a body whose parent renderer is the root's qualifies, and only while the
// root does not clip its own overflow; otherwise the body keeps its overflow to itself.
bool RenderObject::overflowPropagatesToViewport() const {
  const Node* n = node();
  if (!n || !n->isElementNode()) return false;
  // The root element's overflow always belongs to the viewport.
  if (n->parentNode() && n->parentNode()->isDocumentNode()) return true;
  if (!static_cast<const Element*>(n)->hasTagName(u"body")) return false;
  const RenderObject* root = parent();
  const Node* rootNode = root ? root->node() : nullptr;
  if (!rootNode || !rootNode->parentNode() || !rootNode->parentNode()->isDocumentNode())
    return false;
  const RenderStyle& r = root->style();
  return !r.hasOverflowClip();
}

// Neither a nor b counts as its own holder. Climbing from a in the outer loop makes the first
// match the nearest shared ancestor; when the climb meets limit or the top without a match, limit
// is returned.
const RenderObject& nearestHolderOfBoth(const RenderObject& a, const RenderObject& b,
                                        const RenderObject& limit) {
  for (const RenderObject* x = a.parent(); x && x != &limit; x = x->parent())
    for (const RenderObject* y = b.parent(); y && y != &limit; y = y->parent())
      if (x == y) return *x;
  return limit;
}

}  // namespace WebCore
