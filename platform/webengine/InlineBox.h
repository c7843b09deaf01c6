// The boxes of laid-out lines. Each line of a block is a RootInlineBox;
// an inline element's part of a line is an InlineFlowBox; a piece of text
// on one line (one bidi level) is an InlineTextBox; a replaced or
// inline-block box or a line break is a plain InlineBox. BidiRun and
// InlineIterator are the line breaker's runs and positions.
//
// Coordinates: x and y relative to the containing block's border box.
// Ownership: the root box owns every box of its line; renderers point at
// their boxes (cleared when the lines are rebuilt).
#pragma once

#include <memory>
#include <vector>

#include "platform/webengine/RenderObject.h"

namespace WebCore {

class InlineFlowBox;
class RootInlineBox;
enum class JustifyBy : uint8_t;

class InlineBox {
 public:
  explicit InlineBox(RenderObject* renderer) : renderer_(renderer) {}
  virtual ~InlineBox() = default;
  virtual bool isInlineTextBox() const { return false; }
  virtual bool isInlineFlowBox() const { return false; }

  RenderObject* renderer() const { return renderer_; }
  InlineFlowBox* parent() const { return parent_; }
  void setParent(InlineFlowBox* parent) { parent_ = parent; }
  RootInlineBox* root() const;
  InlineBox* nextOnLine() const { return next_; }
  void setNextOnLine(InlineBox* next) { next_ = next; }
  // Whether this box is the renderer's first / last box over all lines.
  bool isFirstLineStyle() const;

  float x() const { return x_; }
  float y() const { return y_; }
  float logicalWidth() const { return width_; }
  float logicalHeight() const { return height_; }
  void setX(float x) { x_ = x; }
  void setY(float y) { y_ = y; }
  void setLogicalWidth(float w) { width_ = w; }
  void setLogicalHeight(float h) { height_ = h; }
  // Distance from the box's top to its baseline.
  float baseline() const { return baseline_; }
  void setBaseline(float b) { baseline_ = b; }
  unsigned char bidiLevel() const { return level_; }
  void setBidiLevel(unsigned char level) { level_ = level; }
  // Expansion given by justification: a share of it also before the first
  // unit (an ideograph after other content), none after the last unit (the
  // line's last opportunity).
  float expansion() const { return expansion_; }
  void setExpansion(float e) { expansion_ = e; }
  bool expansionBefore() const { return expansionBefore_; }
  bool expansionAfterLast() const { return expansionAfterLast_; }
  // What the expansion widens (see JustifyBy): where it counted them.
  JustifyBy expansionBy() const { return static_cast<JustifyBy>(expansionBy_); }
  void setExpansionEnds(bool before, bool afterLast, JustifyBy by) {
    expansionBefore_ = before;
    expansionAfterLast_ = afterLast;
    expansionBy_ = static_cast<uint8_t>(by);
  }

 private:
  RenderObject* renderer_;
  InlineFlowBox* parent_ = nullptr;
  InlineBox* next_ = nullptr;
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0, baseline_ = 0, expansion_ = 0;
  unsigned char level_ = 0;
  bool expansionBefore_ = false, expansionAfterLast_ = true;
  uint8_t expansionBy_ = 0;
};

class InlineFlowBox : public InlineBox {
 public:
  using InlineBox::InlineBox;
  bool isInlineFlowBox() const override { return true; }
  const std::vector<InlineBox*>& children() const { return children_; }
  void addToLine(InlineBox* child) {
    child->setParent(this);
    children_.push_back(child);
  }
  // Whether the line holds the inline's start / end edge (its margins,
  // borders and padding on that side).
  bool includeLeftEdge() const { return leftEdge_; }
  bool includeRightEdge() const { return rightEdge_; }
  void setEdges(bool left, bool right) { leftEdge_ = left, rightEdge_ = right; }

 private:
  std::vector<InlineBox*> children_;
  bool leftEdge_ = true, rightEdge_ = true;
};

class RootInlineBox : public InlineFlowBox {
 public:
  explicit RootInlineBox(RenderBlock* block);
  RenderBlock* block() const;
  // Takes ownership of a box of this line.
  template <class Box>
  Box* create(RenderObject* renderer) {
    auto box = std::make_unique<Box>(renderer);
    Box* raw = box.get();
    owned_.push_back(std::move(box));
    return raw;
  }
  float lineTop() const { return lineTop_; }
  float lineBottom() const { return lineBottom_; }
  void setLineTopBottom(float top, float bottom) { lineTop_ = top, lineBottom_ = bottom; }
  // Moves the line and everything on it down by dy (inline-blocks and
  // images with it, as their boxes sit where the line put them).
  void moveDown(float dy);
  bool isFirstLine() const { return firstLine_; }
  void setFirstLine(bool first) { firstLine_ = first; }
  // The leaf boxes in visual order (left to right), each linked to the
  // next (nextOnLine).
  const std::vector<InlineBox*>& leaves() const { return leaves_; }
  void setLeaves(std::vector<InlineBox*> leaves) {
    leaves_ = std::move(leaves);
    for (size_t i = 0; i < leaves_.size(); ++i)
      leaves_[i]->setNextOnLine(i + 1 < leaves_.size() ? leaves_[i + 1] : nullptr);
  }

 private:
  std::vector<std::unique_ptr<InlineBox>> owned_;
  std::vector<InlineBox*> leaves_;
  float lineTop_ = 0, lineBottom_ = 0;
  bool firstLine_ = false;
};

enum class TextEmphasisPosition : uint8_t { Over, Under };

class InlineTextBox : public InlineBox {
 public:
  using InlineBox::InlineBox;
  bool isInlineTextBox() const override { return true; }
  // Whether the text is drawn with emphasis marks in that style, and on
  // which side: under when the style says so, else over, unless a ruby
  // annotation already stands over its ruby base.
  bool getEmphasisMarkPosition(const RenderStyle& style, TextEmphasisPosition& position) const;
  // Units of the renderer's (collapsed) text.
  unsigned start() const { return start_; }
  unsigned len() const { return len_; }
  void setRange(unsigned start, unsigned len) { start_ = start, len_ = len; }
  // A hyphen is drawn at the end (a soft hyphen broke the line).
  bool hasHyphen() const { return hyphen_; }
  void setHasHyphen(bool h) { hyphen_ = h; }
  InlineTextBox* nextTextBox() const { return nextText_; }
  void setNextTextBox(InlineTextBox* next) { nextText_ = next; }

 private:
  unsigned start_ = 0, len_ = 0;
  bool hyphen_ = false;
  InlineTextBox* nextText_ = nullptr;
};

// A run of the line breaker: the units [start, stop) of one renderer at one
// bidi level, and the box made for it.
struct BidiRun {
  RenderObject* object = nullptr;
  unsigned start = 0, stop = 0;
  unsigned char level = 0;
  InlineBox* box = nullptr;
};

// A position in a block's inline content.
struct InlineIterator {
  RenderBlock* root = nullptr;
  RenderObject* object = nullptr;
  unsigned position = 0;
  int nextBreakablePosition = -1;
  // Moves the line break to the start of an object.
  void moveToStartOf(RenderObject* o) { object = o, position = 0, nextBreakablePosition = -1; }
  void moveTo(RenderObject* o, unsigned pos, int nextBreakable) {
    object = o, position = pos, nextBreakablePosition = nextBreakable;
  }
};

}  // namespace WebCore
