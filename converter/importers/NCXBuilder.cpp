// The navigation index builder: NCX files and EPUB 3 navigation documents
// to "$NCX" entries.
#include "converter/importers/NCXBuilder.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "Foundation/XmlNamespaceStack.h"
#include "Foundation/XmlParser.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "Unicode/HrefPath.h"
#include "converter/generator/IndexCollection.h"
#include "converter/importers/Epub3Nav.h"
#include "converter/importers/ImportText.h"
#include "converter/pipeline/Tag.h"

using import_text::equals_nocase;
using import_text::from_utf8;
using import_text::utf8;

namespace {

constexpr int32_t kErrCannotBuild = 24001;
constexpr int32_t kErrNcxUnreadable = 24002;
constexpr int32_t kErrNoRoot = 24003;
constexpr int32_t kErrNoContent = 24004;
constexpr int32_t kErrNoSrc = 24005;
constexpr int32_t kErrNoName = 24006;
constexpr int32_t kErrEmptyMeta = 24007;
constexpr int32_t kErrNoNavLabel = 24008;
constexpr int32_t kErrNoText = 24009;
constexpr int32_t kErrUnresolved = 24010;
constexpr int32_t kErrOutsideParent = 24011;
constexpr int32_t kWarnOverlapping = 30001;
constexpr int32_t kInfoNoNavMap = 8001;
constexpr int32_t kInfoEmptyNavMap = 8002;

constexpr const char* kNcxNamespace = "http://www.daisy.org/z3986/2005/ncx/";
// The anchor of the page the content pipeline wraps a picture into.
constexpr const char* kPicturePageAnchor = "#NrvnAddedHtml";

// Tag codes: the tag number and, in the second byte, the value count.
constexpr uint32_t kTagPosition = 257;
constexpr uint32_t kTagLength = 258;
constexpr uint32_t kTagLabel = 259;
constexpr uint32_t kTagDepth = 260;
constexpr uint32_t kTagClass = 261;
constexpr uint32_t kTagParent = 277;
constexpr uint32_t kTagFirstChild = 278;
constexpr uint32_t kTagLastChild = 279;
// 518 is 2 * 256 + 6, so tag 6 with two values, the fragment and the offset in it. The codes 257
// to 279 have 1 in the second byte and take a single value.
constexpr uint32_t kTagFragment = 518;
constexpr int32_t kPositionKindNcx = -3;

uint32_t register_text(const std::string& text) {
  // Error calls take a number as their detail, not a text. The text is registered under a number
  // here, which is then passed where other calls pass a line.
  return static_cast<uint32_t>(Error::register_name(from_utf8(text), Error::PERSIST_SHORT));
}

bool is_image_suffix(std::string_view suffix) {
  for (const char* s : {"gif", "jpg", "jpeg", "bmp", "png"})
    if (equals_nocase(suffix, s)) return true;
  return false;
}

// An element of the name in no namespace or in the NCX namespace.
bool is_ncx_element(const XmlParser& document, uint32_t node, const char* name) {
  // The bounds test comes first because child numbers are passed in unchecked, and get_node must
  // not be asked for a node outside the document.
  if (node >= document.nb_nodes() || !document.get_node(node).is_element()) return false;
  static const String ncx(kNcxNamespace);
  return document.has_name_in_namespace(node, String(name), &ncx);
}

// An element of the name in the format's own namespace or in none.
bool is_extension_element(const XmlParser& document, uint32_t node, const char* name) {
  if (node >= document.nb_nodes() || !document.get_node(node).is_element()) return false;
  static const String own(kQlvNamespaceUri);
  return document.has_name_in_namespace(node, String(name), &own);
}

// Looks at direct children only and compares the local name alone, so an element of any namespace
// matches; is_ncx_element is the stricter test. Gives the first match in document order, or
// kNoNode, which callers must check before using the result as a node.
uint32_t first_child_element(const XmlParser& document, uint32_t node, const char* name) {
  const XmlNode& parent = document.get_node(node);
  for (uint32_t i = 0; i < parent.nb_children(); ++i) {
    const uint32_t c = parent.child(i);
    if (c < document.nb_nodes() && document.get_node(c).is_element() &&
        document.has_local_name(c, String(name)))
      return c;
  }
  return XmlParser::kNoNode;
}

uint32_t line_of(const XmlParser& document, uint32_t node) {
  const uint32_t line = document.get_node(node).line;
  return line == 0xFFFFFFFFu ? Error::kNoValue : line;
}

// An href as a canonical absolute path against base (a file), after its
// references are decoded; anchor receives the part after "#".
std::string target_path(const String& href, const String& base, std::string* anchor) {
  String decoded;
  // References are decoded before the search for "#", since a numeric reference such as "&#233;"
  // holds that character itself and would be cut in two. If the decoding fails, the href is used
  // as written.
  if (!f_html_entities_code(href, decoded, false)) decoded = href;
  decoded.select_all();
  std::string text = utf8(decoded);
  const size_t hash = text.find('#');
  if (anchor) *anchor = hash == std::string::npos ? std::string() : text.substr(hash + 1);
  // The fragment is cut off before f_href_to_path, which therefore gets the file part alone. For
  // "ch1.html#s2" the anchor is "s2" and only "ch1.html" is made absolute; without "#" the anchor
  // is set to an empty string.
  if (hash != std::string::npos) text.resize(hash);
  String path_text;
  if (!f_href_to_path(from_utf8(text), path_text)) path_text = from_utf8(text);
  FilenameString path(path_text);
  FilenameString::absolutize(path, base, true);
  path.canonize_path();
  return utf8(path);
}

// The label in the book's code page: 1252 writes what it lacks as
// character references; trimmed; a single space when empty.
String label_in_code_page(const String& label, int32_t code_page) {
  String text = label;
  text.select_all();
  if (code_page == String::ENC_WESTERN) {
    String wide = text;
    wide.select_all();
    // The entity encoder is given UTF-16, so a label in another encoding is converted first.
    // Trimming follows the encoding and works on the resulting bytes.
    if (wide.get_encoding() != String::ENC_UTF16) wide.convert(String::ENC_UTF16);
    String western;
    f_encode_html_to_western_entities(wide, western);
    western.select_all();
    const std::string bytes(import_text::trim_blanks(std::string_view(
        reinterpret_cast<const char*>(western.get_buffer()
                                          ? western.get_buffer()
                                          : reinterpret_cast<const unsigned char*>("")),
        western.nb_bytes())));
    String out;
    out.set_encoding(String::ENC_WESTERN);
    // The length is passed explicitly: 1 for the single space that stands in for an empty label,
    // else the number of trimmed bytes.
    out.copy(bytes.empty() ? " " : bytes.data(),
             bytes.empty() ? 1u : static_cast<uint32_t>(bytes.size()), String::ENC_WESTERN);
    out.select_all();
    return out;
  }
  const std::string trimmed(import_text::trim_blanks(utf8(text)));
  return from_utf8(trimmed.empty() ? std::string(" ") : trimmed);
}

// At equal positions the shallower point comes first, so a parent precedes a child that starts
// where it starts; the extent computation in resolve_links depends on this. The sequence number is
// unique within a list and settles the remaining ties.
bool by_position(const NCXBuilder::NavPoint& a, const NCXBuilder::NavPoint& b) {
  if (a.position != b.position) return a.position < b.position;
  if (a.depth != b.depth) return a.depth < b.depth;
  return a.sequence < b.sequence;
}

// Gives level order: depth 0 in document order, then depth 1, and so on. Children of one parent
// stay next to each other, from first_child to last_child.
bool by_depth(const NCXBuilder::NavPoint& a, const NCXBuilder::NavPoint& b) {
  if (a.depth != b.depth) return a.depth < b.depth;
  return a.sequence < b.sequence;
}

}  // namespace

