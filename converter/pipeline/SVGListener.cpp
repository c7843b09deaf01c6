// The SVG listener: records SVG elements and references while the chain
// walks a parse step, and converts them at the flush.
//
// A conversion that replaces the parse step (an embed, object or inline
// svg) ends the flush: the indexes recorded after it named nodes of the
// store that was replaced.
#include "converter/pipeline/SVGListener.h"

#include <string>

#include "Foundation/CombStorage.h"
#include "Foundation/XmlNamespaceStack.h"
#include "Foundation/XmlParser.h"
#include "Unicode/FilenameString.h"
#include "converter/css/CSSTransformer.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/MediaText.h"
#include "converter/pipeline/SvgParser.h"
#include "converter/pipeline/SvgReferences.h"

using media_internal::equals_nocase;
using media_internal::from_utf8;
using media_internal::suffix_of;
using media_internal::utf8;
using namespace svg_internal;

namespace {

String ascii(const char* text) {
  return String(text, String::ENC_UTF8);
}

bool is_named(const XmlParser& parser, uint32_t node, const char* name) {
  return parser.has_local_name(node, ascii(name));
}

}  // namespace

void SVGListener::set_document_path(const String& path) {
  document_path_ = from_utf8(utf8(path));
}

void SVGListener::set_book_folder(const String& folder) {
  book_folder_ = folder;
  book_folder_.select_all();
}

// Without a generator the listener, itself an Error, collects the messages.
Error& SVGListener::messages() {
  return generator_ != nullptr ? static_cast<Error&>(*generator_) : static_cast<Error&>(*this);
}

// Records indexes and converts nothing. An img is recorded when its resolved path has the suffix
// svg, whatever its case; svg, embed and object elements are recorded without a look at their
// attributes, which flush examines later. The result is true in every case.
bool SVGListener::on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) {
  if (!node.is_element()) return true;
  if (parser.has_local_name(index, img_)) {
    String src;
    if (!parser.find_attribute(index, ascii("src"), src, false)) return true;
    FilenameString path(reference_to_path(src, document_path_));
    // The whole reference counts: "a.svg#g1" has the suffix "svg#g1".
    if (!f_is_image_extension(path) && equals_nocase(suffix_of(utf8(path)), "svg") &&
        nodes_.push(index) != CombTable::kNoIndex)
      pending_ = true;
    return true;
  }
  if (parser.has_local_name(index, svg_) || parser.has_local_name(index, embed_) ||
      parser.has_local_name(index, object_)) {
    if (nodes_.push(index) != CombTable::kNoIndex) pending_ = true;
    if (node_removed != nullptr) *node_removed = true;
  }
  return true;
}

void SVGListener::flush(XmlParser& parser) {
  // The code page of an HTML stream wins. With another parser, or a code page of 0 or less, the
  // encoding of the node's own name is used, and UTF-8 when that is not positive either.
  const HTMLStreamParser* stream = dynamic_cast<const HTMLStreamParser*>(&parser);
  for (uint32_t i = 0; i < nodes_.get_count(); ++i) {
    const uint32_t index = nodes_[i];
    // Skips an index that lies past the end of the store or no longer names an element.
    if (index >= parser.nb_nodes() || !parser.get_node(index).is_element()) continue;
    code_page_ = stream != nullptr && stream->code_page > 0
                     ? stream->code_page
                     : static_cast<int32_t>(parser.get_node(index).text.get_encoding());
    if (code_page_ <= 0) code_page_ = String::ENC_UTF8;
    bool replaced = false;
    if (is_named(parser, index, "svg")) {
      // Works on the whole parser rather than on this index and counts as a replacement, so later
      // indexes are not converted.
      convert_inline(parser);
      replaced = true;
    } else if (is_named(parser, index, "embed")) {
      replaced = convert_embed(parser, index);
    } else if (is_named(parser, index, "object")) {
      replaced = convert_object(parser, index);
    } else {
      const uint32_t src = parser.find_attribute_node(index, ascii("src"));
      // An img keeps its place: the text of its src attribute may change, but no node is added or
      // removed here, so the loop can go on.
      if (src != XmlParser::kNoNode) convert_reference(parser.get_node(src));
    }
    if (replaced) break;
  }
  reset();
}

