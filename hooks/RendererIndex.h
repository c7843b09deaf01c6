// The renderers of a laid-out document by node: the engine's nodes do not
// point at their renderers, so the document hook indexes the render tree
// once per tree the view builds and looks nodes up there.
//
// A node's renderer is the first renderer of it in pre-order that is not a
// first-letter fragment; a text whose first letter was split off also has
// that fragment. Pointers are valid until the view builds its tree anew
// (FrameView::treeGeneration), when the index is rebuilt on its next use.
#pragma once

#include <unordered_map>

namespace WebCore {

class FrameView;
class Node;
class RenderObject;
class RenderText;

class RendererIndex {
 public:
  // The renderer of node in view's current tree, or null.
  RenderObject* rendererOf(FrameView* view, const Node* node);
  // The first-letter fragment split off node's text, or null.
  RenderText* firstLetterOf(FrameView* view, const Node* node);
  // Whether the current tree has any first-letter fragment.
  bool hasFirstLetters(FrameView* view);
  void clear();

 private:
  void refresh(FrameView* view);

  const FrameView* view_ = nullptr;
  const RenderObject* root_ = nullptr;
  unsigned generation_ = 0;
  std::unordered_map<const Node*, RenderObject*> renderers_;
  std::unordered_map<const Node*, RenderText*> firstLetters_;
};

}  // namespace WebCore
