// The CSS transforms of a page's content as the walker's elements show
// them: boxes below the body may transform what layout put (fixed-layout
// pages place their texts and pictures with translations, turns and
// scales), and an element is given where it is painted. The body's own
// transform is left out: the viewer scales a fixed-layout page by the
// body and scales the elements itself.
#pragma once

#include "platform/webengine/AffineTransform.h"
#include "platform/webengine/IntRect.h"

namespace WebCore {

class RenderObject;

class ContentTransform {
 public:
  ContentTransform() = default;  // none
  // The transforms that what lies in renderer (its own box included)
  // shows under.
  explicit ContentTransform(const RenderObject& renderer);
  bool transforms() const { return transforms_; }
  // A rectangle of page pixels as layout put it, as shown: the bounding box
  // of its corners (the rectangle itself when nothing transforms it).
  IntRect shown(const IntRect& laidOut) const;
  // Whether what it does keeps the page's axes and sides (translations and
  // positive scales), and then that transformation from layout's place.
  bool keepsAxes() const {
    return transforms_ && fromLaidOut_.b == 0 && fromLaidOut_.c == 0 && fromLaidOut_.a > 0 &&
           fromLaidOut_.d > 0;
  }
  const AffineTransform& fromLaidOut() const { return fromLaidOut_; }

 private:
  bool transforms_ = false;
  AffineTransform fromLaidOut_;
};

}  // namespace WebCore
