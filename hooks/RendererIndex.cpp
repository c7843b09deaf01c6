/*
 * Finds a node's renderers through two maps filled by one walk of the render tree. Each lookup
 * calls refresh first, which keeps the maps while view, root and tree generation are unchanged.
 * Otherwise it empties and refills them.
 */
#include "hooks/RendererIndex.h"

#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"

namespace WebCore {

void RendererIndex::clear() {
  view_ = nullptr;
  root_ = nullptr;
  renderers_.clear();
  firstLetters_.clear();
}

void RendererIndex::refresh(FrameView* view) {
  const RenderObject* root = view ? view->renderView() : nullptr;
  // A null view never returns here, so it goes on to empty the maps and the lookup finds nothing.
  if (view == view_ && root == root_ && view && view->treeGeneration() == generation_) return;
  clear();
  view_ = view;
  root_ = root;
  if (!view || !root) return;
  generation_ = view->treeGeneration();
  for (RenderObject* o = view->renderView(); o; o = o->nextInPreOrder()) {
    const Node* node = o->node();
    if (!node) continue;
    if (o->isText() && static_cast<RenderText*>(o)->isFirstLetterFragment()) {
      firstLetters_.emplace(node, static_cast<RenderText*>(o));
      continue;
    }
    // emplace leaves an existing entry alone, so a later renderer of the same node does not
    // replace the first.
    renderers_.emplace(node, o);
  }
}

RenderObject* RendererIndex::rendererOf(FrameView* view, const Node* node) {
  refresh(view);
  auto found = renderers_.find(node);
  return found == renderers_.end() ? nullptr : found->second;
}

RenderText* RendererIndex::firstLetterOf(FrameView* view, const Node* node) {
  refresh(view);
  auto found = firstLetters_.find(node);
  return found == firstLetters_.end() ? nullptr : found->second;
}

bool RendererIndex::hasFirstLetters(FrameView* view) {
  refresh(view);
  return !firstLetters_.empty();
}

}  // namespace WebCore
