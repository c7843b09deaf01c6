// OPFParser: manifest, spine and guide.
#include <string>

#include "Foundation/Memory.h"
#include "TavoFormat/MediaTypes.h"
#include "Unicode/FilenameString.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/OPFText.h"

using namespace opf_text;

namespace {

// Besides "not found", this value serves as the position that means the end of the list when it is
// passed to relink_node.
constexpr uint32_t kNoNode = XmlParser::kNoNode;

// Each of these names is built on the first call and shared by reference afterwards, so the
// attribute lookups in the loops below do not build a String every time.
const String& str_id() {
  static const String s("id");
  return s;
}
const String& str_href() {
  static const String s("href");
  return s;
}
const String& str_media_type() {
  static const String s("media-type");
  return s;
}
const String& str_item() {
  static const String s("item");
  return s;
}
const String& str_itemref() {
  static const String s("itemref");
  return s;
}
const String& str_idref() {
  static const String s("idref");
  return s;
}
const String& str_type() {
  static const String s("type");
  return s;
}
const String& str_reference() {
  static const String s("reference");
  return s;
}

}  // namespace

// ---- Manifest slots -------------------------------------------------------------------------

bool OPFParser::get_item_by_id(const String& id, String& href, String& media_type) {
  // Goes through the id index, not the manifest's children. An unknown id leaves href and
  // media_type untouched; an item that lacks either attribute still answers true.
  const uint32_t item = find_manifest_item(id);
  if (item == kNoNode) return false;
  href.reuse();
  media_type.reuse();
  String stored;
  find_attribute(item, str_href(), stored, false);
  // Stored hrefs are URL-encoded, as add_manifest_item writes them, so they are turned into a path
  // before they are handed out.
  href_to_path(stored, href);
  find_attribute(item, str_media_type(), media_type, false);
  return true;
}

bool OPFParser::get_item_at(uint32_t n, String& id, String& href, String& media_type) {
  if (manifest_ == 0 || n == kNoNode) return false;
  const XmlNode& manifest = get_node(manifest_);
  const uint32_t children = manifest.nb_children();
  uint32_t start = 0;
  uint32_t count = 0;
  // Resumes at the item found last, which makes a walk over n = 0, 1, 2... pass the manifest about
  // once instead of once per item. The node at the cached position must still be the cached one;
  // otherwise the scan starts again at child 0.
  if (n >= cached_n_ && cached_child_ < children && manifest.child(cached_child_) == cached_item_) {
    start = cached_child_;
    count = cached_n_;
  }
  if (children == 0) return false;
  for (uint32_t i = start; i < children; ++i) {
    const uint32_t c = manifest.child(i);
    if (!is_package_element(c, str_item())) continue;
    String type;
    if (!find_attribute(c, str_media_type(), type, false) || type.is_empty()) continue;
    // count is the number of items already passed. If item 4 was found at child 9, a request for
    // item 5 starts there with count 4: child 9 raises it to 5, and the next item with a media
    // type is the answer.
    if (count < n) {
      ++count;
      continue;
    }
    String stored;
    href.reuse();
    find_attribute(c, str_href(), stored, false);
    href_to_path(stored, href);
    id.reuse();
    find_attribute(c, str_id(), id, false);
    media_type = type;
    // Position, child index and node are stored together, because the test above needs all three
    // to describe the same item.
    cached_n_ = n;
    cached_child_ = i;
    cached_item_ = c;
    return true;
  }
  return false;
}

int32_t OPFParser::count_items() {
  // The items get_item_at walks: the manifest's item children with a media
  // type. Counted by the same test get_item_at makes (package elements
  // only), so that positions 0 to count - 1 always find an item.
  if (manifest_ == 0) return 0;
  const XmlNode& manifest = get_node(manifest_);
  int32_t count = 0;
  for (uint32_t i = 0; i < manifest.nb_children(); ++i) {
    const uint32_t c = manifest.child(i);
    if (!is_package_element(c, str_item())) continue;
    String type;
    if (find_attribute(c, str_media_type(), type, false) && !type.is_empty()) ++count;
  }
  return count;
}

