// The render tree: one renderer per element or text that is displayed, plus
// anonymous blocks the tree needs. RenderObject is the tree node;
// RenderBoxModelObject adds margins, borders, padding, relative offsets and
// the layer; RenderBox adds the frame rectangle of a block-level box.
//
// Coordinates: a box's x and y are relative to its parent box's border-box
// origin (inline boxes to their containing block); localToAbsolute adds the
// chain up to the view.
//
// Ownership: a renderer owns its children (deleted with it) and its layer;
// it points at its node and shares its style. Threads: the engine's thread.
#pragma once

#include <memory>

#include "platform/webengine/AffineTransform.h"
#include "platform/webengine/IntRect.h"
#include "platform/webengine/IntSize.h"
#include "platform/webengine/RenderStyle.h"
#include "platform/webengine/SimpleFontData.h"
#include "platform/webengine/WritingMode.h"

namespace WebCore {

class Node;
class RenderBlock;
class RenderBoxModelObject;
class RenderLayer;
class RenderView;

struct FloatPoint {
  float x = 0, y = 0;
};

struct FloatSize {
  float width = 0, height = 0;
};

// Margins, borders or padding of the four sides.
struct BoxEdges {
  float top = 0, right = 0, bottom = 0, left = 0;
};

// A point being mapped from a renderer's coordinates towards an ancestor's
// (mapLocalToContainer): each renderer on the way moves it by its offset,
// and a transformed box, when transforms are applied, transforms it. Once
// a transform was met the whole mapping is kept as one transformation, so
// that the corners of a rectangle map without walking again.
class TransformState {
 public:
  explicit TransformState(FloatPoint point = {}) : point_(point), start_(point) {}
  void move(float dx, float dy) {
    point_.x += dx, point_.y += dy;
    if (transformed_) mapping_.e += dx, mapping_.f += dy;
  }
  // The point, in the coordinates of a box with this transformation of
  // them, into the box's outer coordinates.
  void applyTransform(const AffineTransform& transform);
  FloatPoint mappedPoint() const { return point_; }
  // Whether a transform took part, and the mapping from the starting
  // point's coordinates (a translation while none did).
  bool transformed() const { return transformed_; }
  AffineTransform mapping() const {
    return transformed_ ? mapping_
                        : AffineTransform::translation(point_.x - start_.x, point_.y - start_.y);
  }

 private:
  FloatPoint point_;
  FloatPoint start_;
  bool transformed_ = false;
  AffineTransform mapping_;
};

class RenderObject {
 public:
  RenderObject(Node* node, std::shared_ptr<const RenderStyle> style);
  virtual ~RenderObject();
  RenderObject(const RenderObject&) = delete;
  RenderObject& operator=(const RenderObject&) = delete;

  virtual const char* renderName() const = 0;
  Node* node() const { return node_; }
  bool isAnonymous() const { return !node_; }
  // The style layout reads: in vertical text its box properties are
  // logical sides (WritingMode.h). Painting and computed values read the
  // physical one.
  const RenderStyle& style() const { return *style_; }
  const RenderStyle& physicalStyle() const { return *physical_; }
  const std::shared_ptr<const RenderStyle>& stylePtr() const { return physical_; }
  // A new style (the root takes the body's writing mode).
  void setStyle(std::shared_ptr<const RenderStyle> style);
  EWritingMode writingMode() const { return style_->writingMode(); }
  bool isHorizontalWritingMode() const { return style_->isHorizontalWritingMode(); }
  // The ::first-line style of the block it is laid out in, or its own.
  const RenderStyle& firstLineStyle() const;
  void setFirstLineStyle(std::shared_ptr<const RenderStyle> style) {
    firstLine_ = std::move(style);
  }

