// OPFParser: metadata of the three generations (Dublin Core elements, OPF 2
// meta and x-metadata, EPUB 3 meta with refinements), the output options
// and the metadata edits.
#include <string>
#include <vector>

#include "Foundation/XslRequest.h"
#include "Unicode/Escaping.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/OPFText.h"
#include "converter/pipeline/OriginalResolution.h"

using namespace opf_text;

namespace {

// Two markers stand for "no node" here: the section fields metadata_, dc_metadata_ and x_metadata_
// hold 0 when the section is missing, while node lookups and node creation return kNoNode. Testing
// one with the other's marker would let a bad index through to get_node.
constexpr uint32_t kNoNode = XmlParser::kNoNode;

// "urn:" NID ":" rest: the NID and the rest; false when text is no URN.
bool split_urn(const std::string& text, std::string& nid, std::string& rest) {
  if (!starts_with_nocase(text, "urn:")) return false;
  // The search starts at index 4, past the colon of "urn:" itself. "urn:isbn:9780000000002" has
  // its next colon at 8, so nid becomes "isbn" and rest "9780000000002"; later colons stay in
  // rest.
  const size_t colon = text.find(':', 4);
  if (colon == std::string::npos) return false;
  nid = text.substr(4, colon - 4);
  rest = text.substr(colon + 1);
  return true;
}

// A decimal value of a path request: 0 for an empty value, -1 for one with
// any character other than a digit.
int64_t decimal_value(const std::string& text) {
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    // Clamping inside the loop keeps the next v * 10 + 9 well within int64_t however many digits
    // follow, and lets callers cast the result to int32_t.
    if (v > INT32_MAX) v = INT32_MAX;
  }
  return v;
}

}  // namespace

// ---- OPF 2 meta and rendition properties
// ---------------------------------------------------------

bool OPFParser::get_meta_content(const String& name, String& value, bool& error, uint32_t n) {
  // Cleared before any return, so true means just one thing: a meta was found and its value was
  // rejected as fatal. A missing meta and a value rejected with a mere warning both return false
  // with error false.
  error = false;
  if (metadata_ == 0) return false;
  // An EPUB 3 rendition property wins over an OPF 2 meta of the same meaning. When it is absent,
  // or its value has no OPF 2 counterpart, the search goes on with the meta elements below.
  if (get_rendition_meta(name, value)) return true;
  static const String meta("meta");
  static const String name_attr("name");
  static const String content("content");
  const XmlNode& section = get_node(metadata_);
  uint32_t count = 0;
  for (uint32_t i = 0; i < section.nb_children(); ++i) {
    const uint32_t c = section.child(i);
    if (!is_package_element(c, meta)) continue;
    String found;
    if (!find_attribute(c, name_attr, found, true) || !(found == name)) continue;
    // Only metas whose name matches advance count, so n = 1 means the second meta of that name,
    // not the second meta of the section.
    if (count++ != n) continue;
    // The caller's old string is reset first because the result of find_attribute is ignored: a
    // meta without a content attribute still goes through the check, and must not be judged on
    // stale text.
    value.reuse();
    find_attribute(c, content, value, true);
    bool fatal = false;
    if (check_meta_value(name, value, fatal)) return true;
    error = fatal;
    return false;
  }
  return false;
}

// Returns true when the value is accepted. Otherwise the code from the check is recorded here, as
// an error or as a warning, and fatal is only ever raised, never cleared, so the caller has to
// initialise it.
bool OPFParser::check_meta_value(const String& name, const String& value, bool& fatal) {
  int32_t code = 0;
  bool is_fatal = false;
  if (f_check_original_resolution(name, value, &is_fatal, code)) return true;
  if (is_fatal) {
    set_error(code);
    fatal = true;
  } else {
    set_warning(code);
  }
  return false;
}

// Translates an OPF 2 meta name into the EPUB 3 property that replaces it: "fixed-layout" becomes
// rendition:layout and "orientation-lock" becomes rendition:orientation. False means that the name
// has no such counterpart. A name added here also needs its values in map_rendition_value, or the
// lookup will still fail.
bool OPFParser::get_rendition_property(const String& name, PropertyName& property) {
  if (name == "fixed-layout") {
    property.prefix = String("rendition");
    property.name = String("layout");
    return true;
  }
  if (name == "orientation-lock") {
    property.prefix = String("rendition");
    property.name = String("orientation");
    return true;
  }
  return false;
}

