/*
 * Keeps the slide of an oversized table and passes changes on to the viewer. The constructor files
 * one shift, maximum and minimum under the viewer's writing direction, and shiftTable asks for
 * that direction again on each call, so both must see the same answer. A move is computed, limited
 * and stored in the element first; the viewer then receives the table's start position and the new
 * total slide, not the step.
 */
#include "VLX/ReaderInternal/TablePageElementWebCore.h"

#include <algorithm>
#include <cstdint>

#include "VLX/ReaderInternal/PositionData.h"

namespace VLX {
namespace ReaderInternal {

namespace {

// Writes value only when the id fits; on false the caller's variable keeps what it had.
bool fitsSigned32(const Reader::Position& position, int32_t& value) {
  const long long id = position.getData().getInt64();
  if (id < INT32_MIN || id > INT32_MAX) return false;
  value = static_cast<int32_t>(id);
  return true;
}

}  // namespace

TablePageElementWebCore::TablePageElementWebCore(const Reader::Position& start,
                                                 const Reader::Position& end,
                                                 const PageElementBoundary& boundary, int shift,
                                                 int maximum, int minimum, int width, int height,
                                                 IPageViewerWebCore* viewer)
    : PageElement(start, end, boundary),
      displayableWidth(width),
      displayableHeight(height),
      viewer(viewer) {
  // A null viewer is filed as vertical, but shiftTable returns early without a viewer, so that
  // triple is then only reported by the getters.
  if (viewer && viewer->isHorizontal()) {
    horizontalShift = shift;
    horizontalShiftMax = maximum;
    horizontalShiftMin = minimum;
  } else {
    verticalShift = shift;
    verticalShiftMax = maximum;
    verticalShiftMin = minimum;
  }
}

const void* TablePageElementWebCore::getUnsafeItem(EElementType type) const {
  return type == eElementTable ? static_cast<const Reader::ITablePageElement*>(this) : nullptr;
}

void TablePageElementWebCore::shiftTable(int amount, EShiftDirection direction) {
  int32_t start = 0;
  if (!viewer || !fitsSigned32(getId(), start)) return;
  // Wide arithmetic: a large amount must not wrap past a limit.
  auto moved = [amount](int shift, bool grow) {
    const long long value =
        grow ? static_cast<long long>(shift) + amount : static_cast<long long>(shift) - amount;
    // The callers limit one side only, so a negative amount could push the value out of int range
    // on the other side before the cast. With shift 50, amount 100 and maximum 120, 150 passes
    // here and becomes 120 in the caller.
    return std::clamp<long long>(value, INT32_MIN, INT32_MAX);
  };
  int* shift = nullptr;
  if (viewer->isHorizontal()) {
    if (direction == eShiftRight)
      horizontalShift =
          static_cast<int>(std::min<long long>(moved(horizontalShift, true), horizontalShiftMax));
    else if (direction == eShiftLeft)
      horizontalShift =
          static_cast<int>(std::max<long long>(moved(horizontalShift, false), horizontalShiftMin));
    else
      return;
    shift = &horizontalShift;
  } else {
    if (direction == eShiftDown)
      verticalShift =
          static_cast<int>(std::min<long long>(moved(verticalShift, true), verticalShiftMax));
    else if (direction == eShiftUp)
      verticalShift =
          static_cast<int>(std::max<long long>(moved(verticalShift, false), verticalShiftMin));
    else
      return;
    shift = &verticalShift;
  }
  // A negative start still keeps its updated slide, but the viewer is not asked to move anything.
  if (start >= 0) viewer->shiftTable(start, *shift);
}

}  // namespace ReaderInternal
}  // namespace VLX
