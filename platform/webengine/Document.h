// A document: the root of a tree, its parser (markup buffered by write and
// parsed at finishParsing), its lookups, its hook objects and its loads.
//
// Byte locations: the parser numbers the markup it parses next from the
// parser start count (startCount, setStartCount): a node's location is the
// start count plus the offset of its source bytes in that markup.
//
// Ownership: create() hands out the first reference. The document owns its
// hook objects (documentHelper, renderHelper), its resource loader and its
// parse buffer; it does not own its frame or its language options.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/webengine/KURL.h"
#include "platform/webengine/Node.h"

class LanguageOptions;

namespace WebCore {

// The size media queries and viewport units see.
struct ViewportSize {
  int width = 800, height = 600;
};

class CachedResourceLoader;
class CSSStyleSheet;
class StyleResolver;
class DocumentHelper;
class Element;
class Frame;
class Range;
class RenderHelper;
class ShapeCache;
class XPathNSResolver;
class XPathResult;

class Document final : public Node {
 public:
  static RefPtr<Document> create(Frame* frame, KURL url = KURL());

  NodeType nodeType() const override { return DOCUMENT_NODE; }
  String nodeName() const override { return u"#document"; }

  Frame* frame() const { return frame_; }
  void detachFrame() { frame_ = nullptr; }

  // Parsing. write buffers markup (UTF-16 text, or UTF-8 bytes that keep
  // their exact byte offsets); finishParsing parses all that was buffered
  // into this document, replacing its children, and requests the style
  // sheets and images the markup names. A write that would make the buffer
  // pass kMaxWriteBytes is refused (false) and the buffer keeps what it had.
  bool write(std::u16string_view text);
  bool writeUTF8(std::string_view bytes);
  void finishParsing();
  // Between the first write and finishParsing.
  bool parsing() const { return parsing_; }
  // Whether the last finishParsing refused its markup (nested deeper than
  // kMaxParseNesting): the document was left empty.
  bool parseRefused() const { return parseRefused_; }

  int startCount() const { return startCount_; }
  void setStartCount(int count) { startCount_ = count; }

  Element* documentElement() const;
  Element* head() const;
  Element* body() const;
  DocumentType* doctype() const;

  // The first element in document order with that id, or null.
  Element* getElementById(std::u16string_view id) const;
  // The elements with that name in document order ("*" for all); HTML
  // names compare without regard to ASCII case. Valid until the tree changes.
  std::vector<Element*> getElementsByTagName(std::u16string_view name) const;

  RefPtr<Element> createElement(std::u16string_view tagName, ExceptionCode& ec);
  RefPtr<Text> createTextNode(String data);
  RefPtr<Comment> createComment(String data);
  RefPtr<DocumentFragment> createDocumentFragment();
  RefPtr<Range> createRange();

  // XPath: the forms //*[@NAME='v'] and //TAG[@NAME='v'] (either quote),
  // result type 9 (the first node in document order, or none). Any other
  // expression fails with INVALID_EXPRESSION_ERR, another type with TYPE_ERR;
  // both return null.
  RefPtr<XPathResult> evaluate(std::u16string_view expression, Node* contextNode,
                               XPathNSResolver* resolver, unsigned short type, XPathResult* result,
                               ExceptionCode& ec);
  std::unique_ptr<XPathNSResolver> createNSResolver(Node* nodeResolver);

  // Pre-order numbers: the document is 0, then every node of the tree in
  // document order. Computed once per tree version.
  Node* nodeWithAbsIndex(int index) const;
  int nodeAbsIndex(const Node* node) const;  // -1 when not in this document

  // The hook objects of this document, made on first use by the providers
  // registered as "DocumentHelper" and "RenderHelper" (null without one);
  // they live as long as the document.
  DocumentHelper* documentHelper();
  // The document hook when one was made (documentHelper makes it).
  const DocumentHelper* madeDocumentHelper() const { return documentHelper_.get(); }
  RenderHelper* renderHelper();

  LanguageOptions* languageOptions() const { return languageOptions_; }
  // The document's texts are shaped anew with the options set.
  void setLanguageOptions(LanguageOptions* options);

  // The shaped texts its layouts keep (see ShapeCache).
  ShapeCache& shapeCache();

