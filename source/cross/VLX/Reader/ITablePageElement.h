// A table of a page whose content can be shifted inside its displayable
// area, one step at a time; the document bindings implement it.
#pragma once

#include "VLX/Reader/IPageElement.h"

namespace VLX {
namespace Reader {

class ITablePageElement : public virtual IPageElement {
 public:
  enum EShiftDirection : int {
    eShiftRight = 0,  // horizontal shift grows, up to its maximum
    eShiftLeft = 1,   // horizontal shift shrinks, down to its minimum
    eShiftDown = 2,   // vertical shift grows, up to its maximum
    eShiftUp = 3,     // vertical shift shrinks, down to its minimum
  };

  // Pixels.
  virtual int getDisplayableWidth() const = 0;
  virtual int getDisplayableHeight() const = 0;
  virtual int getHorizontalShift() const = 0;
  virtual int getHorizontalShiftMin() const = 0;
  virtual int getHorizontalShiftMax() const = 0;
  virtual int getVerticalShift() const = 0;
  virtual int getVerticalShiftMin() const = 0;
  virtual int getVerticalShiftMax() const = 0;
  // Moves the content by `amount` pixels, clamped to that shift's range.
  virtual void shiftTable(int amount, EShiftDirection direction) = 0;
};

}  // namespace Reader
}  // namespace VLX