// ---- Manifest queries --------------------------------------------------------------------------

uint32_t OPFParser::find_item_by_type(const String& type, String& media_type, String& href) {
  if (manifest_ == 0) return kNoNode;
  Iterator it;
  for (uint32_t n = first_subnode(it, true, manifest_, XmlNode::NODE_ELEMENT); n != kNoNode;
       n = it.get_next_node(true, XmlNode::NODE_ELEMENT)) {
    if (!is_package_element(n, str_item())) continue;
    String value;
    // Compares the item's "type" attribute, which is a different attribute from its "media-type".
    // The outputs are written for a match only.
    if (!find_attribute(n, str_type(), value, false) || !(value == type)) continue;
    media_type.reuse();
    find_attribute(n, str_media_type(), media_type, false);
    String stored;
    find_attribute(n, str_href(), stored, false);
    href.reuse();
    href_to_path(stored, href);
    return n;
  }
  return kNoNode;
}

void OPFParser::find_items_with_attribute(const String& name, const String& value,
                                          CombStorage<uint32_t>& out) {
  if (manifest_ == 0) return;
  // The stored value is trimmed and compared without regard to case, while the wanted value is
  // taken as given, so callers pass it without blanks around it. Matches are appended to out in
  // manifest order.
  const std::string wanted = utf8(value);
  const XmlNode& manifest = get_node(manifest_);
  for (uint32_t i = 0; i < manifest.nb_children(); ++i) {
    const uint32_t c = manifest.child(i);
    if (c >= nb_nodes() || !get_node(c).is_element() || !has_local_name(c, str_item())) continue;
    String stored;
    if (!find_attribute(c, name, stored, false)) continue;
    // The whole value: "cover-image svg" is not "cover-image".
    if (equals_nocase(trim(utf8(stored)), wanted)) out.push(c);
  }
}

bool OPFParser::get_cover_image_href(String& href) {
  CombStorage<uint32_t> items;
  find_items_with_attribute(String("properties"), String("cover-image"), items);
  if (items.get_count() == 0) return false;
  href.reuse();
  // The first match in manifest order wins. The href is handed out as the manifest stores it,
  // without the href_to_path step that get_nav_href makes.
  find_attribute(items[0], str_href(), href, false);
  href.select_all();
  return true;
}

bool OPFParser::get_nav_href(String& href) {
  // The properties of an item are a word list: the navigation document
  // often is "nav scripted" as well, and is the navigation document all
  // the same.
  CombStorage<uint32_t> items;
  if (manifest_ != 0) {
    const XmlNode& manifest = get_node(manifest_);
    for (uint32_t i = 0; i < manifest.nb_children(); ++i) {
      const uint32_t c = manifest.child(i);
      if (c >= nb_nodes() || !get_node(c).is_element() || !has_local_name(c, str_item())) continue;
      String stored;
      if (find_attribute(c, String("properties"), stored, false) && has_word(utf8(stored), "nav"))
        items.push(c);
    }
  }
  if (items.get_count() == 0) return false;
  String stored;
  find_attribute(items[0], str_href(), stored, false);
  href.reuse();
  href_to_path(stored, href);
  // Several navigation documents are not a failure: the first in manifest order is used, and the
  // warning carries the name of that one.
  if (items.get_count() > 1) {
    const int id = register_name(href, PERSIST_SHORT);
    set_warning(kWarnSeveralNavs, static_cast<uint32_t>(id));
  }
  return true;
}

