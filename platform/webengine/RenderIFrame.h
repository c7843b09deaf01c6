// The box of an iframe element: a replaced box of the default object size
// (300 x 150, no intrinsic ratio) whose content box shows the child frame
// that the element owns (SubframeLoader.h). After each layout of the
// parent, the child frame's view takes the content box's size and lays
// its document out; painting draws the child's view there, clipped to the
// content box, at the child view's scroll position.
#pragma once

#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/RenderBlock.h"

namespace WebCore {

class Element;
class Frame;

class RenderIFrame final : public RenderReplaced {
 public:
  RenderIFrame(Element* element, std::shared_ptr<const RenderStyle> style);
  const char* renderName() const override { return "RenderIFrame"; }

  // The child frame shown (null when the element got none).
  Frame* contentFrame() const;
  // The content box in the view's coordinates (rounded to pixels).
  IntRect absoluteContentBox() const;
  // Sizes the child frame's view to the content box and lays it out.
  void layoutContentFrame() const;
  // Paints the child frame into the content box.
  void paintContentFrame(GraphicsContext& context) const;
};

// Lays out the child frames shown in a laid-out tree (each with its own
// child frames in turn).
void layoutContentFrames(RenderObject& root);

}  // namespace WebCore