bool f_sort_nav_points(const CombStorage<NCXBuilder::NavPoint>& list,
                       bool (*less)(const NCXBuilder::NavPoint&, const NCXBuilder::NavPoint&),
                       std::vector<uint32_t>& order) {
  // Only the indices are sorted and the points stay where they are, because parent, first_child
  // and last_child are pointers into the list and would name the wrong points after a move.
  order.clear();
  order.reserve(list.get_count());
  for (uint32_t i = 0; i < list.get_count(); ++i) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return less(list[a], list[b]); });
  return true;
}

NCXBuilder::NCXBuilder() = default;
NCXBuilder::~NCXBuilder() = default;

// ---- Loading ---------------------------------------------------------------------------------

bool NCXBuilder::load_ncx(const String& path, int32_t code_page) {
  // The parser reports its own findings (with their lines) before 24002.
  XmlParser document;
  const std::string file = utf8(path);
  // Tested before the parser runs, so a file that is missing or not readable gives 24002 without
  // any finding of the parser.
  if (access(file.c_str(), R_OK) != 0) {
    set_error(kErrNcxUnreadable);
    return false;
  }
  document.load(path, XmlParser::PARSE_XML, String::ENC_NONE);
  if (!document.is_ok() || document.nb_nodes() == 0) {
    set_error(kErrNcxUnreadable);
    return false;
  }
  const uint32_t ncx = first_child_element(document, 0, "ncx");
  if (ncx == XmlParser::kNoNode) {
    set_error(kErrNoRoot);
    return false;
  }
  // Must be set before the first parse_nav_point call, which resolves content sources against this
  // path to recognise the excluded page.
  document_path_ = path;
  document_path_.select_all();
  const uint32_t map = first_child_element(document, ncx, "navMap");
  if (map == XmlParser::kNoNode) {
    // A missing or empty navMap is only an information, not an error: loading goes on with the
    // navList elements and can still succeed.
    set_info(kInfoNoNavMap);
  } else {
    const XmlNode& element = document.get_node(map);
    bool any = false;
    for (uint32_t i = 0; i < element.nb_children(); ++i)
      any = any || is_ncx_element(document, element.child(i), "navPoint");
    if (!any) set_info(kInfoEmptyNavMap);
    for (uint32_t i = 0; i < element.nb_children(); ++i) {
      const uint32_t c = document.get_node(map).child(i);
      if (!is_ncx_element(document, c, "navPoint")) continue;
      if (!parse_nav_point(document, c, true, code_page, 0, nullptr)) return false;
    }
  }
  const XmlNode& root = document.get_node(ncx);
  for (uint32_t i = 0; i < root.nb_children(); ++i) {
    const uint32_t c = document.get_node(ncx).child(i);
    if (!is_ncx_element(document, c, "navList")) continue;
    // A navList enters targets_ as an entry of depth 0 that has a label but no content of its own;
    // its navTarget children follow at depth 1.
    if (!parse_nav_point(document, c, false, code_page, 0, nullptr)) return false;
  }
  return true;
}