template <typename Keep>
void OPFParser::collect_item_paths(CombStorage<String>& paths, CombStorage<String>* media_types,
                                   Keep keep) {
  // paths starts empty, but media_types is just appended to, so the caller passes an empty one if
  // entry i of both lists is to describe the same item.
  paths.empty();
  const int32_t count = count_items();
  for (int32_t n = 0; n < count; ++n) {
    String id;
    String href;
    String type;
    if (!get_item_at(static_cast<uint32_t>(n), id, href, type)) continue;
    const std::string media = utf8(type);
    // keep sees the media type as the manifest writes it; each filter has to deal with letter case
    // and blanks itself.
    if (!keep(media)) continue;
    const std::string path(trim(utf8(href)));
    if (path.empty()) continue;
    String resolved;
    // A path outside the book is reported by resolve_href and skipped.
    if (!resolve_href(from_utf8(path), resolved)) continue;
    paths.push(resolved);
    if (media_types) media_types->push(type);
  }
}

void OPFParser::get_asp_files(CombStorage<String>& paths) {
  collect_item_paths(paths, nullptr,
                     [](const std::string& type) { return equals_nocase(type, "text/asp"); });
}

// Takes what is neither text nor application data: "image/png" and "audio/mpeg" are listed,
// "text/css" and "application/xhtml+xml" are not. The blank test drops a media type made of
// blanks, which get_item_at lets through as not empty.
void OPFParser::get_resource_files(CombStorage<String>& paths, CombStorage<String>& media_types) {
  collect_item_paths(paths, &media_types, [](const std::string& type) {
    return !trim(type).empty() && !starts_with_nocase(type, "text/") &&
           !starts_with_nocase(type, "application/");
  });
}

void OPFParser::get_font_files(CombStorage<String>& paths) {
  paths.empty();
  const int32_t count = count_items();
  for (int32_t n = 0; n < count; ++n) {
    String id;
    String href;
    String type;
    if (!get_item_at(static_cast<uint32_t>(n), id, href, type)) continue;
    const std::string path(trim(utf8(href)));
    if (path.empty()) continue;
    // A TrueType or OpenType name, or a font media type on a name that the
    // font records compress (any name they do not know).
    FilenameString suffix(from_utf8(path));
    suffix.select_suffix(false);
    const String extension(suffix);
    const MediaFileUtils::EType font = MediaFileUtils::get_enum_in_font_types(extension);
    std::string media = utf8(type);
    // Lowered in place because the searches below compare exact bytes. ASCII letters are enough
    // for the two words looked for.
    for (char& c : media)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool font_type =
        media.find("font") != std::string::npos || media.find("opentype") != std::string::npos;
    // A TrueType or OpenType suffix is enough by itself, whatever the media type says. For other
    // suffixes both the media type and the suffix test have to agree.
    if (font != EOT_FONT_TTF && font != EOT_FONT_OTF &&
        !(font_type && MediaFileUtils::is_compressable_font_file(extension)))
      continue;
    String located;
    if (locate_href(from_utf8(path), located)) paths.push(located);
  }
}

bool OPFParser::get_audio_tour(CombStorage<SAudioTourItem>& out) {
  uint32_t pos = 0;
  String href;
  String type;
  String idref;
  // Walks the spine and not the manifest, so the records come in reading order and an item that
  // two itemrefs name is listed twice.
  while (get_next_spine_item(pos, href, type, &idref, nullptr)) {
    if (!starts_with_nocase(utf8(type), "audio/")) continue;
    SAudioTourItem record;
    record.href = href;
    const uint32_t item = find_manifest_item(idref);
    // An item without a title attribute is shown under a name taken from its file.
    if (item == kNoNode || !find_attribute(item, String("title"), record.title, true)) {
      FilenameString name(href);
      name.select_filename(false, false);
      record.title = name;
    }
    record.title.select_all();
    out.push(record);
  }
  return out.get_count() > 0;
}

