// SVG conversion: loading, the per-thread stack of files in progress, the
// write hook that rewrites references, and inline svg elements.
//
// Invariants: every push on the calling thread's stack is matched by a pop
// before the conversion that pushed returns; a path on the stack is never
// converted again (this breaks reference cycles); nested SVG files are
// converted by nested parsers, never by the parser that is writing.
#include "converter/pipeline/SvgParser.h"

#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

#include "Foundation/ParsedString.h"
#include "Foundation/XmlNamespaceStack.h"
#include "SystemUnix/FileSystem.h"
#include "TavoFormat/BrevelUri.h"
#include "TavoFormat/MediaTypes.h"
#include "Unicode/Escaping.h"
#include "converter/css/CSSParser.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/importers/SourceCleaning.h"
#include "converter/pipeline/MediaText.h"
#include "converter/pipeline/StringStack.h"
#include "converter/pipeline/SvgReferences.h"

using media_internal::equals_nocase;
using media_internal::from_utf8;
using media_internal::starts_with_nocase;
using media_internal::suffix_of;
using media_internal::utf8;
using namespace svg_internal;

namespace {

// Bytes asked of gzread at a time, and so the most by which the inflated text can pass a limit
// before gunzip_file stops.
constexpr uint32_t kInflateBlock = 8192;

// The calling thread's files in progress, innermost last.
CombStorage<String>& files_in_progress() {
  thread_local CombStorage<String> stack(4);
  return stack;
}

// Pushes a path for the life of the object, when it was not on the stack.
class InProgress {
 public:
  // The push is silent when the path is already present or the stack cannot grow, so the change in
  // count tells whether this object owns an entry.
  explicit InProgress(const String& path) : path_(path) {
    const uint32_t before = files_in_progress().get_count();
    f_string_stack_push(files_in_progress(), path_);
    pushed_ = files_in_progress().get_count() > before;
  }
  // Without the flag, a guard whose push was refused could remove the entry of an outer guard for
  // the same path.
  ~InProgress() {
    if (pushed_) f_string_stack_pop(files_in_progress(), path_);
  }
  // A copy would pop a second time for a single push.
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;

 private:
  String path_;
  bool pushed_ = false;
};

String top_of_stack() {
  return f_string_stack_top(files_in_progress());
}

// Returns the file that started the whole chain of conversions, or the given path when nothing is
// in progress yet.
String outermost_of_stack(const String& otherwise) {
  CombStorage<String>& stack = files_in_progress();
  return stack.get_count() > 0 ? String(stack[0]) : otherwise;
}

bool is_svg_suffix(const std::string& suffix) {
  return equals_nocase(suffix, "svg") || equals_nocase(suffix, "svgz");
}

// The text of a processing instruction or attribute, as UTF-8.
std::string text_of(const XmlNode& node) {
  return utf8(node.text);
}

void set_text(XmlNode& node, const String& text) {
  node.text = text;
  node.text.select_all();
}

}  // namespace

namespace {
// Kept per thread like the stack, so an observer hears only of the rewrites made on the thread
// that set it.
SvgReferenceObserver& reference_observer() {
  thread_local SvgReferenceObserver observer;
  return observer;
}
}  // namespace

void f_set_svg_reference_observer(SvgReferenceObserver observer) {
  reference_observer() = std::move(observer);
}

void f_svg_reference_rewritten(const String& file, const String& written, const String& now) {
  if (reference_observer()) reference_observer()(file, written, now);
}

String f_svg_file_in_progress() {
  return top_of_stack();
}

uint32_t f_svg_files_in_progress() {
  return files_in_progress().get_count();
}

SvgParser::SvgParser(int32_t code_page, TavoGenProvider* provider)
    : code_page_(code_page), provider_(provider) {}

SvgParser::~SvgParser() = default;

