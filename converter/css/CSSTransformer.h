// The version-8 CSS listener of the content pipeline: it rewrites the style
// sheets, <style> elements and style attributes of each content file for
// the version-8 container (style sheets become flows of the build) and
// turns CSS page breaks into page-break elements.
//
// The pipeline calls clear_stylesheet_links and begin_file before each
// file; the SVG listener reads the style-sheet references it collected.
// Thread safety: one parse thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/BinTree.h"
#include "Foundation/CombStorage.h"
#include "Unicode/String.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CssNode.h"
#include "converter/pipeline/Listener.h"

class CSSTagStyle;
class TavoGenProvider;

class CSSTransformer : public Listener {
 public:
  // context: the build's generation context (a TavoGenInfoProvider), never
  // null. Makes its own engine (mode 0) over its own parse cache.
  explicit CSSTransformer(TavoGenProvider* context);
  ~CSSTransformer() override;
  CSSTransformer(const CSSTransformer&) = delete;
  CSSTransformer& operator=(const CSSTransformer&) = delete;

  // Starts a source document: the current file, an emptied active rule
  // store, declaration counter 0, hidden flag cleared, base path = path.
  void begin_file(const String& path);
  // Empties the style-sheet references of the current document.
  void clear_stylesheet_links();
  // A copy of the references (rewritten hrefs) made for the current
  // document's style sheets, in order.
  void get_stylesheet_links(CombStorage<String>& out) const;

  // Always true: the node goes on. Styles elements, collects style-sheet
  // links and style elements (a style element is marked taken), and notes
  // page breaks.
  bool on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) override;
  // Rewrites the collected links and style elements and inserts the page
  // breaks of the step; then resets.
  void flush(XmlParser& parser) override;

  // The engine (its rules are the current document's).
  CSSParser& engine() { return engine_; }

 private:
  // Fixed-layout books: the natural size of the style's background image
  // into the element's style attribute.
  void add_background_size(XmlParser& parser, uint32_t node, const CSSTagStyle* style);
  void note_breaks(const CSSTagStyle* style, bool before, bool after);
  // Whether the parser reads elements of the name whole (a structured
  // tag). The parser's structured names stay the same through a file, so
  // it is asked once per UTF-8 name and file.
  bool is_structured(XmlParser& parser, const String& name);
  // An end tag: pops the style of the element it closes when that style is
  // on top, noting its break after; the styles of elements left open
  // inside stay.
  void close_element(const String& name);
  void pop_style_of(const String& name);
  void flush_links(XmlParser& parser);
  void flush_styles(XmlParser& parser);
  void flush_breaks(XmlParser& parser);

  // An element whose start tag this listener saw and whose end tag is to
  // come: its name (UTF-8) and whether its start tag pushed a style.
  struct OpenElement {
    std::string name;
    bool pushed;
  };

  TavoGenProvider* context_;
  BinTree<CssNode> cache_;
  CSSParser engine_;
  CombStorage<uint32_t> pending_styles_;
  CombStorage<uint32_t> pending_links_;
  bool break_before_ = false;
  bool break_after_ = false;
  String current_file_;
  CombStorage<String> stylesheet_links_;
  // The open elements, innermost last: an end tag pops the style of its
  // own element only, never that of an enclosing element of the same name
  // whose start tag pushed one while its own did not. Kept across files,
  // as the engine's stack is.
  std::vector<OpenElement> open_;
  // is_structured's answers for the current file and parser, by the bytes
  // of the name.
  std::unordered_map<std::string, bool> structured_;
  const XmlParser* structured_parser_ = nullptr;
  // Whether the book is fixed-layout, asked of the context once per file
  // (its package's metadata stays the same through a file), not for every
  // styled element; empty until first asked.
  std::optional<bool> fixed_layout_;
};