void OPFParser::get_child_documents(Storage_d<SChildDocs>& out, bool keep_href) {
  // Collects the manifest items whose "type" attribute marks them as child documents, in manifest
  // order. Records are appended after those already in out.
  if (manifest_ == 0) return;
  const XmlNode& manifest = get_node(manifest_);
  for (uint32_t i = 0; i < manifest.nb_children(); ++i) {
    const uint32_t c = manifest.child(i);
    if (c >= nb_nodes() || !get_node(c).is_element() || !has_local_name(c, str_item())) continue;
    String type;
    if (!find_attribute(c, str_type(), type, false)) continue;
    const std::string t = utf8(type);
    const bool independent = equals_nocase(t, "qlv-special-indep-child");
    if (!independent && !equals_nocase(t, "qlv-special-child")) continue;
    String stored;
    if (!find_attribute(c, str_href(), stored, false)) continue;
    SChildDocs record;
    href_to_path(stored, record.href);
    if (!keep_href) {
      // Without keep_href the record names the built book instead of its source: "part/one.opf"
      // becomes "part/one.tavo". An href without a dot stays as it is.
      std::string h = utf8(record.href);
      const size_t dot = h.rfind('.');
      if (dot != std::string::npos) record.href = from_utf8(h.substr(0, dot + 1) + "tavo");
    }
    String dest;
    if (find_attribute(c, String("destdir"), dest, false)) {
      std::string d = utf8(dest);
      // One closing "/" is dropped, so "docs/" and "docs" give the same destination. The default
      // "subdocs" applies when the attribute is missing, not when it is there and empty.
      if (!d.empty() && d.back() == '/') d.pop_back();
      record.destination = from_utf8(d);
    } else {
      record.destination = String("subdocs");
    }
    record.independent = independent;
    // Writing at the index equal to the element count appends the record.
    out[out.nb_elem()] = record;
  }
}

bool OPFParser::is_ui_manifest_item(uint32_t item) const {
  String value;
  // The presence of ui-item-type is what counts here; its value is not looked at.
  if (!find_attribute(item, String("ui-item-type"), value, false)) return false;
  String type;
  if (!find_attribute(item, str_media_type(), type, false)) return false;
  return type.compare(String("text/x-qlv-manifest-item"), false, true);
}

bool OPFParser::get_id(uint32_t node, String& out) const {
  return find_attribute(node, str_id(), out, false);
}

bool OPFParser::get_idref(uint32_t node, String& out) const {
  return find_attribute(node, str_idref(), out, false);
}

// ---- Manifest edits
// ------------------------------------------------------------------------------

uint32_t OPFParser::add_manifest_item(const String& id, const String& href,
                                      const String& media_type) {
  // Returns the new item's node, or kNoNode when there is no manifest, when the given id is
  // already in use, or when a step fails. An empty id asks for one to be chosen.
  if (manifest_ == 0) return kNoNode;
  if (!id.is_empty() && find_manifest_item(id) != kNoNode) return kNoNode;
  const uint32_t item = new_element(manifest_, "item", false);
  if (item == kNoNode) return kNoNode;
  String chosen;
  bool ok = true;
  // A removal keeps the id in the index with kNoNode as its value, so more entries than items
  // means that a removed id may be free. With 5 entries and 4 items, the search below looks for
  // that entry.
  if (id.is_empty() && id_index_.get_count() > static_cast<uint32_t>(item_count_)) {
    // Reuse the first removed entry, in entry order.
    for (uint32_t e = 0; e < id_index_.get_count(); ++e) {
      if (id_index_.get_value(e) != kNoNode) continue;
      uint32_t length = 0;
      const unsigned char* bytes = id_index_.get_string(e, length);
      // Index keys are bytes in the package's code page, or in UTF-8 when no code page is set, so
      // they have to be converted back into a String.
      chosen.copy(bytes, length, code_page_ > 0 ? code_page_ : String::ENC_UTF8);
      chosen.select_all();
      break;
    }
  }
  // No removed id was found, so a numbered one is made: with next_item_number_ at 7 the id is
  // "item7" and the counter moves on to 8.
  if (id.is_empty() && chosen.is_empty()) {
    chosen = String("item");
    chosen.cat_num(static_cast<uint32_t>(next_item_number_), 10);
    chosen.select_all();
    ++next_item_number_;
  } else if (!id.is_empty()) {
    chosen = id;
    chosen.select_all();
  }
  // Each step runs only if the one before succeeded, so a single test of ok below covers them all.
  ok = set_id_entry(chosen, item);
  ok = ok && set_attribute(item, str_id(), chosen, false);
  ok = ok && set_attribute(item, str_media_type(), media_type, false);
  // An empty href leaves the attribute out instead of writing an empty one.
  if (ok && !href.is_empty()) {
    String encoded;
    url_encode(href, encoded);
    ok = set_attribute(item, str_href(), encoded, false);
  }
  if (!ok) {
    (void)set_id_entry(chosen, kNoNode);  // already failing
    // The id entry is put back to kNoNode before the node goes, so that the index does not name a
    // deleted node. item_count_ has not been raised yet and needs no correction.
    delete_node(item, false);
    return kNoNode;
  }
  ++item_count_;
  return item;
}

