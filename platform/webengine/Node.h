// The document tree: Node and its traversal, insertion and removal.
//
// Ownership: nodes are reference-counted (ref/deref, RefPtr). A parent holds
// one reference on each child; whoever else keeps a node holds its own. A
// node keeps its document alive (a guard count), so a node kept after its
// document was dropped stays valid: it is only no longer in a tree.
//
// Errors: operations that the DOM lets fail take an ExceptionCode& and set it
// to one of the codes below (0 means success); nothing throws.
//
// Locations: every node made by the parser carries where its source starts
// (x) and ends (y) as byte locations: the document's parser start count plus
// the offset of its first and last source byte. Nodes the DOM makes carry
// (0, 0). A text node also carries its byte map (see getByteMap).
//
// Threads: a tree is used by one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/webengine/EngineString.h"
#include "platform/webengine/IntPoint.h"
#include "platform/webengine/RefPtr.h"

namespace WebCore {

class Document;
class Element;

using ExceptionCode = int;
enum : ExceptionCode {
  INDEX_SIZE_ERR = 1,
  HIERARCHY_REQUEST_ERR = 3,
  WRONG_DOCUMENT_ERR = 4,
  INVALID_CHARACTER_ERR = 5,
  NOT_FOUND_ERR = 8,
  NOT_SUPPORTED_ERR = 9,
  INVALID_STATE_ERR = 11,
  SYNTAX_ERR = 12,
  INVALID_NODE_TYPE_ERR = 24,
  // XPath exceptions.
  INVALID_EXPRESSION_ERR = 51,
  TYPE_ERR = 52,
};

// One UTF-16 unit of a text whose source took more than one byte.
struct ByteMapEntry {
  int location = 0;  // byte location of its first source byte
  int length = 0;    // source bytes
  friend bool operator==(const ByteMapEntry&, const ByteMapEntry&) = default;
};

class Node {
 public:
  enum NodeType {
    ELEMENT_NODE = 1,
    TEXT_NODE = 3,
    COMMENT_NODE = 8,
    DOCUMENT_NODE = 9,
    DOCUMENT_TYPE_NODE = 10,
    DOCUMENT_FRAGMENT_NODE = 11,
  };

  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  void ref() { ++refCount_; }
  void deref();
  int refCount() const { return refCount_; }

  virtual NodeType nodeType() const = 0;
  // "#text", "#comment", "#document", "#document-fragment", the doctype's
  // name, or an element's name (upper case for HTML elements).
  virtual String nodeName() const = 0;

  bool isElementNode() const { return nodeType() == ELEMENT_NODE; }
  bool isTextNode() const { return nodeType() == TEXT_NODE; }
  bool isDocumentNode() const { return nodeType() == DOCUMENT_NODE; }
  // Whether the node may have children at all.
  bool isContainerNode() const;

  // The document the node belongs to; a document answers itself.
  Document* document() const { return document_; }
  Node* parentNode() const { return parent_; }
  Node* firstChild() const { return firstChild_; }
  Node* lastChild() const { return lastChild_; }
  Node* nextSibling() const { return next_; }
  Node* previousSibling() const { return previous_; }
  bool hasChildNodes() const { return firstChild_ != nullptr; }
  unsigned childNodeCount() const;
  Node* childNode(unsigned index) const;
  // Position among its siblings (0 for the first).
  unsigned nodeIndex() const;
  // Whether this node is other or lies inside it.
  bool isDescendantOrSelf(const Node* other) const;
  // Whether the node hangs in its document's tree.
  bool inDocument() const;

  // Tree changes. A document fragment given as the new child inserts its
  // children instead. Failures: HIERARCHY_REQUEST_ERR (the child would
  // contain its parent, or may not go there), NOT_FOUND_ERR (refChild or
  // oldChild is not a child of this node), WRONG_DOCUMENT_ERR (another
  // document's node).
  bool appendChild(Node* newChild, ExceptionCode& ec);
  bool insertBefore(Node* newChild, Node* refChild, ExceptionCode& ec);
  bool removeChild(Node* oldChild, ExceptionCode& ec);
  void removeChildren();

  // Pre-order traversal; stayWithin bounds the walk to its subtree.
  Node* traverseNextNode(const Node* stayWithin = nullptr) const;
  // The next node after this node's subtree.
  Node* traverseNextSibling(const Node* stayWithin = nullptr) const;
  Node* traversePreviousNode(const Node* stayWithin = nullptr) const;