// Turns the EPUB 3 value into the vocabulary of the OPF 2 meta: "pre-paginated" reads as "true"
// and "reflowable" as "false", while the two orientations pass unchanged. Any other value, such as
// an orientation of "auto", gives false and leaves value alone.
bool OPFParser::map_rendition_value(const String& name, const Epub3MetadataValue& found,
                                    String& value) {
  if (name == "fixed-layout") {
    if (found.value == "pre-paginated") {
      value = String("true");
      return true;
    }
    if (found.value == "reflowable") {
      value = String("false");
      return true;
    }
    return false;
  }
  if (name == "orientation-lock" && (found.value == "portrait" || found.value == "landscape")) {
    value = found.value;
    value.select_all();
    return true;
  }
  return false;
}

bool OPFParser::get_rendition_meta(const String& name, String& value) {
  PropertyName property;
  if (!get_rendition_property(name, property)) return false;
  Epub3MetadataValue found;
  // The empty refines argument restricts the search to properties that describe the whole package;
  // a rendition property that refines some other element is not taken.
  if (!find_epub3_meta(property, nullptr, 1, 0, String(), nullptr, nullptr, 1, found)) return false;
  return map_rendition_value(name, found, value);
}

// ---- EPUB 3 meta
// -------------------------------------------------------------------------------------

String OPFParser::make_property_name(const String& prefix, const String& name) {
  // Without a prefix there must be no colon either, since the result is compared whole with the
  // property attribute: "title-type" stays as it is, while "dcterms" and "title" give
  // "dcterms:title".
  if (prefix.is_empty()) {
    String only(name);
    return only;
  }
  String qualified(prefix);
  qualified.concatc(String(":"));
  qualified.concatc(name);
  qualified.select_all();
  return qualified;
}

String OPFParser::get_property_name(const PropertyName& property) {
  return make_property_name(property.prefix, property.name);
}

// Mode 1 wants the whole text to equal the filter. Mode 0 compares only the namespace identifier
// of a URN, ignoring case, so the filter "ISBN" accepts "urn:isbn:9780000000002" but not a bare
// number. Any other mode matches nothing.
bool OPFParser::match_meta_filter(const String& filter, const String& text, int32_t mode) {
  if (mode == 1) return filter == text;
  if (mode == 0) {
    std::string nid;
    std::string rest;
    return split_urn(utf8(text), nid, rest) && equals_nocase(nid, utf8(filter));
  }
  return false;
}

// The search that all the other overloads forward to. A meta has to pass the property name, the
// refines test, the optional value filter and the optional refining condition, in that order, and
// n counts those that pass them all. out is written only on success.
bool OPFParser::find_epub3_meta(const PropertyName& property, const String* filter, int32_t mode,
                                uint32_t n, const String& refines, const PropertyName* refining,
                                const String* refining_filter, int32_t refining_mode,
                                Epub3MetadataValue& out) {
  if (metadata_ == 0) return false;
  const String qualified = get_property_name(property);
  String target;
  // refines is passed as a bare id, but the attribute holds a fragment reference, so id "t1" has
  // to be compared as "#t1".
  if (!refines.is_empty()) {
    target = String("#");
    target.concatc(refines);
    target.select_all();
  }
  static const String meta("meta");
  static const String property_attr("property");
  static const String refines_attr("refines");
  const XmlNode& section = get_node(metadata_);
  uint32_t count = 0;
  for (uint32_t i = 0; i < section.nb_children(); ++i) {
    const uint32_t c = section.child(i);
    if (c >= nb_nodes() || !get_node(c).is_element() || !has_local_name(c, meta)) continue;
    String value;
    if (!find_attribute(c, property_attr, value, true) || !(value == qualified)) continue;
    String refined;
    const bool has_refines = find_attribute(c, refines_attr, refined, true);
    // With no target only metas lacking a refines attribute qualify; with one, the attribute must
    // be present and equal to it. An unrefined search thus never returns a meta that belongs to
    // another element.
    if (target.is_empty() ? has_refines : !(has_refines && refined == target)) continue;
    Epub3MetadataValue found;
    find_attribute(c, String("id"), found.id, true);
    find_attribute(c, String("scheme"), found.scheme, true);
    get_text_content(c, found.value, String::ENC_NONE, true);
    if (filter && !match_meta_filter(*filter, found.value, mode)) continue;
    // The refining condition asks that some other meta refines this one, for instance a property
    // that states its role. The nested call passes no refining condition of its own, so the
    // recursion goes one level deep.
    if (refining) {
      Epub3MetadataValue inner;
      // The empty id has to be rejected before the nested call: an empty refines argument there
      // would mean an unrefined search, and an unrelated package-level meta could satisfy the
      // condition.
      if (found.id.is_empty() ||
          !find_epub3_meta(*refining, refining_filter, refining_filter ? refining_mode : 1, 0,
                           found.id, nullptr, nullptr, 1, inner))
        continue;
    }
    if (count++ != n) continue;
    out.id = found.id;
    out.scheme = found.scheme;
    out.value = found.value;
    return true;
  }
  return false;
}

