// The image-only page test.
#include "converter/generator/ImageOnlyPage.h"

#include <string>
#include <vector>

#include "Foundation/CombStorage.h"
#include "SystemUnix/FileSystem.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CSSTagStyle.h"
#include "converter/css/CssText.h"
#include "converter/generator/GeneratorText.h"
#include "converter/generator/HtmlFileLoader.h"
#include "converter/importers/SourceCleaning.h"
#include "converter/pipeline/HTMLStreamParser.h"

using gen_text::absolute_path;
using gen_text::equals_nocase;
using gen_text::from_utf8;
using gen_text::utf8;

namespace {

bool is_page_extension(const std::string& path) {
  const std::string extension = gen_text::extension_of(path);
  for (const char* accepted : {"html", "htm", "xhtml", "xht", "xml"})
    if (equals_nocase(extension, accepted)) return true;
  return false;
}

// Only these ASCII characters count as blank, and an empty string is blank too. A no-break space
// (bytes C2 A0 in UTF-8) is therefore text, and in the body it makes the page fail.
bool is_blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\f") == std::string::npos;
}

// An absent attribute and an empty one both give an empty string, so callers only test for
// emptiness.
std::string attribute(const XmlParser& parser, uint32_t node, const char* name) {
  String value;
  if (!parser.find_attribute(node, String(name), value, true)) return std::string();
  return utf8(value);
}

// The page and the styles it links, read step by step.
class ImageOnlyTest {
 public:
  ImageOnlyTest(const std::string& html_path, const std::string& image_path,
                const String& book_folder)
      : html_(html_path),
        // The image path is the caller's, relative to the current folder
        // like the page's; the page's references are relative to the page.
        image_(absolute_path(image_path, std::string_view())),
        engine_(0, nullptr, nullptr) {
    // The engine is handed the address of fonts_. That member is declared before engine_ and so is
    // destroyed after it; keep the two in that order.
    engine_.set_font_collect_list(&fonts_);
    engine_.set_base_path(from_utf8(html_path));
    if (!book_folder.is_empty()) engine_.set_book_folder(book_folder);
  }

  // Each step's new node is taken as the first child of node 0. A failed text or media test ends
  // the walk at once; otherwise the styles pile up in the engine and background_test decides after
  // the last node. That test empties the style stack and the two flags are not reset, so an object
  // serves for one run.
  bool run(const String& text) {
    HTMLStreamParser parser;
    parser.document_path = from_utf8(html_);
    f_set_parse_document(parser, parser.document_path, text, String::ENC_UTF8);
    // Declared after the text is set (setting it empties the list), so
    // that each style element comes whole.
    parser.declare_structured_tag(String("style"));
    while (f_parse_next_node(parser)) {
      const XmlNode& root = parser.get_node(0);
      if (root.nb_children() == 0) continue;
      const uint32_t first = root.child(0);
      if (first >= parser.nb_nodes()) continue;
      const XmlNode& node = parser.get_node(first);
      // body_seen_ is set further down, so text met before the body, such as a title in the head,
      // does not count against the page.
      if (body_seen_ && node.is_text() && !is_blank(utf8(node.text))) return false;
      if (!media_test(parser, first)) return false;
      if (node.is_element()) {
        const std::string name = utf8(node.text);
        if (equals_nocase(name, "body")) {
          body_seen_ = true;
        } else if (equals_nocase(name, "style")) {
          String css;
          if (f_get_element_source(parser, first, css)) engine_.parse_style_text(css, nullptr);
        } else if (equals_nocase(name, "link")) {
          load_linked_sheet(parser, first);
        }
      }
      // A style or link element met in this step has been parsed above, so its rules are in the
      // engine before these tags are styled.
      for (uint32_t i = 0; i < root.nb_children(); ++i) apply_styles(parser, root.child(i));
    }
    return background_test();
  }

 private:
  // False when the node is a media element that fails the test: it shows
  // another file, or the image a second time.
  bool media_test(XmlParser& parser, uint32_t n) {
    const XmlNode& node = parser.get_node(n);
    if (!node.is_element()) return true;
    const std::string name = utf8(node.text);
    bool media = false;
    for (const char* tag : {"img", "image", "audio", "video"})
      media = media || equals_nocase(name, tag);
    if (!media) return true;
    std::string reference = attribute(parser, n, "src");
    // src wins over href, which is read only when src is absent or empty.
    if (reference.empty()) reference = attribute(parser, n, "href");
    // A media element without a reference shows no file: it passes, but does not count as the
    // sighting of the image.
    if (reference.empty()) return true;
    if (!equals_nocase(absolute_path(reference, html_), image_)) return false;
    if (image_seen_) return false;
    image_seen_ = true;
    return true;
  }

