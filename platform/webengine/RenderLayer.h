// A layer: a renderer that paints as a unit (the root, positioned boxes,
// boxes that clip their overflow, translucent boxes). Layers form a tree
// that follows the render tree; a stacking context keeps the positioned
// layers and stacking contexts inside it (but for those inside nested
// stacking contexts) in z-order lists (negative, positive), and each layer
// keeps the other layers below it in a normal-flow list (in document
// order).
#pragma once

#include <memory>
#include <vector>

#include "platform/webengine/IntRect.h"

namespace WebCore {

class RenderBoxModelObject;
class RenderObject;

class RenderLayer {
 public:
  explicit RenderLayer(RenderBoxModelObject* renderer) : renderer_(renderer) {}
  RenderBoxModelObject* renderer() const { return renderer_; }
  RenderLayer* parent() const;
  bool isStackingContext() const;
  int zIndex() const;

  // Rebuilds the z-order and normal-flow lists from the render tree.
  void updateZOrderLists();
  void updateNormalFlowList() { updateZOrderLists(); }
  const std::vector<RenderLayer*>* negZOrderList() const { return neg_.empty() ? nullptr : &neg_; }
  const std::vector<RenderLayer*>* posZOrderList() const { return pos_.empty() ? nullptr : &pos_; }
  const std::vector<RenderLayer*>* normalFlowList() const {
    return normal_.empty() ? nullptr : &normal_;
  }

  // Absolute bounds of the layer's renderer (its border box).
  IntRect boundingBox() const;
  // The layer's bounds, background and foreground clips against the root
  // layer's paint rectangle.
  void calculateRects(const RenderLayer* rootLayer, const IntRect& paintDirtyRect,
                      IntRect& layerBounds, IntRect& backgroundRect, IntRect& foregroundRect,
                      IntRect& outlineRect) const;
  bool intersectsDamageRect(const IntRect& layerBounds, const IntRect& damageRect,
                            const RenderLayer* rootLayer) const;
  // Whether the renderer clips its content to its padding box.
  bool clipsOverflow() const;

 private:
  void collectLayers(RenderObject* root, RenderLayer* stackingContext,
                     std::vector<RenderLayer*>* normal);

  RenderBoxModelObject* renderer_;
  std::vector<RenderLayer*> neg_, pos_, normal_;
};

bool intersects(const IntRect& a, const IntRect& b);
IntRect intersection(const IntRect& a, const IntRect& b);

}  // namespace WebCore
