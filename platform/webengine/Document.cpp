/*
 * Holds a page's node tree together with what hangs on it: the resource loader, style resolver,
 * shape cache and extension helpers, several of them made at first use. Markup is gathered by
 * write or writeUTF8 and becomes a tree in finishParsing, which then marks styles as changed and
 * requests the subresources. domTreeVersion_ ties the caches to the tree: a changed version makes
 * the node index be rebuilt, and attribute changes are logged under the version they produced. The
 * object's lifetime rests on two counts, references to the document and guards held for its nodes.
 */
#include "platform/webengine/Document.h"

#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/HTMLTreeBuilder.h"
#include "platform/webengine/Range.h"
#include "platform/webengine/Settings.h"
#include "platform/webengine/ShapeCache.h"
#include "platform/webengine/StyleResolver.h"
#include "platform/webengine/SubframeLoader.h"
#include "platform/webengine/WebKitExtension.h"
#include "platform/webengine/XPathEvaluator.h"
#include "platform/webengine/XPathResult.h"

namespace WebCore {

// The base is given no document because this one is not built yet; setDocumentForDocumentNode
// fills it in once it is.
Document::Document(Frame* frame, KURL url)
    : Node(nullptr),
      frame_(frame),
      url_(std::move(url)),
      resourceLoader_(std::make_unique<CachedResourceLoader>(this)) {
  setDocumentForDocumentNode(this);
}

// Text shaped under the former options must not be reused, so the cache is emptied. The cache
// object itself stays, and references from shapeCache() remain valid.
void Document::setLanguageOptions(LanguageOptions* options) {
  // Even the same pointer may be new options (the old ones deleted).
  if (shapeCache_) shapeCache_->clear();
  languageOptions_ = options;
}

ShapeCache& Document::shapeCache() {
  if (!shapeCache_) shapeCache_ = std::make_unique<ShapeCache>();
  return *shapeCache_;
}

// Reset by hand, since members left alone would go in the reverse order of their declaration.
Document::~Document() {
  // The hooks, styles and loads go before the tree they may point into.
  documentHelper_.reset();
  renderHelper_.reset();
  styleResolver_.reset();
  resourceLoader_.reset();
}

StyleResolver& Document::styleResolver() {
  if (!styleResolver_) styleResolver_ = std::make_unique<StyleResolver>(*this);
  return *styleResolver_;
}

const std::vector<CSSStyleSheet*>& Document::styleSheets() {
  return styleResolver().styleSheets();
}

// The view's size counts only when both sides are positive; otherwise both keep ViewportSize's
// defaults, so the two are never mixed.
ViewportSize Document::viewportSize() const {
  ViewportSize size;
  if (frame_ && frame_->view() && frame_->view()->width() > 0 && frame_->view()->height() > 0) {
    size.width = frame_->view()->width();
    size.height = frame_->view()->height();
  }
  return size;
}

int Document::defaultFontSize() const {
  if (frame_ && frame_->settings() && frame_->settings()->defaultFontSize() > 0)
    return frame_->settings()->defaultFontSize();
  return 16;
}

// A frame's factor takes precedence; textZoom_ matters only to a document without a frame.
float Document::textZoomFactor() const {
  return frame_ ? frame_->textZoomFactor() : textZoom_;
}

void Document::setTextZoomFactor(float factor) {
  // Negated so that NaN is refused along with zero and negative factors. An unchanged factor
  // returns early and spares a restyle.
  if (!(factor > 0) || factor == textZoom_) return;
  textZoom_ = factor;
  styleChanged();
}

// Logs the change so that a reader can later tell that nothing but attributes changed since a
// version it knows. Elements outside this document's tree, and changes once the log is full, go
// through incDOMTreeVersion without an entry.
void Document::attributeChanged(const Element& element, std::u16string_view name) {
  // Enough for the attributes a script sets on a page's images between two
  // layouts; past that, the change counts as any other.
  constexpr size_t kMaxAttributeChanges = 256;
  if (!element.inDocument() || element.document() != this ||
      attributeChanges_.size() >= kMaxAttributeChanges) {
    incDOMTreeVersion();
    return;
  }
  // Raised before it is recorded, so an entry carries the version it led to: after version 7 the
  // first change is stamped 8, and a reader that saw 7 can pick it out.
  ++domTreeVersion_;
  attributeChanges_.push_back({&element, String(name), domTreeVersion_});
}

// out is cleared first, so entries from an earlier call never linger, whatever is returned.
bool Document::attributeChangesSince(uint64_t version, std::vector<AttributeChange>& out) const {
  out.clear();
  return onlyAttributeChangesSince(version, [&](const AttributeChange& change) {
    out.push_back(change);
    return true;
  });
}

RefPtr<Document> Document::create(Frame* frame, KURL url) {
  return RefPtr<Document>(new Document(frame, std::move(url)));
}

// Runs when the last reference goes, which need not be the end of the object: guardDeref decides
// that at the bottom.
void Document::removedLastRef() {
  // Nodes kept elsewhere keep the document object alive (guard count); the
  // tree itself goes now.
  inRemovedLastRef_ = true;
  // Nodes freed by removeChildren may drop their guards. This extra guard and the flag keep the
  // document from being deleted while it is still taking its tree apart.
  guardRef();
  removeChildren();
  // Must come before guardDeref, which deletes nothing while the flag is set.
  inRemovedLastRef_ = false;
  guardDeref();
}

// Deletes the document when the last guard goes, provided no reference is left either.
void Document::guardDeref() {
  if (--guardCount_ == 0 && refCount() == 0 && !inRemovedLastRef_) delete this;
}

// Text is not accepted directly under the document.
bool Document::childTypeAllowed(NodeType type) const {
  return type == ELEMENT_NODE || type == COMMENT_NODE || type == DOCUMENT_TYPE_NODE;
}

bool Document::write(std::u16string_view text) {
  return writeUTF8(toUTF8(text));
}

bool Document::writeUTF8(std::string_view bytes) {
  // Compares with the room left instead of adding the sizes, which could overflow. The buffer
  // never exceeds the limit here, so the subtraction cannot wrap. A refused write leaves the
  // buffer as it was.
  if (bytes.size() > kMaxWriteBytes - parseBuffer_.size()) return false;
  parseBuffer_.append(bytes);
  parsing_ = true;
  return true;
}

// The order matters: the tree has to exist before its styles are marked as changed and its links,
// images and frames are looked for.
void Document::finishParsing() {
  // The buffer is emptied before parsing, and cleared explicitly since a moved-from string has no
  // defined content.
  const std::string markup = std::move(parseBuffer_);
  parseBuffer_.clear();
  parsing_ = false;
  parseRefused_ = !parseHTMLDocument(*this, markup, startCount_);
  // An element still holding the old tree's styles is gone now.
  styleChanged();
  requestSubresources(this);
}

Element* Document::documentElement() const {
  for (Node* child = firstChild(); child; child = child->nextSibling())
    if (child->isElementNode()) return static_cast<Element*>(child);
  return nullptr;
}

namespace {
// Looks at direct children only, and takes a null parent so that head() and body() give null for a
// document without a root element.
Element* childNamed(const Node* parent, std::u16string_view name) {
  if (!parent) return nullptr;
  for (Node* child = parent->firstChild(); child; child = child->nextSibling()) {
    Element* element = toElement(child);
    if (element && element->hasTagName(name)) return element;
  }
  return nullptr;
}
}  // namespace

Element* Document::head() const {
  return childNamed(documentElement(), u"head");
}

Element* Document::body() const {
  return childNamed(documentElement(), u"body");
}

DocumentType* Document::doctype() const {
  for (Node* child = firstChild(); child; child = child->nextSibling())
    if (child->nodeType() == DOCUMENT_TYPE_NODE) return static_cast<DocumentType*>(child);
  return nullptr;
}

// With duplicate ids the first element in tree order wins. An empty id matches nothing, even an
// element whose id attribute is empty.
Element* Document::getElementById(std::u16string_view id) const {
  if (id.empty()) return nullptr;
  for (Node* node = firstChild(); node; node = node->traverseNextNode(this)) {
    Element* element = toElement(node);
    if (element && element->hasAttribute(u"id") && element->getIdAttribute() == id) return element;
  }
  return nullptr;
}

// Returns a snapshot in tree order, not a live list, and its pointers hold no references.
std::vector<Element*> Document::getElementsByTagName(std::u16string_view name) const {
  std::vector<Element*> found;
  for (Node* node = firstChild(); node; node = node->traverseNextNode(this)) {
    Element* element = toElement(node);
    if (!element) continue;
    // "DIV" finds HTML div elements, while elements of other kinds must match in case as well.
    if (name == u"*" ||
        (element->isHTMLElement() ? equalIgnoringASCIICase(element->localName(), name)
                                  : element->localName() == name))
      found.push_back(element);
  }
  return found;
}

// Refuses an empty name and names with control characters, spaces or markup characters, such as "a
// b" or "a/b"; a leading digit passes. The new element is not yet in the tree.
RefPtr<Element> Document::createElement(std::u16string_view tagName, ExceptionCode& ec) {
  ec = 0;
  bool valid = !tagName.empty();
  for (UChar c : tagName)
    if (c <= u' ' || c == u'<' || c == u'>' || c == u'/' || c == u'=' || c == u'"' || c == u'\'')
      valid = false;
  if (!valid) {
    ec = INVALID_CHARACTER_ERR;
    return nullptr;
  }
  return Element::create(this, asciiLower(tagName));
}

RefPtr<Text> Document::createTextNode(String data) {
  return Text::create(this, std::move(data));
}

RefPtr<Comment> Document::createComment(String data) {
  return Comment::create(this, std::move(data));
}

RefPtr<DocumentFragment> Document::createDocumentFragment() {
  return DocumentFragment::create(this);
}

RefPtr<Range> Document::createRange() {
  return Range::create(this);
}

// Handles only what parseAttributeStep understands, and only requests for the first matching node.
// The resolver and the result offered for reuse are ignored. The expression is checked before the
// type, so a call wrong in both reports the expression.
RefPtr<XPathResult> Document::evaluate(std::u16string_view expression, Node* contextNode,
                                       XPathNSResolver*, unsigned short type, XPathResult*,
                                       ExceptionCode& ec) {
  ec = 0;
  std::optional<AttributeStep> step = parseAttributeStep(expression);
  if (!step) {
    ec = INVALID_EXPRESSION_ERR;
    return nullptr;
  }
  if (type != XPathResult::FIRST_ORDERED_NODE_TYPE) {
    ec = TYPE_ERR;
    return nullptr;
  }
  // "//" starts at the root of the context node's tree.
  Node* root = contextNode ? contextNode : this;
  while (root->parentNode()) root = root->parentNode();
  return RefPtr<XPathResult>(new XPathResult(findFirst(*step, root)));
}

std::unique_ptr<XPathNSResolver> Document::createNSResolver(Node*) {
  return std::make_unique<XPathNSResolver>();
}

// Numbers the tree in document order, the document itself being 0: with an empty head, html is 1,
// head 2 and body 3. The work is done once per tree version; attribute changes raise the version
// too and so also cause a rebuild.
void Document::buildAbsIndexCache() const {
  if (absIndexVersion_ == domTreeVersion_) return;
  absIndexCache_.clear();
  int index = 0;
  for (const Node* node = this; node; node = node->traverseNextNode(this)) {
    absIndexCache_.push_back(const_cast<Node*>(node));
    // The number is kept on the node with its version, so nodeAbsIndex needs no search, and the
    // array serves the opposite direction.
    node->setCachedAbsIndex(index++, domTreeVersion_);
  }
  absIndexVersion_ = domTreeVersion_;
}

// Null for an index below zero or past the last node.
Node* Document::nodeWithAbsIndex(int index) const {
  buildAbsIndexCache();
  if (index < 0 || static_cast<size_t>(index) >= absIndexCache_.size()) return nullptr;
  return absIndexCache_[static_cast<size_t>(index)];
}

// Gives -1 for null and for nodes of another document.
int Document::nodeAbsIndex(const Node* node) const {
  if (!node || node->document() != this) return -1;
  buildAbsIndexCache();
  return node->cachedAbsIndex(domTreeVersion_);
}

// Made at first use and owned by the document. If the registry has none, null is returned and the
// next call asks again.
DocumentHelper* Document::documentHelper() {
  if (!documentHelper_) {
    documentHelper_.reset(
        WebKitExtensionRegistry::Instance()->GetExtension<DocumentHelper>("DocumentHelper"));
    if (documentHelper_) documentHelper_->setDocument(this);
  }
  return documentHelper_.get();
}

RenderHelper* Document::renderHelper() {
  if (!renderHelper_) {
    renderHelper_.reset(
        WebKitExtensionRegistry::Instance()->GetExtension<RenderHelper>("RenderHelper"));
    if (renderHelper_) renderHelper_->setDocument(this);
  }
  return renderHelper_.get();
}

namespace {
// rel is read as a list of tokens, so "alternate stylesheet" counts as well.
bool hasStyleSheetRel(const Element& link) {
  return link.hasToken(u"rel", u"stylesheet");
}
}  // namespace

// Walks root and what lies below it, so it serves both a freshly parsed document and a subtree
// added later. URLs are completed against the document before they reach the loader.
void Document::requestSubresources(Node* root) {
  if (!root) return;
  // Frames are just noted during the walk, so one loadSubframes call afterwards covers however
  // many were found.
  bool hasFrameElement = false;
  for (Node* node = root; node; node = node->traverseNextNode(root)) {
    Element* element = toElement(node);
    if (!element) continue;
    if (element->hasTagName(u"link") && hasStyleSheetRel(*element) &&
        element->hasAttribute(u"href")) {
      resourceLoader_->requestCSSStyleSheet(completeURL(toUTF8(element->getAttribute(u"href"))));
    } else if (element->hasTagName(u"img") && element->hasAttribute(u"src")) {
      resourceLoader_->requestImage(completeURL(toUTF8(element->getAttribute(u"src"))));
    } else if (element->hasTagName(u"iframe")) {
      hasFrameElement = true;
    }
  }
  // Frame elements the DOM added get their frames now; the parser's get
  // theirs once the document is written (DocumentWriter::end).
  if (hasFrameElement && frame_ && root != this) SubframeLoader(frame_).loadSubframes();
}

}  // namespace WebCore
