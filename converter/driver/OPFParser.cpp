// OPFParser: construction, loading, the sections, the spine's unlisted
// documents, the manifest's id index, hrefs and the book folder.
#include "converter/driver/OPFParser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <unordered_set>

#include "Foundation/Memory.h"
#include "Foundation/ParsedString.h"
#include "SystemUnix/FileSystem.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "Unicode/HrefPath.h"
#include "converter/driver/OPFText.h"

using namespace opf_text;

namespace {

constexpr uint32_t kNoNode = XmlParser::kNoNode;

// The package a reader built from nothing starts with.
constexpr const char* kDefaultPackage =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<package unique-identifier=\"uid\">"
    "<metadata><dc-metadata xmlns:dc=\"http://purl.org/dc/elements/1.0/\" "
    "xmlns:oebpackage=\"http://openebook.org/namespaces/oeb-package/1.0/\"></dc-metadata>"
    "<x-metadata></x-metadata></metadata>"
    "<manifest></manifest><spine></spine><tours></tours><guide></guide></package>";

// The whole media type must match, ASCII case aside, so a type outside these four, such as
// "image/svg+xml", never gets a spine entry from add_unlisted_documents.
bool is_content_type(std::string_view type) {
  return equals_nocase(type, "text/x-oeb1-document") || equals_nocase(type, "text/html") ||
         equals_nocase(type, "application/xhtml+xml") ||
         equals_nocase(type, "application/x-dtbook+xml");
}

}  // namespace

// The exclusion is pushed once, here, because reset leaves spine_exclusions_ alone: a reader that
// is reset and loaded again still keeps the navigation document out of the completed spine.
OPFParser::OPFParser() {
  AttributeValue nav;
  nav.name = String("properties");
  nav.value = String("nav");
  spine_exclusions_.push(nav);
  reset();
}

OPFParser::~OPFParser() = default;

void OPFParser::reset() {
  delete_all_nodes();
  code_page_ = -1;
  // For the section fields 0 means absent, while a failed node lookup elsewhere gives kNoNode; the
  // two must not be mixed in tests. locate_sections only writes the fields it finds, so without
  // this clearing a second load could keep node numbers of the old tree.
  manifest_ = spine_ = metadata_ = dc_metadata_ = x_metadata_ = guide_ = tours_ = package_ = 0;
  id_index_.empty();
  item_count_ = 0;
  next_item_number_ = 1;
  cached_item_ = 0;
  cached_n_ = kNoNode;
  cached_child_ = 0;
}

