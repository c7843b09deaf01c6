// A DOM range: two boundary points (container, offset) in one document.
// The boundaries are not updated when the tree changes under them.
#pragma once

#include "platform/webengine/Node.h"

namespace WebCore {

class Document;

class Range {
 public:
  static RefPtr<Range> create(Document* document);
  void ref() { ++refCount_; }
  void deref() {
    if (--refCount_ == 0) delete this;
  }

  Node* startContainer() const { return start_.container.get(); }
  unsigned startOffset() const { return start_.offset; }
  Node* endContainer() const { return end_.container.get(); }
  unsigned endOffset() const { return end_.offset; }
  bool collapsed() const;
  // The deepest node that contains both boundaries.
  Node* commonAncestorContainer() const;

  // Boundary setters. Failures: NOT_FOUND_ERR (null node), WRONG_DOCUMENT_ERR,
  // INDEX_SIZE_ERR (offset past the node's length), INVALID_NODE_TYPE_ERR (a
  // node without a parent where one is needed). A start after the end (or an
  // end before the start) collapses the range to the new point.
  bool setStart(Node* container, unsigned offset, ExceptionCode& ec);
  bool setEnd(Node* container, unsigned offset, ExceptionCode& ec);
  bool setStartBefore(Node* node, ExceptionCode& ec);
  bool setStartAfter(Node* node, ExceptionCode& ec);
  bool setEndBefore(Node* node, ExceptionCode& ec);
  bool setEndAfter(Node* node, ExceptionCode& ec);
  bool selectNode(Node* node, ExceptionCode& ec);
  bool selectNodeContents(Node* node, ExceptionCode& ec);

  // Removes what the range covers: the nodes it contains whole, and the
  // covered parts of texts cut by a boundary; the range then collapses at
  // its start.
  bool deleteContents(ExceptionCode& ec);

  // Parses markup in the context of the start container's element (its
  // parent when the container is not an element; a body when there is
  // none); NOT_SUPPORTED_ERR when it cannot be parsed.
  RefPtr<DocumentFragment> createContextualFragment(std::u16string_view markup, ExceptionCode& ec);
  RefPtr<DocumentFragment> createContextualFragmentUTF8(std::string_view markup, ExceptionCode& ec);

 private:
  explicit Range(Document* document);
  struct Boundary {
    RefPtr<Node> container;
    unsigned offset = 0;
  };
  bool check(Node* container, unsigned offset, ExceptionCode& ec) const;
  bool contains(Node* node) const;

  int refCount_ = 0;
  RefPtr<Document> document_;
  Boundary start_, end_;
};

// Orders two boundary points in tree order: -1, 0 or 1.
int compareBoundaryPoints(Node* containerA, unsigned offsetA, Node* containerB, unsigned offsetB);

}  // namespace WebCore