bool NCXBuilder::parse_nav_point(XmlParser& document, uint32_t element, bool map, int32_t code_page,
                                 int32_t depth, NavPoint* parent) {
  // A depth equal to kMaxNavPointDepth is still accepted; the first one above it ends the load
  // with 24001.
  if (depth > kMaxNavPointDepth) {
    set_error(kErrCannotBuild);
    return false;
  }
  NavPoint point;
  document.find_attribute(element, String("class"), point.class_name, true);
  point.class_name.select_all();
  bool dropped = false;
  // True for a navPoint and a navTarget, which must have a content element with a src. A navList,
  // at depth 0 with map false, has no destination and skips this block.
  if (map || depth > 0) {
    const uint32_t content = first_child_element(document, element, "content");
    if (content == XmlParser::kNoNode) {
      set_error(kErrNoContent, line_of(document, element));
      return false;
    }
    String src;
    if (!document.find_attribute(content, String("src"), src, true)) {
      set_error(kErrNoSrc, line_of(document, content));
      return false;
    }
    src.select_all();
    std::string source = utf8(src);
    // A link to a bare picture is led to the page that the content pipeline makes around it:
    // "map.png" becomes "map.png#NrvnAddedHtml". A source that already has a fragment keeps it.
    if (source.find('#') == std::string::npos && is_image_suffix(import_text::suffix_of(source)))
      source += kPicturePageAnchor;
    point.source = from_utf8(source);
    if (!excluded_page_.is_empty()) {
      FilenameString excluded(excluded_page_);
      excluded.canonize_path();
      // The anchor is ignored, so a point to any place in the excluded page is dropped. The
      // comparison ignores the case of ASCII letters.
      dropped = equals_nocase(target_path(point.source, document_path_, nullptr), utf8(excluded));
    }
    if (!dropped) {
      const XmlNode& node = document.get_node(element);
      for (uint32_t i = 0; i < node.nb_children(); ++i) {
        const uint32_t c = document.get_node(element).child(i);
        const bool meta = is_extension_element(document, c, "meta");
        const bool image = !meta && is_extension_element(document, c, "meta-img");
        if (!meta && !image) continue;
        NavPoint::Meta entry;
        if (!document.find_attribute(c, String("name"), entry.name, true)) {
          set_error(kErrNoName, line_of(document, c));
          return false;
        }
        entry.name.select_all();
        if (meta) {
          const XmlNode& m = document.get_node(c);
          uint32_t text = XmlParser::kNoNode;
          // Takes the first text node among the children and stops there; text inside nested
          // elements is not looked at. An element without a text node ends the load with 24007.
          for (uint32_t k = 0; k < m.nb_children() && text == XmlParser::kNoNode; ++k)
            if (m.child(k) < document.nb_nodes() && document.get_node(m.child(k)).is_text())
              text = m.child(k);
          if (text == XmlParser::kNoNode) {
            set_error(kErrEmptyMeta, line_of(document, c));
            return false;
          }
          String value;
          if (!f_html_entities_code(document.get_node(text).text, value, false))
            value = document.get_node(text).text;
          value.select_all();
          // For a Western book the value goes through UTF-16 into the entity encoder, as labels
          // do, but it is neither trimmed nor replaced by a space when empty.
          if (code_page == String::ENC_WESTERN) {
            String wide = value;
            wide.convert(String::ENC_UTF16);
            String western;
            f_encode_html_to_western_entities(wide, western);
            value = western;
          }
          entry.value = value;
          entry.value.select_all();
          point.metas.push_back(entry);
        } else {
          // The src is stored as written. resolve_meta_images turns it into a path later, and only
          // then can it be looked up among the media.
          if (!document.find_attribute(c, String("src"), entry.value, true)) {
            set_error(kErrNoSrc, line_of(document, c));
            return false;
          }
          entry.value.select_all();
          point.meta_images.push_back(entry);
        }
      }
    }
  }
  // These values hold when the point is dropped: its children go to its own parent, at its own
  // depth. With A at depth 0, a dropped X below it and B below X, B becomes a child of A at depth
  // 1. For a kept point, add_nav_point overwrites both.
  NavPoint* added = parent;
  int32_t next_depth = depth;
  if (!dropped) {
    const uint32_t label = first_child_element(document, element, "navLabel");
    if (label == XmlParser::kNoNode) {
      set_error(kErrNoNavLabel, line_of(document, element));
      return false;
    }
    const uint32_t text = first_child_element(document, label, "text");
    if (text == XmlParser::kNoNode) {
      set_error(kErrNoText, line_of(document, label));
      return false;
    }
    String value;
    document.get_text_content(text, value, String::ENC_NONE, true);
    point.label = from_utf8(utf8(value));
    if (!add_nav_point(map ? points_ : targets_, point, code_page, parent, depth, added,
                       next_depth))
      return false;
  }
  // A navPoint may hold further navPoints to any accepted depth, but navTargets are only read
  // directly below a navList. Children are visited after their parent was added, so the list is in
  // document order.
  if (map || depth == 0) {
    const char* child_name = map ? "navPoint" : "navTarget";
    const XmlNode& node = document.get_node(element);
    for (uint32_t i = 0; i < node.nb_children(); ++i) {
      const uint32_t c = document.get_node(element).child(i);
      if (!is_ncx_element(document, c, child_name)) continue;
      if (!parse_nav_point(document, c, map, code_page, next_depth, added)) return false;
    }
  }
  return true;
}