// Looks among the metas that refine the element with the given id. An empty id does not fail but
// switches to the unrefined metas.
bool OPFParser::find_epub3_meta(const String& refines, const PropertyName& property,
                                const String* filter, int32_t mode, Epub3MetadataValue& out,
                                uint32_t n) {
  return find_epub3_meta(property, filter, mode, n, refines, nullptr, nullptr, 1, out);
}

// As the overload with a filter, but accepts any value; the mode of 1 has no effect when the
// filter is null.
bool OPFParser::find_epub3_meta(const String& refines, const PropertyName& property,
                                Epub3MetadataValue& out, uint32_t n) {
  return find_epub3_meta(property, nullptr, 1, n, refines, nullptr, nullptr, 1, out);
}

// Looks among unrefined metas, with a condition on the meta's own value and another on a meta that
// refines it.
bool OPFParser::find_epub3_meta(const PropertyName& property, const String* filter, int32_t mode,
                                const PropertyName* refining, const String* refining_filter,
                                int32_t refining_mode, Epub3MetadataValue& out, uint32_t n) {
  return find_epub3_meta(property, filter, mode, n, String(), refining, refining_filter,
                         refining_mode, out);
}

// Places no condition on the value itself; the choice rests on the property and on the refining
// meta.
bool OPFParser::find_epub3_meta(const PropertyName& property, const PropertyName* refining,
                                const String* refining_filter, int32_t refining_mode,
                                Epub3MetadataValue& out, uint32_t n) {
  return find_epub3_meta(property, nullptr, 1, n, String(), refining, refining_filter,
                         refining_mode, out);
}

bool OPFParser::find_epub3_meta(const PropertyName& property, const String* filter, int32_t mode,
                                Epub3MetadataValue& out, uint32_t n) {
  return find_epub3_meta(property, filter, mode, n, String(), nullptr, nullptr, 1, out);
}

bool OPFParser::find_epub3_meta(const PropertyName& property, Epub3MetadataValue& out, uint32_t n) {
  return find_epub3_meta(property, nullptr, 1, n, String(), nullptr, nullptr, 1, out);
}

// Reads a dcterms property from the unrefined metas. value is left untouched when nothing is
// found.
bool OPFParser::get_dcterms_value(const String& name, String& value, uint32_t n) {
  PropertyName property;
  property.prefix = String("dcterms");
  property.name = name;
  Epub3MetadataValue found;
  // An identifier is accepted only as an ISBN URN, and the caller gets what follows the namespace:
  // "urn:isbn:9780000000002" yields "9780000000002".
  if (name == "Identifier") {
    const String isbn("ISBN");
    if (!find_epub3_meta(property, &isbn, 0, found, 0)) return false;
    std::string nid;
    std::string rest;
    if (!split_urn(utf8(found.value), nid, rest)) return false;
    value = from_utf8(rest);
    return true;
  }
  if (!find_epub3_meta(property, found, n)) return false;
  value = found.value;
  value.select_all();
  return true;
}

// ---- Dublin Core and x-metadata elements
// ----------------------------------------------------------

uint32_t OPFParser::section_for_prefix(const String& prefix) const {
  // Every prefix other than "dc", the empty one included, leads to x-metadata. The result can be
  // 0, which callers test before they use it.
  return prefix == "dc" ? dc_metadata_ : x_metadata_;
}

