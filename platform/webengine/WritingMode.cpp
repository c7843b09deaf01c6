/*
 * Turns styles, rectangles and offsets between physical sides and the logical ones of a writing
 * mode. logicalStyleFor shares the original style in horizontal text and otherwise has
 * logicalStyleIn build a turned copy; the rectangle and offset functions leave horizontal input
 * unchanged.
 */
#include "platform/webengine/WritingMode.h"

namespace WebCore {

std::shared_ptr<const RenderStyle> logicalStyleFor(
    const std::shared_ptr<const RenderStyle>& style) {
  if (!style || !isVerticalWritingMode(style->writingMode())) return style;
  return logicalStyleIn(*style, style->writingMode());
}

std::shared_ptr<const RenderStyle> logicalStyleIn(const RenderStyle& physical, EWritingMode mode) {
  auto logical = std::make_shared<RenderStyle>(physical);
  if (!isVerticalWritingMode(mode)) return logical;
  const bool flipped = isFlippedBlocksWritingMode(mode);
  // Sources are read from physical, not from the copy being written, or a side already overwritten
  // would be copied on.
  for (const PhysicalSides& s : kPhysicalSideGroups) {
    // Block start and end are the right and left sides (left and right
    // when blocks stack from the left); the line runs from top to bottom.
    logical->copyPropertyFrom(s.top, physical, flipped ? s.right : s.left);
    logical->copyPropertyFrom(s.bottom, physical, flipped ? s.left : s.right);
    logical->copyPropertyFrom(s.left, physical, s.top);
    logical->copyPropertyFrom(s.right, physical, s.bottom);
  }
  for (const PhysicalSizes& s : kPhysicalSizePairs) {
    logical->copyPropertyFrom(s.width, physical, s.height);
    logical->copyPropertyFrom(s.height, physical, s.width);
  }
  return logical;
}

// With a holder 100 wide in VerticalRl, {10, 20, 30, 5} becomes {75, 10, 5, 30}: x is 100 - 20 -
// 5.
LogicalRect physicalRect(EWritingMode mode, float holderPhysicalWidth, LogicalRect r) {
  if (!isVerticalWritingMode(mode)) return r;
  const float x = isFlippedBlocksWritingMode(mode) ? holderPhysicalWidth - r.y - r.height : r.y;
  return {x, r.x, r.height, r.width};
}

LogicalRect logicalRectOf(EWritingMode mode, float holderPhysicalWidth, LogicalRect r) {
  if (!isVerticalWritingMode(mode)) return r;
  const float y = isFlippedBlocksWritingMode(mode) ? holderPhysicalWidth - r.x - r.width : r.x;
  return {r.y, y, r.height, r.width};
}

// An offset has no origin, so the holder's width drops out and a flip changes just the sign.
void physicalOffset(EWritingMode mode, float& dx, float& dy) {
  if (!isVerticalWritingMode(mode)) return;
  const float along = dx, across = dy;
  dx = isFlippedBlocksWritingMode(mode) ? -across : across;
  dy = along;
}

}  // namespace WebCore