bool OPFParser::load(const String& path) {
  // An allocation refused on the way may have cut an item's attribute, left
  // an unlisted document out of the spine or made the path unreadable: such
  // a load fails with the memory error rather than give a package that is
  // not the file's.
  const RefusedAllocationWatch watch;
  // The steps run inside a lambda so that each early return still passes through
  // whole_or_recorded; the watch is made before it and therefore covers the copy of the path as
  // well.
  const auto read = [&] {
    package_path_ = path;
    package_path_.select_all();
    // A folder or a missing file is reported as unreadable before the text
    // loader tries to size it.
    struct stat info {};
    if (::stat(utf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      set_error(kErrLoad);
      return false;
    }
    code_page_ = XmlParser::load(path, PARSE_XML, String::ENC_NONE);
    if (!is_ok()) return false;
    locate_sections();
    // The spine is completed before the manifest is indexed, which works because the completion
    // reads attributes from the nodes and needs no id index. A missing section is only skipped
    // here; index_manifest then reports it.
    if (manifest_ != 0 && spine_ != 0) add_unlisted_documents();
    return index_manifest() && is_ok();
  };
  return whole_or_recorded(watch, read());
}

bool OPFParser::whole_or_recorded(const RefusedAllocationWatch& watch, bool ok) {
  // With no refused allocation the caller's result passes through unchanged. Otherwise the result
  // is false even if ok was true, and the memory error is raised unless it is already the current
  // one.
  if (!watch.any_refused()) return ok;
  if (get_error() != kErrMemory) set_error(kErrMemory);
  return false;
}

bool OPFParser::load_default_package() {
  reset();
  // Set by hand because this path does not go through XmlParser::load; id_entry and set_id_entry
  // convert ids to this code page, and save writes in it. The manifest is empty, so the index and
  // count left by reset already fit and index_manifest is not called.
  code_page_ = String::ENC_UTF8;
  ParsedString text(kDefaultPackage, String::ENC_UTF8);
  text.reset();
  set_mode(PARSE_XML);
  parse(text);
  locate_sections();
  return is_ok();
}

// ---- Element tests ----------------------------------------------------------------------

bool OPFParser::is_package_element(uint32_t node, const String& name) const {
  // The range test comes first, so kNoNode or a stale child number yields false instead of
  // reaching get_node.
  if (node >= nb_nodes() || !get_node(node).is_element()) return false;
  if (!has_local_name(node, name)) return false;
  // The name alone is not enough: a "metadata" element from a foreign vocabulary embedded in the
  // package has its own namespace URI and must not be taken for the section.
  const String url = get_node_namespace(node);
  if (url.is_empty()) return true;
  static const String opf(kOpfNamespace);
  static const String oeb(kOebPackageNamespace);
  return url == opf || url == oeb;
}

bool OPFParser::is_dc_element(uint32_t node) const {
  if (node >= nb_nodes() || !get_node(node).is_element()) return false;
  static const String dc("dc");
  // The prefix is accepted before any namespace is looked at, so "dc:title" counts even in a
  // package that never declares the prefix. Other prefixes need one of the two URIs.
  if (get_node_prefix(node) == dc) return true;
  const String url = get_node_namespace(node);
  if (url.is_empty()) return false;
  static const String dc11(kDcNamespace);
  static const String dc10(kOebDcNamespace);
  return url == dc11 || url == dc10;
}

bool OPFParser::is_spine_candidate(uint32_t item) const {
  for (uint32_t i = 0; i < spine_exclusions_.get_count(); ++i) {
    const AttributeValue& exclusion = spine_exclusions_[i];
    String value;
    // An item without the attribute is not touched by this exclusion; one matching exclusion is
    // enough to refuse the item.
    if (!find_attribute(item, exclusion.name, value, false)) continue;
    // A word list: "nav scripted" is the navigation document too.
    if (has_word(utf8(value), utf8(exclusion.value))) return false;
  }
  return true;
}

// ---- Sections ------------------------------------------------------------------------------

bool OPFParser::locate_sections() {
  struct Section {
    const char* name;
    uint32_t* field;
  };
  // This table and names run in parallel: entry k of one belongs to entry k of the other, and the
  // loop bound 8 is their length. Only names can be static, since the field pointers belong to
  // this object.
  const Section sections[] = {{"metadata", &metadata_},     {"dc-metadata", &dc_metadata_},
                              {"x-metadata", &x_metadata_}, {"spine", &spine_},
                              {"manifest", &manifest_},     {"guide", &guide_},
                              {"tours", &tours_},           {"package", &package_}};
  static const String names[] = {String("metadata"), String("dc-metadata"), String("x-metadata"),
                                 String("spine"),    String("manifest"),    String("guide"),
                                 String("tours"),    String("package")};
  const uint32_t count = nb_nodes();
  for (uint32_t n = 0; n < count; ++n) {
    if (!get_node(n).is_element()) continue;
    for (uint32_t k = 0; k < 8; ++k) {
      // The scan covers the whole tree and does not stop at the first hit, so when a section name
      // occurs twice the later node is the one recorded.
      if (is_package_element(n, names[k])) {
        *sections[k].field = n;
        break;
      }
    }
  }
  // EPUB 3 packages have no dc-metadata wrapper and put Dublin Core straight into metadata. One
  // such child, or a meta like property="dcterms:modified", makes metadata serve as the Dublin
  // Core section; without this index_manifest would refuse the package.
  if (dc_metadata_ != 0 || metadata_ == 0) return true;
  const XmlNode& meta = get_node(metadata_);
  static const String property("property");
  for (uint32_t i = 0; i < meta.nb_children(); ++i) {
    const uint32_t c = meta.child(i);
    if (c >= nb_nodes() || !get_node(c).is_element()) continue;
    String value;
    if (is_dc_element(c) ||
        (find_attribute(c, property, value, true) && starts_with_nocase(utf8(value), "dcterms"))) {
      dc_metadata_ = metadata_;
      break;
    }
  }
  return true;
}

void OPFParser::add_unlisted_documents() {
  if (manifest_ == 0 || spine_ == 0) return;
  static const String idref_name("idref");
  static const String id_name("id");
  static const String type_name("media-type");
  // The spine's idrefs, case-folded: one pass over the spine, so the whole
  // completion stays linear in manifest and spine.
  std::unordered_set<std::string> listed;
  const XmlNode& spine = get_node(spine_);
  for (uint32_t i = 0; i < spine.nb_children(); ++i) {
    String idref;
    if (find_attribute(spine.child(i), idref_name, idref, false)) listed.insert(fold(utf8(idref)));
  }
  // The count is taken once and the manifest node is fetched anew on each turn, so no node
  // reference is held while new_element adds nodes to the tree.
  const uint32_t count = get_node(manifest_).nb_children();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t item = get_node(manifest_).child(i);
    String type;
    find_attribute(item, type_name, type, false);
    if (!is_content_type(utf8(type))) continue;
    String id;
    find_attribute(item, id_name, id, false);
    // The insert both tests and records: it fails for an id the spine lists and for one met
    // earlier in this loop, so repeated ids add one itemref at most. Folding makes "Ch1" and "ch1"
    // the same id here, although the id index tells them apart.
    if (!listed.insert(fold(utf8(id))).second) continue;
    if (!is_spine_candidate(item)) continue;
    const uint32_t itemref = new_element(spine_, "itemref", false);
    if (itemref == kNoNode) return;
    set_attribute(itemref, idref_name, id, false);
  }
}