uint32_t OPFParser::section_for_name(const String& name) const {
  // Chooses by the element name where the edits have no separate prefix: "dc:title" goes to
  // dc-metadata and "output" to x-metadata. It never creates a section, unlike
  // ensure_metadata_section.
  return name.starts_with("dc") ? dc_metadata_ : x_metadata_;
}

bool OPFParser::element_text(uint32_t node, String& out) const {
  String text;
  if (!get_text_content(node, text, String::ENC_NONE, true)) {
    out.reuse();
    return false;
  }
  // The text takes a round trip through UTF-8 because trim works on std::string; the white space
  // that indented markup leaves around a value would otherwise break exact comparisons.
  out = from_utf8(trim(utf8(text)));
  return true;
}

// Shared search behind the Dublin Core and x-metadata getters. Elements are matched by local name,
// then by prefix, attribute and text, each test being optional after the first; n counts the
// elements that pass all of them.
bool OPFParser::find_metadata_element(const String& name, Epub3MetadataValue& out,
                                      const String& prefix, uint32_t n, const String* attribute,
                                      const String* attribute_value, bool check_prefix,
                                      const String* filter, int32_t mode) {
  const uint32_t section = section_for_prefix(prefix);
  if (section == 0) return false;
  const bool dc = prefix == "dc";
  const XmlNode& parent = get_node(section);
  uint32_t count = 0;
  for (uint32_t i = 0; i < parent.nb_children(); ++i) {
    const uint32_t c = parent.child(i);
    if (c >= nb_nodes() || !get_node(c).is_element() || !has_local_name(c, name)) continue;
    // Dublin Core elements go by their namespace as well as by "dc:".
    if (check_prefix && !(get_node_prefix(c) == prefix) && !(dc && is_dc_element(c))) continue;
    // Once an attribute is named, its value must be given too: a null attribute_value rejects
    // every element instead of accepting any value.
    if (attribute) {
      String value;
      if (!find_attribute(c, *attribute, value, true) || !attribute_value ||
          !(value == *attribute_value))
        continue;
    }
    String text;
    // The result is ignored on purpose of the count: an element without readable text still takes
    // a place in it, with an empty text, unless a filter turns it down.
    element_text(c, text);
    if (filter && !match_meta_filter(*filter, text, mode)) continue;
    if (count++ != n) continue;
    out.value = text;
    String id;
    // out.id is written only when the element has an id, and out.scheme not at all, so a reused
    // out keeps its earlier content in those fields.
    if (find_attribute(c, String("id"), id, true)) out.id = id;
    return true;
  }
  return false;
}

bool OPFParser::get_dc_metadata(const String& name, Epub3MetadataValue& out, const String& prefix,
                                uint32_t n, const String* attribute,
                                const String* attribute_value) {
  // "Title" asks for the main title, which is chosen by its title-type and not by position, so n
  // and the attribute condition play no part on this path.
  if (prefix == "dc" && name == "Title") return get_main_title(out);
  return find_metadata_element(name, out, prefix, n, attribute, attribute_value, true, nullptr, 1);
}

bool OPFParser::get_dc_metadata_text(const String& name, String& text, const String& prefix,
                                     uint32_t n, const String* attribute,
                                     const String* attribute_value) {
  Epub3MetadataValue found;
  if (!get_dc_metadata(name, found, prefix, n, attribute, attribute_value)) return false;
  text = found.value;
  text.select_all();
  return true;
}

// Collects all the Dublin Core titles first, because the choice depends on how many there are: a
// single one is taken as it is, several need a refining meta that marks one as main.
bool OPFParser::get_main_title(Epub3MetadataValue& out) {
  if (dc_metadata_ == 0) return false;
  static const String title("title");
  CombStorage<Epub3MetadataValue> titles;
  const XmlNode& section = get_node(dc_metadata_);
  for (uint32_t i = 0; i < section.nb_children(); ++i) {
    const uint32_t c = section.child(i);
    if (!is_dc_element(c) || !has_local_name(c, title)) continue;
    Epub3MetadataValue value;
    find_attribute(c, String("id"), value.id, true);
    element_text(c, value.value);
    titles.push(value);
  }
  // No title at all is reported only through the return value; the error is kept for several
  // titles of which none is marked.
  if (titles.get_count() == 0) return false;
  if (titles.get_count() == 1) {
    out = titles[0];
    return true;
  }
  PropertyName type;
  // The prefix stays empty, so the property is matched as plain "title-type".
  type.name = String("title-type");
  const String main("main");
  for (uint32_t i = 0; i < titles.get_count(); ++i) {
    Epub3MetadataValue found;
    // Expects a form such as title id "t1" with a meta that refines "#t1", has the property
    // title-type and the text "main". If more than one title is marked, the first in document
    // order wins.
    if (find_epub3_meta(type, &main, 1, 0, titles[i].id, nullptr, nullptr, 1, found)) {
      out = titles[i];
      return true;
    }
  }
  set_error(kErrNoMainTitle);
  return false;
}

