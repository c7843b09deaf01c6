// One laid-out screen of a book: it renders itself and describes its
// content as page elements, links and decorative rectangles, each tied to
// positions. Lists returned stay owned by the page; results of create
// operations are new and owned by the caller.
#pragma once

#include "VLX/Graphics/EColorByteOrder.h"
#include "VLX/Graphics/IBitmap.h"
#include "VLX/Reader/ILink.h"
#include "VLX/Reader/IPageElement.h"
#include "VLX/Reader/IPageSnapshotInfo.h"

// The platform's drawing context (GraphicsInternal/NativeGraphicsContext.h).
struct _cairo;

namespace VLX {
namespace Graphics {
using NativeGraphicsContext = _cairo*;
}

namespace Reader {

class IDocumentPage {
 public:
  // Page-type bits of getPageType().
  static constexpr unsigned int kPageTypeUnknown = 0;
  static constexpr unsigned int kPageTypeReflowable = 1;
  static constexpr unsigned int kPageTypeFixedLayoutSingle = 2;
  static constexpr unsigned int kPageTypeFixedLayoutFacingPages = 4;
  static constexpr unsigned int kPageTypeFixedLayoutFacingPageFirst = 8;
  static constexpr unsigned int kPageTypeFixedLayoutFacingPageSecond = 16;
  static constexpr unsigned int kPageTypeFixedLayoutFacingPagesBlankPageAny = 32;
  static constexpr unsigned int kPageTypeFixedLayoutFacingPagesBlankPageAligned = 64;
  static constexpr unsigned int kPageTypeFixedLayoutDoublePageSpread = 128;
  static constexpr unsigned int kPageTypeFixedLayoutDoublePageSpreadFirst = 256;
  static constexpr unsigned int kPageTypeFixedLayoutDoublePageSpreadSecond = 512;
  static constexpr unsigned int kPageTypeCover = 1024;
  static constexpr unsigned int kPageTypeFixedLayoutFacingPagesOrDoublePageSpread =
      kPageTypeFixedLayoutFacingPages | kPageTypeFixedLayoutDoublePageSpread;
  static constexpr unsigned int kPageTypeFixedLayoutFirstPage =
      kPageTypeFixedLayoutFacingPageFirst | kPageTypeFixedLayoutDoublePageSpreadFirst;
  static constexpr unsigned int kPageTypeFixedLayoutSecondPage =
      kPageTypeFixedLayoutFacingPageSecond | kPageTypeFixedLayoutDoublePageSpreadSecond;

  virtual bool render(Graphics::IBitmap& bitmap, Graphics::EColorByteOrder order, double a,
                      double b, double c) const = 0;
  virtual bool render(Graphics::NativeGraphicsContext context, int x, int y, int width, int height,
                      double a, double b, double c) const = 0;
  virtual const ZTM::Foundation::IArray<ILink>& getLinks() const = 0;
  virtual Position getFirstPositionId() const = 0;
  virtual Position getLastPositionId() const = 0;
  virtual bool checkContentClipped() const = 0;
  virtual IPageSnapshotInfo* createPageSnapshotInfo() const = 0;
  virtual bool hasScalableGraphics() const = 0;
  virtual const ZTM::Foundation::IArray<IPageElement>& getElements() const = 0;
  virtual ZTM::Foundation::IAlterableArray<IPageElement>& getElements() = 0;
  virtual const ZTM::Foundation::IArray<ZTM::Foundation::Rectangle>& getDecorativeRectangles()
      const = 0;
  // The element of a kind in `mask` under the point; with `character`, a
  // character of an ideographic word. Null when none.
  virtual const IPageElement* getElementAtPoint(int x, int y, unsigned int mask,
                                                bool character) const = 0;
  virtual IPageElement* getElementAtPoint(int x, int y, unsigned int mask, bool character) = 0;
  virtual const IPageElement* getElementClosestToPoint(int x, int y, unsigned int mask,
                                                       bool character) const = 0;
  virtual IPageElement* getElementClosestToPoint(int x, int y, unsigned int mask,
                                                 bool character) = 0;
  virtual ZTM::Foundation::IArray<ZTM::Foundation::Rectangle>* createCoveringRectangles(
      const Position& start, const Position& end) const = 0;
  // At most `maxWords` words (0: no limit); freed with delete[].
  virtual char* createText(const Position& start, const Position& end, int maxWords) const = 0;
  virtual bool writeToCache(bool force) = 0;
  virtual unsigned int getPageType() const = 0;
  virtual ~IDocumentPage() = default;
  // The position shown at the top of the page.
  virtual Position getTopPositionId() const { return getFirstPositionId(); }
};

}  // namespace Reader
}  // namespace VLX
