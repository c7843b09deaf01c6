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

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"
#include "converter/pipeline/Listener.h"

class TavoGenInfoProvider;

class CSSTransformer : public Listener {
 public:
  // context: the build's generation context, never null. Makes its own
  // engine (mode 0) over its own parse cache.
  explicit CSSTransformer(TavoGenInfoProvider* context);
  ~CSSTransformer() override;

  // Starts a source document: the current file, an emptied active rule
  // store, declaration counter 0, hidden flag cleared, base path = path.
  void begin_file(const String& path);
  // Empties the style-sheet references of the current document.
  void clear_stylesheet_links();
  // A copy of the references (rewritten hrefs) made for the current
  // document's style sheets, in order.
  void get_stylesheet_links(CombStorage<String>& out) const;

  // Always true: the node goes on.
  bool on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) override;
  void flush(XmlParser& parser) override;
};
