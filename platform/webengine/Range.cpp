/*
 * Keeps two boundary points in one document and orders, moves and deletes by them. Every setter
 * passes through one validity check before it touches a boundary, so a failed call leaves the
 * range as it was. Ordering rests on child indexes found by climbing to the root, and both the
 * collapsing rule of the setters and the containment test of deletion build on it. Deletion
 * gathers its nodes and its final position before it changes the tree, because indexes shift
 * afterwards.
 */
#include "platform/webengine/Range.h"

#include <vector>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/HTMLTreeBuilder.h"

namespace WebCore {

namespace {

// The largest offset allowed in a node: code units for texts and comments, children for the rest.
unsigned nodeLength(const Node* node) {
  switch (node->nodeType()) {
    case Node::TEXT_NODE:
    case Node::COMMENT_NODE:
      return static_cast<const CharacterData*>(node)->length();
    case Node::DOCUMENT_TYPE_NODE:
      return 0;
    default:
      return node->childNodeCount();
  }
}

bool isCharacterData(const Node* node) {
  return node->nodeType() == Node::TEXT_NODE || node->nodeType() == Node::COMMENT_NODE;
}

std::vector<Node*> ancestorsOf(Node* node) {
  std::vector<Node*> chain;
  for (; node; node = node->parentNode()) chain.push_back(node);
  return chain;
}

}  // namespace

int compareBoundaryPoints(Node* a, unsigned offsetA, Node* b, unsigned offsetB) {
  if (a == b) return offsetA < offsetB ? -1 : offsetA > offsetB ? 1 : 0;
  const std::vector<Node*> chainA = ancestorsOf(a), chainB = ancestorsOf(b);
  // Returns 0 for unrelated trees as for equal points, so callers that must tell them apart
  // compare the roots too.
  if (chainA.back() != chainB.back()) return 0;  // different trees: unordered
  // Chains run from node to root, so the walk starts at the back and strips the shared ancestors.
  // Both indexes cannot reach 0 together, as a equals b was handled above.
  size_t i = chainA.size(), j = chainB.size();
  while (i > 0 && j > 0 && chainA[i - 1] == chainB[j - 1]) --i, --j;
  // chainA[i] and chainB[j] are the common ancestor (index i, j when one
  // chain is used up).
  if (i == 0) {
    // a is an ancestor of b: compare offsetA with the index of b's branch.
    const unsigned index = chainB[j - 1]->nodeIndex();
    // An offset equal to the index lies just before the branch: with b inside child 2, offset 2
    // comes before b and offset 3 after it.
    return offsetA <= index ? -1 : 1;
  }
  if (j == 0) {
    const unsigned index = chainA[i - 1]->nodeIndex();
    // The mirrored case needs a strict test: with a inside child 2, offset 2 of b lies before a,
    // and offset 3 after it.
    return index < offsetB ? -1 : 1;
  }
  return chainA[i - 1]->nodeIndex() < chainB[j - 1]->nodeIndex() ? -1 : 1;
}

Range::Range(Document* document) : document_(document) {
  start_.container = RefPtr<Node>(document);
  end_.container = RefPtr<Node>(document);
}

// The count starts at 0; the returned RefPtr takes the first reference.
RefPtr<Range> Range::create(Document* document) {
  return RefPtr<Range>(new Range(document));
}

bool Range::collapsed() const {
  return start_.container.get() == end_.container.get() && start_.offset == end_.offset;
}

// Climbing from the start container, the first node also found above the end is the deepest shared
// one; null when the trees differ.
Node* Range::commonAncestorContainer() const {
  const std::vector<Node*> chain = ancestorsOf(end_.container.get());
  for (Node* n = start_.container.get(); n; n = n->parentNode())
    for (Node* m : chain)
      if (m == n) return n;
  return nullptr;
}

// The first failure wins, and the null test must stay first because the later ones dereference the
// container.
bool Range::check(Node* container, unsigned offset, ExceptionCode& ec) const {
  ec = 0;
  if (!container) {
    ec = NOT_FOUND_ERR;
  } else if (container->document() != document_.get()) {
    ec = WRONG_DOCUMENT_ERR;
  } else if (container->nodeType() == Node::DOCUMENT_TYPE_NODE) {
    ec = INVALID_NODE_TYPE_ERR;
  } else if (offset > nodeLength(container)) {
    ec = INDEX_SIZE_ERR;
  }
  return ec == 0;
}

bool Range::setStart(Node* container, unsigned offset, ExceptionCode& ec) {
  if (!check(container, offset, ec)) return false;
  start_ = {RefPtr<Node>(container), offset};
  // In a text with the range 2 to 5, a start of 7 gives 7 to 7. The root test catches a start in
  // another tree, which the comparison reports as 0.
  if (compareBoundaryPoints(container, offset, end_.container.get(), end_.offset) > 0 ||
      ancestorsOf(container).back() != ancestorsOf(end_.container.get()).back())
    end_ = start_;
  return true;
}

bool Range::setEnd(Node* container, unsigned offset, ExceptionCode& ec) {
  if (!check(container, offset, ec)) return false;
  end_ = {RefPtr<Node>(container), offset};
  if (compareBoundaryPoints(start_.container.get(), start_.offset, container, offset) > 0 ||
      ancestorsOf(container).back() != ancestorsOf(start_.container.get()).back())
    start_ = end_;
  return true;
}

bool Range::setStartBefore(Node* node, ExceptionCode& ec) {
  if (!node || !node->parentNode()) {
    ec = node ? INVALID_NODE_TYPE_ERR : NOT_FOUND_ERR;
    return false;
  }
  return setStart(node->parentNode(), node->nodeIndex(), ec);
}

bool Range::setStartAfter(Node* node, ExceptionCode& ec) {
  if (!node || !node->parentNode()) {
    ec = node ? INVALID_NODE_TYPE_ERR : NOT_FOUND_ERR;
    return false;
  }
  // Offsets count the gaps between children: before child 2 is offset 2, after it offset 3.
  return setStart(node->parentNode(), node->nodeIndex() + 1, ec);
}

bool Range::setEndBefore(Node* node, ExceptionCode& ec) {
  if (!node || !node->parentNode()) {
    ec = node ? INVALID_NODE_TYPE_ERR : NOT_FOUND_ERR;
    return false;
  }
  return setEnd(node->parentNode(), node->nodeIndex(), ec);
}

bool Range::setEndAfter(Node* node, ExceptionCode& ec) {
  if (!node || !node->parentNode()) {
    ec = node ? INVALID_NODE_TYPE_ERR : NOT_FOUND_ERR;
    return false;
  }
  return setEnd(node->parentNode(), node->nodeIndex() + 1, ec);
}

bool Range::selectNode(Node* node, ExceptionCode& ec) {
  if (!node || !node->parentNode()) {
    ec = node ? INVALID_NODE_TYPE_ERR : NOT_FOUND_ERR;
    return false;
  }
  const unsigned index = node->nodeIndex();
  // One check serves both ends, since index + 1 cannot exceed the parent's child count while node
  // is its child.
  if (!check(node->parentNode(), index, ec)) return false;
  start_ = {RefPtr<Node>(node->parentNode()), index};
  end_ = {RefPtr<Node>(node->parentNode()), index + 1};
  return true;
}

bool Range::selectNodeContents(Node* node, ExceptionCode& ec) {
  if (!check(node, 0, ec)) return false;
  start_ = {RefPtr<Node>(node), 0};
  end_ = {RefPtr<Node>(node), nodeLength(node)};
  return true;
}

// A node counts only when the gaps before and after it both lie within the range, so one cut by a
// boundary does not, nor does a root.
bool Range::contains(Node* node) const {
  Node* parent = node->parentNode();
  if (!parent) return false;
  const unsigned index = node->nodeIndex();
  return compareBoundaryPoints(start_.container.get(), start_.offset, parent, index) <= 0 &&
         compareBoundaryPoints(parent, index + 1, end_.container.get(), end_.offset) <= 0;
}

bool Range::deleteContents(ExceptionCode& ec) {
  ec = 0;
  if (collapsed()) return true;
  // These copies keep both containers alive and the original offsets at hand while the tree
  // changes.
  RefPtr<Node> startNode = start_.container, endNode = end_.container;
  const unsigned startOffset = start_.offset, endOffset = end_.offset;
  // Within one text both offsets refer to the same data, so a single cut does; the general path
  // would cut twice.
  if (startNode.get() == endNode.get() && isCharacterData(startNode.get())) {
    if (!static_cast<CharacterData*>(startNode.get())
             ->deleteData(startOffset, endOffset - startOffset, ec))
      return false;
    end_ = start_;
    return true;
  }
  // The contained nodes whose parent is not contained, in tree order.
  std::vector<RefPtr<Node>> doomed;
  Node* common = commonAncestorContainer();
  for (Node* node = common ? common->firstChild() : nullptr; node;) {
    if (contains(node)) {
      doomed.push_back(RefPtr<Node>(node));
      // Skips the subtree of a contained node, which leaves with it.
      node = node->traverseNextSibling(common);
    } else {
      node = node->traverseNextNode(common);
    }
  }
  // Where the range collapses afterwards.
  RefPtr<Node> newNode;
  unsigned newOffset;
  // If the start container holds the end, the start point survives the deletion. Otherwise the
  // point goes just after the start's branch below the common ancestor: from the text of a body's
  // first paragraph to that of its second, it becomes offset 1 in the body.
  if (endNode->isDescendantOrSelf(startNode.get())) {
    newNode = startNode;
    newOffset = startOffset;
  } else {
    Node* reference = startNode.get();
    while (reference->parentNode() && !endNode->isDescendantOrSelf(reference->parentNode()))
      reference = reference->parentNode();
    newNode = RefPtr<Node>(reference->parentNode());
    newOffset = reference->nodeIndex() + 1;
  }
  if (isCharacterData(startNode.get())) {
    auto* data = static_cast<CharacterData*>(startNode.get());
    if (!data->deleteData(startOffset, data->length() - startOffset, ec)) return false;
  }
  for (RefPtr<Node>& node : doomed)
    if (Node* parent = node->parentNode()) (void)parent->removeChild(node.get(), ec);
  // Clears what single removals reported, so they do not fail the whole call.
  ec = 0;
  if (isCharacterData(endNode.get())) {
    if (!static_cast<CharacterData*>(endNode.get())->deleteData(0, endOffset, ec)) return false;
  }
  // No position exists when the climb reached a root that does not hold the end; the boundaries
  // then stay.
  if (!newNode) return true;
  start_ = end_ = {newNode, newOffset};
  return true;
}

RefPtr<DocumentFragment> Range::createContextualFragment(std::u16string_view markup,
                                                         ExceptionCode& ec) {
  return createContextualFragmentUTF8(toUTF8(markup), ec);
}

// Only reads the start boundary; the fragment goes to the caller and the range stays put.
RefPtr<DocumentFragment> Range::createContextualFragmentUTF8(std::string_view markup,
                                                             ExceptionCode& ec) {
  ec = 0;
  Node* container = start_.container.get();
  const Element* context = toElement(container);
  if (!context && container) context = toElement(container->parentNode());
  // An html element is no context for markup: it parses as in a body.
  if (context && context->isHTMLElement() && context->localName() == u"html") context = nullptr;
  RefPtr<DocumentFragment> fragment =
      parseHTMLFragment(*document_, context, markup, document_->startCount());
  if (!fragment) ec = NOT_SUPPORTED_ERR;
  return fragment;
}

}  // namespace WebCore