// Tests the path against the book folder and warns when it lies outside. The outermost file in
// progress is passed along for finding that folder, so a nested file is judged by the file the
// conversion began with and not by its immediate parent.
bool SvgParser::inside_book(const String& path) {
  const std::string folder = book_folder(provider_, book_folder_, outermost_of_stack(path));
  if (media_internal::inside_folder(utf8(path), folder)) return true;
  set_warning(kWarnOutsideBook, static_cast<uint32_t>(register_name(path, PERSIST_SHORT)));
  return false;
}

String SvgParser::convert_file(const String& path, int32_t* stream) {
  return in_code_page(convert_svg(path, stream), code_page_);
}

// Converts one SVG file into a stream record and returns a reference to it. The index k stays -1
// when the path is outside the book, missing, unreadable or still in progress, and that value goes
// both to the caller and into flow_reference. A file converted earlier is found by its path and
// reused without being parsed again.
String SvgParser::convert_svg(const String& path_in, int32_t* stream) {
  const String path = from_utf8(utf8(path_in));
  int32_t k = -1;
  if (inside_book(path)) {
    k = provider_ != nullptr ? provider_->find_stream(path) : -1;
    const uint32_t size = usable_file_size(path);
    if (size == 0)
      set_warning(kWarnMissingFile, static_cast<uint32_t>(register_name(path, PERSIST_SHORT)));
    // An empty or missing file has been warned about above, and a file in progress is passed over
    // silently, since its conversion is still running further up the call chain.
    if (k == -1 && size != 0 && !f_string_stack_contains(files_in_progress(), path)) {
      String text;
      bool loaded = false;
      // At the nesting limit nothing is loaded, so the file ends in the same warning as an
      // unreadable one. This bounds the recursion for long chains of different files, which the
      // check for files in progress does not stop.
      if (f_svg_files_in_progress() < kMaxNesting) {
        loaded = equals_nocase(suffix_of(utf8(path)), "svgz") ? gunzip_file(path, text)
                                                              : text.load(path);
      }
      if (loaded && prepare_text(text)) {
        {
          // The guard must be held during the write: the hooks resolve relative references against
          // the top of the stack. The inner block pops it before the record is added.
          InProgress guard(path);
          parse_and_write(text);
        }
        if (provider_ != nullptr) k = provider_->add_stream_record(text, path, code_page_);
      } else {
        set_warning(kWarnUnreadableFile, static_cast<uint32_t>(register_name(path, PERSIST_SHORT)));
      }
    }
  }
  if (stream != nullptr) *stream = k;
  return flow_reference(k, "image/svg+xml", code_page_);
}

// Inflates a compressed SVG into text, and gives false on a read error or when the output passes a
// limit. zlib hands through a file that is not in gzip format unchanged, so a plain SVG with this
// suffix loads too.
bool SvgParser::gunzip_file(const String& path, String& text) {
  const uint32_t packed = usable_file_size(path);
  gzFile in = gzopen(utf8(path).c_str(), "rb");
  if (in == nullptr) return false;
  std::string bytes;
  std::vector<char> block(kInflateBlock);
  bool ok = true;
  for (;;) {
    const int n = gzread(in, block.data(), kInflateBlock);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    bytes.append(block.data(), static_cast<size_t>(n));
    // Checked per block: a bomb never grows past one block over a limit.
    const uint64_t size = bytes.size();
    // Two limits apply: an absolute one, and a ratio to the packed size that counts only above
    // kRatioFreeBytes, because small, repetitive files can compress very well. The product is
    // taken in 64 bits so that it cannot wrap around.
    if (size > kMaxInflatedBytes ||
        (size > kRatioFreeBytes && size > static_cast<uint64_t>(packed) * kMaxInflateRatio)) {
      ok = false;
      break;
    }
  }
  gzclose(in);
  if (!ok) return false;
  // Unlabelled: prepare_text detects the encoding from the text.
  text.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), String::ENC_ASCII7);
  text.select_all();
  return text.is_ok();
}