bool OPFParser::get_x_metadata_text(const String& name, String& text, uint32_t n,
                                    const String* attribute, const String* attribute_value) {
  Epub3MetadataValue found;
  // The empty prefix selects x-metadata, and check_prefix is false so that elements count whatever
  // prefix they carry.
  if (!find_metadata_element(name, found, String(), n, attribute, attribute_value, false, nullptr,
                             1))
    return false;
  text = found.value;
  text.select_all();
  return true;
}

bool OPFParser::get_filtered_metadata_text(const String& name, String& text, const String& prefix,
                                           uint32_t n, const String* filter, int32_t mode) {
  Epub3MetadataValue found;
  // With mode 0 this picks, for example, the identifier that is a URN of a given namespace; n then
  // counts only the elements whose text passes the filter.
  if (!find_metadata_element(name, found, prefix, n, nullptr, nullptr, true, filter, mode))
    return false;
  text = found.value;
  text.select_all();
  return true;
}

bool OPFParser::get_metadata_attribute(const String& name, const String& attribute, String& value,
                                       const String& prefix, uint32_t n, bool check_prefix) {
  const uint32_t section = section_for_prefix(prefix);
  if (section == 0) return false;
  const bool dc = prefix == "dc";
  const XmlNode& parent = get_node(section);
  uint32_t count = 0;
  for (uint32_t i = 0; i < parent.nb_children(); ++i) {
    const uint32_t c = parent.child(i);
    if (c >= nb_nodes() || !get_node(c).is_element() || !has_local_name(c, name)) continue;
    if (check_prefix && !(get_node_prefix(c) == prefix) && !(dc && is_dc_element(c))) continue;
    // With check_prefix the attribute must carry the same prefix as the one asked for, not just
    // the element. Without it the scan below goes by local name alone.
    const uint32_t a = check_prefix ? find_attribute_node(c, attribute, prefix) : kNoNode;
    uint32_t found = a;
    if (!check_prefix) {
      // Any prefix: the first attribute with that local name.
      const XmlNode& element = get_node(c);
      // Attributes are stored among the child nodes of their element, hence the is_attribute test;
      // the loop stops at the first hit.
      for (uint32_t k = 0; k < element.nb_children() && found == kNoNode; ++k) {
        const uint32_t at = element.child(k);
        if (at < nb_nodes() && get_node(at).is_attribute() && has_local_name(at, attribute))
          found = at;
      }
    }
    // Elements without the attribute do not count. If only the second of two elements has it, that
    // one is n = 0.
    if (found == kNoNode) continue;
    if (count++ != n) continue;
    // The node holds the text in its XML form, so it is decoded before it reaches the caller.
    f_xml_string_code(get_node(found).text, value, false);
    return true;
  }
  return false;
}

// The prefix only selects the section here; it is not checked against the elements or their
// attributes.
bool OPFParser::get_metadata_attribute(const String& name, const String& attribute, String& value,
                                       const String& prefix, uint32_t n) {
  return get_metadata_attribute(name, attribute, value, prefix, n, false);
}

// Searches x-metadata, as the empty prefix selects that section.
bool OPFParser::get_metadata_attribute(const String& name, const String& attribute, String& value,
                                       uint32_t n) {
  return get_metadata_attribute(name, attribute, value, String(), n, false);
}

// ---- x-metadata options
// ------------------------------------------------------------------------------

// Runs a path request on the whole tree: true when it selects a node; the
// first selected node's value (decoded) in value when asked.
bool OPFParser::path_selects(const char* request, std::string* value) const {
  Storage_s<unsigned int> results;
  // A request that fails to run is treated like one that selects nothing, so callers fall back to
  // their defaults and no message is set here.
  if (XslParser::run_xsl_request(*this, String(request), 0, results) != 0) return false;
  if (results.nb_elem() == 0) return false;
  if (value) {
    String decoded;
    f_xml_string_code(get_node(results[0]).text, decoded, false);
    *value = utf8(decoded);
  }
  return true;
}