// Itemrefs in the spine that name the id are not looked for here; remove_spine_item takes those
// out, one per call.
bool OPFParser::remove_manifest_item(const String& id) {
  const uint32_t item = find_manifest_item(id);
  if (item == kNoNode) return false;
  // A removal the index cannot record would leave the id naming a deleted node.
  if (!set_id_entry(id, kNoNode)) return false;
  delete_node(item, false);
  --item_count_;
  return true;
}

bool OPFParser::set_item_build_info(uint32_t item, const String& href, const String& media_type,
                                    const String& title, const String& plugin_id,
                                    const String& stylesheet, const String& output) {
  if (item >= nb_nodes() || !get_node(item).is_element()) return false;
  const RefusedAllocationWatch watch;
  String encoded;
  url_encode(href, encoded);
  // An item may keep its source in an "input" child. If it has one, the href is written there and
  // the item's own href is left alone.
  const uint32_t input = find_node(item, String("input"), 0);
  // Every attribute is tried; an attribute that could not be set makes the
  // answer false (the memory error is on the reader).
  bool ok = set_attribute(input != kNoNode ? input : item, str_href(), encoded, false);
  // The call stands before "&& ok" on purpose: the other way round, an earlier failure would skip
  // it.
  ok = set_attribute(item, str_media_type(), media_type, false) && ok;
  // Here and for the plug-in id, an empty value removes the attribute, so a value from an earlier
  // build does not stay behind.
  if (title.is_empty())
    remove_attribute(item, String("title"));
  else
    ok = set_attribute(item, String("title"), title, true) && ok;
  if (plugin_id.is_empty())
    remove_attribute(item, String("plugin-id"));
  else
    ok = set_attribute(item, String("plugin-id"), plugin_id, true) && ok;
  const uint32_t sheet = find_node(item, String("stylesheet"), 0);
  if (stylesheet.is_empty()) {
    remove_attribute(item, String("stylesheet"));
    // The sheet may be named by a child element or by an attribute of the item; clearing it
    // handles both.
    if (sheet != kNoNode) {
      remove_attribute(sheet, str_href());
      // Attributes count as children, so a count of 0 means that nothing but the href was there.
      // An element that still holds something else is kept.
      if (get_node(sheet).nb_children() == 0) delete_node(sheet, false);
    }
  } else {
    ok = set_attribute(sheet != kNoNode ? sheet : item,
                       sheet != kNoNode ? str_href() : String("stylesheet"), stylesheet, true) &&
         ok;
  }
  uint32_t out = find_node(item, String("output"), 0);
  if (output.is_empty()) {
    if (out != kNoNode) {
      remove_attribute(out, str_href());
      if (get_node(out).nb_children() == 0) delete_node(out, false);
    }
  } else {
    String coded;
    url_encode(output, coded);
    // Unlike input and stylesheet, the output has no attribute form on the item: a missing child
    // element is created.
    if (out == kNoNode) out = new_element(item, "output", true);
    if (out == kNoNode) return whole_or_recorded(watch, false);
    ok = set_attribute(out, str_href(), coded, true) && ok;
  }
  return whole_or_recorded(watch, ok);
}

