/*
 * Links a frame to its child frames and answers lookups by walking those links. Children and their
 * owner elements sit in two parallel vectors, so adding or removing a child changes both at the
 * same index. Detaching always goes through removeChild, where a frame first detaches its own
 * children and then loses its parent, its loader's attachment and its owner element. The search by
 * name skips children whose element left the document, while counting and indexing still include
 * them.
 */
#include "platform/webengine/FrameTree.h"

#include <algorithm>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"

namespace WebCore {

namespace {

// A child whose element left the document is no longer found by name;
// the next scan of the document's frame elements detaches it.
bool isShown(const Frame& child) {
  const Element* owner = child.ownerElement();
  return owner && owner->inDocument();
}

}  // namespace

FrameTree::FrameTree(Frame* thisFrame) : thisFrame_(thisFrame) {}

FrameTree::~FrameTree() {
  detachChildren();
}

Frame* FrameTree::top() const {
  Frame* frame = thisFrame_;
  while (frame->tree()->parent()) frame = frame->tree()->parent();
  return frame;
}

int FrameTree::depth() const {
  int depth = 0;
  for (Frame* frame = parent_; frame; frame = frame->tree()->parent()) ++depth;
  return depth;
}

Frame* FrameTree::child(size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

// A null owner gives null, even when some child has no owner element.
Frame* FrameTree::childForOwner(const Element* owner) const {
  for (const RefPtr<Frame>& child : children_)
    if (owner && child->ownerElement() == owner) return child.get();
  return nullptr;
}

Frame* FrameTree::find(const std::string& name) const {
  // Depth is bounded by kMaxFrameDepth, so recursion stays shallow.
  for (const RefPtr<Frame>& child : children_) {
    if (!isShown(*child)) continue;
    const Element* owner = child->ownerElement();
    // The id is tried even when the frame has a name, so a frame named "a" in an element with id
    // "b" answers to both. A match deep inside an earlier child wins over a later sibling.
    if (child->name() == name || toUTF8(owner->getIdAttribute()) == name) return child.get();
    if (Frame* found = child->tree()->find(name)) return found;
  }
  return nullptr;
}

size_t FrameTree::descendantCount() const {
  size_t count = children_.size();
  for (const RefPtr<Frame>& child : children_) count += child->tree()->descendantCount();
  return count;
}

void FrameTree::appendChild(const RefPtr<Frame>& child) {
  if (!child || child.get() == thisFrame_) return;
  FrameTree* tree = child->tree();
  // A child still attached somewhere leaves that parent first, so it is never in two lists at
  // once.
  if (tree->parent_) tree->parent_->tree()->removeChild(child.get());
  tree->parent_ = thisFrame_;
  children_.push_back(child);
  owners_.push_back(RefPtr<Element>(child->ownerElement()));
}

void FrameTree::removeChild(Frame* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const RefPtr<Frame>& c) { return c.get() == child; });
  if (it == children_.end()) return;
  const size_t index = static_cast<size_t>(it - children_.begin());
  // Keep the frame alive while it lets go of its own children and document.
  RefPtr<Frame> keep = children_[index];
  // Erasing from owners_ may drop the last reference on the element, which the frame still needs
  // until it is disconnected.
  RefPtr<Element> owner = owners_[index];
  children_.erase(it);
  owners_.erase(owners_.begin() + static_cast<std::ptrdiff_t>(index));
  keep->tree()->detachChildren();
  keep->tree()->parent_ = nullptr;
  keep->loader()->detachFromParent();
  keep->disconnectOwnerElement();
}

void FrameTree::detachChildren() {
  while (!children_.empty()) removeChild(children_.back().get());
}

}  // namespace WebCore