  // Every start tag of the subtree gets its style pushed (and kept).
  void apply_styles(XmlParser& parser, uint32_t top) {
    // An explicit stack replaces recursion, so deep nesting does not use up the call stack.
    // Children are pushed last to first and so popped in document order: 3, 4, 5 go in as 5, 4, 3
    // and 3 comes out first.
    std::vector<uint32_t> stack{top};
    while (!stack.empty()) {
      const uint32_t n = stack.back();
      stack.pop_back();
      if (n >= parser.nb_nodes()) continue;
      const XmlNode& node = parser.get_node(n);
      if (!node.is_element()) continue;
      (void)engine_.apply_to_tag(parser, n, false);  // read for the hidden flag; never popped
      const XmlNode& again = parser.get_node(n);     // the store may have grown
      for (uint32_t i = again.nb_children(); i > 0; --i) stack.push_back(again.child(i - 1));
    }
  }

  void load_linked_sheet(XmlParser& parser, uint32_t n) {
    const std::string rel = attribute(parser, n, "rel");
    const std::string type = attribute(parser, n, "type");
    const std::string href = attribute(parser, n, "href");
    // rel must be this one word, in either case; a value such as "alternate stylesheet" is not
    // read. A missing type is accepted as CSS.
    if (!equals_nocase(rel, "stylesheet") || href.empty()) return;
    if (!type.empty() && !equals_nocase(type, "text/css")) return;
    const String sheet_path = from_utf8(absolute_path(href, html_));
    // Only sheets inside the book's folder are read.
    if (!engine_.check_book_path(sheet_path, from_utf8(href), from_utf8(html_))) return;
    String sheet;
    // A sheet that cannot be loaded is replaced by an empty one, so nothing a failed load may have
    // left behind is parsed.
    if (!sheet.load(sheet_path)) sheet = String();
    sheet.select_all();
    engine_.parse_rules(sheet, nullptr, sheet_path, sheet.get_encoding());
  }

  // The decision at the end of the page, from the background images of
  // every style pushed.
  bool background_test() {
    std::vector<std::string> references;
    while (CSSTagStyle* style = engine_.top_tag_style()) {
      // The value is copied out before the pop, and style is not touched after it.
      const std::string value = utf8(style->background_image);
      engine_.pop_tag_style();
      if (value.empty()) continue;
      // The reader steps over one character before it looks.
      String work = from_utf8(" " + value);
      work.set_cursor(0, 1);
      StringSelector range;
      if (!f_css_read_url(work, &range, nullptr, nullptr)) continue;
      // The offsets in range count the added space, so the cut is made in this string: in
      // "url(a.png)" the "a" stands at 4, here at 5.
      const std::string bytes = " " + value;
      if (range.end <= range.start || range.end > bytes.size()) continue;
      String reference = from_utf8(bytes.substr(range.start, range.end - range.start));
      const bool quoted_well = f_css_unquote(reference);
      const std::string unquoted = utf8(reference);
      // A reference that still begins with a quote after a failed unquoting is ignored; one that
      // had no quotes is kept.
      if (unquoted.empty() || (!quoted_well && (unquoted[0] == '"' || unquoted[0] == '\'')))
        continue;
      references.push_back(unquoted);
    }
    if (references.empty()) return image_seen_;
    // References are not merged: two styles with the same background file count as two and fail,
    // as does one background beside an image element.
    if (references.size() > 1 || image_seen_) return false;
    const std::string canonical = absolute_path(references[0], html_);
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole string is the name.
    const std::string name = canonical.substr(canonical.rfind('/') + 1);
    // An empty name would be found at every position of the path, so it must be refused before the
    // count.
    if (name.empty()) return false;
    size_t count = 0;
    for (size_t at = image_.find(name); at != std::string::npos; at = image_.find(name, at + 1))
      ++count;
    return count == 1;
  }

  std::string html_;
  std::string image_;
  CombStorage<String> fonts_;
  CSSParser engine_;
  bool image_seen_ = false;
  bool body_seen_ = false;
};

}  // namespace

bool f_is_image_only_page(const String& html_path, const String& image_path, bool cleaner,
                          const String& book_folder) {
  uint32_t size = 0;
  // The size itself is not used; the calls only make sure that both files can be found before any
  // work is done.
  if (!f_get_file_size(html_path, size) || !f_get_file_size(image_path, size)) return false;
  const std::string html = utf8(html_path);
  if (!is_page_extension(html)) return false;

  String text;
  if (!text.load(html_path)) return false;
  text.select_all();
  if (text.get_encoding() != String::ENC_UTF8 && !text.convert(String::ENC_UTF8)) return false;
  text.select_all();
  if (!cleaner) {
    CleanerContext context;
    // The two calls report success in opposite ways: f_tidy_html with true, f_load_html_file with
    // 0.
    if (!f_tidy_html(context, text, String::ENC_UTF8, true, false, false)) return false;
  } else if (f_load_html_file(html_path, text, String::ENC_UTF8, nullptr, false, 0, 0) != 0) {
    return false;
  }
  text.select_all();
  ImageOnlyTest test(html, utf8(image_path), book_folder);
  return test.run(text);
}