// ---- Spine
// -----------------------------------------------------------------------------------------

bool OPFParser::get_next_spine_item(uint32_t& pos, String& href, String& media_type, String* idref,
                                    String* linear) {
  // pos is an index into the spine's children, not a count of itemrefs; start at 0 and pass it
  // back unchanged. Editing the spine between two calls shifts what it points at.
  if (spine_ == 0 || manifest_ == 0) return false;
  const XmlNode& spine = get_node(spine_);
  const uint32_t children = spine.nb_children();
  while (pos < children && !is_package_element(spine.child(pos), str_itemref())) ++pos;
  if (pos >= children) return false;
  const uint32_t itemref = spine.child(pos);
  String id;
  find_attribute(itemref, str_idref(), id, false);
  // idref and linear may be null. They are filled before the manifest lookup, so they are valid
  // even if that lookup fails.
  if (idref) *idref = id;
  if (linear) {
    linear->reuse();
    find_attribute(itemref, String("linear"), *linear, false);
  }
  // Moved on before the lookup. False can mean the end of the spine or an idref without a manifest
  // item; in the second case another call goes on with the next itemref.
  ++pos;
  return get_item_by_id(id, href, media_type);
}

// Counts itemrefs whether or not their idref names an existing item, so it can be higher than the
// number of items that can be loaded.
int32_t OPFParser::count_spine_items() {
  if (spine_ == 0 || manifest_ == 0) return 0;
  const XmlNode& spine = get_node(spine_);
  int32_t count = 0;
  for (uint32_t i = 0; i < spine.nb_children(); ++i)
    if (is_package_element(spine.child(i), str_itemref())) ++count;
  return count;
}

// The same idref may occur more than once in the spine; last chooses between its first and its
// last itemref. Callers differ in which one they ask for.
uint32_t OPFParser::spine_itemref(const String& idref, bool last) const {
  if (spine_ == 0) return kNoNode;
  const XmlNode& spine = get_node(spine_);
  uint32_t found = kNoNode;
  for (uint32_t i = 0; i < spine.nb_children(); ++i) {
    const uint32_t c = spine.child(i);
    if (!is_package_element(c, str_itemref())) continue;
    String value;
    if (!find_attribute(c, str_idref(), value, false) || !(value == idref)) continue;
    found = c;
    if (!last) break;
  }
  return found;
}

bool OPFParser::move_spine_item_to_end(const String& idref) {
  // Takes the first itemref with this idref, whereas move_spine_item_before takes the last.
  const uint32_t itemref = spine_itemref(idref, false);
  if (itemref == kNoNode) return false;
  relink_node(itemref, spine_, kNoNode);
  return true;
}

bool OPFParser::remove_spine_item(const String& idref) {
  const uint32_t itemref = spine_itemref(idref, false);
  if (itemref == kNoNode) return false;
  delete_node(itemref, false);
  return true;
}

bool OPFParser::move_spine_item_before(const String& idref, const String* before) {
  if (spine_ == 0) return false;
  const uint32_t itemref = spine_itemref(idref, true);
  if (itemref == kNoNode) return false;
  if (!before) {
    relink_node(itemref, spine_, kNoNode);
    return true;
  }
  const uint32_t target = spine_itemref(*before, true);
  if (target == kNoNode) return false;
  // Must come before the unlink: an itemref taken out of the list could no longer be found as its
  // own target.
  if (target == itemref) return true;
  // The target's position once the moved itemref has left the list.
  unlink(spine_, itemref);
  const XmlNode& spine = get_node(spine_);
  // With A, B, C and A moved before C, the list is B, C after the unlink and C is at 1, which
  // gives B, A, C. The position from before the unlink, 2, would give B, C, A.
  uint32_t position = 0;
  while (position < spine.nb_children() && spine.child(position) != target) ++position;
  XmlNode& s = get_node(spine_);
  if (!s.children.insert_at(position, itemref)) return false;
  // insert_at changes just the child list, so the link back to the spine is set by hand.
  get_node(itemref).parent = spine_;
  return true;
}

