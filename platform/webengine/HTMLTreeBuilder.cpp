#include "platform/webengine/HTMLTreeBuilder.h"

#include <gumbo.h>
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/webengine/DoctypeMode.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/NestingScan.h"
#include "platform/webengine/TextSource.h"

namespace WebCore {

namespace {

bool startsWithTagName(std::string_view text, size_t at, std::string_view name) {
  if (text.size() - at < name.size() || strncasecmp(text.data() + at, name.data(), name.size()))
    return false;
  const size_t end = at + name.size();
  return end == text.size() || text[end] == ' ' || text[end] == '\t' || text[end] == '\n' ||
         text[end] == '\r' || text[end] == '\f' || text[end] == '/' || text[end] == '>';
}

bool containsIgnoringCase(std::string_view text, std::string_view needle) {
  for (size_t i = 0; i + needle.size() <= text.size(); ++i)
    if (strncasecmp(text.data() + i, needle.data(), needle.size()) == 0) return true;
  return false;
}

// Where the first end tag of that element stands in text (npos if nowhere).
size_t findEndTag(std::string_view text, std::string_view name) {
  for (size_t at = text.find("</"); at != std::string_view::npos; at = text.find("</", at + 1))
    if (startsWithTagName(text, at + 2, name)) return at;
  return std::string_view::npos;
}

// The parser aborts on html, head and body tags inside SVG or MathML
// content of a fragment (it takes a foreign element of such a name for the
// document's own when it resets its insertion mode, then finds no body
// where it looks for one). A fragment has none of those elements, so their
// tags are blanked out (same length, so every byte keeps its place) where
// foreign content may hold them; what they hold stays.
void blankDocumentTagsOfForeignFragment(std::string& markup, bool foreignContext) {
  if (!foreignContext && !containsIgnoringCase(markup, "<svg") &&
      !containsIgnoringCase(markup, "<math"))
    return;
  for (size_t i = 0; i < markup.size(); ++i) {
    if (markup[i] != '<') continue;
    const size_t name = i + 1 < markup.size() && markup[i + 1] == '/' ? i + 2 : i + 1;
    if (!startsWithTagName(markup, name, "html") && !startsWithTagName(markup, name, "head") &&
        !startsWithTagName(markup, name, "body"))
      continue;
    const size_t close = markup.find('>', name);
    const size_t end = close == std::string::npos ? markup.size() : close + 1;
    for (size_t k = i; k < end; ++k)
      if (markup[k] != '\n') markup[k] = ' ';
    i = end - 1;
  }
}

int at(int startCount, size_t offset) {
  return static_cast<int>(static_cast<uint32_t>(startCount) + static_cast<uint32_t>(offset));
}

String lowerFromPiece(const GumboStringPiece& piece) {
  return asciiLower(fromUTF8(std::string_view(piece.data, piece.length)));
}

String elementName(const GumboElement& element, Namespace& ns) {
  GumboStringPiece piece = element.original_tag;
  if (piece.length) gumbo_tag_from_original_text(&piece);
  switch (element.tag_namespace) {
    case GUMBO_NAMESPACE_SVG:
      ns = Namespace::SVG;
      if (piece.length) {
        if (const char* adjusted = gumbo_normalize_svg_tagname(&piece)) return fromUTF8(adjusted);
        return lowerFromPiece(piece);
      }
      break;
    case GUMBO_NAMESPACE_MATHML:
      ns = Namespace::MathML;
      if (piece.length) return lowerFromPiece(piece);
      break;
    default:
      ns = Namespace::HTML;
      if (element.tag == GUMBO_TAG_UNKNOWN && piece.length) return lowerFromPiece(piece);
      break;
  }
  return fromUTF8(gumbo_normalized_tagname(element.tag));
}

String attributeName(const GumboAttribute& attribute) {
  String local = fromUTF8(attribute.name);
  switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
      return u"xlink:" + local;
    case GUMBO_ATTR_NAMESPACE_XML:
      return u"xml:" + local;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
      return local == u"xmlns" ? local : u"xmlns:" + local;
    default:
      return local;
  }
}

// Builds our nodes from gumbo's tree without recursion.
class TreeBuilder {
 public:
  TreeBuilder(Document& document, std::string_view markup, int startCount)
      : document_(document), markup_(markup), startCount_(startCount) {}