// Makes loaded markup fit for the XML parser: rejects empty or blank text, settles the encoding,
// then runs the tidy step, whose result is returned. Shared by SVG files and XSL sheets.
bool SvgParser::prepare_text(String& text) {
  text.select_all();
  if (text.is_empty() || !text.is_ok() || text.is_all_blanks()) return false;
  text.select_all();
  if (text.get_encoding() == String::ENC_ASCII7 || text.get_encoding() == String::ENC_NONE) {
    // Detection works on a copy, and only the label it finds is carried over; the bytes of the
    // text are not converted here.
    ParsedString detected(text);
    detected.select_all();
    XmlParser::find_encoding(detected, XmlParser::MEDIA_MARKUP);
    text.set_encoding(detected.get_encoding());
  }
  CleanerContext context;
  return f_tidy_html(context, text, code_page_, false, false, false);
}

// Replaces the text by its parsed and rewritten form in the output code page. The references
// change during write_string, which calls on_write_tag for the nodes it writes. Text that does not
// parse comes back empty.
void SvgParser::parse_and_write(String& text) {
  set_mode(PARSE_XML);
  delete_all_nodes();
  // Clears the error state of an earlier parse, since is_ok decides below whether this one
  // succeeded.
  reset_ok();
  text.select_all();
  ParsedString source(text);
  source.select_all();
  source.reset();
  parse(source);
  // An element the text never closed is not XML: writing it back would
  // give a resource no XML reader takes.
  bool parsed = is_ok();
  // Starts at 1 because node 0 is the root that holds the document, not an element from the text.
  for (uint32_t n = 1; n < nb_nodes() && parsed; ++n) {
    const XmlNode& node = get_node(n);
    if (node.is_element() && !node.closed) parsed = false;
  }
  String written;
  if (parsed) {
    written.set_encoding(static_cast<String::EEncoding>(code_page_));
    write_string(written, 0, static_cast<String::EEncoding>(code_page_), String());
  }
  delete_all_nodes();
  written.select_all();
  text = written;
  text.select_all();
}

// Changes nodes just before they are written, so the output carries the new references without a
// separate pass over the tree. Processing instructions arrive as comment nodes whose text begins
// with a question mark. The result is true in every case, also for a node number out of range.
bool SvgParser::on_write_tag(RawFile*, uint32_t node) {
  if (node >= nb_nodes()) return true;
  switch (get_node(node).type) {
    case XmlNode::NODE_ATTRIBUTE:
      rewrite_href(node);
      break;
    case XmlNode::NODE_COMMENT:
      rewrite_stylesheet_pi(node);
      break;
    case XmlNode::NODE_TEXT:
      rewrite_style_text(node);
      break;
    default:
      break;
  }
  return true;
}

// Has a style sheet parsed by the CSS engine, then looks up the stream found under its path and
// refers to that. Every failure gives the template reference instead: a path outside the book, a
// failed parse or no provider.
String SvgParser::convert_css(const String& path, const String* media_in) {
  if (!inside_book(path)) return flow_template(code_page_);
  CSSParser css(0, provider_, nullptr);
  // The engine takes a pointer it may write through, so it gets a copy and the caller's media text
  // stays as it was.
  String media;
  if (media_in != nullptr) media = *media_in;
  const bool ok =
      css.parse_file(path, media_in != nullptr ? &media : nullptr, code_page_, code_page_);
  if (!ok || provider_ == nullptr) return flow_template(code_page_);
  return flow_reference(provider_->find_stream(path), "text/css", code_page_);
}

