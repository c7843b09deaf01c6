// A table of a version-8 page that is wider (taller, in vertical writing)
// than the page and slides sideways: it keeps the slide and its limits and
// asks its viewer to move the table. Only the triple of the viewer's
// writing direction is used (horizontal or vertical); the other stays 0.
//
// Failure: none is reported; a start position outside the signed 32-bit
// range, or a direction of the other writing mode, changes nothing in the
// document. Ownership: the viewer is borrowed and must outlive the element.
#pragma once

#include "VLX/Reader/ITablePageElement.h"
#include "VLX/ReaderInternal/IPageViewerWebCore.h"
#include "VLX/ReaderInternal/PageElement.h"

namespace VLX {
namespace ReaderInternal {

class TablePageElementWebCore : public PageElement, public virtual Reader::ITablePageElement {
 public:
  TablePageElementWebCore(const Reader::Position& start, const Reader::Position& end,
                          const PageElementBoundary& boundary, int shift, int maximum, int minimum,
                          int displayableWidth, int displayableHeight, IPageViewerWebCore* viewer);

  EElementType getType() const override { return eElementTable; }
  const void* getUnsafeItem(EElementType type) const override;

  int getDisplayableWidth() const override { return displayableWidth; }
  int getDisplayableHeight() const override { return displayableHeight; }
  int getHorizontalShift() const override { return horizontalShift; }
  int getHorizontalShiftMin() const override { return horizontalShiftMin; }
  int getHorizontalShiftMax() const override { return horizontalShiftMax; }
  int getVerticalShift() const override { return verticalShift; }
  int getVerticalShiftMin() const override { return verticalShiftMin; }
  int getVerticalShiftMax() const override { return verticalShiftMax; }
  void shiftTable(int amount, EShiftDirection direction) override;

 private:
  int horizontalShift = 0;
  int horizontalShiftMax = 0;
  int horizontalShiftMin = 0;
  int verticalShift = 0;
  int verticalShiftMax = 0;
  int verticalShiftMin = 0;
  int displayableWidth = 0;
  int displayableHeight = 0;
  IPageViewerWebCore* viewer;  // not owned
};

}  // namespace ReaderInternal
}  // namespace VLX
