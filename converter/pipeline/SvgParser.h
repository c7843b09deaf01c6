// Conversion of SVG files (and of inline svg elements) into flows of the
// version-8 container.
//
// A converted SVG file is stored once as a stream of the build (through the
// generation context), its own references rewritten; the caller gets the
// reference (a flow URI with its "mime" attribute, in the parser's code
// page) that replaces the reference to the file. CSS url() values naming an
// SVG file come here too.
//
// While an SVG text is written back, the write hook rewrites every
// reference it holds: images become embed URIs, other SVG files are
// converted in turn (a nested parser per file), style sheets and XSL sheets
// become flows, and the text of style elements is rewritten by the CSS
// engine and wrapped in a CDATA section.
//
// Limits: SVG files nest kMaxNesting deep at most, and an SVGZ file
// inflates to kMaxInflatedBytes and kMaxInflateRatio times its packed size
// at most; beyond either the reference becomes the flow URI template with
// warning 25002. A reference that leaves the book's folder (the media
// collection's, else that of the outermost file in progress) is not read:
// warning 14211 and the flow URI template.
//
// Failure: messages are raised on the parser's own Error state (the current
// sink reports them); the reference is then the flow URI template, or, for
// an inline svg, the document is left as it was.
// Thread safety: a parser is used by one thread; each thread that converts
// SVG keeps its own stack of files in progress (created empty on first use),
// so conversions on two threads do not meet. The stack is empty whenever no
// conversion runs on its thread.
#pragma once

#include <cstdint>
#include <functional>

#include "Foundation/CombStorage.h"
#include "Foundation/XmlParser.h"
#include "Unicode/String.h"

class TavoGenProvider;

class SvgParser : public XmlParser {
 public:
  static constexpr int32_t kWarnMissingFile = 25001;
  static constexpr int32_t kWarnUnreadableFile = 25002;
  static constexpr int32_t kWarnOutsideBook = 14211;
  static constexpr int32_t kInfoMissingXsl = 11001;
  // Files in progress on one thread, the outermost included.
  static constexpr uint32_t kMaxNesting = 24;
  // Inflated size and ratio (inflated / packed) an SVGZ file may reach.
  static constexpr uint32_t kMaxInflatedBytes = 32u << 20;
  static constexpr uint32_t kMaxInflateRatio = 200;
  // Below this inflated size the ratio is not checked.
  static constexpr uint32_t kRatioFreeBytes = 1u << 20;

  // provider: the build's generation context (a TavoGenInfoProvider, or
  // any other implementation of the interface); not owned, may be null
  // (nothing is registered then).
  SvgParser(int32_t code_page, TavoGenProvider* provider);
  ~SvgParser() override;

  // Converts the SVG or SVGZ file once and returns the reference that
  // replaces a reference to it; stream receives the stream number, -1 when
  // none was registered (the reference is then the flow URI template).
  // Warning 25001 when the file is missing or empty.
  String convert_file(const String& path, int32_t* stream);
  // The work behind convert_file and the rewriting of references inside
  // SVG. stream may be null.
  String convert_svg(const String& path, int32_t* stream);
  // Turns the inline svg element among the root's children of document (a
  // parse step of a content file, its namespace bindings already copied
  // into this parser) into a resource, and replaces document's nodes by an
  // img element referring to it (keeping the svg's id and class). When no
  // stream can be registered the document is left as it was.
  void convert_inline(XmlParser& document, const String& document_path);

  // Write hook: rewrites the references of attributes, xml-stylesheet
  // instructions and style texts. Always true.
  bool on_write_tag(RawFile* file, uint32_t node) override;

  // The quoted value after name= in a processing instruction's text; false
  // when the name is missing, "=" does not follow or the value is empty.
  static bool get_pseudo_attribute(const String& text, const char* name, String& value);
  // Inflates a gzip file into text within the limits above; false when it
  // cannot be opened or read, is damaged, or passes a limit.
  [[nodiscard]] static bool gunzip_file(const String& path, String& text);

  // Steps, public for tests and tools.
  void rewrite_href(uint32_t attribute);
  void rewrite_stylesheet_pi(uint32_t node);
  void rewrite_style_text(uint32_t node);
  // Checks a loaded text and converts it to the parser's code page; false
  // when it is empty, blank, carries an error or fails the encoding check.
  [[nodiscard]] bool prepare_text(String& text);
  // Parses text as XML and replaces it by the tree written back with its
  // references rewritten (empty when it does not parse).
  void parse_and_write(String& text);
  // The reference that replaces an XSL sheet's: its flow URI with the
  // "mime" attribute "application/xml", or the flow URI template.
  String convert_xsl(const String& path);
  // Declares on the svg element every namespace its subtree uses without
  // declaring it.
  void declare_namespaces(uint32_t svg_element);

  int32_t get_code_page() const { return code_page_; }
  // The folder references must stay inside, when the caller knows it
  // better than the media collection; nested parsers inherit it.
  void set_book_folder(const String& folder) { book_folder_ = folder; }

 private:
  // False with warning 14211 when the path leaves the book.
  bool inside_book(const String& path);
  // Parses a style sheet through a fresh CSS engine; the flow reference of
  // the registered sheet, or the template.
  String convert_css(const String& path, const String* media);

  int32_t code_page_;
  TavoGenProvider* provider_;
  String book_folder_;
};

// The top of the calling thread's stack of files in progress (empty when
// no conversion runs), and its depth; for tests and tools.
String f_svg_file_in_progress();
uint32_t f_svg_files_in_progress();

// Told of every reference the SVG code on the calling thread rewrites (for
// tools): the file that holds it, the reference as written and the new
// one. Empty: nobody is told.
using SvgReferenceObserver =
    std::function<void(const String& file, const String& written, const String& now)>;
void f_set_svg_reference_observer(SvgReferenceObserver observer);
void f_svg_reference_rewritten(const String& file, const String& written, const String& now);