// Each output is optional and a null pointer skips its query. The first three are always set when
// asked for, while an audio field keeps the caller's default if its attribute is absent.
void OPFParser::get_output_options(bool* asp_as_binary, bool* keep_dynamic_dirs,
                                   int32_t* content_type, AudioOutputOptions* audio) {
  if (asp_as_binary)
    *asp_as_binary = path_selects("/package/metadata/x-metadata/output[@asp-as-binary='yes']");
  if (keep_dynamic_dirs)
    *keep_dynamic_dirs =
        !path_selects("/package/metadata/x-metadata/output[@flatten-dynamic-dir='yes']");
  // One buffer serves all the queries below; it is read only after path_selects returned true,
  // which has just overwritten it.
  std::string value;
  if (content_type) {
    *content_type = -1;
    if (path_selects("/package/metadata/x-metadata/output/@content-type", &value)) {
      struct Row {
        const char* type;
        int32_t code;
      };
      // Rows ending in a slash match as prefixes and the others must match in full, both ignoring
      // case: "image/png" gives 513, but "text/html; charset=utf-8" matches no row. The first
      // match wins, so a new prefix row must come after any full type that it covers.
      static const Row rows[] = {{"text/x-oeb1-document", 2},
                                 {"application/x-quillstave-subscription", 257},
                                 {"application/x-quillstave-subscription-feed", 258},
                                 {"application/x-quillstave-subscription-magazine", 259},
                                 {"application/x-quillstave-message", 6},
                                 {"application/x-norvan-receipt", 7},
                                 {"image/", 513},
                                 {"application/msword", 514},
                                 {"application/vnd.ms-excel", 515},
                                 {"application/vnd.ms-powerpoint", 516},
                                 {"text/plain", 517},
                                 {"text/html", 518},
                                 {"application/vnd.quillstave-game", 102},
                                 {"application/vnd.quillstave-franklin-ua-game", 101},
                                 {"audio/", 4}};
      for (const Row& row : rows) {
        const std::string_view type(row.type);
        const bool prefix_row = type.back() == '/';
        if (prefix_row ? starts_with_nocase(value, type) : equals_nocase(value, type)) {
          *content_type = row.code;
          break;
        }
      }
      // An empty attribute leaves -1 without a message; only a type that is given but not
      // recognised gets the warning.
      if (*content_type == -1 && !value.empty()) set_warning(kWarnUnknownContentType);
    }
  }
  if (!audio) return;
  if (path_selects("/package/metadata/x-metadata/audio-output/@max-bit-rate", &value)) {
    const int64_t v = decimal_value(value);
    // Empty, zero and malformed values all end as -1. "128" is kept, and a number too large for
    // int32_t arrives already clamped.
    audio->max_bit_rate = v == 0 ? -1 : static_cast<int32_t>(v);
  }
  if (path_selects("/package/metadata/x-metadata/audio-output/@max-frequency", &value)) {
    const int64_t v = decimal_value(value);
    // "44100" is kept, while "96000" and "abc" both become -1; the value is not moved to the
    // nearest limit.
    audio->max_frequency = v > 8000 && v <= 48000 ? static_cast<int32_t>(v) : -1;
  }
  if (path_selects("/package/metadata/x-metadata/audio-output/@max-channels", &value)) {
    const int64_t v = decimal_value(value);
    // Anything but 1 or 2 becomes 2, so "6" and a malformed value both mean two channels.
    audio->max_channels = v == 1 || v == 2 ? static_cast<int32_t>(v) : 2;
  }
  // Only "no", in any case, turns the option off; an attribute that is present with another value,
  // even an empty one, turns it on.
  if (path_selects("/package/metadata/x-metadata/audio-output/@ogg-pass-through", &value))
    audio->ogg_pass_through = !equals_nocase(value, "no");
}