  RenderObject* parent() const { return parent_; }
  // Whether this box's overflow belongs to the viewport: always the root
  // element's, and the body's under a root whose overflow is visible. Such
  // a box neither clips nor starts a block formatting context for it.
  bool overflowPropagatesToViewport() const;
  RenderObject* firstChild() const { return firstChild_; }
  RenderObject* lastChild() const { return lastChild_; }
  RenderObject* nextSibling() const { return next_; }
  RenderObject* previousSibling() const { return previous_; }
  // Takes ownership of child, appended last (or before beforeChild).
  void addChild(RenderObject* child, RenderObject* beforeChild = nullptr);
  // Unlinks child (the caller owns it again).
  RenderObject* removeChild(RenderObject* child);
  // Pre-order walk within stayWithin.
  RenderObject* nextInPreOrder(const RenderObject* stayWithin = nullptr) const;
  RenderObject* nextInPreOrderAfterChildren(const RenderObject* stayWithin = nullptr) const;

  virtual bool isRenderView() const { return false; }
  virtual bool isRenderBlock() const { return false; }
  virtual bool isRenderInline() const { return false; }
  virtual bool isText() const { return false; }
  virtual bool isBR() const { return false; }
  virtual bool isReplaced() const { return false; }
  virtual bool isBox() const { return false; }
  virtual bool isBoxModelObject() const { return false; }
  virtual bool isRuby() const { return false; }
  virtual bool isRubyRun() const { return false; }
  virtual bool isRubyBase() const { return false; }
  virtual bool isRubyText() const { return false; }
  virtual bool isCombineText() const { return false; }
  // Whether mapLocalToContainer is its own (the ruby boxes hand the state
  // on through the render hook).
  virtual bool mapsItself() const { return false; }
  virtual bool isListItem() const { return false; }
  virtual bool isListMarker() const { return false; }
  virtual bool isTable() const { return false; }
  virtual bool isTableCell() const { return false; }
  // Laid out in a line (inline, inline-block, replaced inline, text).
  bool isInline() const { return inline_; }
  void setInline(bool value) { inline_ = value; }
  // The box of a ::before or ::after (no node, yet no anonymous wrapper).
  bool isGenerated() const { return generated_; }
  void setGenerated() { generated_ = true; }
  // Texts share their parent's style: only boxes are positioned or float.
  bool isPositioned() const {
    const EPosition p = style_->position();
    return (p == EPosition::Absolute || p == EPosition::Fixed) && !isText();
  }
  bool isRelPositioned() const { return style_->position() == EPosition::Relative; }
  bool isFloating() const {
    return style_->floating() != EFloat::None && !isPositioned() && !isText();
  }

  RenderBlock* containingBlock() const;
  RenderView* view() const;
  virtual RenderLayer* layer() const { return nullptr; }
  // The nearest layer at or above this renderer.
  RenderLayer* enclosingLayer() const;

  // The offset this renderer adds to its children's coordinates.
  virtual FloatPoint offsetFromContainer() const { return {}; }
  // A point of this renderer's coordinates in the view's, where layout put
  // it (painting applies the transforms itself).
  FloatPoint localToAbsolute(FloatPoint point = {}) const;
  // A rectangle of this renderer's coordinates moved to its place in the
  // view's, or with useTransforms its bounding box as the transforms of the
  // boxes above show it.
  LogicalRect localToAbsoluteRect(LogicalRect rect, bool useTransforms) const;
  // The state of a point mapped into the view's coordinates: its mapping
  // maps any point of this renderer's once a transform took part.
  TransformState mapToAbsolute(FloatPoint point, bool useTransforms) const;
  // Moves the state by this renderer's offset and hands it on to its
  // parent, up to (not including) repaintContainer, or to the view when it
  // is null; with useTransforms a transformed box transforms it first.
  virtual void mapLocalToContainer(const RenderBoxModelObject* repaintContainer, bool fixed,
                                   bool useTransforms, TransformState& state) const;
  // Its box on the page: where layout put it (what the layout hooks, the
  // viewer, the metrics scripts read and painting's clips work with: the
  // viewer scales a fixed-layout page's boxes itself), or with
  // useTransforms as its transforms and those above show it.
  virtual IntRect absoluteBoundingBoxRect(bool useTransforms = false) const;
  // An inline that holds blocks is laid out in parts: its inline content
  // before, between and after the blocks, and a block around them. The
  // first part in the tree names the others in turn; they are later parts.
  bool isLaterPart() const { return laterPart_; }
  bool isSplitInlinePart() const { return splitPart_; }
  // Whether a later part of the inline follows this one.
  bool hasNextPart() const { return nextPart_ != nullptr; }
  void setNextPart(RenderObject* part) {
    nextPart_ = part;
    part->laterPart_ = true;
  }
  RenderObject* nextPart() const { return nextPart_; }
  // Forgets the parts after this one (they are gone).
  void clearNextPart() { nextPart_ = nullptr; }
  void setSplitInlinePart() { splitPart_ = true; }
  // The element's box: the union of its parts' boxes (its own alone when
  // it is not split).
  IntRect partsBoundingBoxRect(bool useTransforms = false) const;

