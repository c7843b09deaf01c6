#include "hooks/ContentTransform.h"

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/RenderObject.h"

namespace WebCore {

ContentTransform::ContentTransform(const RenderObject& renderer) {
  const Node* node = nullptr;
  for (const RenderObject* o = &renderer; o && !node; o = o->parent()) node = o->node();
  const Element* bodyElement = node && node->document() ? node->document()->body() : nullptr;
  if (!bodyElement) return;
  // Below the body, is any box transformed? (Transformed boxes have layers.)
  const RenderObject* body = nullptr;
  bool any = false;
  for (const RenderObject* o = &renderer; o; o = o->parent()) {
    if (o->node() == bodyElement) {
      body = o;
      break;
    }
    any = any || (o->layer() && o->isBox() && o->style().hasTransform());
  }
  if (!any || !body || !body->isBoxModelObject()) return;
  TransformState state;
  renderer.mapLocalToContainer(static_cast<const RenderBoxModelObject*>(body), false, true, state);
  if (!state.transformed()) return;
  // From the page as laid out to the renderer's own coordinates, through
  // the transforms into the body's, then to the page.
  const FloatPoint laid = renderer.localToAbsolute();
  const FloatPoint bodyAt = body->localToAbsolute();
  fromLaidOut_ = AffineTransform::translation(bodyAt.x, bodyAt.y) * state.mapping() *
                 AffineTransform::translation(-laid.x, -laid.y);
  transforms_ = true;
}

IntRect ContentTransform::shown(const IntRect& laidOut) const {
  if (!transforms_) return laidOut;
  const LogicalRect r = boundsOfMappedRect(
      fromLaidOut_,
      {float(laidOut.x), float(laidOut.y), float(laidOut.width), float(laidOut.height)});
  return roundedIntRect(r.x, r.y, r.width, r.height);
}

}  // namespace WebCore