// The result is UTF-8 on every path. The encoding attribute is read only to tell the user, through
// an info message, that another encoding was requested.
int32_t OPFParser::get_output_encoding() {
  if (x_metadata_ == 0) return String::ENC_UTF8;
  static const String output("output");
  static const String encoding("encoding");
  const XmlNode& section = get_node(x_metadata_);
  for (uint32_t i = 0; i < section.nb_children(); ++i) {
    const uint32_t c = section.child(i);
    if (c >= nb_nodes() || !get_node(c).is_element() || !has_local_name(c, output)) continue;
    String name;
    if (!find_attribute(c, encoding, name, true)) continue;
    String probe;
    // The empty probe string serves just to resolve the name to an encoding code. A name that
    // cannot be resolved gives no message.
    if (decode_encoding(probe, name) == 0 && probe.get_encoding() != String::ENC_UTF8)
      set_info(kInfoOutputEncoding);
    // The first output element that has an encoding attribute settles the matter; those without
    // one were passed over above.
    break;
  }
  return String::ENC_UTF8;
}

// ---- Metadata edits
// --------------------------------------------------------------------------------------

uint32_t OPFParser::ensure_metadata_section(bool x) {
  // A reference to the member, so that the assignment at the end records the new section and later
  // calls reuse it in place of adding a second one.
  uint32_t& field = x ? x_metadata_ : dc_metadata_;
  if (field != 0) return field;
  if (metadata_ == 0) return 0;
  const uint32_t section = new_element(metadata_, x ? "x-metadata" : "dc-metadata", false);
  // The creation failure is turned from kNoNode into 0, the marker callers test, and the field
  // stays 0 so that a later call can try again.
  if (section == kNoNode) return 0;
  field = section;
  return section;
}

bool OPFParser::set_metadata_attribute(const String& name, const String& attribute,
                                       const String& value) {
  // The argument is true for x-metadata, hence the negation: it follows the same "dc" rule as
  // section_for_name, and the two must agree or an edit could not be removed again.
  const uint32_t section = ensure_metadata_section(!name.starts_with("dc"));
  if (section == 0) return false;
  const uint32_t element = find_node(section, name, 0);
  // Only the first element of that name is edited; a new one is created just when there is none.
  if (element != kNoNode) return set_attribute(element, attribute, value, true);
  const uint32_t created = hook_new_node(section, name);
  if (created == kNoNode) return false;
  get_node(created).closed = true;
  return set_attribute(created, attribute, value, false);
}

bool OPFParser::remove_metadata_attribute(const String& name, const String& attribute) {
  const uint32_t section = section_for_name(name);
  if (section == 0) return false;
  const uint32_t element = find_node(section, name, 0);
  if (element == kNoNode) return false;
  // The result of the removal is not passed on, so true says that the element exists, not that it
  // had the attribute.
  remove_attribute(element, attribute);
  return true;
}

bool OPFParser::remove_metadata_element(const String& name, const String* attribute,
                                        const String& value) {
  const uint32_t section = section_for_name(name);
  if (section == 0) return false;
  // Tries the elements of that name in turn until find_node runs out. It returns straight after
  // the first deletion, so at most one element goes per call and n is never used on a changed
  // tree.
  for (uint32_t n = 0;; ++n) {
    const uint32_t element = find_node(section, name, n);
    if (element == kNoNode) return false;
    // With a null attribute the first element of that name is deleted and value is not looked at.
    if (attribute) {
      String found;
      if (!find_attribute(element, *attribute, found, false) || !(found == value)) continue;
    }
    delete_node(element, false);
    return true;
  }
}

bool OPFParser::set_metadata_text(const String& name, const String& text, const String* attribute,
                                  const String& value) {
  const uint32_t section = ensure_metadata_section(!name.starts_with("dc"));
  if (section == 0) return false;
  // Replaces the text of the first element that meets the condition. Elements of the same name
  // with another attribute value are left alone, and if none fits, a new one is added after the
  // loop.
  for (uint32_t n = 0;; ++n) {
    const uint32_t element = find_node(section, name, n);
    if (element == kNoNode) break;
    if (attribute) {
      String found;
      if (!find_attribute(element, *attribute, found, true) || !(found == value)) continue;
    }
    return set_text_content(element, text, true);
  }
  const uint32_t created = hook_new_node(section, name);
  if (created == kNoNode) return false;
  get_node(created).closed = true;
  if (hook_new_text(created, text, true) == kNoNode) return false;
  // The new element gets the attribute that was searched for, so the next call with the same
  // condition finds and updates it instead of adding a duplicate.
  if (attribute && !set_attribute(created, *attribute, value, false)) return false;
  return true;
}