bool OPFParser::insert_spine_item(const String& idref, uint32_t pos) {
  if (spine_ == 0) return false;
  const uint32_t itemref = new_element(spine_, "itemref", true);
  if (itemref == kNoNode) return false;
  // kNoNode leaves the itemref where new_element put it; any other pos moves it to that place
  // among the spine's children.
  if (pos != kNoNode) relink_node(itemref, spine_, pos);
  set_attribute(itemref, str_idref(), idref, false);
  // The answer is the reader's error state, not the result of set_attribute. Whether the manifest
  // has an item with this idref is not checked.
  return is_ok();
}

bool OPFParser::insert_spine_item_for(uint32_t item, uint32_t pos) {
  String id;
  // An item without an id cannot be named by an itemref, so nothing is inserted for it.
  if (!get_id(item, id)) return false;
  return insert_spine_item(id, pos);
}

// Moves an existing node, wherever it hangs now, and does not check that it is an itemref. The
// spine queries pass over a node of another kind.
bool OPFParser::move_into_spine(uint32_t node, uint32_t pos) {
  if (spine_ == 0) return false;
  relink_node(node, spine_, pos);
  return true;
}

bool OPFParser::get_spine_attribute(const String& name, String& value) {
  if (spine_ == 0 || manifest_ == 0) return false;
  return find_attribute(spine_, name, value, true);
}

// The spine attribute holds a manifest id, not a path: toc="ncx" leads to the item with id "ncx"
// and from there to its href. False when either the attribute or the item is missing.
bool OPFParser::get_spine_linked_href(String& href, const String& name) {
  String id;
  if (!get_spine_attribute(name, id)) return false;
  String type;
  return get_item_by_id(id, href, type);
}

bool OPFParser::get_toc_href(String& href) {
  return get_spine_linked_href(href, String("toc"));
}

bool OPFParser::get_page_map_href(String& href) {
  return get_spine_linked_href(href, String("page-map"));
}

// ---- Guide
// ---------------------------------------------------------------------------------------------

bool OPFParser::ensure_guide() {
  // Creates a guide without looking for an existing one, so callers test guide_ == 0 first;
  // otherwise the package would get a second guide and guide_ would leave the first.
  if (package_ == 0) return false;
  const uint32_t g = new_element(package_, "guide", false);
  if (g == kNoNode) return false;
  guide_ = g;
  return true;
}

uint32_t OPFParser::guide_reference(const String* type, uint32_t n) const {
  if (guide_ == 0) return kNoNode;
  const XmlNode& guide = get_node(guide_);
  uint32_t count = 0;
  for (uint32_t i = 0; i < guide.nb_children(); ++i) {
    const uint32_t c = guide.child(i);
    if (!is_package_element(c, str_reference())) continue;
    if (type) {
      String value;
      if (!find_attribute(c, str_type(), value, false) || !(value == *type)) continue;
    }
    // n counts from 0 among the references that passed the type test. With types cover, text,
    // text, n = 1 gives the third reference for "text" and the second for a null type.
    if (count++ == n) return c;
  }
  return kNoNode;
}

// Makes the same element test as guide_reference with a null type, so positions 0 to count - 1 all
// find a reference.
int32_t OPFParser::count_guide_references() {
  if (guide_ == 0) return 0;
  const XmlNode& guide = get_node(guide_);
  int32_t count = 0;
  for (uint32_t i = 0; i < guide.nb_children(); ++i)
    if (is_package_element(guide.child(i), str_reference())) ++count;
  return count;
}