  // Appends the children of gumbo node source to target.
  void build(const GumboNode* source, Node* target, int targetDepth) {
    struct Frame {
      const GumboNode* source;
      unsigned next;  // next child of source to build
      Node* parent;   // where source's children go
      int depth;      // depth of those children
      Node* made;     // our node for source (null for the root)
      bool hasSpan;   // a descendant had source bytes
      int firstX, lastY;
      // The form child just built (see splitAtFormEndTag).
      Node* form = nullptr;
    };
    std::vector<Frame> stack;
    stack.push_back({source, 0, target, targetDepth + 1, nullptr, false, 0, 0});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const GumboVector& children = frame.source->v.element.children;
      if (frame.next >= children.length) {
        Frame done = frame;
        stack.pop_back();
        if (done.made)
          finishElement(done.source->v.element, done.made, done.hasSpan, done.firstX, done.lastY,
                        stack.empty() ? nullptr : &stack.back());
        continue;
      }
      const GumboNode* child = static_cast<const GumboNode*>(children.data[frame.next++]);
      if (made_ >= kMaxParsedNodes) continue;
      ++made_;
      if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE) {
        frame.form = nullptr;
        Namespace ns;
        String name = elementName(child->v.element, ns);
        RefPtr<Element> element = Element::create(&document_, std::move(name), ns);
        const GumboVector& attributes = child->v.element.attributes;
        for (unsigned a = 0; a < attributes.length; ++a) {
          const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[a]);
          element->setAttribute(attributeName(*attribute), fromUTF8(attribute->value));
        }
        ExceptionCode ec;
        (void)frame.parent->appendChild(element.get(), ec);
        // Content deeper than the limit stays at the limit: its nodes become
        // children of the same parent, one after another.
        const bool flatten = frame.depth >= kMaxTreeDepth;
        Node* parent = flatten ? frame.parent : element.get();
        int depth = flatten ? frame.depth : frame.depth + 1;
        stack.push_back({child, 0, parent, depth, element.get(), false, 0, 0});
      } else {
        if (frame.form && splitAtFormEndTag(*child, frame)) {
          frame.form = nullptr;
          continue;
        }
        RefPtr<Node> node = makeLeaf(*child);
        if (!node) continue;
        ExceptionCode ec;
        (void)frame.parent->appendChild(node.get(), ec);
        if (hasSpan_) report(frame, node->location().x, node->location().y);
      }
    }
  }

 private:
  // Locations compare as unsigned: a start count near the top of the range
  // wraps, as the host's 32-bit byte locations do.
  static void report(auto& frame, int x, int y) {
    if (!frame.hasSpan) frame.firstX = x;
    if (!frame.hasSpan || static_cast<uint32_t>(y) > static_cast<uint32_t>(frame.lastY))
      frame.lastY = y;
    frame.hasSpan = true;
  }

  // Whether piece is markup of a tag of that element (prefix "<" or "</"):
  // the tree builder records the token that ended an element even when that
  // token was another element's.
  static bool namesElement(const GumboStringPiece& piece, const char* prefix, const Node& element) {
    const size_t prefixLength = std::strlen(prefix);
    if (piece.length <= prefixLength || std::strncmp(piece.data, prefix, prefixLength) != 0)
      return false;
    const std::string name = toUTF8(static_cast<const Element&>(element).localName());
    const size_t rest = piece.length - prefixLength;
    if (rest < name.size() || strncasecmp(piece.data + prefixLength, name.data(), name.size()))
      return false;
    if (rest == name.size()) return true;
    const char next = piece.data[prefixLength + name.size()];
    return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\n' ||
           next == '\r' || next == '\f';
  }

  template <class Frame>
  void finishElement(const GumboElement& element, Node* made, bool hasSpan, int firstX, int lastY,
                     Frame* parentFrame) {
    // An element implied at the end of the markup stands on its last byte.
    const size_t start = markup_.empty()                             ? 0
                         : element.start_pos.offset < markup_.size() ? element.start_pos.offset
                                                                     : markup_.size() - 1;
    const bool ownTag = namesElement(element.original_tag, "<", *made);
    const bool ownEndTag = namesElement(element.original_end_tag, "</", *made);
    const int x = ownTag || !hasSpan ? at(startCount_, start) : firstX;
    // The last source byte: the end tag's, else the last descendant's, else
    // the start tag's; content the parser moved in after the end tag (white
    // space after a body end tag) counts too.
    int64_t y = static_cast<uint32_t>(x);
    if (ownTag) y = static_cast<uint32_t>(at(startCount_, start + element.original_tag.length - 1));
    if (ownEndTag) {
      const size_t endStart = static_cast<size_t>(element.original_end_tag.data - markup_.data());
      y = std::max<int64_t>(y, static_cast<uint32_t>(at(
                                   startCount_, endStart + element.original_end_tag.length - 1)));
    }
    if (hasSpan) y = std::max<int64_t>(y, static_cast<uint32_t>(lastY));
    made->setLocation(x, static_cast<int>(static_cast<uint32_t>(y)));
    if (parentFrame) report(*parentFrame, x, made->location().y);
    if (parentFrame && element.tag == GUMBO_TAG_FORM) parentFrame->form = made;
  }

  // The parser puts the text that ends a form's content after the form,
  // with the form's end tag in the text's source (and the text after the
  // form joined to it): the part before the end tag goes back into the form,
  // the rest after it. False when the text's source holds no such end tag.
  template <class Frame>
  bool splitAtFormEndTag(const GumboNode& node, Frame& frame) {
    Node& form = *frame.form;
    Node& parent = *frame.parent;
    if (node.type != GUMBO_NODE_TEXT && node.type != GUMBO_NODE_WHITESPACE) return false;
    const GumboText& text = node.v.text;
    const std::string_view original(text.original_text.data, text.original_text.length);
    if (!text.original_text.data || original.data() < markup_.data()) return false;
    const size_t tag = findEndTag(original, "form");
    if (tag == std::string_view::npos) return false;
    const size_t close = original.find('>', tag);
    const size_t after = close == std::string_view::npos ? original.size() : close + 1;
    // The units whose source lies before the end tag are the form's.
    const String data = fromUTF8(text.text);
    std::vector<SourceSpan> spans;
    size_t split = data.size();
    if (alignTextSource(original, data, spans)) {
      split = 0;
      while (split < spans.size() && static_cast<size_t>(spans[split].offset) < tag) ++split;
    } else if (after < original.size()) {
      return false;  // cannot tell which part is which
    }
    const size_t base = static_cast<size_t>(original.data() - markup_.data());
    const struct {
      Node& into;
      std::u16string_view units;
      std::string_view source;
      size_t base;
    } pieces[] = {
        {form, std::u16string_view(data).substr(0, split), original.substr(0, tag), base},
        {parent, std::u16string_view(data).substr(split), original.substr(after), base + after}};
    for (const auto& piece : pieces) {
      if (piece.units.empty()) continue;
      RefPtr<Text> made = Text::create(&document_, String(piece.units));
      hasSpan_ = false;
      locateText(*made, piece.source, piece.base);
      ExceptionCode ec;
      (void)piece.into.appendChild(made.get(), ec);
      // The form's source reaches to its text's last byte.
      if (!hasSpan_) continue;
      if (&piece.into == &form &&
          static_cast<uint32_t>(made->location().y) > static_cast<uint32_t>(form.location().y))
        form.setLocation(form.location().x, made->location().y);
      report(frame, made->location().x, made->location().y);
    }
    return true;
  }

  RefPtr<Node> makeLeaf(const GumboNode& node) {
    hasSpan_ = false;
    const GumboText& text = node.v.text;
    const std::string_view original(text.original_text.data, text.original_text.length);
    const size_t base = text.original_text.data && original.data() >= markup_.data()
                            ? static_cast<size_t>(original.data() - markup_.data())
                            : text.start_pos.offset;
    switch (node.type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA: {
        RefPtr<Text> made = Text::create(&document_, fromUTF8(text.text));
        locateText(*made, original, base);
        return made;
      }
      case GUMBO_NODE_COMMENT: {
        RefPtr<Comment> made = Comment::create(&document_, fromUTF8(text.text));
        if (!original.empty()) {
          made->setLocation(at(startCount_, base), at(startCount_, base + original.size() - 1));
          hasSpan_ = true;
        }
        return made;
      }
      default:
        return nullptr;
    }
  }

  void locateText(Text& node, std::string_view original, size_t base) {
    if (original.empty()) return;
    hasSpan_ = true;
    std::vector<SourceSpan> spans;
    if (node.length() > kMaxMappedTextUnits || !alignTextSource(original, node.data(), spans) ||
        spans.empty()) {
      node.setLocation(at(startCount_, base), at(startCount_, base + original.size() - 1));
      return;
    }
    std::vector<ByteMapEntry> map;
    for (const SourceSpan& span : spans)
      if (span.length > 1) map.push_back({at(startCount_, base + span.offset), span.length});
    const SourceSpan& last = spans.back();
    node.setLocation(at(startCount_, base + spans.front().offset),
                     at(startCount_, base + last.offset + last.length - 1));
    node.setByteMap(std::move(map));
  }

  Document& document_;
  std::string_view markup_;
  int startCount_;
  size_t made_ = 0;
  bool hasSpan_ = false;
};

