// The frames of a page as a tree: the main frame at the root, a child
// frame for each frame element of a document that got one.
//
// Ownership: a frame's tree holds a reference on each child frame and on
// the element that owns it, so neither goes while the child is attached;
// the parent is a plain pointer (a child never outlives its attachment:
// the parent detaches its children when it goes or shows a new document).
// Threads: the engine's thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/webengine/RefPtr.h"

namespace WebCore {

class Element;
class Frame;

class FrameTree {
 public:
  explicit FrameTree(Frame* thisFrame);
  ~FrameTree();
  FrameTree(const FrameTree&) = delete;
  FrameTree& operator=(const FrameTree&) = delete;

  Frame* parent() const { return parent_; }
  // The root of the tree (this frame when it has no parent).
  Frame* top() const;
  // Frames above this one: 0 for the main frame.
  int depth() const;

  size_t childCount() const { return children_.size(); }
  Frame* child(size_t index) const;
  // The child frame an element owns, or null.
  Frame* childForOwner(const Element* owner) const;
  // The first frame below this one, depth first in document order, whose
  // name is name (a frame element's name, or its id when it has none) or
  // whose frame element's id is name.
  Frame* find(const std::string& name) const;
  // Every frame below this one.
  size_t descendantCount() const;

  // Attaches child (its tree's parent becomes this frame).
  void appendChild(const RefPtr<Frame>& child);
  // Detaches the child frame and lets it go.
  void removeChild(Frame* child);
  // Detaches every child frame (their own children go with them).
  void detachChildren();

 private:
  Frame* thisFrame_;
  Frame* parent_ = nullptr;
  std::vector<RefPtr<Frame>> children_;
  // One reference on each child's owner element, in the order of children_.
  std::vector<RefPtr<Element>> owners_;
};

}  // namespace WebCore
