/*
 * Writes a DOM subtree as HTML text. serialize walks the nodes in document order, calling
 * appendStart on the way down and appendEnd once a node's children are done, all into one output
 * string. The two public functions differ only in whether the root's own tags are written. Void
 * elements must be treated alike in the walk and in appendEnd, or their tags would not match.
 */
#include "platform/webengine/Markup.h"

#include <string_view>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"

namespace WebCore {

namespace {

bool isVoidElement(const Element& element) {
  static constexpr std::u16string_view kVoid[] = {
      u"area", u"base",  u"basefont", u"bgsound", u"br",   u"col",   u"embed",  u"frame", u"hr",
      u"img",  u"input", u"keygen",   u"link",    u"meta", u"param", u"source", u"track", u"wbr"};
  // The names count only for HTML elements; an element of another namespace that shares one still
  // gets its children and end tag written.
  if (!element.isHTMLElement()) return false;
  for (std::u16string_view name : kVoid)
    if (element.localName() == name) return true;
  return false;
}

// Judges the parent because text is escaped or not by the element directly around it. A null or
// non-element parent means escaping.
bool isRawTextParent(const Node* parent) {
  static constexpr std::u16string_view kRaw[] = {
      u"style", u"script", u"xmp", u"iframe", u"noembed", u"noframes", u"plaintext", u"noscript"};
  const Element* element = toElement(parent);
  if (!element || !element->isHTMLElement()) return false;
  for (std::u16string_view name : kRaw)
    if (element->localName() == name) return true;
  return false;
}

// Each input character is looked at once, so the '&' of an entity just written is not escaped
// again, while text that already reads "&lt;" becomes "&amp;lt;". Quotes matter only inside
// attribute values, which appendStart puts in double quotes.
void appendEscaped(String& out, std::u16string_view text, bool attribute) {
  for (UChar c : text) {
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case 0xA0:
        out += u"&nbsp;";
        break;
      case u'"':
        if (attribute)
          out += u"&quot;";
        else
          out += c;
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      default:
        out += c;
    }
  }
}

void appendStart(String& out, const Node& node) {
  switch (node.nodeType()) {
    case Node::ELEMENT_NODE: {
      const auto& element = static_cast<const Element&>(node);
      out += u'<';
      out += element.localName();
      for (const Attribute& attribute : element.attributes()) {
        out += u' ';
        out += attribute.name;
        out += u"=\"";
        appendEscaped(out, attribute.value, true);
        out += u'"';
      }
      out += u'>';
      break;
    }
    case Node::TEXT_NODE: {
      const String& data = static_cast<const CharacterData&>(node).data();
      if (isRawTextParent(node.parentNode()))
        out += data;
      else
        appendEscaped(out, data, false);
      break;
    }
    case Node::COMMENT_NODE:
      out += u"<!--";
      out += static_cast<const CharacterData&>(node).data();
      out += u"-->";
      break;
    case Node::DOCUMENT_TYPE_NODE:
      out += u"<!DOCTYPE ";
      out += static_cast<const DocumentType&>(node).name();
      out += u'>';
      break;
    // Other nodes, such as a document, write nothing themselves; serialize still goes through
    // their children.
    default:
      break;
  }
}

void appendEnd(String& out, const Node& node) {
  if (!node.isElementNode()) return;
  const auto& element = static_cast<const Element&>(node);
  if (isVoidElement(element)) return;
  out += u"</";
  out += element.localName();
  out += u'>';
}

// Serialises the subtree of root without recursion; the root itself only
// when withRoot.
String serialize(const Node& root, bool withRoot) {
  String out;
  if (withRoot) appendStart(out, root);
  // Children a void root may hold in the tree are left out, just as those of void elements met in
  // the walk.
  const bool rootIsVoid = root.isElementNode() && isVoidElement(static_cast<const Element&>(root));
  if (!rootIsVoid) {
    const Node* node = root.firstChild();
    while (node) {
      appendStart(out, *node);
      const bool skipChildren =
          node->isElementNode() && isVoidElement(static_cast<const Element&>(*node));
      if (node->firstChild() && !skipChildren) {
        node = node->firstChild();
        continue;
      }
      appendEnd(out, *node);
      // Climbs from a finished node to the nearest ancestor with a next sibling, closing each
      // element it leaves. In <p><b>x</b></p><i></i>, after "x" it writes </b> and </p>, then goes
      // on to <i>.
      while (node != &root && !node->nextSibling()) {
        node = node->parentNode();
        // The root's end tag is held back here, since only withRoot decides whether it is written.
        if (node != &root) appendEnd(out, *node);
      }
      // Back at the root the walk ends, so the root's own siblings are not written.
      node = node == &root ? nullptr : node->nextSibling();
    }
  }
  if (withRoot) appendEnd(out, root);
  return out;
}

}  // namespace

String serializeChildren(const Node& node) {
  return serialize(node, false);
}

String serializeNode(const Node& node) {
  return serialize(node, true);
}

}  // namespace WebCore