GumboOptions parserOptions() {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // the engine reports no parse errors
  return options;
}

// Adds the doctype before the first child whose source follows it.
void insertDoctype(Document& document, const GumboDocument& parsed, std::string_view markup,
                   int startCount) {
  RefPtr<DocumentType> doctype =
      DocumentType::create(&document, fromUTF8(parsed.name), fromUTF8(parsed.public_identifier),
                           fromUTF8(parsed.system_identifier));
  size_t offset = std::string_view::npos;
  for (size_t i = 0; i + 9 <= markup.size(); ++i) {
    if (markup[i] == '<' && markup[i + 1] == '!' &&
        strncasecmp(markup.data() + i + 2, "doctype", 7) == 0) {
      offset = i;
      break;
    }
  }
  Node* before = document.firstChild();
  if (offset != std::string_view::npos) {
    const size_t close = markup.find('>', offset);
    doctype->setLocation(
        at(startCount, offset),
        at(startCount, close == std::string_view::npos ? markup.size() - 1 : close));
    while (before && before->nodeType() == Node::COMMENT_NODE &&
           static_cast<uint32_t>(before->location().x) <
               static_cast<uint32_t>(doctype->location().x))
      before = before->nextSibling();
  }
  ExceptionCode ec;
  (void)document.insertBefore(doctype.get(), before, ec);
}

}  // namespace

