// Reading EPUB 3 navigation documents into navigation trees.
#include "converter/importers/Epub3Nav.h"

#include "Foundation/ParsedString.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "Unicode/HrefPath.h"
#include "converter/importers/ImportText.h"
#include "converter/importers/SourceCleaning.h"

using import_text::equals_nocase;
using import_text::from_utf8;
using import_text::utf8;

namespace {

constexpr int32_t kWarnLiIgnored = 30005;
constexpr int32_t kWarnCannotRead = 30006;
constexpr int32_t kWarnSpanWithoutList = 30007;
constexpr int32_t kWarnNoHref = 30008;
constexpr int32_t kWarnEmptyLink = 30009;
constexpr int32_t kWarnEmptySpan = 30010;
constexpr int32_t kWarnSpanListEmpty = 30011;
constexpr int32_t kWarnNoToc = 30012;
constexpr int32_t kWarnBadNav = 30013;
constexpr int32_t kWarnNoLandmarkType = 30014;
// The one loader result for which load gives a warning; other non-zero codes make it fail without
// one.
constexpr int32_t kLoadCannotRead = 3011;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Runs of blanks become one space; the ends are trimmed.
std::string fold_blanks(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (is_blank(c)) {
      blank = true;
      continue;
    }
    // A blank is written only once another character follows, so trailing blanks never reach the
    // output, and leading ones are dropped because out is still empty. " a \n b " becomes "a b".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// The path an href names, absolute and canonical (fragment cut off); empty
// when it cannot be decoded.
std::string absolute_target(const String& href, const String& base) {
  std::string text = utf8(href);
  const size_t hash = text.find('#');
  // The fragment is cut before decoding, so that an escaped "#" inside a file name is not taken
  // for the start of a fragment.
  if (hash != std::string::npos) text.resize(hash);
  String decoded;
  if (!f_href_to_path(from_utf8(text), decoded)) return std::string();
  FilenameString path(decoded);
  FilenameString::absolutize(path, base, true);
  path.canonize_path();
  return utf8(path);
}

}  // namespace

// ---- Plain loader ----------------------------------------------------------------------------

int32_t PlainNavFileLoader::load_html_file(const String& path, String& text, int32_t code_page) {
  ParsedString bytes;
  // A file that cannot be loaded is reported through the return value alone, so the string's own
  // errors are off during the load.
  bytes.disable_errors();
  if (!bytes.load(path)) return kLoadCannotRead;
  bytes.enable_errors();
  XmlParser::find_encoding(bytes, XmlParser::MEDIA_MARKUP);
  bytes.select_all();
  text = bytes;
  text.select_all();
  CleanerContext context;
  if (!f_check_encoding(context, text, code_page)) {
    const int32_t code = text.get_error() ? text.get_error() : context.error.get_error();
    // The fallback code makes sure that a failed check is never returned as 0, which load reads as
    // success.
    return code ? code : 21015;
  }
  return 0;
}

// ---- Epub3Nav
// ------------------------------------------------------------------------------------

int32_t Epub3Nav::nav_type_of(const String& value) {
  // The trimmed value is compared as a whole: a list of types such as "toc landmarks" counts as
  // kNavTypeOther.
  const std::string whole = utf8(value);
  const std::string_view text = import_text::trim_blanks(whole);
  if (equals_nocase(text, "toc")) return kNavTypeToc;
  if (equals_nocase(text, "landmarks")) return kNavTypeLandmarks;
  return kNavTypeOther;
}

void Epub3Nav::warn(int32_t code, uint32_t line) {
  const int id = Error::register_name(document_path_, Error::PERSIST_SHORT);
  set_warning(code, static_cast<uint32_t>(id), line);
}

// Takes any node number, including the -1 of first_child, and answers kNoValue for those outside
// the document.
uint32_t Epub3Nav::line_of(int32_t node) const {
  if (node < 0 || static_cast<uint32_t>(node) >= document_.nb_nodes()) return Error::kNoValue;
  return document_.get_node(static_cast<uint32_t>(node)).line;
}

bool Epub3Nav::load(const String& path, int32_t code_page) {
  document_path_ = path;
  document_path_.select_all();
  PlainNavFileLoader plain;
  // A loader that has been set takes precedence; the plain one lives only for this call.
  NavFileLoader& loader = loader_ ? *loader_ : plain;
  String text;
  const int32_t code = loader.load_html_file(path, text, code_page);
  if (code == kLoadCannotRead) {
    warn(kWarnCannotRead, Error::kNoValue);
    return false;
  }
  if (code != 0) return false;
  document_.reset();
  document_.set_mode(XmlParser::PARSE_XML);
  text.select_all();
  ParsedString parsed(text);
  parsed.reset();
  document_.parse(parsed);
  if (!document_.is_ok() || document_.nb_nodes() == 0) {
    warn(kWarnNoToc, Error::kNoValue);
    return false;
  }
  // build_nav_tree refuses to run until this is set.
  loaded_ = true;
  return true;
}

// Looks at direct children only: in an li whose link is wrapped in another element, the link is
// not found and the answer is -1.
int32_t Epub3Nav::first_child(uint32_t node, const char* name) const {
  const XmlNode& parent = document_.get_node(node);
  const String wanted(name);
  for (uint32_t i = 0; i < parent.nb_children(); ++i) {
    const uint32_t c = parent.child(i);
    if (c >= document_.nb_nodes() || !document_.get_node(c).is_element()) continue;
    if (document_.has_local_name(c, wanted)) return static_cast<int32_t>(c);
  }
  return -1;
}

uint32_t Epub3Nav::find_nav(uint32_t node, int32_t type) const {
  static const String nav_name("nav");
  static const String type_name("epub:type");
  // Depth first in document order, without recursion.
  std::vector<std::pair<uint32_t, uint32_t>> stack{{node, 0}};
  while (!stack.empty()) {
    auto& [current, next] = stack.back();
    const XmlNode& element = document_.get_node(current);
    if (next >= element.nb_children()) {
      stack.pop_back();
      continue;
    }
    // next is advanced before the push below, because emplace_back may move the stack's storage
    // and leave current and next dangling.
    const uint32_t c = element.child(next++);
    if (c >= document_.nb_nodes() || !document_.get_node(c).is_element()) continue;
    String value;
    if (document_.has_local_name(c, nav_name) &&
        document_.find_attribute(c, type_name, value, true) && nav_type_of(value) == type)
      return c;
    // A path through a tree cannot hold more nodes than the document has, so this bound cuts
    // nothing from a proper tree and only keeps the stack from growing without end.
    if (stack.size() < document_.nb_nodes()) stack.emplace_back(c, 0);
  }
  return XmlParser::kNoNode;
}

// Accepts a nav whose child elements are exactly one ol and at most one heading; text between them
// is not looked at. list is meaningful only when the answer is true.
bool Epub3Nav::find_nav_list(uint32_t nav, uint32_t& list) {
  const XmlNode& element = document_.get_node(nav);
  uint32_t headings = 0;
  uint32_t lists = 0;
  bool other = false;
  for (uint32_t i = 0; i < element.nb_children(); ++i) {
    const uint32_t c = element.child(i);
    if (c >= document_.nb_nodes() || !document_.get_node(c).is_element()) continue;
    const std::string name = utf8(XmlParser::local_name(document_.get_node(c).text));
    // Matches h1 to h6 in either case; "h7" counts as another element and makes the nav invalid.
    if (name.size() == 2 && (name[0] == 'h' || name[0] == 'H') && name[1] >= '1' && name[1] <= '6')
      ++headings;
    else if (equals_nocase(name, "hgroup"))
      ++headings;
    else if (equals_nocase(name, "ol")) {
      ++lists;
      list = c;
    } else
      other = true;
  }
  if (other || headings > 1 || lists != 1) {
    warn(kWarnBadNav, line_of(static_cast<int32_t>(nav)));
    return false;
  }
  return true;
}

bool Epub3Nav::build_nav_tree(int32_t type, NavTree& tree, const std::vector<String>& excluded) {
  if (!loaded_) return false;
  // Held in a member because is_excluded needs it deep inside the recursion of parse_list.
  excluded_ = excluded;
  const uint32_t nav = find_nav(0, type);
  // A document without a nav of this type is no failure: the tree simply stays as it was.
  if (nav == XmlParser::kNoNode) return true;
  uint32_t list = 0;
  if (!find_nav_list(nav, list)) return false;
  const bool ok = parse_list(list, tree, 0, 1);
  excluded_.clear();
  return ok;
}

// Adds one node per accepted li under parent and calls itself for nested lists. False at any level
// ends the whole build, but nodes pushed before that stay in the tree, so the caller should not
// use the tree after a failure.
bool Epub3Nav::parse_list(uint32_t list, NavTree& tree, int32_t parent, int32_t depth) {
  // Limits the recursion, whose depth is set by the input document.
  if (depth > kMaxNavDepth) {
    warn(kWarnNoToc, Error::kNoValue);
    return false;
  }
  static const String li_name("li");
  static const String href_name("href");
  const XmlNode& element = document_.get_node(list);
  for (uint32_t i = 0; i < element.nb_children(); ++i) {
    const uint32_t li = element.child(i);
    if (li >= document_.nb_nodes() || !document_.get_node(li).is_element() ||
        !document_.has_local_name(li, li_name))
      continue;
    int32_t a = first_child(li, "a");
    int32_t span = first_child(li, "span");
    int32_t ol = first_child(li, "ol");
    bool skip = false;
    // check_item may also change a, span and ol. When it answers true without skip, at least one
    // of a and span is valid, which the casts below rely on; with both present the link wins.
    if (!check_item(static_cast<int32_t>(li), a, span, ol, skip)) return false;
    if (skip) continue;
    NavItem item;
    if (a >= 0) {
      if (!get_label(static_cast<uint32_t>(a), item.label)) return false;
      if (!document_.find_attribute(static_cast<uint32_t>(a), href_name, item.href, false) ||
          item.href.is_empty()) {
        warn(kWarnNoHref, line_of(a));
        return false;
      }
      item.href.select_all();
    } else if (!get_label(static_cast<uint32_t>(span), item.label)) {
      return false;
    }
    if (!add_epub_type_specific_nav_item_params(item, a, span)) return false;
    // Stays 0 when push_nav_item leaves the item out.
    int32_t index = 0;
    if (!push_nav_item(tree, item, parent, index)) {
      warn(kWarnNoToc, Error::kNoValue);
      return false;
    }
    if (ol >= 0) {
      if (!parse_list(static_cast<uint32_t>(ol), tree, index, depth + 1)) return false;
      if (a < 0 && index > 0) {
        const NavTree::NodeInfo& node = tree.node(static_cast<uint32_t>(index));
        // The nested list may have produced no node, because its items were ignored or excluded;
        // the heading then has no target to take over.
        if (node.children.get_count() == 0) {
          warn(kWarnSpanListEmpty, line_of(span));
          return false;
        }
        // A heading without a link points where its first entry points.
        const int32_t first = node.children[0];
        String href = tree.node(static_cast<uint32_t>(first)).item.href;
        tree.node(static_cast<uint32_t>(index)).item.href = href;
      }
    }
  }
  return true;
}

bool Epub3Nav::check_item(int32_t li, int32_t& a, int32_t& span, int32_t& ol, bool& skip) {
  skip = false;
  // An item with neither link nor span is passed over together with any list nested in it, and the
  // build goes on. False, by contrast, ends the build.
  if (a < 0 && span < 0) {
    warn(kWarnLiIgnored, line_of(li));
    skip = true;
    return true;
  }
  if (span >= 0 && ol < 0) {
    warn(kWarnSpanWithoutList, line_of(span));
    return false;
  }
  return true;
}

// Hook for subclasses. Ordinary entries carry no type, so there is nothing to add here.
bool Epub3Nav::add_epub_type_specific_nav_item_params(NavItem&, int32_t, int32_t) {
  return true;
}

bool Epub3Nav::push_nav_item(NavTree& tree, const NavItem& item, int32_t parent, int32_t& index) {
  index = 0;
  // A heading still has an empty href at this point, since parse_list fills it in later, and so is
  // never excluded here. An excluded link counts as success, with index left at 0.
  if (!item.href.is_empty() && is_excluded(item.href)) return true;
  return tree.push_node(item, parent, index);
}

// Joins the text of all descendants in document order, with the same explicit stack as find_nav:
// "Chapter <b>1</b>" gives "Chapter 1". Blanks are kept as they are; get_label folds them.
void Epub3Nav::collect_text(uint32_t node, std::string& out) const {
  std::vector<std::pair<uint32_t, uint32_t>> stack{{node, 0}};
  while (!stack.empty()) {
    auto& [current, next] = stack.back();
    const XmlNode& element = document_.get_node(current);
    if (next >= element.nb_children()) {
      stack.pop_back();
      continue;
    }
    const uint32_t c = element.child(next++);
    if (c >= document_.nb_nodes()) continue;
    const XmlNode& child = document_.get_node(c);
    if (child.is_text()) {
      String decoded;
      // Text whose entities cannot be decoded is used as it stands.
      if (!f_html_entities_code(child.text, decoded, false)) decoded = child.text;
      decoded.select_all();
      out += utf8(decoded);
    } else if (child.is_element() && stack.size() < document_.nb_nodes()) {
      stack.emplace_back(c, 0);
    }
  }
}

bool Epub3Nav::get_label(uint32_t element, String& out) {
  std::string text;
  collect_text(element, text);
  text = fold_blanks(text);
  // Only a link may take its label from the title attribute, for example when it holds nothing but
  // an image. A span without text fails at once.
  if (text.empty() && document_.has_local_name(element, String("a"))) {
    String title;
    if (document_.find_attribute(element, String("title"), title, true)) {
      title.select_all();
      text = fold_blanks(utf8(title));
    }
    if (text.empty()) {
      warn(kWarnEmptyLink, line_of(static_cast<int32_t>(element)));
      return false;
    }
  }
  if (text.empty()) {
    warn(kWarnEmptySpan, line_of(static_cast<int32_t>(element)));
    return false;
  }
  out = from_utf8(text);
  return true;
}

// Compares files, not places in them: the fragment is dropped, so excluding a document excludes
// every entry that points into it. The excluded paths are made canonical but not absolute here, so
// they have to be absolute already.
bool Epub3Nav::is_excluded(const String& href) const {
  if (excluded_.empty()) return false;
  const std::string target = absolute_target(href, document_path_);
  // An href that cannot be decoded matches nothing and stays in the tree.
  if (target.empty()) return false;
  for (const String& path : excluded_) {
    if (path.is_empty()) continue;
    FilenameString canonical(path);
    canonical.canonize_path();
    if (equals_nocase(utf8(canonical), target)) return true;
  }
  return false;
}

// ---- Landmarks ----------------------------------------------------------------------------------

bool Epub3NavLandmarksParser::check_item(int32_t li, int32_t& a, int32_t& span, int32_t& ol,
                                         bool& skip) {
  skip = false;
  if (a < 0) {
    warn(kWarnLiIgnored, line_of(li));
    skip = true;
    return true;
  }
  // Clearing both makes parse_list treat the item as a plain link: landmarks stay a flat list and
  // a nested ol is not read.
  span = -1;
  ol = -1;
  return true;
}

bool Epub3NavLandmarksParser::add_epub_type_specific_nav_item_params(NavItem& item, int32_t a,
                                                                     int32_t) {
  // a is valid here because check_item skips items without a link. A landmark without a type ends
  // the build instead of being passed over.
  if (!document_.find_attribute(static_cast<uint32_t>(a), String("epub:type"), item.type, false) ||
      item.type.is_empty()) {
    warn(kWarnNoLandmarkType, line_of(a));
    return false;
  }
  item.type.select_all();
  return true;
}

// Adds one node for each word of the type, all with the same label and href: "bodymatter TOC"
// gives a node "bodymatter" and a node "toc". index ends up at the last node added, and stays
// unchanged if there is none.
bool Epub3NavLandmarksParser::push_nav_item(NavTree& tree, const NavItem& item, int32_t parent,
                                            int32_t& index) {
  if (is_excluded(item.href)) return true;
  const std::string words = utf8(item.type);
  size_t start = 0;
  // After the last word start becomes size + 1, which ends the loop. Doubled spaces yield empty
  // words, which are skipped below.
  while (start <= words.size()) {
    size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    std::string word(import_text::trim_blanks(std::string_view(words).substr(start, end - start)));
    for (char& c : word)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (!word.empty()) {
      NavItem node;
      node.label = item.label;
      node.href = item.href;
      node.type = from_utf8(word);
      if (!tree.push_node(node, parent, index)) return false;
    }
    start = end + 1;
  }
  return true;
}