bool NCXBuilder::add_nav_point(CombStorage<NavPoint>& list, NavPoint& point, int32_t code_page,
                               NavPoint* parent, int32_t depth, NavPoint*& added,
                               int32_t& next_depth) {
  point.depth = depth;
  point.parent = parent;
  point.label = label_in_code_page(point.label, code_page);
  // The count before the push is the index the point is about to get, so sequence records the
  // document order for the two sort functions.
  point.sequence = static_cast<int32_t>(list.get_count());
  const uint32_t index = list.push(point);
  if (index == CombStorage<NavPoint>::kNoIndex) {
    set_error(kErrCannotBuild);
    return false;
  }
  // The address is that of the stored copy, not of the caller's point. It is kept by parent and
  // child links until the index is written, so list entries must not move or be removed after
  // this. The caller's own parent variable is not changed, since parent is passed by value.
  added = &list[index];
  if (parent) {
    // first_child is set once and last_child with each new child. Hence either both are null or
    // both are set, which write_entry_tags relies on when it tests first_child alone.
    if (!parent->first_child) parent->first_child = added;
    parent->last_child = added;
  }
  next_depth = depth + 1;
  return true;
}

bool NCXBuilder::load_epub3_nav(const String& path, int32_t code_page, int32_t& count) {
  Epub3NavTOCParser reader;
  reader.set_file_loader(loader_);
  std::vector<String> excluded;
  // The excluded page is handed to the reader, which leaves it out while the tree is built;
  // add_nav_tree then takes over each node it is given.
  if (!excluded_page_.is_empty()) excluded.push_back(excluded_page_);
  NavTree tree;
  if (!reader.load(path, code_page) || !reader.build_nav_tree(kNavTypeToc, tree, excluded))
    return false;
  if (!add_nav_tree(tree, 0, code_page, nullptr, 0)) return false;
  // This is the size of the whole list, so points added by an earlier load are counted too.
  count = static_cast<int32_t>(points_.get_count());
  return true;
}

