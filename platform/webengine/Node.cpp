/*
 * Keeps trees of nodes as doubly linked sibling lists with parent links, and keeps the reference
 * counts in step as nodes are linked, moved and dropped. Insertion and single removal check their
 * arguments before touching a link, then relink through insertBeforeUnchecked and unlinkChild, and
 * end by raising the document's tree version through treeChanged. insertBeforeUnchecked takes the
 * parent's reference, but unlinkChild does not give it back, so its caller must deref the child.
 * Nodes that lose their last reference go through a per-thread queue, so a deep tree is freed by a
 * loop.
 */
#include "platform/webengine/Node.h"

#include <cassert>

#include "platform/webengine/Document.h"

namespace WebCore {

namespace {

// Nodes whose last reference went while another node was being destroyed:
// destroying them there would recurse once per tree level.
thread_local std::vector<Node*>* t_pendingDeletion = nullptr;

}  // namespace

Node::Node(Document* document) : document_(document) {
  if (document_) document_->guardRef();
}

Node::~Node() {
  // A child someone else still references survives as the parentless root of its own subtree; the
  // others reach removedLastRef, which queues them.
  while (firstChild_) {
    Node* child = firstChild_;
    unlinkChild(child);
    child->deref();
  }
  // A document's own pointer is itself, set by setDocumentForDocumentNode without taking a guard,
  // so it has none to drop.
  if (document_ && document_ != this) document_->guardDeref();
}

void Node::deref() {
  assert(refCount_ > 0);
  if (--refCount_ == 0) removedLastRef();
}

// Only the outermost call deletes. For a chain a > b > c, deleting a drops b to zero and the
// nested call just queues it; the loop then deletes b, which queues c. The stack depth stays the
// same however deep the tree is.
void Node::removedLastRef() {
  if (t_pendingDeletion) {
    t_pendingDeletion->push_back(this);
    return;
  }
  std::vector<Node*> queue{this};
  t_pendingDeletion = &queue;
  while (!queue.empty()) {
    Node* node = queue.back();
    // Popped before the delete, because the destructor may push children onto this same vector.
    queue.pop_back();
    delete node;
  }
  t_pendingDeletion = nullptr;
}

bool Node::isContainerNode() const {
  const NodeType type = nodeType();
  return type == ELEMENT_NODE || type == DOCUMENT_NODE || type == DOCUMENT_FRAGMENT_NODE;
}

bool Node::childTypeAllowed(NodeType type) const {
  switch (type) {
    case ELEMENT_NODE:
    case TEXT_NODE:
    case COMMENT_NODE:
      return true;
    default:
      return false;
  }
}

unsigned Node::childNodeCount() const {
  unsigned count = 0;
  for (Node* child = firstChild_; child; child = child->next_) ++count;
  return count;
}

// An index past the last child gives null: with two children, index 2 steps off the end.
Node* Node::childNode(unsigned index) const {
  Node* child = firstChild_;
  while (child && index--) child = child->next_;
  return child;
}

unsigned Node::nodeIndex() const {
  unsigned index = 0;
  for (Node* n = previous_; n; n = n->previous_) ++index;
  return index;
}

bool Node::isDescendantOrSelf(const Node* other) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == other) return true;
  return false;
}

// Climbs to the root and compares it with the document, so a node in a removed subtree or a
// fragment answers false.
bool Node::inDocument() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return n == document_;
}

bool Node::checkNewChild(Node* newChild, ExceptionCode& ec) const {
  if (!newChild) {
    ec = NOT_FOUND_ERR;
    return false;
  }
  if (newChild->document_ != document_) {
    ec = WRONG_DOCUMENT_ERR;
    return false;
  }
  // Refuses this node itself or one of its ancestors, which would close the parent links into a
  // cycle.
  if (isDescendantOrSelf(newChild)) {
    ec = HIERARCHY_REQUEST_ERR;
    return false;
  }
  // A fragment is judged by its children, all of them before the first is moved, so a refusal
  // leaves both trees unchanged.
  if (newChild->nodeType() == DOCUMENT_FRAGMENT_NODE) {
    for (Node* c = newChild->firstChild_; c; c = c->next_)
      if (!childTypeAllowed(c->nodeType())) {
        ec = HIERARCHY_REQUEST_ERR;
        return false;
      }
  } else if (!childTypeAllowed(newChild->nodeType())) {
    ec = HIERARCHY_REQUEST_ERR;
    return false;
  }
  return true;
}

bool Node::appendChild(Node* newChild, ExceptionCode& ec) {
  return insertBefore(newChild, nullptr, ec);
}

