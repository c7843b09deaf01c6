/*
 * Parses XML bytes with libxml2 and copies the result into the engine's document. parseSVGDocument
 * empties the document, parses, and hands the root to a TreeBuilder, whose build and element call
 * each other down the tree. One node count and one budget of entity text are shared by the whole
 * walk, so these limits hold for the document and not per element. The libxml2 tree is freed once
 * the copy is made.
 */
#include "platform/webengine/SVGDocumentParser.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"

namespace WebCore {

namespace {

constexpr char kSVGNamespace[] = "http://www.w3.org/2000/svg";
constexpr char kXHTMLNamespace[] = "http://www.w3.org/1999/xhtml";

String text(const xmlChar* bytes) {
  return bytes ? fromUTF8(reinterpret_cast<const char*>(bytes)) : String();
}

String qualifiedName(const xmlChar* prefix, const xmlChar* name) {
  String out;
  if (prefix) out = text(prefix) + u":";
  return out + text(name);
}

class TreeBuilder {
 public:
  explicit TreeBuilder(Document& document) : document_(document) {}

  void build(xmlNode* node, Node* parent, int depth) {
    for (; node; node = node->next) {
      // Checked before each sibling, so once the count is reached the outer levels of the
      // recursion stop too.
      if (nodes_ >= kMaxParsedNodes) return;
      switch (node->type) {
        case XML_ELEMENT_NODE:
          if (depth < kMaxSVGDepth) element(node, parent, depth);
          break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
          if (parent != &document_) append(parent, Text::create(&document_, text(node->content)));
          break;
        case XML_ENTITY_REF_NODE:
          // An internal entity's text; an external one was never loaded.
          if (parent != &document_) {
            std::string expanded;
            entityText(node, expanded, 0);
            append(parent, Text::create(&document_, fromUTF8(expanded)));
          }
          break;
        default:
          break;
      }
    }
  }

 private:
  // The text of an entity reference, expanded within the document's
  // budget of entity text (so nested references cannot multiply).
  void entityText(xmlNode* reference, std::string& out, int depth) {
    xmlEntity* entity = xmlGetDocEntity(reference->doc, reference->name);
    // The depth limit ends a chain of references that yields no text and so never spends the
    // budget.
    if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY || depth > kMaxSVGDepth) return;
    if (!entity->children) {
      add(out, entity->content);
      return;
    }
    for (xmlNode* n = entity->children; n && entityBudget_ > 0; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
        add(out, n->content);
      else if (n->type == XML_ENTITY_REF_NODE)
        entityText(n, out, depth + 1);
    }
  }
  void add(std::string& out, const xmlChar* content) {
    if (!content) return;
    // With 10 bytes of budget left, 25 bytes of content add their first 10 and leave 0.
    const size_t length =
        std::min(std::strlen(reinterpret_cast<const char*>(content)), entityBudget_);
    out.append(reinterpret_cast<const char*>(content), length);
    entityBudget_ -= length;
  }

  void append(Node* parent, RefPtr<Node> child) {
    ExceptionCode ec = 0;
    // Only nodes the parent accepted count; attributes do not.
    if (parent->appendChild(child.get(), ec)) ++nodes_;
  }

  void element(xmlNode* node, Node* parent, int depth) {
    // The prefix is dropped for SVG and XHTML names: svg:rect becomes rect, while x:rect of
    // another namespace stays x:rect. An element below the root with no namespace is taken as SVG.
    const char* href = node->ns ? reinterpret_cast<const char*>(node->ns->href) : nullptr;
    Namespace ns = Namespace::SVG;
    String name = text(node->name);
    if (href && !std::strcmp(href, kXHTMLNamespace))
      ns = Namespace::HTML;
    else if (!href && parent == &document_)
      ns = Namespace::HTML;  // a root outside the SVG namespace is no SVG picture
    else if (href && std::strcmp(href, kSVGNamespace))
      name = qualifiedName(node->ns->prefix, node->name);
    RefPtr<Element> element = Element::create(&document_, std::move(name), ns);
    for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
      std::string value;
      // A value is a list of text and reference nodes: fill="&c;" has its colour only after the
      // reference is expanded.
      for (xmlNode* part = attribute->children; part; part = part->next) {
        if (part->type == XML_TEXT_NODE)
          value += reinterpret_cast<const char*>(part->content ? part->content : BAD_CAST "");
        else if (part->type == XML_ENTITY_REF_NODE)
          entityText(part, value, 0);
      }
      const xmlChar* prefix = attribute->ns ? attribute->ns->prefix : nullptr;
      element->setAttribute(qualifiedName(prefix, attribute->name), fromUTF8(value));
    }
    // The local reference keeps raw valid during the recursion, even if the parent refused the
    // child.
    Element* raw = element.get();
    append(parent, element);
    build(node->children, raw, depth + 1);
  }

  Document& document_;
  size_t nodes_ = 0;
  size_t entityBudget_ = kMaxSVGEntityTextBytes;
};

}  // namespace

bool parseSVGDocument(Document& document, std::string_view bytes) {
  // Emptied first, so the early returns leave no old tree behind.
  document.removeChildren();
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX) || bytes.size() > kMaxWriteBytes)
    return false;
  // Without XML_PARSE_NOENT libxml2 keeps entity references as nodes, which lets entityText charge
  // them to the budget.
  xmlDoc* xml = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!xml) return false;
  TreeBuilder(document).build(xmlDocGetRootElement(xml), &document, 0);
  xmlFreeDoc(xml);
  document.styleChanged();
  // A tree cut short by a limit still counts as success.
  return true;
}

}  // namespace WebCore