bool OPFParser::get_guide_reference_at(uint32_t n, String& title, String& href, String& type,
                                       String& onclick) {
  // The outputs are reset before the lookup, so a false answer does not leave values from an
  // earlier reference in them. A missing attribute is no failure.
  title.reuse();
  href.reuse();
  type.reuse();
  onclick.reuse();
  const uint32_t r = guide_reference(nullptr, n);
  if (r == kNoNode) return false;
  find_attribute(r, String("title"), title, true);
  String stored;
  if (find_attribute(r, str_href(), stored, true)) href_to_path(stored, href);
  find_attribute(r, str_type(), type, true);
  find_attribute(r, String("onclick"), onclick, true);
  return true;
}

// n counts among the references of this type alone, unlike the position that
// get_guide_reference_at takes.
bool OPFParser::get_guide_reference(const String& type, String& title, String& href,
                                    String& onclick, uint32_t n) {
  title.reuse();
  href.reuse();
  onclick.reuse();
  const uint32_t r = guide_reference(&type, n);
  if (r == kNoNode) return false;
  find_attribute(r, String("title"), title, true);
  String stored;
  if (find_attribute(r, str_href(), stored, true)) href_to_path(stored, href);
  find_attribute(r, String("onclick"), onclick, true);
  return true;
}

bool OPFParser::set_guide_reference(const String& type, const String& title, const String& href,
                                    const String& onclick, uint32_t n) {
  if (guide_ == 0 && !ensure_guide()) return false;
  const RefusedAllocationWatch watch;
  uint32_t r = guide_reference(&type, n);
  bool ok = true;
  // When the type has no n-th reference, one new reference is added, however large n is: with two
  // of the type and n = 5, the new one becomes number 2. An existing one already carries the type,
  // so it is written for a new one only.
  if (r == kNoNode) {
    r = new_element(guide_, "reference", false);
    if (r == kNoNode) return whole_or_recorded(watch, false);
    ok = set_attribute(r, str_type(), type, true);
  }
  ok = set_attribute(r, String("title"), title, true) && ok;
  // An empty href or onclick takes the attribute away, while an empty title is still written.
  if (href.is_empty()) {
    remove_attribute(r, str_href());
  } else {
    String encoded;
    url_encode(href, encoded);
    ok = set_attribute(r, str_href(), encoded, true) && ok;
  }
  if (onclick.is_empty())
    remove_attribute(r, String("onclick"));
  else
    ok = set_attribute(r, String("onclick"), onclick, true) && ok;
  return whole_or_recorded(watch, ok);
}

// Adds a reference even if the guide already has one of the same type; set_guide_reference is the
// call that updates in place.
bool OPFParser::add_guide_reference(const String& title, const String& href, const String& type,
                                    const String& onclick) {
  if (guide_ == 0 && !ensure_guide()) return false;
  const RefusedAllocationWatch watch;
  const uint32_t r = new_element(guide_, "reference", false);
  if (r == kNoNode) return whole_or_recorded(watch, false);
  bool ok = set_attribute(r, str_type(), type, true);
  ok = set_attribute(r, String("title"), title, true) && ok;
  if (!href.is_empty()) {
    String encoded;
    url_encode(href, encoded);
    ok = set_attribute(r, str_href(), encoded, true) && ok;
  }
  if (!onclick.is_empty()) ok = set_attribute(r, String("onclick"), onclick, true) && ok;
  return whole_or_recorded(watch, ok);
}

bool OPFParser::remove_guide_reference(const String& type, uint32_t n) {
  const uint32_t r = guide_reference(&type, n);
  if (r == kNoNode) return false;
  // Later references of the type move down by one, so a loop that removes several goes from the
  // highest n to the lowest. The guide element itself stays, even when it has no reference left.
  delete_node(r, false);
  return true;
}

// n counts references of all types here, as in get_guide_reference_at.
bool OPFParser::remove_guide_reference_at(uint32_t n) {
  const uint32_t r = guide_reference(nullptr, n);
  if (r == kNoNode) return false;
  delete_node(r, false);
  return true;
}
