// How a book is navigated inside a page view: its binding direction and
// the orientations it supports.
#pragma once

namespace VLX {
namespace Reader {

enum EBindingDirection : int {
  eBindingDirectionUnknown = 0,
  eBindingDirectionLeftToRight = 1,
  eBindingDirectionRightToLeft = 2,
};

class IInnerNavigationOrientation {
 public:
  virtual EBindingDirection getBindingDirection() const = 0;
  virtual bool supportsLandscape() const = 0;
  virtual bool supportsPortrait() const = 0;
  virtual ~IInnerNavigationOrientation() = default;
};

}  // namespace Reader
}  // namespace VLX
