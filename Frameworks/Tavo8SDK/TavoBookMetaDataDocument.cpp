// The metadata document lookups of TavoBookMetaDataUtils: each one parses
// the document from its start, one node at a time (the markup parser's
// incremental mode: a start tag with its attributes, a run of text, an end
// tag or a comment per call), tests the node and drops it, and stops at a
// match, at the end of the text or at a call that consumed nothing (so a
// document the parser cannot read ends the lookup instead of holding it).
#include <cstdio>

#include "Foundation/Memory.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoBookMetaDataUtils.h"

namespace Tavo8SDK {

namespace {

constexpr uint32_t kParsedNode = 1;

bool at_end(const ParsedString& document) {
  return document.get_warning() == String::kWarnEndOfText;
}

void rewind(ParsedString& document) {
  document.reset();
  document.select_all();
}

String utf8(const char* text) {
  return String(text, String::ENC_UTF8);
}

// Runs test on every node parsed until it answers true. SDK_OK after a
// match, 76 at the end, 2 when the parser ran out of memory.
template <typename Test>
int scan(ParsedString& document, Test test) {
  XmlParser parser;
  parser.set_mode(XmlParser::PARSE_INCREMENTAL);
  RefusedAllocationWatch watch;
  rewind(document);
  int result = SDK_METADATA_NOT_FOUND;
  bool consumed_nothing = false;
  while (!at_end(document) && !consumed_nothing) {
    consumed_nothing = parser.parse(document);
    if (parser.nb_nodes() > kParsedNode && test(parser, parser.get_node(kParsedNode))) {
      result = SDK_OK;
      break;
    }
    parser.delete_all_nodes();
  }
  rewind(document);
  if (watch.any_refused()) return SDK_NO_MEMORY;
  return result;
}

}  // namespace

bool TavoBookMetaDataUtils::getMetadataFromXmlDOMNode(XmlParser& parser, ParsedString& document,
                                                      const XmlNode& node, const String& name,
                                                      String& out) {
  if (node.type != XmlNode::NODE_ELEMENT) return false;
  if (node.text == utf8("meta")) {
    String meta_name;
    String content;
    if (parser.find_attribute(node, utf8("name"), meta_name, false) && meta_name == name &&
        parser.find_attribute(node, utf8("content"), content, false) && !content.is_empty()) {
      out = content;
      return true;
    }
  }
  if (!(node.text == name) || at_end(document)) return false;
  parser.delete_all_nodes();
  (void)parser.parse(document);
  if (parser.nb_nodes() <= kParsedNode) return false;
  const XmlNode& text = parser.get_node(kParsedNode);
  if (text.type != XmlNode::NODE_TEXT || text.text.is_empty()) return false;
  out = text.text;
  return true;
}

int TavoBookMetaDataUtils::getMetadataValueAsString(ParsedString& document,
                                                    const UTF8EncodedString& name,
                                                    UTF8EncodedString& out) {
  String value;
  const int result = scan(document, [&](XmlParser& parser, const XmlNode& node) {
    return getMetadataFromXmlDOMNode(parser, document, node, name.str(), value);
  });
  if (result != SDK_OK) return result;
  UTF8EncodedString found(value);
  if (!found.is_ok()) return SDK_NO_MEMORY;
  out = found;
  return SDK_OK;
}

int TavoBookMetaDataUtils::getMetadataValueAsUINT32(ParsedString& document,
                                                    const UTF8EncodedString& name, uint32_t& out) {
  String value;
  const int result = scan(document, [&](XmlParser& parser, const XmlNode& node) {
    return getMetadataFromXmlDOMNode(parser, document, node, name.str(), value);
  });
  if (result == SDK_OK) out = static_cast<uint32_t>(value.to_signed_integer(10));
  return result;
}

int TavoBookMetaDataUtils::getMetadataValueAsUINT32(ParsedString& document,
                                                    const UTF8EncodedString& name,
                                                    std::vector<uint32_t>& out) {
  const int result = scan(document, [&](XmlParser& parser, const XmlNode& node) {
    String value;
    if (getMetadataFromXmlDOMNode(parser, document, node, name.str(), value))
      out.push_back(static_cast<uint32_t>(value.to_signed_integer(10)));
    return false;
  });
  if (result == SDK_NO_MEMORY) return result;
  return out.empty() ? SDK_METADATA_NOT_FOUND : SDK_OK;
}

int TavoBookMetaDataUtils::getMetadataValueAsString(ParsedString& document,
                                                    const UTF8EncodedString& name,
                                                    CombStorage<UTF8EncodedString>& out) {
  out.truncate(0);
  bool refused = false;
  const int result = scan(document, [&](XmlParser& parser, const XmlNode& node) {
    String value;
    if (getMetadataFromXmlDOMNode(parser, document, node, name.str(), value)) {
      UTF8EncodedString text(value);
      refused = refused || !text.is_ok() || out.push(text) == CombTable::kNoIndex;
    }
    return false;
  });
  if (result == SDK_NO_MEMORY || refused) {
    out.truncate(0);
    return SDK_NO_MEMORY;
  }
  return out.get_count() == 0 ? SDK_METADATA_NOT_FOUND : SDK_OK;
}

int TavoBookMetaDataUtils::getSpineMetadataValue(ParsedString& document, uint32_t skeleton,
                                                 const UTF8EncodedString& attribute,
                                                 UTF8EncodedString& out) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", skeleton);
  const String skelid = utf8(digits);
  String value;
  const int result = scan(document, [&](XmlParser& parser, const XmlNode& node) {
    if (node.type != XmlNode::NODE_ELEMENT || !(node.text == utf8("itemref"))) return false;
    String id;
    if (!parser.find_attribute(node, utf8("skelid"), id, false) || !(id == skelid)) return false;
    return parser.find_attribute(node, attribute.str(), value, false) && !value.is_empty();
  });
  if (result != SDK_OK) return result;
  UTF8EncodedString found(value);
  if (!found.is_ok()) return SDK_NO_MEMORY;
  out = found;
  return SDK_OK;
}

}  // namespace Tavo8SDK