// Picks the treatment of an href by the suffix of its target: images become embed references, SVG
// files are converted by a nested parser, style sheets go through convert_css. Other targets, such
// as a web page or a bare name without a suffix, keep their text and are not reported to the
// observer.
void SvgParser::rewrite_href(uint32_t attribute) {
  // The local name is compared, so both a plain href and one with a prefix such as xlink are
  // handled.
  if (!has_local_name(attribute, String("href", String::ENC_UTF8))) return;
  const SplitReference ref =
      split_anchor(utf8(decode_reference(from_utf8(trim(text_of(get_node(attribute)))))));
  const String path = absolute_path(from_utf8(ref.before), top_of_stack());
  const std::string suffix = suffix_of(utf8(path));
  String value;
  if (!suffix.empty() && MediaFileUtils::is_supported_image_extension(from_utf8(suffix))) {
    if (!inside_book(path)) {
      value = flow_template(code_page_);
    } else {
      // 0xFFFF means that there is no media index for this path, or no provider to ask; the
      // attribute then keeps its original text.
      const uint16_t m = provider_ != nullptr ? provider_->get_media_index(path) : 0xFFFF;
      if (m == 0xFFFF) return;
      // Without memory for the URI the attribute stays as it is.
      if (URIGenerator::generateEmbedURI(value, m) != 0) return;
      if (URIGenerator::addMimeType(
              value,
              MediaFileUtils::get_property_in_image_types(
                  MediaFileUtils::get_image_enum_using_extension(from_utf8(suffix)), true)) != 0)
        return;
      value = in_code_page(value, code_page_);
    }
  } else if (is_svg_suffix(suffix)) {
    std::string reference;
    // When a.svg refers to b.svg and b.svg back to a.svg, the stack holds a then b at the second
    // reference: a is present but not on top, so b gets the template reference. A reference from
    // a.svg to its own anchor g1 leaves the file part empty and becomes #g1.
    if (f_string_stack_contains(files_in_progress(), path)) {
      // Itself: a place in the same file; another file in progress: a cycle.
      if (!(top_of_stack() == path)) reference = utf8(flow_template(code_page_));
    } else {
      SvgParser nested(code_page_, provider_);
      // The nested parser starts without a book folder of its own, so it gets this one's and
      // applies the same boundary.
      nested.book_folder_ = book_folder_;
      reference = utf8(nested.convert_svg(path, nullptr));
    }
    // The anchor was cut off to find the file and goes back on here, so a link to one symbol in
    // another SVG still names that symbol.
    if (ref.has_anchor) reference += "#" + ref.anchor;
    value = in_code_page(from_utf8(reference), code_page_);
  } else if (equals_nocase(suffix, "css")) {
    const XmlNode& node = get_node(attribute);
    String media;
    const uint32_t media_node =
        node.parent < nb_nodes()
            ? find_attribute_node(node.parent, String("media", String::ENC_UTF8))
            : kNoNode;
    if (media_node != kNoNode) media = get_node(media_node).text;
    value = convert_css(path, media_node != kNoNode ? &media : nullptr);
    if (media_node != kNoNode) set_text(get_node(media_node), in_code_page(media, code_page_));
  } else {
    return;
  }
  // Copied before set_text overwrites it, because the observer is told both the old and the new
  // text.
  const String written(get_node(attribute).text);
  set_text(get_node(attribute), value);
  f_svg_reference_rewritten(top_of_stack(), written, value);
}

