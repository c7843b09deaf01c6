// Block-level boxes: RenderBlock lays out either block children (with
// margin collapsing) or a paragraph of inline content in line boxes
// (RenderBlockLineLayout.cpp); RenderInline is an inline element's part of
// that content; RenderReplaced a box with an intrinsic size (an image);
// RenderView is the root of the tree, as wide as the frame's page box.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/webengine/FloatingObjects.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/NaturalSize.h"
#include "platform/webengine/PreferredWidths.h"

namespace WebCore {

class FrameView;
struct ColumnSet;

// A collapsed margin: the largest positive and the most negative part.
struct CollapsedMargin {
  float positive = 0, negative = 0;
  void add(float margin) {
    if (margin > 0)
      positive = std::max(positive, margin);
    else
      negative = std::min(negative, margin);
  }
  void add(const CollapsedMargin& m) {
    positive = std::max(positive, m.positive);
    negative = std::min(negative, m.negative);
  }
  float value() const { return positive + negative; }
};

class RenderBlock : public RenderBox {
 public:
  RenderBlock(Node* node, std::shared_ptr<const RenderStyle> style);
  ~RenderBlock() override;
  const char* renderName() const override;
  bool isRenderBlock() const override { return true; }

  // Whether the children are laid out in lines (all inline) or as blocks.
  bool childrenInline() const { return childrenInline_; }
  void setChildrenInline(bool value) { childrenInline_ = value; }
  bool isAnonymousBlock() const { return isAnonymous() && !isRenderView(); }
  // The text indent of the block's first line, of a content box that wide:
  // none for an anonymous block after other boxes of its parent, whose
  // first line is not the parent's first formatted line, nor under
  // text-indent's hanging.
  float firstLineIndent(float contentWidth) const;
  // The text indent's length, and whether it goes on a line: the first
  // formatted line and, with each-line, a line after a forced break; under
  // hanging every other line instead.
  float textIndentLength(float contentWidth) const;
  bool indentsLine(bool firstLine, bool afterForcedBreak) const;
  // An inline-block laid out in its parent's lines.
  bool isInlineBlock() const { return isInline(); }
  // Whether the block starts a new formatting context (margins of its
  // children do not collapse through it).
  bool createsBlockFormattingContext() const;

  // Lays the block out in a containing block of that content width (and
  // height, negative when not definite).
  virtual void layoutBlock(float containingWidth, float containingHeight);
  // The height the percentage heights of the children resolve against when
  // the block's containing block is containingHeight tall (-1: not
  // definite): its own content height when that is given.
  float percentHeightBaseFor(float containingHeight) const;
  float percentHeightBase() const { return percentHeightBase_; }
  // Whether, in quirks mode, the block is the root or the body, which fill
  // a definite containing height of that size (less their margins).
  bool fillsQuirkyHeight(float containingHeight) const;
  // Whether that height (base) is one the quirks mode passes on through
  // this block of auto height (which a picture's min and max heights do
  // not take).
  bool percentHeightBaseIsQuirky(float containingHeight, float base) const;
  bool passesQuirkyHeight() const { return quirkyHeightBase_; }
  // Lays out a block whose writing mode differs from its holder's: in its
  // own mode (shrunk to fit the page box when the modes are orthogonal),
  // then its size and margins turned into the holder's terms. A negative
  // containing width measures it for its holder's preferred widths.
  void layoutInOwnWritingMode(float containingWidth, float containingHeight);
  // The widths along its holder's lines of a block whose lines run across
  // them: its block size, laid out in its own mode.
  void measureAcross(float& minWidth, float& maxWidth);
  // The collapsed margins this block hands to its parent.
  const CollapsedMargin& collapsedMarginBefore() const { return marginBefore_; }
  const CollapsedMargin& collapsedMarginAfter() const { return marginAfter_; }
  // The same without the quirky margins (the user-agent margins of
  // paragraphs and headings in quirks mode), which vanish at the top of
  // the body and of table cells.
  const CollapsedMargin& collapsedMarginBeforeWithoutQuirks() const { return plainBefore_; }
  const CollapsedMargin& collapsedMarginAfterWithoutQuirks() const { return plainAfter_; }
  bool isQuirkyContainer() const;
  // Collapses through: no height, borders, padding or lines.
  bool isSelfCollapsing() const { return selfCollapsing_; }
  // Of a block that collapses through: the margins at its top edge (its
  // own start margin and those of its children, not its end margin), which
  // place its edge as if it had a bottom border; without the quirky ones.
  const CollapsedMargin& collapsedMarginAtTopEdge(bool withoutQuirks) const {
    return withoutQuirks ? plainAtTop_ : marginAtTop_;
  }
  // The height the content, padding and borders took at the last layout,
  // before the height properties were applied.
  float intrinsicHeight() const { return intrinsicHeight_; }

