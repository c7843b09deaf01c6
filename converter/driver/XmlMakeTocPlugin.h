// The make plugin "toc": builds a table-of-contents file from the package's
// HTML documents (entries from the elements that the step's levels name)
// and its extended items.
//
// The output is cache folder + "/toc-" + the step's id + ".xml":
//   <?xml version="1.0" encoding="utf-8"?>\n<toc>\n ITEMS \n</toc>\n
// with nested "item" elements (href: document "#" anchor id; title: the
// element's text). Elements that make an entry get an anchor id
// "qlv_toc_" + a counter in upper-case hexadecimal when they have none, so
// the HTML may be rewritten; a second run finds the same ids and rewrites
// nothing. Files outside the book's folder are never rewritten (warning
// 14211), and a step id holding "/", "\" or ".." is refused.
//
// Thread safety: the package driver's thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "converter/driver/XOPFParser.h"
#include "converter/driver/XmlMakePlugin.h"

class XmlParser;

class XmlMakeTocPlugin : public XmlMakePlugin {
 public:
  // Candidate kinds.
  static constexpr int32_t kHtmlDocument = 1;
  static constexpr int32_t kExtendedItem = 2;

  [[nodiscard]] bool collect_products(const XmlMakePluginInput& input,
                                      CombStorage<SXMProductDependency>& list) override;
  [[nodiscard]] bool build(const XmlMakePluginInput& input) override;
  // The given sink, or the plugin's own silent one.
  void set_info_sink(InfoSink* sink) override { sink_ = sink != nullptr ? sink : &fake_sink_; }

 private:
  struct Candidate {
    String id;
    String href;  // %-decoded
    int32_t kind = kHtmlDocument;
  };
  struct Preparation {
    CombStorage<XOPFParser::STocLevel> levels;
    uint32_t level_count = 0;
    String output;
    std::vector<Candidate> candidates;
  };

  [[nodiscard]] bool prepare(const XmlMakePluginInput& input, Preparation& prep);
  // Nested "item" elements under toc's root for the levels' elements of the
  // HTML document at path; the document gets anchor ids where needed.
  [[nodiscard]] bool extract_html(const XmlMakePluginInput& input, const Preparation& prep,
                                  const Candidate& candidate, const String& path, XmlParser& toc);
  [[nodiscard]] bool extract_item(const XmlMakePluginInput& input, const Candidate& candidate,
                                  const String& path, XmlParser& toc);
  void tell(const XmlMakePluginInput& input, const char* what, const String& path);

  FakeSink fake_sink_;
  InfoSink* sink_ = &fake_sink_;
};
