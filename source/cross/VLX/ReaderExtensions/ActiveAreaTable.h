// An edge strip of a wide or tall table: a tap shifts the table's content
// one step in the strip's direction.
#pragma once

#include "VLX/Reader/ITablePageElement.h"
#include "VLX/ReaderExtensions/ActiveArea.h"

namespace VLX {
namespace ReaderExtensions {

class ActiveAreaTable : public ActiveArea {
 public:
  using Direction = Reader::ITablePageElement::EShiftDirection;
  using ShiftCallback = ZTM::Foundation::IArgsCallback<Reader::Position, Direction>;

  // `type` is one of the four table shift types; it gives the direction.
  ActiveAreaTable(Reader::Position table, ShiftCallback* callback, EActiveAreaType type,
                  Rectangles* rectangles);

  void execute() const override;
  Direction getDirection() const { return direction_; }

  // The direction of a table shift type (right for any other value).
  static Direction directionOf(EActiveAreaType type);

 private:
  ShiftCallback* callback_;
  Direction direction_;
};

}  // namespace ReaderExtensions
}  // namespace VLX