  // Shrink-to-fit widths of the content (inline-blocks, positioned boxes).
  float minPreferredWidth() const;
  float maxPreferredWidth() const;
  // Both, borders and padding included, as kept during a layout pass
  // (PreferredWidths.h).
  void preferredWidths(float& minWidth, float& maxWidth) const;
  // Both worked out, borders and padding included.
  virtual void computePreferredWidths(float& minWidth, float& maxWidth) const;
  // The narrowest and widest its content can be laid out in, whatever its
  // own width, with its edges.
  void contentPreferredWidths(float& minWidth, float& maxWidth) const;
  // A min-content, max-content or fit-content width in the room given, its
  // border box's (with extra on top of the content's widths).
  float contentSizedWidth(const Length& size, float room, float extra = 0) const;

  // The baseline of the first or last line in the block's flow, from its
  // border box's top (above it, negative, where margins pull the line up);
  // none when it has no line. The last is a scroll container's bottom
  // margin edge where one comes last (edge then says so).
  std::optional<float> firstLineBaseline() const;
  std::optional<float> lastLineBaseline(bool* edge = nullptr) const;
  // The line that first baseline is on (the first line with boxes in the
  // block's flow, its block is line->block()); null when there is none.
  RootInlineBox* firstLineInFlow() const;
  // Where the block sits on its line as an inline-block (none: on its
  // bottom margin edge); edge says when that is a child's margin edge, no
  // line's baseline.
  virtual std::optional<float> inlineBlockBaseline(bool* edge = nullptr) const;

  // The columns of a multi-column container as last laid out (null when
  // it is not one).
  const ColumnSet* columnSet() const { return columns_.get(); }
  // The width a child that spans the columns of the multi-column container
  // this block lays out in (through blocks that start no formatting
  // context) is laid out in while that container lays out its flow; -1
  // for any other child.
  float spannerWidthFor(const RenderObject& child) const;

  // Positioned and floating children, laid out once the block's size is
  // known.
  void addPositioned(RenderBox* box) { positioned_.push_back(box); }

  // The floats this block's lines and children flow around: its own list
  // when it starts a block formatting context, else its parent's, which
  // the parent hands over (with where the block sits in that list's
  // coordinates) before laying it out.
  void setEnclosingFloats(FloatingObjects* floats, FloatPoint origin) {
    enclosingFloats_ = floats;
    enclosingOrigin_ = origin;
  }
  FloatingObjects* floatingObjects() const { return floats_; }
  FloatPoint floatOrigin() const { return floatOrigin_; }
  // Places a laid-out float child at y (in this block's coordinates) on
  // its side of the content box; false when the list is full.
  bool placeFloat(RenderBox* box, float y);
  // Where a positioned child met among the blocks at y starts across: its
  // static position (a right-to-left block's start is its right).
  float staticPositionX(const RenderBox& box, float y) const;

  // The empty space before this block's first line (ruby annotations of
  // the first line may reach into it): the leading the content before
  // leaves below its last line and the margins in between, of which the
  // margins alone reach the first line of a block inside; and the leading
  // this block's last line leaves.
  float leadingBefore() const { return leadingBefore_; }
  void setLeadingBefore(float leading, const CollapsedMargin& margins) {
    leadingBefore_ = leading;
    marginsBefore_ = margins;
  }
  float leadingAfter() const { return leadingAfter_; }

  // Whether its lines parted a ruby run (joined again before they are laid
  // out anew).
  void notePartedRubies() { partedRubies_ = true; }