  // A multi-column container laid out in columns: localToAbsolute shows
  // the points of its flow in their columns (MultiColumnLayout.h).
  bool hasColumns() const { return hasColumns_; }

  bool needsLayout() const { return needsLayout_; }
  void setNeedsLayout(bool needs) { needsLayout_ = needs; }
  // Marks this renderer and every ancestor as needing layout.
  void markContainingBlocksForLayout();

 private:
  Node* node_;
  std::shared_ptr<const RenderStyle> style_;
  std::shared_ptr<const RenderStyle> physical_;
  std::shared_ptr<const RenderStyle> firstLine_;
  RenderObject* parent_ = nullptr;
  RenderObject* firstChild_ = nullptr;
  RenderObject* lastChild_ = nullptr;
  RenderObject* previous_ = nullptr;
  RenderObject* next_ = nullptr;
  RenderObject* nextPart_ = nullptr;
  bool inline_ = false;
  bool needsLayout_ = true;
  bool laterPart_ = false;
  bool splitPart_ = false;
  bool generated_ = false;

 protected:
  bool hasColumns_ = false;
};

class RenderBoxModelObject : public RenderObject {
 public:
  RenderBoxModelObject(Node* node, std::shared_ptr<const RenderStyle> style);
  ~RenderBoxModelObject() override;
  bool isBoxModelObject() const override { return true; }
  RenderLayer* layer() const override { return layer_.get(); }
  // Makes or drops the layer as the style asks: the root, positioned,
  // clipped (overflow other than visible) and translucent boxes get one.
  void updateLayer();
  bool requiresLayer() const;

  // Resolved against the containing block's width (percentages).
  BoxEdges margins() const { return margins_; }
  void setMargins(BoxEdges margins) { margins_ = margins; }
  virtual BoxEdges borders() const;
  BoxEdges padding(float containingWidth) const;
  // The offset position: relative gives top/left (or -bottom/-right).
  FloatPoint relativePositionOffset(float containingWidth, float containingHeight) const;

