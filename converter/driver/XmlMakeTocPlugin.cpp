/*
 * Merges a package's HTML documents and extended items into one table-of-contents XML file, as a
 * step of the make. Listing the products and building both start from the same preparation, which
 * reads the levels from the step's node, names the output and orders the candidates, so the two
 * agree on what the step covers. The build then extracts each candidate into a parser tree of its
 * own and appends that tree's text between a fixed start and end. HTML documents are walked for
 * elements matching a level, while extended items are loaded and given a new href.
 */
#include "converter/driver/XmlMakeTocPlugin.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/driver/XmlMake.h"
#include "converter/driver/XmlMakeText.h"

using xmlmake_text::from_utf8;
using xmlmake_text::lower;
using xmlmake_text::same;
using xmlmake_text::utf8;

namespace {

// Must stay in lower case: begins_with_prefix lowers the id but compares it with this text as it
// stands.
const char kIdPrefix[] = "qlv_toc_";
const char kTocStart[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<toc>\n";
const char kTocEnd[] = "\n</toc>\n";
const char kExtendedItems[] =
    "/package/manifest/item[@media-type='text/x-qlv-manifest-item' and @ui-item-type and @href]";
const char kHtmlDocuments[] =
    "/package/manifest/item[@media-type='text/x-oeb1-document' and @href]";
// "Path outside the book's folder."
constexpr int32_t kWarnOutsideBook = 14211;

// Callers get only the text and are not told whether the attribute was found.
String attribute_of(const XmlParser& document, uint32_t node, const char* name) {
  String value;
  document.find_attribute(node, String(name, String::ENC_UTF8), value, true);
  value.select_all();
  return value;
}

// When decoding fails the text is kept as written, so the candidate still has a path to try.
String url_decoded(const String& text) {
  String out;
  if (!f_url_string_code(text, out, false)) out = text;
  out.select_all();
  return out;
}

String absolute(const String& path, const String& base) {
  String out(path);
  out.select_all();
  out.convert_to_system();
  FilenameString::absolutize(out, base, true);
  out.select_all();
  return out;
}

// Sixteen characters are ample for the at most eight digits and the terminator. There are no
// leading zeros: 10 gives "A" and 255 gives "FF".
std::string hex_upper(uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", n);
  return text;
}

// Searching backwards from position 0 can match only at the very start. Letter case is ignored, so
// "QLV_TOC_1F" counts as a made id too.
bool begins_with_prefix(const String& id) {
  return lower(utf8(id)).rfind(kIdPrefix, 0) == 0;
}

}  // namespace

void XmlMakeTocPlugin::tell(const XmlMakePluginInput& input, const char* what, const String& path) {
  sink_->report_message(this, &input, 0, from_utf8(std::string(what) + utf8(path)));
}

// Fills prep for both entry points. After false it may be only partly filled and is not to be
// used.
bool XmlMakeTocPlugin::prepare(const XmlMakePluginInput& input, Preparation& prep) {
  if (input.document == nullptr || input.engine == nullptr) return false;
  XOPFParser::read_toc_levels(*input.document, input.process, prep.levels);
  prep.level_count = prep.levels.get_count();
  for (uint32_t n = 0; n < prep.level_count; ++n) {
    const XOPFParser::STocLevel& level = prep.levels[n];
    // A level needs a tag or an attribute to be matched by; one with neither stops the whole step.
    // The message counts levels from 1, so index 0 is reported as 1.
    if (level.tag.is_empty() && level.attribute.is_empty()) {
      sink_->report_message(
          this, &input, 2,
          from_utf8("XmlMakeTocPlugin: level for TOC extraction defined incorrectly: " +
                    std::to_string(n + 1)));
      return false;
    }
  }
  // An empty id passes the test below and gives a file named "toc-.xml".
  const std::string id = utf8(attribute_of(*input.document, input.process, "id"));
  // The id names a file in the cache folder: it may not lead elsewhere.
  if (id.find('/') != std::string::npos || id.find('\\') != std::string::npos ||
      id.find("..") != std::string::npos)
    return false;
  // The cache folder already names a path from the working folder (it is made
  // from the package path as given), so it is not resolved against the package.
  prep.output = from_utf8(utf8(input.cache_folder) + "/toc-" + id + ".xml");
  prep.output.select_all();
  prep.output.convert_to_system();
  CombStorage<XmlMakeIdLabelPair> extended;
  CombStorage<XmlMakeIdLabelPair> html;
  // Both queries use the href as the label, which is why pair.label becomes the candidate's path
  // further down.
  const String label("@href", String::ENC_UTF8);
  if (!input.engine->query_package(String(kExtendedItems, String::ENC_UTF8), label, extended) ||
      !input.engine->query_package(String(kHtmlDocuments, String::ENC_UTF8), label, html))
    return false;
  // Drops pairs with order -1 or an empty label. The stable sort keeps pairs of equal order as the
  // query returned them.
  auto sorted = [](const CombStorage<XmlMakeIdLabelPair>& list) {
    std::vector<XmlMakeIdLabelPair> out;
    for (uint32_t i = 0; i < list.get_count(); ++i)
      if (list[i].order != -1 && !list[i].label.is_empty()) out.push_back(list[i]);
    std::stable_sort(
        out.begin(), out.end(),
        [](const XmlMakeIdLabelPair& a, const XmlMakeIdLabelPair& b) { return a.order < b.order; });
    return out;
  };
  const std::vector<XmlMakeIdLabelPair> a = sorted(extended);
  const std::vector<XmlMakeIdLabelPair> b = sorted(html);
  size_t i = 0;
  size_t j = 0;
  // Merges the two sorted lists. HTML goes first only when its order is strictly smaller, so an
  // extended item wins a tie: extended orders 2, 5 and HTML orders 1, 2, 7 come out as HTML 1,
  // extended 2, HTML 2, extended 5, HTML 7.
  while (i < a.size() || j < b.size()) {
    const bool take_html = i == a.size() || (j < b.size() && b[j].order < a[i].order);
    const XmlMakeIdLabelPair& pair = take_html ? b[j++] : a[i++];
    prep.candidates.push_back(
        Candidate{pair.id, url_decoded(pair.label), take_html ? kHtmlDocument : kExtendedItem});
  }
  return true;
}

// The package itself is a dependency because the levels and the candidate list are read from it.
bool XmlMakeTocPlugin::collect_products(const XmlMakePluginInput& input,
                                        CombStorage<SXMProductDependency>& list) {
  Preparation prep;
  if (!prepare(input, prep)) return false;
  SXMProductDependency product;
  product.kind = SXMProductDependency::kProduct;
  product.href = prep.output;
  product.id = attribute_of(*input.document, input.process, "id");
  product.media_type = String("text/xml", String::ENC_UTF8);
  SXMProductDependency package;
  package.kind = SXMProductDependency::kDependency;
  package.href = input.package_path;
  if (list.push(product) == CombStorage<SXMProductDependency>::kNoIndex ||
      list.push(package) == CombStorage<SXMProductDependency>::kNoIndex)
    return false;
  for (const Candidate& candidate : prep.candidates) {
    // Without levels an HTML document gives no entries, so the step does not depend on it. build
    // skips it on the same condition; the two tests must change together.
    if (candidate.kind == kHtmlDocument && prep.level_count == 0) continue;
    SXMProductDependency dependency;
    dependency.kind = SXMProductDependency::kDependency;
    dependency.id = candidate.id;
    if (list.push(dependency) == CombStorage<SXMProductDependency>::kNoIndex) return false;
  }
  return true;
}

// A candidate that fails makes the result false, but the others are still extracted and the end of
// the file is still written.
bool XmlMakeTocPlugin::build(const XmlMakePluginInput& input) {
  Preparation prep;
  if (!prepare(input, prep)) return false;
  tell(input, "Saving file: ", prep.output);
  // Binary mode keeps the line ends exactly as the constants hold them.
  std::ofstream out(utf8(prep.output), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << kTocStart;
  bool ok = true;
  for (const Candidate& candidate : prep.candidates) {
    const String path = absolute(candidate.href, input.package_path);
    XmlParser toc;
    bool extracted = true;
    if (candidate.kind == kHtmlDocument) {
      if (prep.level_count == 0) continue;
      extracted = extract_html(input, prep, candidate, path, toc);
    } else {
      extracted = extract_item(input, candidate, path, toc);
    }
    if (!extracted) {
      ok = false;
      continue;
    }
    String markup;
    // Node 0 is the root under which extract_html places its top entries.
    toc.write_string(markup, 0, String::ENC_UTF8, String());
    out << utf8(markup);
  }
  out << kTocEnd;
  // Closing first flushes the buffer, so that the test of the stream below also sees errors of the
  // last write.
  out.close();
  tell(input, "Saved file: ", prep.output);
  return ok && !out.fail();
}

bool XmlMakeTocPlugin::extract_item(const XmlMakePluginInput& input, const Candidate& candidate,
                                    const String& path, XmlParser& toc) {
  tell(input, "Loading file: ", path);
  toc.load(path, XmlParser::PARSE_XML, String::ENC_NONE);
  // The text lands inside the toc element, where an XML declaration is not allowed; the output has
  // its own at the start.
  toc.remove_xml_declaration();
  tell(input, "Loaded file: ", path);
  if (!toc.is_ok()) return false;
  const uint32_t item = toc.find_node(toc.get_xml_base_node(), String("item", String::ENC_UTF8), 0);
  if (item == XmlParser::kNoNode) return false;
  // The entry points to a document named after the manifest id, not to the loaded file: id "notes"
  // gives "notes.html".
  return toc.set_attribute(item, String("href", String::ENC_UTF8),
                           from_utf8(utf8(candidate.id) + ".html"), true);
}

bool XmlMakeTocPlugin::extract_html(const XmlMakePluginInput& input, const Preparation& prep,
                                    const Candidate& candidate, const String& path,
                                    XmlParser& toc) {
  tell(input, "Loading file: ", path);
  String text;
  text.disable_errors();
  // A file that cannot be read gives no entries and no failure.
  if (!text.load(path)) return true;
  text.select_all();
  ParsedString source(text);
  source.select_all();
  // The encoding is settled before parsing and kept, as the document is written back in it if its
  // ids change.
  XmlParser::find_encoding(source, XmlParser::MEDIA_MARKUP);
  const String::EEncoding encoding = source.get_encoding();
  XmlParser document;
  // Messages are off for this parse only, since the input is HTML read by XML rules.
  document.disable_errors();
  document.set_mode(XmlParser::PARSE_XML);
  document.parse(source);
  document.enable_errors();
  tell(input, "Loaded file: ", path);

  // The href was decoded to open the file; a link needs it encoded again.
  String encoded_href;
  f_url_string_code(candidate.href, encoded_href, true);
  const std::string href_base = utf8(encoded_href) + "#";
  // parent is the node the last entry was stored at and depth its level; 0 and 0 mean the root,
  // before the first entry.
  uint32_t parent = 0;
  uint32_t depth = 0;
  uint32_t counter = 0;
  bool changed = false;
  const String id_name("id", String::ENC_UTF8);
  XmlParser::Iterator it;
  for (uint32_t n = document.first_subnode(it, true, 0, XmlNode::NODE_ELEMENT);
       n != XmlParser::kNoNode; n = it.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    uint32_t matched = 0;
    // An entry may go at most one level deeper than the one before it. After a level 1 entry only
    // levels 1 and 2 are tried, so an element fitting just level 3 is passed over. The lowest
    // fitting level wins.
    for (uint32_t level = 1; level <= prep.level_count && level <= depth + 1; ++level) {
      if (XOPFParser::level_matches(prep.levels[level - 1], document, n)) {
        matched = level;
        break;
      }
    }
    String id;
    const bool has_id = document.find_attribute(n, id_name, id, true);
    if (matched == 0) {
      // A made id left on an element that no longer gives an entry is taken away: numbering
      // restarts at 0 in each document, so the same id could be given to another element.
      if (has_id && begins_with_prefix(id)) {
        document.remove_attribute(n, id_name);
        changed = true;
      }
      continue;
    }
    std::string anchor = utf8(id);
    // An id of the document's own is kept and does not advance the counter. A made one is numbered
    // afresh by position, and if it comes out the same the document stays unchanged.
    if (anchor.empty() || begins_with_prefix(id)) {
      const std::string made = std::string(kIdPrefix) + hex_upper(counter++);
      if (anchor != made) {
        document.set_attribute(n, id_name, from_utf8(made), true);
        changed = true;
      }
      anchor = made;
    }
    // Climbs from the last entry to the new one's parent. After a level 3 entry, a match at level
    // 2 raises depth to 4, climbs twice to the level 1 entry and leaves depth at 2. A match one
    // level deeper does not climb and nests under the last entry.
    ++depth;
    while (depth > matched) {
      parent = toc.get_node(parent).parent;
      --depth;
    }
    XmlNode item;
    item.type = XmlNode::NODE_ELEMENT;
    item.text = String("item", String::ENC_UTF8);
    item.closed = true;
    const uint32_t entry = toc.add_child(parent, item, true);
    if (entry == XmlParser::kNoNode) return false;
    String title;
    document.get_text_content(n, title, String::ENC_UTF8, true);
    toc.set_attribute(entry, String("href", String::ENC_UTF8), from_utf8(href_base + anchor), true);
    toc.set_attribute(entry, String("title", String::ENC_UTF8), title, true);
    parent = entry;
  }
  if (changed) {
    const std::string folder = xmlmake_text::folder_of(utf8(input.package_path));
    if (!xmlmake_text::inside_folder(path, folder)) {
      // Only the book's own files are the make's to rewrite.
      const int name = Error::register_name(path, Error::PERSIST_SHORT);
      Error().set_warning(kWarnOutsideBook,
                          name >= 0 ? static_cast<uint32_t>(name) : Error::kNoValue);
      return true;
    }
    tell(input, "Saving file: ", path);
    document.write_file(path, 0, encoding, String());
    tell(input, "Saved file: ", path);
  }
  return true;
}