  const std::vector<std::unique_ptr<RootInlineBox>>& lines() const { return lines_; }
  RootInlineBox* firstRootBox() const { return lines_.empty() ? nullptr : lines_.front().get(); }
  // The ::first-line style of this block (null without one).
  void setFirstLineBlockStyle(std::shared_ptr<const RenderStyle> style) {
    firstLineBlock_ = std::move(style);
  }
  const RenderStyle* firstLineBlockStyle() const { return firstLineBlock_.get(); }
  const std::shared_ptr<const RenderStyle>& firstLineBlockStylePtr() const {
    return firstLineBlock_;
  }

 protected:
  // The floats the parent handed over for the next layout, and how many
  // that list held: a block that lays itself out twice starts the second
  // pass as the first, the floats the first placed taken back (else the
  // second would hold its floats in a list of its own).
  struct HandedFloats {
    FloatingObjects* floats = nullptr;
    FloatPoint origin;
    size_t count = 0;
  };
  HandedFloats handedFloats() const {
    return {enclosingFloats_, enclosingOrigin_, enclosingFloats_ ? enclosingFloats_->size() : 0};
  }
  void handFloatsAgain(const HandedFloats& handed) {
    if (handed.floats) handed.floats->truncate(handed.count);
    setEnclosingFloats(handed.floats, handed.origin);
  }
  // cbh: the containing block's height, -1 when indefinite.
  void layoutBlockChildren(float& height, float cbh);
  // The aspect-ratio that sizes this box, 0 for none.
  float usedAspectRatio() const;
  // The style's aspect-ratio as the ratio of the logical width to the
  // logical height (0 for none).
  float aspectRatioAlongLines() const;
  // An auto content width within the limits a ratio carries over from
  // fixed min- and max-heights (edges: the horizontal borders and padding).
  float ratioLimitedWidth(float content, float edges, float cbw) const;
  // The content height aspect-ratio gives an auto height from the width
  // laid out, -1 for none.
  float heightFromAspectRatio() const;
  // The content width aspect-ratio gives an auto or content-sized width
  // from a fixed height, -1 for none.
  float widthFromAspectRatio() const;
  // Cuts the flow laid out below contentTop into columns of that count,
  // width and gap; height (the flow's end) becomes the columns' end.
  void layoutColumns(int count, float width, float gap, float contentTop, float& height, float cbh);
  void layoutInlineChildren(float& height);
  // Lays out the positioned boxes met below this block whose containing
  // block it is, and hands the others up to theirs.
  void layoutPositionedObjects();
  void layoutPositionedChild(RenderBox* child);
  // One whose holder, or a box between, runs in another mode than this one.
  void layoutPositionedAcrossModes(RenderBox* child);
  // The band beside the floats where a child that avoids them goes, at or
  // below y (moved down when the floats leave it too little room), in this
  // block's coordinates, free of floats over the child's height when one
  // is given (and the width it takes once laidOut); false when no float
  // narrows it.
  bool bandBesideFloats(RenderBox* child, float& y, float& left, float& width, float height = 0,
                        bool laidOut = false) const;
  virtual void computeLogicalWidth(float containingWidth);
  void computeLogicalHeight(float contentHeight, float containingHeight);
  // What percentage margins and padding are of: the containing block's
  // width, also for a box laid out beside floats in a narrower band, and
  // the holder's for one of an orthogonal writing mode.
  float edgePercentBase(float containingWidth) const {
    return edgePercentBase_ >= 0 ? edgePercentBase_ : percentWidthBaseOr(containingWidth);
  }
  // The collapsed margins of a box whose children's margins stay inside it.
  void collapsedMarginsFromOwn();
  // The content height the block has at least once its children are laid
  // out (a list item without lines keeps one for its marker).
  virtual float emptyContentHeight() const { return 0; }
  // A height its layout gives the percentages of its content from outside
  // its own style (a table cell's, from its row), -1 for none.
  virtual float givenPercentHeightBase() const { return -1; }
  // Room kept above the content, inside the padding (a list item's
  // outside marker that reaches above its first line).
  virtual float contentPushDown() const { return 0; }