bool parseHTMLDocument(Document& document, std::string_view markup, int startCount) {
  document.removeChildren();
  if (!markupNestsWithin(markup, kMaxParseNesting)) return false;
  const GumboOptions options = parserOptions();
  GumboOutput* output = gumbo_parse_with_options(&options, markup.data(), markup.size());
  if (!output) return false;
  TreeBuilder builder(document, markup, startCount);
  builder.build(output->document, &document, 0);
  const GumboDocument& parsed = output->document->v.document;
  if (parsed.has_doctype) insertDoctype(document, parsed, markup, startCount);
  auto text = [](const char* s) { return std::string_view(s ? s : ""); };
  document.setCompatibilityMode(compatibilityModeOfDoctype(parsed.has_doctype, text(parsed.name),
                                                           text(parsed.public_identifier),
                                                           text(parsed.system_identifier)));
  gumbo_destroy_output(&options, output);
  return true;
}

RefPtr<DocumentFragment> parseHTMLFragment(Document& document, const Element* context,
                                           std::string_view markup, int startCount) {
  if (!markupNestsWithin(markup, kMaxParseNesting)) return nullptr;
  GumboOptions options = parserOptions();
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  if (context) {
    const std::string name = toUTF8(context->localName());
    GumboTag tag = gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
    switch (context->elementNamespace()) {
      case Namespace::SVG:
        options.fragment_namespace = GUMBO_NAMESPACE_SVG;
        break;
      case Namespace::MathML:
        options.fragment_namespace = GUMBO_NAMESPACE_MATHML;
        break;
      case Namespace::HTML:
        break;
    }
    // An element the parser has no rules for behaves as a div does.
    options.fragment_context = tag == GUMBO_TAG_UNKNOWN ? GUMBO_TAG_DIV : tag;
  }
  std::string safe(markup);
  blankDocumentTagsOfForeignFragment(safe, options.fragment_namespace != GUMBO_NAMESPACE_HTML);
  GumboOutput* output = gumbo_parse_with_options(&options, safe.data(), safe.size());
  if (!output) return nullptr;
  RefPtr<DocumentFragment> fragment = DocumentFragment::create(&document);
  TreeBuilder builder(document, safe, startCount);
  builder.build(output->root, fragment.get(), 0);
  gumbo_destroy_output(&options, output);
  return fragment;
}

}  // namespace WebCore