bool OPFParser::index_manifest() {
  if (manifest_ == 0) {
    set_error(kErrNoManifest);
    return false;
  }
  if (spine_ == 0) {
    set_error(kErrNoSpine);
    return false;
  }
  // This field may be the metadata node itself, through the fallback in locate_sections, so the
  // error means that neither form of Dublin Core metadata was found.
  if (dc_metadata_ == 0) {
    set_error(kErrNoDcMetadata);
    return false;
  }
  next_item_number_ = 1;
  static const String item_name("item");
  static const String id_name("id");
  Iterator it;
  for (uint32_t n = first_subnode(it, true, manifest_, XmlNode::NODE_ELEMENT); n != kNoNode;
       n = it.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    if (!is_package_element(n, item_name)) continue;
    String id;
    find_attribute(n, id_name, id, false);
    // An item the index cannot hold (memory, an id too long to store) would
    // be missing from every lookup by id.
    if (!id.is_ok() || !set_id_entry(id, n)) {
      set_error(kErrMemory);
      return false;
    }
    // The rest of the loop raises next_item_number_ above the numbers already used in ids of the
    // form "item" plus digits. "item12" gives 13, "ITEM 7" gives 8 if nothing higher was seen, and
    // "items5" is ignored because no digit follows the word and its blanks.
    const std::string bytes = utf8(id);
    if (!starts_with_nocase(bytes, "item")) continue;
    size_t k = 4;
    while (k < bytes.size() &&
           (bytes[k] == ' ' || bytes[k] == '\t' || bytes[k] == '\n' || bytes[k] == '\r'))
      ++k;
    int64_t number = 0;
    size_t digits = 0;
    for (; k < bytes.size() && bytes[k] >= '0' && bytes[k] <= '9'; ++k, ++digits) {
      // The 64-bit value cannot overflow: it is below INT32_MAX before each step, and the test
      // right after stops the growth. The largest number accepted is 2147483646, whose successor
      // still fits int32_t.
      number = number * 10 + (bytes[k] - '0');
      if (number >= INT32_MAX) break;  // beyond the int range: ignored
    }
    if (digits == 0 || number >= INT32_MAX) continue;
    if (number >= next_item_number_) next_item_number_ = static_cast<int32_t>(number + 1);
  }
  item_count_ = 0;
  // Entries are counted rather than elements, and those holding kNoNode, the mark of a removed
  // item, are left out.
  for (uint32_t e = 0; e < id_index_.get_count(); ++e)
    if (id_index_.get_value(e) != kNoNode) ++item_count_;
  // Forgets the last item-at result, which may refer to the manifest as it was before indexing;
  // get_cached_item answers kNoNode until the next successful lookup.
  cached_n_ = kNoNode;
  return true;
}

bool OPFParser::check_spine() {
  if (spine_ == 0) return true;
  static const String itemref_name("itemref");
  static const String idref_name("idref");
  Iterator it;
  for (uint32_t n = first_subnode(it, true, spine_, XmlNode::NODE_ELEMENT); n != kNoNode;
       n = it.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    if (!is_package_element(n, itemref_name)) continue;
    String idref;
    find_attribute(n, idref_name, idref, false);
    String href;
    String type;
    // The lookup is virtual, so an idref may also be satisfied by an item that a derived reader
    // supplies. The walk ends at the first unknown idref, and only that one is reported.
    if (get_item_by_id(idref, href, type)) continue;
    const int id = register_name(idref, PERSIST_SHORT);
    set_error(kErrBadIdref, static_cast<uint32_t>(id));
    return false;
  }
  return true;
}

void OPFParser::delete_element(uint32_t node) {
  delete_node(node, false);
}

void OPFParser::save(const String& path) {
  // Uses the code page the package was read in; a reader that has none, with code_page_ still -1,
  // writes UTF-8.
  const String::EEncoding encoding = code_page_ > 0 ? code_page_ : String::ENC_UTF8;
  write_file(path, 0, encoding, String());
}

// ---- The id index -----------------------------------------------------------------------------