// Adds the children of node, each followed at once by its own subtree, which gives the same
// document order as the NCX path. The node passed in first, number 0, is only the root and does
// not become a point, so its children start at depth 0.
bool NCXBuilder::add_nav_tree(const NavTree& tree, uint32_t node, int32_t code_page,
                              NavPoint* parent, int32_t depth) {
  const NavTree::NodeInfo& info = tree.node(node);
  for (uint32_t i = 0; i < info.children.get_count(); ++i) {
    const uint32_t child = static_cast<uint32_t>(info.children[i]);
    NavPoint point;
    point.label = tree.node(child).item.label;
    point.source = tree.node(child).item.href;
    point.source.select_all();
    NavPoint* added = nullptr;
    int32_t next_depth = 0;
    if (!add_nav_point(points_, point, code_page, parent, depth, added, next_depth)) return false;
    if (!add_nav_tree(tree, child, code_page, added, next_depth)) return false;
  }
  return true;
}

// ---- Resolving -------------------------------------------------------------------------------

bool NCXBuilder::make_hyperlinks(NavLinkResolver& resolver, CombStorage<NavPoint>& list,
                                 bool targets, const String& base_path) {
  CombStorage<HyperlinkTag> links;
  // Since navList entries are skipped, link numbers and list indices drift apart; owners leads
  // back. For a navList, two targets, a navList and one target, the links 0, 1, 2 belong to the
  // entries 1, 2, 4.
  std::vector<uint32_t> owners;
  for (uint32_t i = 0; i < list.get_count(); ++i) {
    if (targets && list[i].depth == 0) continue;
    std::string anchor;
    const std::string file = target_path(list[i].source, base_path, &anchor);
    HyperlinkTag link;
    link.file = from_utf8(file);
    link.name = from_utf8(anchor);
    if (links.push(link) == CombStorage<HyperlinkTag>::kNoIndex) {
      set_error(kErrCannotBuild);
      return false;
    }
    owners.push_back(i);
  }
  // All links are resolved in one call, and the results are read from the same storage, in which
  // entry k still belongs to owners[k].
  resolver.resolve_hyperlinks(links);
  for (uint32_t k = 0; k < links.get_count(); ++k) {
    NavPoint& point = list[owners[k]];
    const HyperlinkTag& link = links[k];
    // A null anchor means that the place was not found. The error names it as file, "#" and
    // anchor; the entries after it are left unresolved.
    if (!link.anchor) {
      set_error(kErrUnresolved, register_text(utf8(link.file) + "#" + utf8(link.name)));
      return false;
    }
    point.position = link.anchor->position.offset;
    point.fragment_known = link.anchor->position.flag != 0;
    point.fragment_id = link.anchor->position.fragment;
    point.offset = link.anchor->position.fragment_offset;
    point.source.empty();
  }
  return true;
}