 private:
  BoxEdges margins_;
  std::unique_ptr<RenderLayer> layer_;
};

class RenderBox : public RenderBoxModelObject {
 public:
  using RenderBoxModelObject::RenderBoxModelObject;
  bool isBox() const override { return true; }
  float x() const { return x_; }
  float y() const { return y_; }
  float width() const { return width_; }
  float height() const { return height_; }
  void setX(float x) { x_ = x; }
  void setY(float y) { y_ = y; }
  void setWidth(float w) { width_ = w; }
  void setHeight(float h) { height_ = h; }
  FloatPoint offsetFromContainer() const override;
  // The physical offset of its border box from its holder's, in a holder
  // of that physical width (its relative offset included).
  FloatPoint offsetInHolder(float holderPhysicalWidth) const;
  IntRect absoluteBoundingBoxRect(bool useTransforms = false) const override;
  // Its transform around its transform-origin, of its border box's
  // coordinates (identity without one).
  AffineTransform transformOfBox() const;
  // The box whose logical coordinates this box's geometry is stored in:
  // the nearest box above it (null for the view).
  const RenderBox* holder() const;
  // The writing mode of those coordinates (the view's own for the view).
  EWritingMode holderWritingMode() const;
  // The border box's physical size.
  float physicalWidth() const;
  float physicalHeight() const;
  // Whether the box is laid out in a mode orthogonal to its holder's (its
  // stored size is then swapped into the holder's terms).
  bool isOrthogonalToHolder() const;
  // Whether its writing mode differs from its holder's at all (it then
  // starts a formatting context of its own).
  bool hasOtherWritingModeThanHolder() const { return writingMode() != holderWritingMode(); }
  // A rectangle in this box's own logical coordinates (its lines, its
  // children's stored geometry) turned physical, relative to its border
  // box.
  LogicalRect physicalRectOfContent(LogicalRect logical) const;
  // Borders and padding as painted (physical sides).
  BoxEdges physicalBorders() const;
  BoxEdges physicalPadding() const;
  // The relative offset applied at layout (kept for localToAbsolute).
  void setRelativeOffset(FloatPoint offset) { relative_ = offset; }
  FloatPoint relativeOffset() const { return relative_; }
  // For a positioned box met on a line: the direction of its place there
  // (a place in text of the other direction than the block's starts the
  // box that way); -1 for none.
  void setStaticPlaceDirection(int rtl) { staticPlaceRtl_ = static_cast<signed char>(rtl); }
  int staticPlaceDirection() const { return staticPlaceRtl_; }
  // The padding, with the room its scroll bars take added at the right and
  // the bottom (ScrollableArea.h) once laid out.
  BoxEdges paddingBox() const { return padding_; }
  void setPaddingBox(BoxEdges padding) { padding_ = padding; }
  IntSize scrollbarGutter() const { return gutter_; }
  void setScrollbarGutter(IntSize gutter) { gutter_ = gutter; }
  float contentWidth() const {
    const BoxEdges b = borders();
    return width_ - b.left - b.right - padding_.left - padding_.right;
  }
  // A box laid out beside floats in a narrower band than its containing
  // block still takes a percentage width of the containing block: its
  // width, or -1 when the width it is laid out in is that.
  void setPercentWidthBase(float width) { percentWidthBase_ = width; }
  float percentWidthBaseOr(float containingWidth) const {
    return percentWidthBase_ >= 0 ? percentWidthBase_ : containingWidth;
  }

 private:
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  float percentWidthBase_ = -1;
  FloatPoint relative_;
  signed char staticPlaceRtl_ = -1;
  BoxEdges padding_;
  IntSize gutter_;
};

// Logical sides of a box of that mode turned physical, and back.
BoxEdges physicalEdges(BoxEdges logical, EWritingMode mode);
BoxEdges logicalEdges(BoxEdges physical, EWritingMode mode);

// The nearest renderer holding both a and b (two leaves of a line), the
// limit at the farthest: its white space says whether a line breaks
// between them.
const RenderObject& nearestHolderOfBoth(const RenderObject& a, const RenderObject& b,
                                        const RenderObject& limit);

// A layout length within the engine's limit (NaN becomes 0).
float clampLength(float value);
// Converts a length against a base (percentages) with a fallback for auto.
float valueForLength(const Length& length, float base, float autoValue = 0);
IntRect enclosingIntRect(float x, float y, float width, float height);
// Each edge rounded to the nearest pixel.
IntRect roundedIntRect(float x, float y, float width, float height);
// The bounding box of a rectangle transformed.
LogicalRect boundsOfMappedRect(const AffineTransform& m, LogicalRect rect);

}  // namespace WebCore
