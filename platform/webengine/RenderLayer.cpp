#include "platform/webengine/RenderLayer.h"

#include <algorithm>

#include "platform/webengine/RenderObject.h"

namespace WebCore {

bool intersects(const IntRect& a, const IntRect& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
         b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

IntRect intersection(const IntRect& a, const IntRect& b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {left, top, 0, 0};
  return {left, top, right - left, bottom - top};
}

RenderLayer* RenderLayer::parent() const {
  RenderObject* p = renderer_->parent();
  return p ? p->enclosingLayer() : nullptr;
}

bool RenderLayer::isStackingContext() const {
  const RenderStyle& s = renderer_->style();
  return renderer_->isRenderView() || (s.position() != EPosition::Static && !s.hasAutoZIndex()) ||
         s.opacity() < 1 || (renderer_->isBox() && s.hasTransform());
}

int RenderLayer::zIndex() const {
  // z-index counts for positioned boxes alone: another stacking context
  // (translucent, transformed) stands at level 0, in document order.
  const RenderStyle& s = renderer_->style();
  return s.hasAutoZIndex() || s.position() == EPosition::Static ? 0 : s.zIndex();
}

bool RenderLayer::clipsOverflow() const {
  const RenderStyle& s = renderer_->style();
  return renderer_->isBox() && !renderer_->isRenderView() && s.hasOverflowClip() &&
         !renderer_->overflowPropagatesToViewport();
}

void RenderLayer::collectLayers(RenderObject* root, RenderLayer* stackingContext,
                                std::vector<RenderLayer*>* normal) {
  // The layers below root in the render tree, without descending into them
  // (each paints its own): positioned layers and stacking contexts go to
  // the z-order lists of the stacking context, the rest to the normal flow
  // in document order. A layer that is no stacking context leaves the
  // positioned boxes and stacking contexts inside it to its stacking
  // context, so the walk goes on inside it for those.
  for (RenderObject* o = root->firstChild(); o;) {
    RenderLayer* layer = o->layer();
    if (!layer) {
      o = o->nextInPreOrder(root);
      continue;
    }
    const bool positioned = o->style().position() != EPosition::Static;
    if (positioned || layer->isStackingContext()) {
      if (stackingContext)
        (layer->zIndex() < 0 ? stackingContext->neg_ : stackingContext->pos_).push_back(layer);
    } else if (normal) {
      normal->push_back(layer);
    }
    if (stackingContext && !layer->isStackingContext()) collectLayers(o, stackingContext, nullptr);
    o = o->nextInPreOrderAfterChildren(root);
  }
}

void RenderLayer::updateZOrderLists() {
  neg_.clear();
  pos_.clear();
  normal_.clear();
  collectLayers(renderer_, isStackingContext() ? this : nullptr, &normal_);
  auto byZ = [](const RenderLayer* a, const RenderLayer* b) { return a->zIndex() < b->zIndex(); };
  std::stable_sort(neg_.begin(), neg_.end(), byZ);
  std::stable_sort(pos_.begin(), pos_.end(), byZ);
}

IntRect RenderLayer::boundingBox() const {
  return renderer_->absoluteBoundingBoxRect();
}

void RenderLayer::calculateRects(const RenderLayer* rootLayer, const IntRect& paintDirtyRect,
                                 IntRect& layerBounds, IntRect& backgroundRect,
                                 IntRect& foregroundRect, IntRect& outlineRect) const {
  layerBounds = boundingBox();
  IntRect clip = paintDirtyRect;
  // Every clipping ancestor below the root narrows what can be seen.
  for (const RenderLayer* l = parent(); l && l != rootLayer; l = l->parent())
    if (l->clipsOverflow()) clip = intersection(clip, l->boundingBox());
  backgroundRect = clip;
  foregroundRect = clipsOverflow() ? intersection(clip, layerBounds) : clip;
  outlineRect = clip;
}

bool RenderLayer::intersectsDamageRect(const IntRect& layerBounds, const IntRect& damageRect,
                                       const RenderLayer* rootLayer) const {
  if (this == rootLayer || renderer_->isRenderView()) return true;
  return intersects(layerBounds, damageRect);
}

}  // namespace WebCore
