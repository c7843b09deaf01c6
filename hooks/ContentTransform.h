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
  // The transforms that what lies in renderer (its own box included)
  // shows under.
  explicit ContentTransform(const RenderObject& renderer);
  bool transforms() const { return transforms_; }
  // A rectangle of page pixels as layout put it, as shown: the bounding box
  // of its corners (the rectangle itself when nothing transforms it).
  IntRect shown(const IntRect& laidOut) const;

 private:
  bool transforms_ = false;
  AffineTransform fromLaidOut_;
};

}  // namespace WebCore