 private:
  // The content's preferred widths without the edges, its texts in their
  // own or their ::first-line style; whether a forced break ends a line.
  bool measureContent(bool firstLine, float& minWidth, float& maxWidth) const;

  float leadingBefore_ = 0, leadingAfter_ = 0;
  bool partedRubies_ = false;
  CollapsedMargin marginsBefore_;
  bool childrenInline_ = true;
  bool selfCollapsing_ = false;
  bool noInFlowContent_ = false;
  float intrinsicHeight_ = 0;
  CollapsedMargin marginBefore_, marginAfter_, plainBefore_, plainAfter_;
  CollapsedMargin marginAtTop_, plainAtTop_;
  std::vector<std::unique_ptr<RootInlineBox>> lines_;
  std::shared_ptr<const RenderStyle> firstLineBlock_;
  // The height the percentages of the children's heights resolve
  // against (-1 when it is not definite), set as the block is laid out.
  float percentHeightBase_ = -1;
  // An absolutely positioned box placed by its static position across: how
  // far that position lies from its containing block's start (the room it
  // has to shrink to).
  float staticStartOffset_ = 0;
  // The width percentages of margins and padding are of while a box of an
  // orthogonal writing mode lays out (its holder's); -1 otherwise.
  float edgePercentBase_ = -1;
  bool quirkyHeightBase_ = false;
  std::vector<RenderBox*> positioned_;
  std::unique_ptr<ColumnSet> columns_;
  // Its content box's width while it lays out its flow in columns (-1
  // otherwise).
  float spanWidth_ = -1;
  std::unique_ptr<FloatingObjects> ownFloats_;
  FloatingObjects* floats_ = nullptr;
  FloatingObjects* enclosingFloats_ = nullptr;
  FloatPoint floatOrigin_, enclosingOrigin_;
  // The preferred widths kept in the layout pass numbered keptPass_ (0:
  // none kept).
  mutable float keptMin_ = 0, keptMax_ = 0;
  mutable unsigned long long keptPass_ = 0;
  friend void preferredWidthsChangedAt(const RenderObject* o);
};

class RenderInline : public RenderBoxModelObject {
 public:
  using RenderBoxModelObject::RenderBoxModelObject;
  const char* renderName() const override { return "RenderInline"; }
  bool isRenderInline() const override { return true; }
  void clearLineBoxes() {
    boxes_.clear();
    holdsOtherMetrics_ = false;
  }
  // Set by line layout where a line box of it holds an atomic box, or an
  // inline box not standing on its baseline with its font's ascent and
  // descent (browsers then give it a box of its own).
  void setHoldsOtherMetrics() { holdsOtherMetrics_ = true; }
  void addLineBox(InlineFlowBox* box) { boxes_.push_back(box); }
  const std::vector<InlineFlowBox*>& lineBoxes() const { return boxes_; }
  // The union of its line boxes where it takes room, relative to the
  // containing block.
  IntRect linesBoundingBox() const;
  LogicalRect logicalLinesBoundingBox() const;
  // The absolute rectangle of each of its line boxes, appended to rects;
  // under blocks that stack from the right the render hook may give them.
  void absoluteRects(std::vector<IntRect>& rects) const;
  IntRect absoluteBoundingBoxRect(bool useTransforms = false) const override;
  FloatPoint offsetFromContainer() const override;
  // Whether browsers give it no box of its own: no edges, background,
  // shadow or outline, neither positioned, transformed nor translucent, and
  // on each of its lines what it holds shares its metrics.
  bool isCulled() const;
  // Whether its own style gives it a box (edges, a background, an outline,
  // a position, a transform or opacity), whatever it holds.
  bool hasBoxOfItsOwnStyle() const;

 private:
  // Calls add with each line box (logical, of the containing block) that
  // measures the inline.
  template <typename Add>
  void forEachMeasuredLineBox(const Add& add) const;