void NCXBuilder::resolve_meta_images(CombStorage<NavPoint>& list, const String& base_path) {
  // Replaces each src in place by its absolute path, the key that write_entry_tags hands to
  // get_media_index. It has to run before the index is written.
  for (uint32_t i = 0; i < list.get_count(); ++i)
    for (NavPoint::Meta& image : list[i].meta_images)
      image.value = from_utf8(target_path(image.value, base_path, nullptr));
}

bool NCXBuilder::resolve_links(NavLinkResolver& resolver, uint32_t end_position,
                               const String& base_path) {
  // Without points there is no index to write, so the targets are not resolved either; write_index
  // makes the same choice.
  if (points_.get_count() == 0) return true;
  if (!make_hyperlinks(resolver, points_, false, base_path)) return false;
  resolve_meta_images(points_, base_path);
  // An unresolved target stays in the error state: the build fails at the
  // end, after the points are finished.
  (void)make_hyperlinks(resolver, targets_, true, base_path);
  resolve_meta_images(targets_, base_path);
  std::vector<uint32_t> order;
  if (!f_sort_nav_points(points_, by_position, order)) {
    set_error(kErrCannotBuild);
    return false;
  }
  // Each extent ends at the next point (in position order) that is not
  // deeper: found for all points at once with a stack, from the end.
  std::vector<uint32_t> stack;
  // The loop below runs from the last point to the first. Overlaps are only noted there and
  // reported afterwards, so that the warnings appear in position order.
  std::vector<bool> overlapping(order.size(), false);
  for (size_t k = order.size(); k-- > 0;) {
    // Take A at 100 and D at 300, both depth 0, with B at 150 and C at 200 of depth 1 between
    // them, and the end at 500. D gets 200, C ends at D with 100, B ends at C with 50. For A, the
    // deeper B and C are popped and D remains, so A gets 200.
    NavPoint& point = points_[order[k]];
    while (!stack.empty() && points_[stack.back()].depth > point.depth) stack.pop_back();
    if (stack.empty()) {
      // Nothing that is not deeper follows, so the extent runs to the end of the book. A position
      // beyond the end gives 0 instead of an unsigned wrap-around.
      point.length = end_position >= point.position ? end_position - point.position : 0;
    } else {
      const NavPoint& next = points_[stack.back()];
      // Cannot go below zero, because the points are visited in position order. It is zero when a
      // point that is not deeper starts at the same place, which is noted as an overlap; a child
      // starting with its parent was popped before and does not count.
      point.length = next.position - point.position;
      overlapping[k] = next.position == point.position;
    }
    stack.push_back(order[k]);
  }
  for (size_t k = 0; k < order.size(); ++k)
    if (overlapping[k]) set_warning(kWarnOverlapping, register_text(utf8(points_[order[k]].label)));
  for (uint32_t k : order) {
    const NavPoint& point = points_[k];
    if (!point.parent) continue;
    // The sums are made in 64 bits, as position plus length could exceed 32 bits and make a point
    // seem to end before its parent.
    const uint64_t end = static_cast<uint64_t>(point.position) + point.length;
    const uint64_t parent_end =
        static_cast<uint64_t>(point.parent->position) + point.parent->length;
    // A child must lie wholly within its parent. With a parent from 100 to 300, a child at 90
    // fails by its start and one reaching 350 by its end; sharing either border is allowed.
    if (point.position < point.parent->position || end > parent_end) {
      set_error(kErrOutsideParent, register_text(utf8(point.label)));
      return false;
    }
  }
  return true;
}

