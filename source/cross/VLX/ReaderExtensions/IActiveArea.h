// A tappable region of the current page and the action a tap performs.
// The rectangles belong to the area; an area made from a page refers to
// texts of that page and is valid while the page lives.
#pragma once

#include "VLX/Reader/Position.h"
#include "ZTM/Foundation/IArray.h"
#include "ZTM/Foundation/Rectangle.h"

namespace VLX {
namespace ReaderExtensions {

class IActiveArea {
 public:
  // One bit per kind of area (footnote and tooltip differ from the link
  // kind values).
  enum EActiveAreaType : int {
    eAreaInternalLink = 1,
    eAreaExternalLink = 2,
    eAreaJavascriptLink = 4,
    eAreaBuyLink = 8,
    eAreaShowBookDetailLink = 16,
    eAreaTooltip = 32,
    eAreaFootnote = 64,
    eAreaTableShiftRight = 128,
    eAreaTableShiftLeft = 256,
    eAreaTableShiftDown = 512,
    eAreaTableShiftUp = 1024,
    eAreaZoomable = 2048,
    eAreaVideo = 4096,
    eAreaAudio = 8192,
    eAreaTogglable = 16384,
  };

  virtual EActiveAreaType getType() const = 0;
  // Runs the area's callback, when it has one.
  virtual void execute() const = 0;
  virtual Reader::Position getAnchorStart() const = 0;
  virtual Reader::Position getAnchorEnd() const = 0;
  // Owned by the area.
  virtual const ZTM::Foundation::IArray<ZTM::Foundation::Rectangle>* getActiveRectangles()
      const = 0;
  virtual ~IActiveArea() = default;
};

}  // namespace ReaderExtensions
}  // namespace VLX