  std::vector<InlineFlowBox*> boxes_;
  bool holdsOtherMetrics_ = false;
};

// A box whose content is not laid out by the engine (a picture, a media or
// plug-in box, an inline svg): its size comes from its style, else from its
// intrinsic size, keeping the intrinsic ratio when it has one. Content with
// a ratio but no size of its own (an SVG picture sized in percentages) fills
// the containing block's width; content with neither takes the default
// object size (300 x 150) in what it lacks.
class RenderReplaced : public RenderBox {
 public:
  RenderReplaced(Node* node, std::shared_ptr<const RenderStyle> style, float intrinsicWidth,
                 float intrinsicHeight, bool hasAspectRatio = true);
  RenderReplaced(Node* node, std::shared_ptr<const RenderStyle> style, const NaturalSize& natural);
  const char* renderName() const override { return "RenderReplaced"; }
  bool isReplaced() const override { return true; }
  // The intrinsic size (zoomed); a missing dimension reads 0.
  float intrinsicWidth() const { return natural_.hasWidth ? natural_.width : 0; }
  float intrinsicHeight() const { return natural_.hasHeight ? natural_.height : 0; }
  void layoutReplaced(float containingWidth, float containingHeight);
  // Whether, with its width auto, it fills its containing block as a block
  // does (a block-level picture that failed to load) instead of taking
  // its intrinsic width.
  virtual bool fillsWhenWidthIsAuto() const { return false; }
  // The border-box width it takes in a shrink-to-fit container (min: a
  // percentage width may shrink to nothing).
  float preferredWidth(bool min) const;
  // The border-box width it takes in a containing block that wide (content
  // without a size of its own takes none).
  float usedWidthIn(float containingWidth) const;
  InlineBox* inlineBoxWrapper() const { return wrapper_; }
  void setInlineBoxWrapper(InlineBox* box) { wrapper_ = box; }
  FloatPoint offsetFromContainer() const override;

 protected:
  // Without an intrinsic ratio a missing width or height takes the
  // intrinsic one as it is instead of following the other.
  void setHasIntrinsicRatio(bool value);

 private:
  // The content size from the style and the intrinsic size; fill is the
  // content width that fills the containing block (for content with a
  // ratio and no size of its own).
  void computeContentSize(float containingWidth, float containingHeight, float fill, float& width,
                          float& height) const;
  NaturalSize natural_;  // zoomed and clamped; ratio 0 when there is none
  InlineBox* wrapper_ = nullptr;
};

// The horizontal margins of a block-level box of that border-box width in
// a containing block cbw wide, from the margins its style gives (passed in
// as their values, auto ones at 0): auto margins take the room left; a box
// with neither margin auto is centred by a holder whose text-align is
// -webkit-center and pushed to the end by -webkit-right (-webkit-left in a
// right-to-left holder), as the content of center elements and align
// attributes is; otherwise, over-constrained in a right-to-left holder,
// the left margin gives.
void resolveHorizontalMargins(const RenderBox& box, float cbw, float width, float& marginLeft,
                              float& marginRight);

// The height of one line of text in that style (its line-height).
float computedLineHeight(const RenderStyle& style);
// How far such a line reaches above its baseline: the font's ascent and the
// leading above it.
float computedLineAscent(const RenderStyle& style);

class RenderView final : public RenderBlock {
 public:
  RenderView(Node* document, std::shared_ptr<const RenderStyle> style, FrameView* view);
  const char* renderName() const override { return "RenderView"; }
  bool isRenderView() const override { return true; }
  FrameView* frameView() const { return frameView_; }
  // Lays out the whole tree in the frame's page box; the height grows with
  // the content (one long column).
  void layout(int pageWidth, int pageHeight);
  // Every renderer laid out (a measure of the tree's size).
  size_t rendererCount() const { return rendererCount_; }
  void setRendererCount(size_t count) { rendererCount_ = count; }
  // The logical height of the page box of the last layout (its width in
  // vertical text), and its physical width.
  float pageHeight() const { return pageHeight_; }
  float pageWidth() const { return pageWidth_; }
  float pagePhysicalHeight() const { return pagePhysicalHeight_; }

 private:
  FrameView* frameView_;
  float pageHeight_ = 0, pageWidth_ = 0, pagePhysicalHeight_ = 0;
  size_t rendererCount_ = 0;
};

// Whether the block that holds o passes it a height through the quirks
// mode's percentage height rule.
bool containingBlockPassesQuirkyHeight(const RenderObject& o);

}  // namespace WebCore