uint32_t OPFParser::id_entry(const String& id) const {
  String key(id);
  // The index compares raw bytes, so the key must be brought to the same code page that
  // set_id_entry stored it in, or an accented id would not be found.
  if (code_page_ > 0 && key.get_encoding() != code_page_) key.convert(code_page_);
  const unsigned char* b = key.get_buffer();
  const uint32_t n = key.nb_bytes();
  static const unsigned char kEmpty = 0;
  return id_index_.find_step(b ? b : &kEmpty, n, id_index_.get_root());
}

bool OPFParser::set_id_entry(const String& id, uint32_t node) {
  String key(id);
  // An id that cannot be converted would be stored under other bytes.
  if (code_page_ > 0 && key.get_encoding() != code_page_ && !key.convert(code_page_)) return false;
  if (!key.is_ok()) return false;
  const unsigned char* b = key.get_buffer();
  static const unsigned char kEmpty = 0;
  // add answers true for failure (memory, an id too long to index).
  return id_index_.add(b ? b : &kEmpty, key.nb_bytes(), node).ok();
}

uint32_t OPFParser::find_manifest_item(const String& id) {
  const uint32_t entry = id_entry(id);
  if (entry == kNoNode) return kNoNode;
  // An entry may exist and still hold kNoNode, since removal marks it; callers see the same answer
  // as for an unknown id.
  return id_index_.get_value(entry);
}

// ---- Hrefs and the book folder --------------------------------------------------------------

void OPFParser::href_to_path(const String& stored, String& out) {
  if (!f_href_to_path(stored, out)) {
    // Escapes that make no UTF-8 path: the href stays as written, which
    // names no file outside the book either.
    out = stored;
    out.select_all();
  }
}

void OPFParser::url_encode(const String& href, String& out) {
  f_url_string_code(href, out, true);
  out.select_all();
}

bool OPFParser::resolve_href(const String& href, String& out, const String* base_file) {
  if (locate_href(href, out, base_file)) return true;
  // The message carries a number, not text, so the href is registered as a name first. This
  // changes the reader's state, which is why the const locate_href leaves the report to its
  // caller.
  const int id = register_name(href, PERSIST_SHORT);
  set_warning(kWarnOutsideBook, static_cast<uint32_t>(id));
  return false;
}

bool OPFParser::locate_href(const String& href, String& out, const String* base_file) const {
  const std::string path = utf8(href);
  if (starts_with_nocase(path, "http:")) {
    out = href;
    out.select_all();
    return true;
  }
  std::string package = utf8(package_path_);
  if (package.empty() || package[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd))) package = std::string(cwd) + "/" + package;
  }
  // base and folder play different parts: base is where a relative href starts, folder is what the
  // result must stay in. With the package in /books/a/ and base_file /books/a/text/c1.html,
  // "../img/p.png" becomes /books/a/img/p.png and is accepted although it climbs.
  std::string base = base_file ? utf8(*base_file) : package;
  if (base.empty() || base[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd))) base = std::string(cwd) + "/" + base;
  }
  std::string folder;
  if (!book_folder_.is_empty()) {
    folder = utf8(book_folder_);
    if (folder[0] != '/') {
      char cwd[PATH_MAX];
      if (getcwd(cwd, sizeof(cwd))) folder = std::string(cwd) + "/" + folder;
    }
  } else {
    folder = package.substr(0, package.rfind('/') + 1);
  }
  FilenameString canon_folder(from_utf8(folder));
  canon_folder.canonize_path();
  folder = utf8(canon_folder);
  // The closing slash makes the prefix test below respect folder names: with "/books/a" alone,
  // "/books/ab/x.html" would pass as inside.
  if (folder.empty() || folder.back() != '/') folder += '/';
  String resolved = from_utf8(path);
  bool inside = !path.empty() && path[0] != '/';
  if (inside) {
    FilenameString::absolutize(resolved, from_utf8(base), true);
    const std::string absolute = utf8(resolved);
    // The strict size comparison also refuses the folder itself; a result must name something
    // below it.
    inside = absolute.size() > folder.size() && absolute.compare(0, folder.size(), folder) == 0;
  }
  // On refusal out has not been written, so the caller's string keeps its former value.
  if (!inside) return false;
  // A name that differs from the file's only by its Unicode form (composed
  // or decomposed accents) names that file.
  String found;
  if (f_find_file_in_any_form(resolved, found) && utf8(found) != utf8(resolved)) resolved = found;
  out = resolved;
  out.select_all();
  return true;
}

uint32_t OPFParser::new_element(uint32_t parent, const char* name, bool empty) {
  const uint32_t n = hook_new_node(parent, String(name));
  if (n == kNoNode) return kNoNode;
  XmlNode& node = get_node(n);
  // These flags are set by hand because the node was made by an edit, not read from markup;
  // self_closed chooses between an empty element and one with an end tag.
  node.closed = true;
  node.self_closed = empty;
  return n;
}