// ---- Writing ---------------------------------------------------------------------------------

bool NCXBuilder::write_order(const CombStorage<NavPoint>& list, std::vector<uint32_t>& order) {
  return f_sort_nav_points(list, by_depth, order);
}

uint32_t NCXBuilder::name_width() const {
  // The larger of the two lists decides, so that the names of points and targets have the same
  // number of digits.
  const uint32_t n = std::max(points_.get_count(), targets_.get_count());
  if (n == 0) return 1;
  // For 300 entries the base 16 logarithm is about 2.06, plus 1 and cut to 3, and the last index,
  // 299, is "12B". At a power of 16 rounding cannot make names too narrow: the highest index is
  // one below the count and needs one digit less than the count does.
  return static_cast<uint32_t>(std::log(static_cast<double>(n)) / std::log(16.0) + 1);
}

// Builds the hexadecimal digits from the lowest upwards; the do loop makes 0 yield "0". Index 43
// with width 3 gives "02B", or "|02B" for a target. With equal widths the byte order of the names
// is their numeric order, and "|" sorts after all the digits.
std::string NCXBuilder::entry_name(uint32_t i, uint32_t width, bool target) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[i & 15]);
    i >>= 4;
  } while (i);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return target ? "|" + digits : digits;
}

bool NCXBuilder::add_entry(NavIndexWriter& writer, int32_t index, NavPoint& point,
                           const std::string& name) {
  int32_t entry = -1;
  const bool fresh = writer.add_label(index, reinterpret_cast<const uint8_t*>(name.data()),
                                      static_cast<uint32_t>(name.size()), entry, false);
  // The label must be new in the index and must have received an entry number; a repeated name
  // ends the writing.
  if (!fresh || entry < 0) return false;
  // Stored in the point because the tags of its parent and children refer to it by this number.
  point.entry_number = entry;
  SIndexPosInfo info;
  info.start = static_cast<int32_t>(point.position);
  info.length = static_cast<int32_t>(point.length);
  info.owner = kPositionKindNcx;
  info.entry = entry;
  // A true result means failure here, the reverse of add_label; the same holds for set_tag_value
  // in write_entry_tags.
  if (writer.add_position_info(info)) return false;
  // The first pass takes the text metas, the second the images. Each name is brought into the
  // writer's code page and exchanged for a column tag, which is kept in tag_code for
  // write_entry_tags. A code other than 0 becomes the error and ends the writing.
  for (int pass = 0; pass < 2; ++pass) {
    for (NavPoint::Meta& meta : pass == 0 ? point.metas : point.meta_images) {
      String name_text = meta.name;
      name_text.select_all();
      if (name_text.get_encoding() != writer.get_code_page())
        name_text.convert(writer.get_code_page());
      uint32_t tag = 0;
      int32_t property = 0;
      const int32_t code = writer.get_column_tag(name_text.get_buffer(), name_text.nb_bytes(),
                                                 index, pass == 0 ? 0 : 5, tag, property);
      if (code != 0) {
        set_error(code);
        return false;
      }
      meta.tag_code = tag;
    }
  }
  return true;
}