  const KURL& url() const { return url_; }
  void setURL(KURL url) { url_ = std::move(url); }
  // Sub-resource requests of the document carry this URL.
  const KURL& firstPartyForCookies() const { return firstPartyForCookies_; }
  void setFirstPartyForCookies(KURL url) { firstPartyForCookies_ = std::move(url); }
  KURL completeURL(std::string_view reference) const { return KURL(url_, reference); }

  CachedResourceLoader* cachedResourceLoader() const { return resourceLoader_.get(); }

  // Requests the sub-resources named by the elements of a subtree that the
  // parser or the DOM added: style sheets of link elements and img sources.
  void requestSubresources(Node* root);

  uint64_t domTreeVersion() const { return domTreeVersion_; }
  void incDOMTreeVersion() {
    ++domTreeVersion_;
    attributeChanges_.clear();
    attributeChangesFrom_ = domTreeVersion_;
  }

  // An attribute of an element changed: a version of its own, and, for an
  // element in the document, a record of the element and the attribute's
  // name (as stored), so that a view can tell a change that leaves every
  // style as it was from others.
  struct AttributeChange {
    const Element* element;
    String name;
    uint64_t version;
  };
  void attributeChanged(const Element& element, std::u16string_view name);
  // The attribute changes after version, in order; false when a change of
  // another kind came after it (or more than the record keeps).
  bool attributeChangesSince(uint64_t version, std::vector<AttributeChange>& out) const;
  // Whether every change after version is an attribute change that test
  // accepts (false, as above, when a change of another kind came after it).
  template <class Test>
  bool onlyAttributeChangesSince(uint64_t version, Test test) const {
    if (attributeChangesFrom_ > version) return false;
    for (const AttributeChange& change : attributeChanges_)
      if (change.version > version && !test(change)) return false;
    return true;
  }

  // Styles. The parser sets the mode from the doctype (quirks mode changes
  // a few style rules). Any change that may change styles moves the
  // version (styleChanged).
  enum CompatibilityMode { NoQuirksMode, QuirksMode, LimitedQuirksMode };
  CompatibilityMode compatibilityMode() const { return compatibilityMode_; }
  void setCompatibilityMode(CompatibilityMode mode) {
    compatibilityMode_ = mode;
    styleChanged();
  }
  bool inQuirksMode() const { return compatibilityMode_ == QuirksMode; }
  // Lines measure as in quirks mode in limited-quirks mode too (a page of
  // a transitional doctype).
  bool inLineHeightQuirksMode() const { return compatibilityMode_ != NoQuirksMode; }
  void styleChanged() { incDOMTreeVersion(); }
  StyleResolver& styleResolver();
  // The author style sheets in tree order.
  const std::vector<CSSStyleSheet*>& styleSheets();
  // The frame's view size (800 x 600 without a frame), its default font
  // size and text zoom.
  ViewportSize viewportSize() const;
  int defaultFontSize() const;
  float textZoomFactor() const;
  // The text zoom of a document shown without a frame.
  void setTextZoomFactor(float factor);

  void guardRef() { ++guardCount_; }
  void guardDeref();

 private:
  Document(Frame* frame, KURL url);
  ~Document() override;
  bool childTypeAllowed(NodeType type) const override;
  void removedLastRef() override;
  void buildAbsIndexCache() const;

  Frame* frame_;
  KURL url_;
  KURL firstPartyForCookies_;
  LanguageOptions* languageOptions_ = nullptr;
  std::unique_ptr<ShapeCache> shapeCache_;
  std::string parseBuffer_;
  bool parsing_ = false;
  bool parseRefused_ = false;
  int startCount_ = 0;
  float textZoom_ = 1;
  uint64_t domTreeVersion_ = 1;
  std::vector<AttributeChange> attributeChanges_;
  uint64_t attributeChangesFrom_ = 1;
  int guardCount_ = 0;
  bool inRemovedLastRef_ = false;
  mutable std::vector<Node*> absIndexCache_;
  mutable uint64_t absIndexVersion_ = 0;
  std::unique_ptr<DocumentHelper> documentHelper_;
  std::unique_ptr<RenderHelper> renderHelper_;
  std::unique_ptr<CachedResourceLoader> resourceLoader_;
  CompatibilityMode compatibilityMode_ = NoQuirksMode;
  std::unique_ptr<StyleResolver> styleResolver_;
};

}  // namespace WebCore