  // The concatenated text of the text nodes inside (a text: its data).
  String textContent() const;

  // x: byte location of the first source byte, y: of the last (0, 0 for
  // nodes the DOM made).
  IntPoint location() const { return location_; }
  void setLocation(int x, int y) { location_ = {x, y}; }
  // For a text node: one entry per UTF-16 unit whose source took more than
  // one byte (a UTF-8 sequence, a character reference, CR LF), ascending;
  // empty for everything else.
  const std::vector<ByteMapEntry>& getByteMap() const { return byteMap_; }
  void setByteMap(std::vector<ByteMapEntry> map) { byteMap_ = std::move(map); }

  // The engine's cached pre-order number (see Document::nodeAbsIndex).
  int cachedAbsIndex(uint64_t version) const { return absVersion_ == version ? absIndex_ : -1; }
  void setCachedAbsIndex(int index, uint64_t version) const {
    absIndex_ = index;
    absVersion_ = version;
  }

 protected:
  explicit Node(Document* document);
  virtual ~Node();
  // Whether a child of that type may go into this node.
  virtual bool childTypeAllowed(NodeType type) const;
  void setDocumentForDocumentNode(Document* self) { document_ = self; }
  // Called when the last outside reference goes; a document overrides it.
  virtual void removedLastRef();

 private:
  bool checkNewChild(Node* newChild, ExceptionCode& ec) const;
  void insertBeforeUnchecked(Node* child, Node* refChild);
  void unlinkChild(Node* child);

 protected:
  // The tree or a node's data changed: lookups and styles are recomputed.
  void treeChanged();

 private:
  int refCount_ = 0;
  Document* document_;
  Node* parent_ = nullptr;
  Node* firstChild_ = nullptr;
  Node* lastChild_ = nullptr;
  Node* previous_ = nullptr;
  Node* next_ = nullptr;
  IntPoint location_;
  std::vector<ByteMapEntry> byteMap_;
  mutable int absIndex_ = -1;
  mutable uint64_t absVersion_ = 0;

  friend class Document;
};

// Text, comments, the doctype and fragments.
class CharacterData : public Node {
 public:
  const String& data() const { return data_; }
  void setData(String data);
  void appendData(std::u16string_view more);
  // Removes count units from offset (count is cut to the end); INDEX_SIZE_ERR
  // when offset is past the end.
  bool deleteData(unsigned offset, unsigned count, ExceptionCode& ec);
  unsigned length() const { return static_cast<unsigned>(data_.size()); }

 protected:
  CharacterData(Document* document, String data) : Node(document), data_(std::move(data)) {}
  bool childTypeAllowed(NodeType) const override { return false; }

 private:
  String data_;
};

class Text final : public CharacterData {
 public:
  static RefPtr<Text> create(Document* document, String data);
  NodeType nodeType() const override { return TEXT_NODE; }
  String nodeName() const override { return u"#text"; }

 private:
  using CharacterData::CharacterData;
};

class Comment final : public CharacterData {
 public:
  static RefPtr<Comment> create(Document* document, String data);
  NodeType nodeType() const override { return COMMENT_NODE; }
  String nodeName() const override { return u"#comment"; }

 private:
  using CharacterData::CharacterData;
};

class DocumentType final : public Node {
 public:
  static RefPtr<DocumentType> create(Document* document, String name, String publicId,
                                     String systemId);
  NodeType nodeType() const override { return DOCUMENT_TYPE_NODE; }
  String nodeName() const override { return name_; }
  const String& name() const { return name_; }
  const String& publicId() const { return publicId_; }
  const String& systemId() const { return systemId_; }

 private:
  DocumentType(Document* document, String name, String publicId, String systemId);
  bool childTypeAllowed(NodeType) const override { return false; }
  String name_, publicId_, systemId_;
};

class DocumentFragment final : public Node {
 public:
  static RefPtr<DocumentFragment> create(Document* document);
  NodeType nodeType() const override { return DOCUMENT_FRAGMENT_NODE; }
  String nodeName() const override { return u"#document-fragment"; }

 private:
  using Node::Node;
};

}  // namespace WebCore