bool NCXBuilder::write_entry_tags(NavIndexWriter& writer, int32_t index, NavPoint& point,
                                  NavMediaLookup* media) {
  const int32_t entry = point.entry_number;
  auto set = [&](uint32_t tag, uint32_t a, uint32_t b = 0) {
    // Two values are always passed, with b as 0 for the tags that have only one.
    const uint32_t values[2] = {a, b};
    return !writer.set_tag_value(index, entry, values, tag);
  };
  const int32_t label = writer.add_cncx_text(index, point.label);
  if (label < 0 || !set(kTagLabel, static_cast<uint32_t>(label))) return false;
  if (!set(kTagDepth, static_cast<uint32_t>(point.depth))) return false;
  // Needs the entry numbers of the parent and, below, of the children, so add_entry must have run
  // for the whole list before the first call of this method.
  if (point.parent && !set(kTagParent, static_cast<uint32_t>(point.parent->entry_number)))
    return false;
  if (point.first_child) {
    if (!set(kTagFirstChild, static_cast<uint32_t>(point.first_child->entry_number))) return false;
    if (!set(kTagLastChild, static_cast<uint32_t>(point.last_child->entry_number))) return false;
  }
  // The fragment tag is left out at position 0 and when the resolver gave no fragment; the plain
  // position is written for each entry regardless.
  if (point.position != 0 && point.fragment_known &&
      !set(kTagFragment, static_cast<uint32_t>(point.fragment_id),
           static_cast<uint32_t>(point.offset)))
    return false;
  if (!set(kTagPosition, point.position) || !set(kTagLength, point.length)) return false;
  if (!point.class_name.is_empty()) {
    const int32_t reference = writer.add_cncx_text(index, point.class_name);
    if (reference < 0 || !set(kTagClass, static_cast<uint32_t>(reference))) return false;
  }
  for (const NavPoint::Meta& meta : point.metas) {
    const uint32_t number = meta.tag_code & 0xFF;
    // The low byte is the tag number. Only 69 to 100 is accepted for metas, so a meta name cannot
    // overwrite the tags written above, whose numbers are 1 to 6 and 21 to 23.
    if (number < 69 || number > 100) return false;
    const int32_t reference = writer.add_cncx_text(index, meta.value);
    if (reference < 0 || !set(meta.tag_code, static_cast<uint32_t>(reference))) return false;
  }
  for (const NavPoint::Meta& image : point.meta_images) {
    const uint32_t number = image.tag_code & 0xFF;
    // The lookup may be null as long as no point has an image; the first image without one ends
    // the writing.
    if (number < 69 || number > 100 || !media) return false;
    const uint16_t record = media->get_media_index(image.value);
    // 0xFFFF stands for an image that was not found and is never written as a record number.
    if (record == 0xFFFF || !set(image.tag_code, record)) return false;
  }
  return true;
}

bool NCXBuilder::write_list(NavIndexWriter& writer, int32_t index, CombStorage<NavPoint>& list,
                            bool targets, uint32_t width, NavMediaLookup* media) {
  std::vector<uint32_t> order;
  if (!write_order(list, order)) return false;
  // Two separate loops are needed: a parent comes before its children in level order, so its child
  // tags can only be written once the later entries have their numbers. The name comes from the
  // place in the sorted order, not from the index in the list.
  for (size_t i = 0; i < order.size(); ++i)
    if (!add_entry(writer, index, list[order[i]],
                   entry_name(static_cast<uint32_t>(i), width, targets)))
      return false;
  for (uint32_t k : order)
    if (!write_entry_tags(writer, index, list[k], media)) return false;
  return true;
}

bool NCXBuilder::write_index(NavIndexWriter* writer, NavMediaLookup* media) {
  // A book without points is a success and writes nothing, even when targets were loaded. This is
  // tested before the writer, which may therefore be null in that case.
  if (points_.get_count() == 0) return true;
  if (!writer) return false;
  const int32_t index = writer->get_ncx_index();
  if (index < 0) return false;
  const uint32_t width = name_width();
  if (!write_list(*writer, index, points_, false, width, media)) return false;
  // Both lists go into the same index with one width. The points come first, and the "|" prefix
  // keeps the target names apart from theirs.
  return write_list(*writer, index, targets_, true, width, media);
}