bool Node::insertBefore(Node* newChild, Node* refChild, ExceptionCode& ec) {
  ec = 0;
  if (!checkNewChild(newChild, ec)) return false;
  if (refChild && refChild->parent_ != this) {
    ec = NOT_FOUND_ERR;
    return false;
  }
  // Already in place. The check above has shown that refChild is a child of this node; going on
  // would unlink the very node to insert before.
  if (refChild == newChild) return true;
  // Holds the node while its old parent's reference is dropped, which may be the only other one.
  RefPtr<Node> keep(newChild);
  if (newChild->nodeType() == DOCUMENT_FRAGMENT_NODE) {
    while (Node* child = newChild->firstChild_) {
      RefPtr<Node> moving(child);
      newChild->unlinkChild(child);
      child->deref();  // the fragment's reference
      // Each child goes right before the same refChild, so order is kept: a, b before r gives a,
      // b, r.
      insertBeforeUnchecked(child, refChild);
    }
    newChild->treeChanged();
  } else {
    if (Node* oldParent = newChild->parent_) {
      oldParent->unlinkChild(newChild);
      newChild->deref();
    }
    // Reads refChild's links only now, after the unlinking, which may have changed them when both
    // nodes share a parent.
    insertBeforeUnchecked(newChild, refChild);
  }
  treeChanged();
  return true;
}

void Node::insertBeforeUnchecked(Node* child, Node* refChild) {
  child->ref();
  child->parent_ = this;
  child->next_ = refChild;
  child->previous_ = refChild ? refChild->previous_ : lastChild_;
  if (child->previous_)
    child->previous_->next_ = child;
  else
    firstChild_ = child;
  if (refChild)
    refChild->previous_ = child;
  else
    lastChild_ = child;
}

void Node::unlinkChild(Node* child) {
  if (child->previous_)
    child->previous_->next_ = child->next_;
  else
    firstChild_ = child->next_;
  if (child->next_)
    child->next_->previous_ = child->previous_;
  else
    lastChild_ = child->previous_;
  child->parent_ = child->previous_ = child->next_ = nullptr;
}

bool Node::removeChild(Node* oldChild, ExceptionCode& ec) {
  ec = 0;
  if (!oldChild || oldChild->parent_ != this) {
    ec = NOT_FOUND_ERR;
    return false;
  }
  unlinkChild(oldChild);
  treeChanged();
  // May destroy the child, so a caller that wants to use it afterwards must hold its own
  // reference.
  oldChild->deref();
  return true;
}

void Node::removeChildren() {
  if (!firstChild_) return;
  while (Node* child = firstChild_) {
    unlinkChild(child);
    child->deref();
  }
  treeChanged();
}

void Node::treeChanged() {
  if (document_) document_->incDOMTreeVersion();
}

Node* Node::traverseNextNode(const Node* stayWithin) const {
  if (firstChild_) return firstChild_;
  return traverseNextSibling(stayWithin);
}

// Climbs until an ancestor has a next sibling, but never looks at the siblings of stayWithin, so
// the walk cannot leave that subtree.
Node* Node::traverseNextSibling(const Node* stayWithin) const {
  if (this == stayWithin) return nullptr;
  if (next_) return next_;
  for (const Node* n = parent_; n && n != stayWithin; n = n->parent_)
    if (n->next_) return n->next_;
  return nullptr;
}

// The reverse of pre-order: the deepest last descendant of the previous sibling, else the parent.
// The walk can therefore return stayWithin itself, and ends after it.
Node* Node::traversePreviousNode(const Node* stayWithin) const {
  if (this == stayWithin) return nullptr;
  if (previous_) {
    Node* n = previous_;
    while (n->lastChild_) n = n->lastChild_;
    return n;
  }
  return parent_;
}

String Node::textContent() const {
  if (nodeType() == TEXT_NODE || nodeType() == COMMENT_NODE)
    return static_cast<const CharacterData*>(this)->data();
  String out;
  // Comments inside are skipped, though a comment asked directly gives its data; a doctype gives
  // an empty string.
  for (const Node* n = firstChild_; n; n = n->traverseNextNode(this))
    if (n->nodeType() == TEXT_NODE) out += static_cast<const CharacterData*>(n)->data();
  return out;
}

void CharacterData::setData(String data) {
  data_ = std::move(data);
  treeChanged();
}

void CharacterData::appendData(std::u16string_view more) {
  data_ += more;
  treeChanged();
}

bool CharacterData::deleteData(unsigned offset, unsigned count, ExceptionCode& ec) {
  ec = 0;
  // An offset equal to the length is accepted and removes nothing.
  if (offset > data_.size()) {
    ec = INDEX_SIZE_ERR;
    return false;
  }
  data_.erase(offset, count);
  treeChanged();
  return true;
}

// A new node's count starts at 0, so the returned RefPtr holds its first reference; dropping it
// before the node is inserted destroys the node.
RefPtr<Text> Text::create(Document* document, String data) {
  return RefPtr<Text>(new Text(document, std::move(data)));
}

RefPtr<Comment> Comment::create(Document* document, String data) {
  return RefPtr<Comment>(new Comment(document, std::move(data)));
}

DocumentType::DocumentType(Document* document, String name, String publicId, String systemId)
    : Node(document),
      name_(std::move(name)),
      publicId_(std::move(publicId)),
      systemId_(std::move(systemId)) {}

RefPtr<DocumentType> DocumentType::create(Document* document, String name, String publicId,
                                          String systemId) {
  return RefPtr<DocumentType>(
      new DocumentType(document, std::move(name), std::move(publicId), std::move(systemId)));
}

RefPtr<DocumentFragment> DocumentFragment::create(Document* document) {
  return RefPtr<DocumentFragment>(new DocumentFragment(document));
}

}  // namespace WebCore