// Splits off the anchor so that the path names a plain file, then tests folder, file size and
// suffix in that order before converting. For "pics/a.svg#g1" the file is pics/a.svg, and "#g1" is
// put back behind the flow URI. Because size is tested before suffix, a missing file draws the
// warning even when its name is not an SVG one.
String SVGListener::convert_reference(XmlNode& value) {
  const SplitReference ref = split_anchor(utf8(value.text));
  const String path = reference_to_path(from_utf8(ref.before), document_path_);
  const int32_t code_page = value.text.get_encoding() > 0 ? value.text.get_encoding() : code_page_;
  const std::string folder = book_folder(info_, book_folder_, document_path_);
  // An empty path skips this test and goes on to the size test.
  if (!path.is_empty() && !media_internal::inside_folder(utf8(path), folder)) {
    messages().set_warning(SvgParser::kWarnOutsideBook,
                           static_cast<uint32_t>(register_name(path, PERSIST_SHORT)));
    return flow_template(code_page);
  }
  if (usable_file_size(path) == 0) {
    messages().set_warning(SvgParser::kWarnMissingFile,
                           static_cast<uint32_t>(register_name(path, PERSIST_SHORT)));
    return flow_template(code_page);
  }
  const std::string suffix = suffix_of(utf8(path));
  if (!equals_nocase(suffix, "svg") && !equals_nocase(suffix, "svgz")) return String();
  SvgParser svg(code_page, info_);
  svg.set_book_folder(book_folder_);
  std::string result = utf8(svg.convert_file(path, nullptr));
  if (ref.has_anchor) result += "#" + ref.anchor;
  const String reference = in_code_page(from_utf8(result), code_page);
  // Copied before value.text is overwritten, because f_svg_reference_rewritten is given both the
  // old and the new reference.
  const String written(value.text);
  value.text = reference;
  value.text.select_all();
  f_svg_reference_rewritten(document_path_, written, reference);
  return reference;
}

// Shared by embed and object, which differ in the attribute that holds the reference. An absent
// type is accepted; a present one must be image/svg+xml, with blanks around it and case ignored.
// False leaves the parse step as it was.
bool SVGListener::convert_referring(XmlParser& parser, uint32_t node, const char* attribute) {
  const uint32_t reference = parser.find_attribute_node(node, ascii(attribute));
  if (reference == XmlParser::kNoNode) return false;
  String type;
  if (parser.find_attribute(node, ascii("type"), type, true) &&
      !equals_nocase(trim(utf8(type)), "image/svg+xml"))
    return false;
  // The flow URI template is not empty, so a missing file or one outside the book passes as well,
  // and its element becomes an img with the reference as written.
  if (convert_reference(parser.get_node(reference)).is_empty()) return false;
  // Must be a copy: replace_by_image deletes the node holding this text before it uses the source.
  const String source(parser.get_node(reference).text);
  replace_by_image(parser, source);
  return true;
}

bool SVGListener::convert_embed(XmlParser& parser, uint32_t node) {
  return convert_referring(parser, node, "src");
}

bool SVGListener::convert_object(XmlParser& parser, uint32_t node) {
  return convert_referring(parser, node, "data");
}

void SVGListener::replace_by_image(XmlParser& parser, const String& source) {
  parser.delete_all_nodes();
  XmlNode img;
  img.type = XmlNode::NODE_ELEMENT;
  img.text = in_code_page(ascii("img"), code_page_);
  img.closed = true;
  img.self_closed = true;
  // Node 0 serves as the parent again right after the deletion, and src can be set only once the
  // new element has an index.
  const uint32_t element = parser.add_child(0, img, true);
  if (element == XmlParser::kNoNode) return;
  parser.set_attribute(element, in_code_page(ascii("src"), code_page_),
                       in_code_page(source, code_page_), false);
}

void SVGListener::convert_inline(XmlParser& parser) {
  // The sheet nodes have to be in place before SvgParser is handed the parser below.
  if (style_source_ != nullptr) {
    CombStorage<String> links(4);
    style_source_->get_stylesheet_links(links);
    // Each goes first under the root: added last to first, they keep the
    // order of the document's sheets, which the cascade depends on.
    for (uint32_t i = links.get_count(); i-- > 0;) {
      XmlNode pi;
      pi.type = XmlNode::NODE_ELEMENT;
      // The element's name carries the entire instruction, question marks included; for a.css it
      // reads ?xml-stylesheet href="a.css" type="text/css" ?.
      const std::string name =
          "?xml-stylesheet href=\"" + utf8(links[i]) + "\" type=\"text/css\" ?";
      pi.text = in_code_page(from_utf8(name), code_page_);
      pi.closed = false;
      parser.add_child(0, pi, false);
    }
  }
  SvgParser svg(code_page_, info_);
  svg.set_book_folder(book_folder_);
  svg.convert_inline(parser, document_path_);
}
