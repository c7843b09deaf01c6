/*
 * Turns a strip's area type into a shift direction once, at construction, and on execution passes
 * it to the callback with the area's start anchor.
 */
#include "VLX/ReaderExtensions/ActiveAreaTable.h"

namespace VLX {
namespace ReaderExtensions {

using Reader::ITablePageElement;

// The table's position is given as both anchors, since execute identifies the table by the start
// anchor.
ActiveAreaTable::ActiveAreaTable(Reader::Position table, ShiftCallback* callback,
                                 EActiveAreaType type, Rectangles* rectangles)
    : ActiveArea(table, table, type, rectangles),
      callback_(callback),
      direction_(directionOf(type)) {}

void ActiveAreaTable::execute() const {
  if (callback_) callback_->execute(getAnchorStart(), direction_);
}

ActiveAreaTable::Direction ActiveAreaTable::directionOf(EActiveAreaType type) {
  switch (type) {
    case eAreaTableShiftLeft:
      return ITablePageElement::eShiftLeft;
    case eAreaTableShiftDown:
      return ITablePageElement::eShiftDown;
    case eAreaTableShiftUp:
      return ITablePageElement::eShiftUp;
    // eAreaTableShiftRight (128) has no case of its own and lands here.
    default:
      return ITablePageElement::eShiftRight;
  }
}

}  // namespace ReaderExtensions
}  // namespace VLX