// Reads a quoted value from the text of a processing instruction, where attributes are not parsed
// into nodes. Only the first place where the name occurs is tried, with case counting and at most
// one space on either side of the equals sign. An empty value, a missing quote or a missing name
// gives false and leaves value untouched.
bool SvgParser::get_pseudo_attribute(const String& text_in, const char* name, String& value) {
  const std::string text = utf8(text_in);
  const size_t at = text.find(name);
  if (at == std::string::npos) return false;
  size_t i = at + std::string(name).size();
  if (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size() || text[i] != '=') return false;
  ++i;
  if (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
  const char quote = text[i];
  const size_t close = text.find(quote, i + 1);
  if (close == std::string::npos || close == i + 1) return false;
  value = from_utf8(text.substr(i + 1, close - i - 1));
  return true;
}

// Rewrites the target of an xml-stylesheet instruction. A stated type decides alone; the file
// suffix counts only when the type is missing. So a .css target without a type is treated as CSS,
// while an instruction with a type other than the two named here stays as it is.
void SvgParser::rewrite_stylesheet_pi(uint32_t node) {
  const std::string text = text_of(get_node(node));
  if (!starts_with_nocase(text, "?xml-stylesheet")) return;
  String href;
  String type_text;
  if (!get_pseudo_attribute(get_node(node).text, "href", href)) return;
  // The result is not needed: without a type, type_text stays empty and the suffix decides.
  get_pseudo_attribute(get_node(node).text, "type", type_text);
  const std::string type = trim(utf8(type_text));
  const std::string href_text = utf8(href);
  const String path = reference_to_path(from_utf8(trim(href_text)), top_of_stack());
  const std::string suffix = suffix_of(utf8(path));
  String reference;
  if (equals_nocase(type, "text/css") || (type.empty() && equals_nocase(suffix, "css"))) {
    const uint32_t parent = get_node(node).parent;
    const uint32_t media_node = parent < nb_nodes()
                                    ? find_attribute_node(parent, String("media", String::ENC_UTF8))
                                    : kNoNode;
    String media;
    if (media_node != kNoNode) media = get_node(media_node).text;
    reference = convert_css(path, media_node != kNoNode ? &media : nullptr);
  } else if (equals_nocase(type, "application/xml") ||
             (type.empty() && equals_nocase(suffix, "xsl"))) {
    reference = convert_xsl(path);
  } else {
    return;
  }
  std::string rewritten = text;
  // The search uses the href as found, with its outer spaces, although the path was made from the
  // trimmed text; the spaces are thus replaced along with the name.
  const size_t at = rewritten.find(href_text);
  if (at != std::string::npos) rewritten.replace(at, href_text.size(), utf8(reference));
  set_text(get_node(node), in_code_page(from_utf8(rewritten), code_page_));
  f_svg_reference_rewritten(top_of_stack(), href, reference);
}

// Stores an XSL sheet as a stream, once per path, and returns a reference to it. A missing sheet
// is reported as information, not as a warning, and a stream already known for the path is still
// used in that case.
String SvgParser::convert_xsl(const String& path) {
  if (!inside_book(path)) return flow_template(code_page_);
  int32_t k = provider_ != nullptr ? provider_->find_stream(path) : -1;
  if (usable_file_size(path) == 0) {
    set_info(kInfoMissingXsl, static_cast<uint32_t>(register_name(path, PERSIST_SHORT)));
  } else if (k == -1) {
    String text;
    if (text.load(path) && prepare_text(text)) {
      // A plain parser: the sheet is normalised, nothing in it rewritten.
      XmlParser sheet;
      sheet.set_mode(PARSE_XML);
      ParsedString source(text);
      source.select_all();
      source.reset();
      sheet.parse(source);
      String written;
      written.set_encoding(static_cast<String::EEncoding>(code_page_));
      sheet.write_string(written, 0, static_cast<String::EEncoding>(code_page_), String());
      sheet.delete_all_nodes();
      if (provider_ != nullptr) k = provider_->add_stream_record(written, path, code_page_);
    }
  }
  return flow_reference(k, "application/xml", code_page_);
}

// Runs the content of a style element through the CSS engine and writes it back as a CDATA
// section. Text whose parent is not a style element, and blank text, is left alone.
void SvgParser::rewrite_style_text(uint32_t node) {
  const XmlNode& text_node = get_node(node);
  if (text_node.parent >= nb_nodes() || !get_node(text_node.parent).is_element() ||
      !has_local_name(text_node.parent, String("style", String::ENC_UTF8)))
    return;
  const std::string raw = trim(text_of(text_node));
  if (raw.empty()) return;
  // The CSS engine reads plain CSS: a CDATA wrapper goes, and character
  // references of a text written without one are decoded, so that the
  // CDATA section written back means what the text meant.
  std::string css_text;
  if (raw.rfind("<![CDATA[", 0) == 0) {
    // The opening mark is 9 characters long. The closing mark is removed only if it is there, so
    // an unterminated section keeps all of its text.
    css_text = raw.substr(9);
    if (css_text.size() >= 3 && css_text.compare(css_text.size() - 3, 3, "]]>") == 0)
      css_text.resize(css_text.size() - 3);
  } else {
    String decoded;
    f_xml_string_code(from_utf8(raw), decoded, false);
    decoded.select_all();
    css_text = utf8(decoded);
  }
  const uint32_t parent = text_node.parent;
  const uint32_t media_node = find_attribute_node(parent, String("media", String::ENC_UTF8));
  String media;
  if (media_node != kNoNode) media = get_node(media_node).text;
  CSSParser css(0, provider_, nullptr);
  // Relative addresses in the CSS are relative to the file that contains it, which is the top of
  // the stack while the write runs.
  css.set_base_path(top_of_stack());
  String style = in_code_page(from_utf8(css_text), code_page_);
  css.parse_style_text(style, media_node != kNoNode ? &media : nullptr);
  // The replacement is 15 characters long and contains the end mark itself, so the search resumes
  // behind it; resuming any earlier would find that mark again and never finish.
  std::string rewritten = utf8(style);
  // "]]>" inside the CSS would end the section early: split it across two.
  for (size_t at = rewritten.find("]]>"); at != std::string::npos;
       at = rewritten.find("]]>", at + 15))
    rewritten.replace(at, 3, "]]]]><![CDATA[>");
  set_text(get_node(node), in_code_page(from_utf8("<![CDATA[" + rewritten + "]]>"), code_page_));
}

// Makes an inline svg element stand on its own by adding the namespace declarations it took from
// the document around it. One walk over the element and its subtree collects the prefixes declared
// and the prefixes used; those used but not declared are then set on the svg element. For an svg
// with an xlink:href inside and no declarations, this adds xmlns and xmlns:xlink.
void SvgParser::declare_namespaces(uint32_t svg) {
  const XmlNamespaceStack* bindings = find_namespace_stack();
  std::vector<std::string> declared;
  std::vector<std::pair<std::string, std::string>> used;  // prefix, URI
  auto has = [](const std::vector<std::string>& list, const std::string& prefix) {
    for (const std::string& p : list)
      if (equals_nocase(p, prefix)) return true;
    return false;
  };
  Iterator it;
  // The walk visits the svg element first, then starts the iterator on its subnodes, and later
  // steps only advance it.
  for (uint32_t n = svg; n != kNoNode; n = n == svg
                                               ? first_subnode(it, true, svg, XmlNode::NODE_ANY)
                                               : it.get_next_node(true, XmlNode::NODE_ANY)) {
    const XmlNode& node = get_node(n);
    if (!node.is_element() && !node.is_attribute()) continue;
    const std::string name = node.is_attribute() ? utf8(node.attr_name) : utf8(node.text);
    if (node.is_attribute()) {
      if (equals_nocase(name, "xmlns")) {
        // The default namespace is kept as the empty prefix, the same form that an element name
        // without a colon gives below.
        declared.push_back(std::string());
        continue;
      }
      if (starts_with_nocase(name, "xmlns:")) {
        // Skips the 6 characters of the marker: xmlns:xlink records xlink.
        declared.push_back(name.substr(6));
        continue;
      }
      // Attributes without a prefix are in no namespace.
      if (name.find(':') == std::string::npos) continue;
    }
    const size_t colon = name.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : name.substr(0, colon);
    // Both prefixes are reserved by the XML namespaces standard and need no declaration.
    if (equals_nocase(prefix, "xml") || equals_nocase(prefix, "xmlns")) continue;
    std::string uri = bindings != nullptr ? utf8(get_node_namespace(n)) : std::string();
    // Elements without a prefix are SVG in the resource, whatever default
    // the HTML around them had; well-known prefixes an HTML document may
    // use without declaring them get their URIs.
    if (prefix.empty() && (uri.empty() || uri == "http://www.w3.org/1999/xhtml"))
      uri = "http://www.w3.org/2000/svg";
    if (uri.empty() && equals_nocase(prefix, "svg")) uri = "http://www.w3.org/2000/svg";
    if (uri.empty() && equals_nocase(prefix, "xlink")) uri = "http://www.w3.org/1999/xlink";
    // A prefix with no known URI cannot be declared and is passed over.
    if (uri.empty() || has(declared, prefix)) continue;
    bool seen = false;
    for (const auto& [p, u] : used) seen = seen || equals_nocase(p, prefix);
    // The first URI met for a prefix is the one kept, so the svg element itself decides the
    // default namespace when its name has no prefix.
    if (!seen) used.emplace_back(prefix, uri);
  }
  for (const auto& [prefix, uri] : used) {
    // Checked again because an element's name is visited before its attributes, so a prefix may
    // have been noted as used before its own declaration was reached.
    if (has(declared, prefix)) continue;
    const std::string name = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
    set_attribute(svg, in_code_page(from_utf8(name), code_page_),
                  in_code_page(from_utf8(uri), code_page_), false);
  }
}

// Moves an inline svg element out of an HTML document into a stream of its own and leaves an img
// element in its place. The nodes are copied into this parser first, so the document stays
// untouched when no svg element is found or no stream can be added.
void SvgParser::convert_inline(XmlParser& document, const String& document_path_in) {
  const String document_path = from_utf8(utf8(document_path_in));
  if (const XmlNamespaceStack* bindings = document.find_namespace_stack()) {
    // The bindings in force around the element are copied so that declare_namespaces can look up
    // prefixes declared further out in the document.
    if (XmlNamespaceStack* own = get_namespace_stack()) *own = *bindings;
  }
  delete_all_nodes();
  insert_external_nodes(0, 0, document, true, kNoNode);
  uint32_t svg = kNoNode;
  const XmlNode& root = get_node(0);
  // Only direct children of the root are considered, and the first svg element ends the search.
  for (uint32_t i = 0; i < root.nb_children() && svg == kNoNode; ++i) {
    const uint32_t c = root.child(i);
    if (c < nb_nodes() && get_node(c).is_element() &&
        has_local_name(c, String("svg", String::ENC_UTF8)))
      svg = c;
  }
  if (svg == kNoNode) {
    delete_all_nodes();
    return;
  }
  declare_namespaces(svg);
  String text;
  String id;
  String klass;
  {
    // The references in the element are relative to the HTML document, so that path is on the
    // stack while the hooks run.
    InProgress guard(document_path);
    text.set_encoding(static_cast<String::EEncoding>(code_page_));
    write_string(text, 0, static_cast<String::EEncoding>(code_page_), String());
    // Read before the nodes are deleted, because the image element made below takes them over.
    find_attribute(svg, String("id", String::ENC_UTF8), id, false);
    find_attribute(svg, String("class", String::ENC_UTF8), klass, false);
    delete_all_nodes();
  }
  text.select_all();
  const int32_t k =
      provider_ != nullptr ? provider_->add_stream_record(text, String(), code_page_) : -1;
  // The document is cleared only after the stream exists; returning here keeps the original svg
  // element in it.
  if (k == -1) return;
  document.delete_all_nodes();
  XmlNode img;
  img.type = XmlNode::NODE_ELEMENT;
  img.text = in_code_page(String("img", String::ENC_UTF8), code_page_);
  img.closed = true;
  img.self_closed = true;
  const uint32_t element = document.add_child(0, img, true);
  if (element == kNoNode) return;
  const String reference = flow_reference(k, "image/svg+xml", code_page_);
  document.set_attribute(element, in_code_page(String("src", String::ENC_UTF8), code_page_),
                         reference, false);
  // There was no reference in the source to report, so the observer gets a fixed text for the old
  // value.
  f_svg_reference_rewritten(document_path, String("<svg>", String::ENC_UTF8), reference);
  // Links to this id and style rules for this class then apply to the image that replaces the
  // drawing. Empty values add no attribute.
  if (!id.is_empty())
    document.set_attribute(element, in_code_page(String("id", String::ENC_UTF8), code_page_), id,
                           false);
  if (!klass.is_empty())
    document.set_attribute(element, in_code_page(String("class", String::ENC_UTF8), code_page_),
                           klass, false);
}
