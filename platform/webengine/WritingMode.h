// Writing modes: which way lines run and blocks stack. Layout works in
// logical coordinates (x along the line, y across lines, width the inline
// extent, height the block extent); painting and every absolute position
// are physical. The helpers here map between the two.
//
// A box's geometry (x, y, width, height) is stored in the logical
// coordinates of the box that holds it (its parent, or its containing block
// for a box laid out in lines); a box whose own mode is orthogonal to that
// holder's (a horizontal figure in vertical text) is laid out in its own
// mode and its size is then swapped into its holder's terms.
#pragma once

#include <memory>

#include "platform/webengine/RenderStyle.h"

namespace WebCore {

inline bool isVerticalWritingMode(EWritingMode mode) {
  return mode != EWritingMode::HorizontalTb;
}
// Blocks stack from right to left (the block start is the physical right).
inline bool isFlippedBlocksWritingMode(EWritingMode mode) {
  return mode == EWritingMode::VerticalRl || mode == EWritingMode::SidewaysRl;
}

// The style layout reads: the same object in horizontal text; in vertical
// text a copy whose box properties (width and height, their limits,
// margins, padding, borders and offsets) are turned into logical sides, so
// that "top" is the block start and "left" the line start.
std::shared_ptr<const RenderStyle> logicalStyleFor(const std::shared_ptr<const RenderStyle>& style);
// The same turned into the logical sides of another mode (a box laid out
// across its holder's lines is placed in the holder's terms).
std::shared_ptr<const RenderStyle> logicalStyleIn(const RenderStyle& physical, EWritingMode mode);

// A rectangle in the logical coordinates of a holder of that mode and
// physical width, turned into the holder's physical coordinates.
struct LogicalRect {
  float x = 0, y = 0, width = 0, height = 0;
};
LogicalRect physicalRect(EWritingMode mode, float holderPhysicalWidth, LogicalRect logical);
// A physical rectangle turned into such a holder's logical coordinates
// (physicalRect's inverse).
LogicalRect logicalRectOf(EWritingMode mode, float holderPhysicalWidth, LogicalRect physical);
// A logical offset (along the line, across lines) turned physical.
void physicalOffset(EWritingMode mode, float& dx, float& dy);

}  // namespace WebCore
