/*
 * Parses, prints, compares and resolves the addresses by which documents are named: file names,
 * internal oeb: pages and databases. Parsing cuts the text at the first "$" or "#"; what comes
 * before it becomes a kind, an id and a URL-coded url, and the full identification keeps the rest
 * in sub. Printing rebuilds the text from kind, id and url, so these three must be changed
 * together. A link is parsed into a scratch object first and then composed with its base document,
 * whose kind decides whether a relative name can be resolved at all. File names handed out are
 * decoded again and lack their parameters.
 */
#include "TavoFormat/DocumentIdentification.h"

#include <cstring>

#include "SystemUnix/FileSystem.h"
#include "TavoFormat/MemoryDatabase.h"
#include "Unicode/FilenameString.h"

// Searched by name when an address is parsed and by id when one is printed. "redirect" and
// "database" share id 0, so an id alone cannot tell them apart and the kind must do it.
const SOebKeyword kgOebUrlKeywords[8] = {
    {"qlv_iconlib", 11, 6}, {"library", 7, 1}, {"redirect", 8, 0}, {"bookstore", 9, 2},
    {"bookmarks", 9, 3},    {"about", 5, 4},   {"cart", 4, 5},     {"database", 8, 0},
};

// The last number is the code that get_parsed_parameters reports for the name; names not listed
// here get URL_PARAM_OTHER.
const SOebKeyword kgUrlParamKeywords[6] = {
    {"name", 4, 1},   {"cat", 3, 2},     {"title", 5, 3},
    {"action", 6, 4}, {"subpath", 7, 5}, {"param", 5, 6},
};

namespace {

constexpr uint32_t kEnd = StrDescriptor::kToEnd;
// This id and the next are chosen by matching a whole database address, before the keyword's own
// id is considered.
constexpr uint32_t kIdSearchHistory = 8;
constexpr uint32_t kIdWordList = 7;

const unsigned char* u(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

bool begins_with(const StrDescriptor& text, const char* prefix, uint32_t length) {
  return text.compare(u(prefix), length, true) == 0;
}

bool equals(const StrDescriptor& text, const char* other) {
  return text.compare(u(other), static_cast<uint32_t>(std::strlen(other)), false) == 0;
}

bool contains(const StrDescriptor& text, unsigned char c) {
  return text.locate_or_end(c, 0, kEnd) < text.get_length();
}

// Position of the first "$" or "#", or the length.
uint32_t sub_object_start(const StrDescriptor& text) {
  // A character that is not found gives the text's length, so the smaller result is right in every
  // case: "a#b$1" gives 1, and "abc" gives 3.
  const uint32_t dollar = text.locate_or_end('$', 0, kEnd);
  const uint32_t hash = text.locate_or_end('#', 0, kEnd);
  return dollar < hash ? dollar : hash;
}

// Kinds 3 and 1 share a rank, so two identifications that differ only in that respect can still
// compare as equal.
uint32_t kind_rank(uint32_t kind) {
  return kind == 3 ? 1 : kind;
}

// Whether a relative path, taken from a folder, stays inside it: no "..".
// step climbs above the folder. Both separators count.
bool stays_inside(const StrDescriptor& path) {
  // Counts the folders entered so far. "a/../b" runs 1, 0, 1 and passes; "a/../../b" runs 1, 0, -1
  // and is refused at once, even if later steps would descend again.
  int depth = 0;
  const unsigned char* p = path.get_data();
  const uint32_t n = path.get_length();
  uint32_t start = 0;
  // Runs one past the last byte so that the final step, which has no separator after it, is also
  // counted.
  for (uint32_t i = 0; i <= n; ++i) {
    if (i < n && p[i] != '/' && p[i] != '\\') continue;
    const uint32_t length = i - start;
    if (length == 2 && p[start] == '.' && p[start + 1] == '.') {
      if (--depth < 0) return false;
    } else if (length != 0 && !(length == 1 && p[start] == '.')) {
      // Empty steps and "." do not move, so they must not add depth; otherwise "./../x" would
      // pass.
      ++depth;
    }
    start = i + 1;
  }
  return true;
}

// An absolute path: "/", "\\" or a drive letter "c:" first.
bool names_absolute_path(const StrDescriptor& path) {
  const unsigned char* p = path.get_data();
  const uint32_t n = path.get_length();
  if (n == 0) return false;
  if (p[0] == '/' || p[0] == '\\') return true;
  // Setting bit 0x20 folds upper case to lower, so "C:" and "c:" are both recognised.
  return n >= 2 && p[1] == ':' && ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z');
}

}  // namespace

// ---- SEBookIdentification --------------------------------------------------

int SEBookIdentification::compare(const SEBookIdentification& other) const {
  const uint32_t a = kind_rank(kind);
  const uint32_t b = kind_rank(other.kind);
  if (a != b) return a < b ? -1 : 1;
  // The id only orders generated pages; for the other kinds the url alone decides once the ranks
  // are equal.
  if (a == KIND_GENERATED && id != other.id) return id < other.id ? -1 : 1;
  const int result = url.compare(other.url, false);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Takes the part before any "$" or "#". encoded tells that the text is already URL-coded;
// otherwise a file name is coded here, so that url holds coded text in both cases. An unknown oeb:
// name gives false after url has already been replaced, so callers that need the old value must
// parse into a scratch object.
bool SEBookIdentification::set_url(const StrDescriptor& url_text, bool encoded) {
  base_length = 0;
  const uint32_t end = sub_object_start(url_text);
  if (begins_with(url_text, kgOebProtocol, kgOebProtocolLength)) {
    StrDescriptor name;
    // The search ends at the sub-object, so a "?" inside an anchor does not start parameters.
    const uint32_t mark = url_text.locate_or_end('?', kgOebProtocolLength, end);
    bool id_set = false;
    if (mark < end) {
      name.slice_of(url_text, kgOebProtocolLength, mark);
      url.slice_of(url_text, mark, end);
      if (equals(url_text, SEARCH_HISTORY_DBURL)) {
        id = kIdSearchHistory;
        id_set = true;
      } else if (equals(url_text, WORDLIST_DBURL)) {
        id = kIdWordList;
        id_set = true;
      }
    } else {
      name.slice_of(url_text, kgOebProtocolLength, end);
      url.empty();
    }
    const SOebKeyword* keyword = nullptr;
    for (const SOebKeyword& k : kgOebUrlKeywords) {
      if (equals(name, k.name)) {
        keyword = &k;
        break;
      }
    }
    if (keyword == nullptr) return false;
    // An id found from the whole address takes precedence over the one in the keyword table.
    if (!id_set) id = keyword->id;
    kind = (id == 1 || id == 3 || id == 4) ? KIND_SYSTEM_CONTROL : KIND_GENERATED;
    // A library address that names a title or a book is turned into a redirect: with "?name=x" it
    // is printed by get_url as "oeb:redirect?name=x".
    if (id == 1 && (begins_with(url, "?title=", 7) || begins_with(url, "?name=", 6))) {
      kind = KIND_REDIRECT;
      id = 0;
    } else if (equals(name, "redirect")) {
      kind = KIND_REDIRECT;
    } else if (equals(name, "database")) {
      kind = KIND_DATABASE;
    }
    return true;
  }
  // Web addresses are refused here, with kind, id and url left as they were.
  if (begins_with(url_text, kgHTTPProtocol, kgHTTPProtocolLength)) return false;
  StrDescriptor stored;
  stored.mid_of(url_text, 0, end);
  if (!encoded && !stored.url_code(true, true)) return false;
  url = stored;
  kind = KIND_FILE;
  id = 0;
  return true;
}

// out is written only on success. Without parameters the result is decoded text, fit for use as a
// file name; with them it stays coded.
bool SEBookIdentification::get_url(StrDescriptor& out, bool with_parameters) const {
  StrDescriptor text;
  if (kind == KIND_GENERATED) {
    const SOebKeyword* keyword = nullptr;
    for (const SOebKeyword& k : kgOebUrlKeywords) {
      if (k.id == id) {
        keyword = &k;
        break;
      }
    }
    if (keyword == nullptr) return false;
    text = StrDescriptor(kgOebProtocol, kgOebProtocolLength);
    if (!text.concat(u(keyword->name), keyword->length) || !text.concat(url)) return false;
  } else if (kind == KIND_REDIRECT || kind == KIND_DATABASE) {
    // The id is 0 for both names, so the kind selects the text.
    text = StrDescriptor(kind == KIND_REDIRECT ? "oeb:redirect" : "oeb:database",
                         kind == KIND_REDIRECT ? 12 : 12);
    if (!text.concat(url)) return false;
  } else if (kind <= KIND_PLAIN_URL) {
    text = url;
  } else {
    return false;
  }
  if (!with_parameters) {
    StrDescriptor cut;
    // Cut before decoding, since decoding may bring forth a "?" that belongs to the name.
    cut.mid_of(text, 0, text.locate_or_end('?', 0, kEnd));
    if (!cut.url_code(false, true)) return false;
    text = cut;
  }
  out = text;
  return true;
}

bool SEBookIdentification::set_encoded_asp_url(const StrDescriptor& url_text, uint32_t base) {
  const bool result = set_url(url_text, true);
  // Must follow set_url, which clears base_length and sets a kind of its own. base counts the
  // leading bytes of url that get_asp_base_url hands back.
  base_length = base;
  kind = KIND_SERVER_PAGE;
  return result;
}

bool SEBookIdentification::get_asp_base_url(StrDescriptor& out) const {
  out.mid_of(url, 0, base_length);
  return base_length != 0;
}

bool SEBookIdentification::set_filename(const String& name) {
  StrDescriptor bytes;
  if (name.nb_bytes() != 0 && !bytes.copy(name)) return false;
  return set_url(bytes, false);
}

void SEBookIdentification::get_filename(String& out) const {
  StrDescriptor text;
  // A failure is reported through the string's own error state, which is_absolute reads.
  if (!get_url(text, false) || !text.store_to(out)) out.set_error(3);
}

bool SEBookIdentification::set_database_name(const StrDescriptor& name) {
  StrDescriptor safe;
  // make_safe_name answers 0 on success. The new url is built aside, so a failure up to this point
  // or in the concatenation leaves the identification unchanged.
  if (MemoryDatabase::make_safe_name(name, safe) != 0) return false;
  StrDescriptor text(u("?name="), 6);
  if (!text.concat(safe)) return false;
  url = text;
  kind = KIND_DATABASE;
  return true;
}

// Anything that is not a file counts as absolute, as does any identification when access is 0. A
// file name that cannot be produced counts as relative.
bool SEBookIdentification::is_absolute(EObjectAccess access) const {
  if (access == 0 || !is_file_kind()) return true;
  String name;
  get_filename(name);
  return name.get_error() == 0 && f_is_absolute_file_name(name);
}

bool SEBookIdentification::get_sub_ui_object(EStdUISubObject& sub) const {
  sub = STD_UI_NONE;
  // Id 3 is the bookmarks page. Its url holds only the parameters, so the category must be the
  // first of them.
  if (id != 3 || !begins_with(url, kgCategoryParam, kgCategoryParamLength)) return false;
  StrDescriptor category;
  category.mid_of(url, kgCategoryParamLength);
  static const struct {
    const char* name;
    uint32_t length;
    EStdUISubObject sub;
  } kCategories[] = {
      {BOOKMCAT_ALL, BOOKMCAT_ALL_LEN, STD_UI_ALL_BOOKMARKS},
      {BOOKMCAT_BOOKM, BOOKMCAT_BOOKM_LEN, STD_UI_BOOKMARKS},
      {BOOKMCAT_AUDIOBOOKM, BOOKMCAT_AUDIOBOOKM_LEN, STD_UI_AUDIO_MARKS},
      {BOOKMCAT_ANNOT, BOOKMCAT_ANNOT_LEN, STD_UI_ANNOTATIONS},
      {BOOKMCAT_HIGHL, BOOKMCAT_HIGHL_LEN, STD_UI_HIGHLIGHTS},
  };
  // Names are matched as prefixes and the first match wins, so a name that begins another must
  // come after it. An unknown category still answers true, with STD_UI_NONE.
  for (const auto& c : kCategories) {
    if (begins_with(category, c.name, c.length)) {
      sub = c.sub;
      break;
    }
  }
  return true;
}

bool SEBookIdentification::has_anchor(const StrDescriptor& url_text) {
  return contains(url_text, '#');
}

bool SEBookIdentification::get_anchor(const StrDescriptor& url_text, StrDescriptor& out) {
  // The "#" stays in the result; without one the result is empty and the answer false.
  out.mid_of(url_text, url_text.locate_or_end('#', 0, kEnd));
  return !out.is_empty();
}

bool SEBookIdentification::has_index_anchor(const StrDescriptor& url_text) {
  const uint32_t hash = url_text.locate_or_end('#', 0, kEnd);
  // Without a "#" the position is the text's length, so the bound fails before any byte is read.
  return hash + 1 < url_text.get_length() && url_text.get_data()[hash + 1] == '#';
}

// Reads the first dash-led field of the form "pos" plus a number: "##3-a-pos40" skips "a" and
// gives 40. A "pos" field without a readable number is passed over, and -1 means none was found.
int SEBookIdentification::get_anchor_position(const StrDescriptor& anchor) {
  if (!begins_with(anchor, "##", 2)) return -1;
  uint32_t dash = anchor.locate_or_end('-', 0, kEnd);
  while (dash < anchor.get_length()) {
    const uint32_t next = anchor.locate_or_end('-', dash + 1, kEnd);
    StrDescriptor field;
    field.slice_of(anchor, dash + 1, next);
    if (begins_with(field, "pos", 3)) {
      StrDescriptor number;
      number.mid_of(field, 3);
      int value = 0;
      if (number.to_integer(10, value)) return value;
    }
    dash = next;
  }
  return -1;
}

bool SEBookIdentification::get_parameters(const StrDescriptor& url_text, StrDescriptor& out,
                                          bool with_mark) {
  // Without a "?" the answer is false and out is left untouched, which compose relies on to keep
  // its parameters empty.
  const uint32_t mark = url_text.locate_or_end('?', 0, kEnd);
  if (mark >= url_text.get_length()) return false;
  out.mid_of(url_text, with_mark ? mark : mark + 1);
  return true;
}

// Appends to both lists without clearing them. "x?name=a&cat=b#c" is first cut to "name=a&cat=b",
// then yields codes 1 and 2 with the values "a" and "b". Values are handed over still coded.
bool SEBookIdentification::get_parsed_parameters(const StrDescriptor& url_text,
                                                 CombStorage<uint32_t>& names,
                                                 CombStorage<StrDescriptor>& values) {
  const uint32_t mark = url_text.locate_or_end('?', 0, kEnd);
  if (mark >= url_text.get_length()) return false;
  StrDescriptor tail;
  tail.mid_of(url_text, mark + 1);
  StrDescriptor text;
  text.mid_of(tail, 0, sub_object_start(tail));
  bool appended = false;
  uint32_t from = 0;
  while (from < text.get_length()) {
    const uint32_t equal = text.locate_or_end('=', from, kEnd);
    // An empty name or the lack of a further "=" ends the parse; pairs already appended stay.
    if (equal >= text.get_length() || equal == from) break;
    StrDescriptor name;
    name.slice_of(text, from, equal);
    uint32_t code = URL_PARAM_OTHER;
    for (const SOebKeyword& k : kgUrlParamKeywords) {
      if (equals(name, k.name)) code = k.id;
    }
    const uint32_t amp = text.locate_or_end('&', equal + 1, kEnd);
    StrDescriptor value;
    value.slice_of(text, equal + 1, amp);
    if (names.push(code) == CombTable::kNoIndex) return appended;
    if (values.push(value) == CombTable::kNoIndex) return true;
    appended = true;
    // After the last pair amp is the text's length, so from passes the end and the loop stops.
    from = amp + 1;
  }
  return appended;
}

bool SEBookIdentification::has_embedded_object(const StrDescriptor& url_text) {
  return contains(url_text, '$');
}

// Tells numbered objects from named ones: "x$12" gives index 12 and an empty rest, while
// "x$eo=pic" leaves index at 0xFFFFFFFF and gives "eo=pic". True only means that a "$" was found.
bool SEBookIdentification::get_embedded_object(const StrDescriptor& url_text, uint32_t& index,
                                               StrDescriptor& rest) {
  index = 0xFFFFFFFF;
  const uint32_t dollar = url_text.locate_or_end('$', 0, kEnd);
  if (dollar >= url_text.get_length()) {
    rest.empty();
    return false;
  }
  rest.mid_of(url_text, dollar + 1);
  uint32_t value = 0;
  if (rest.to_integer(10, value)) {
    index = value;
    rest.empty();
  }
  return true;
}

uint32_t SEBookIdentification::identification_length(const StrDescriptor& url_text) {
  return sub_object_start(url_text);
}

// Gives what identification_length leaves off, with its "$" or "#", so the two parts join up to
// the full text.
bool SEBookIdentification::get_non_identifying(const StrDescriptor& url_text, StrDescriptor& out) {
  out.mid_of(url_text, sub_object_start(url_text));
  return !out.is_empty();
}

// ---- SFullIdentification -----------------------------------------------------

int SFullIdentification::compare(const SEBookIdentification& other,
                                 const StrDescriptor& other_sub) const {
  const int result = SEBookIdentification::compare(other);
  if (result != 0) return result;
  // Reached only when the documents are equal, so all places within one document sort together.
  const int subs = sub.compare(other_sub, false);
  return subs < 0 ? -1 : (subs > 0 ? 1 : 0);
}

bool SFullIdentification::set_anchor_position(uint32_t position) {
  // This is the form get_anchor_position reads back: position 120 becomes "##-pos120".
  StrDescriptor text(u("##-pos"), 6);
  if (!text.cat_num(position, 10)) return false;
  sub = text;
  return true;
}

bool SFullIdentification::set_embedded_object(const StrDescriptor& name) {
  StrDescriptor text(u("$eo="), 4);
  // Parameters after the name are dropped; a missing "?" gives the full length and so the whole
  // name.
  if (!text.concat(name, 0, name.locate_or_end('?', 0, kEnd))) return false;
  sub = text;
  return true;
}

bool SFullIdentification::set_embedded_object_index(uint32_t index) {
  StrDescriptor text(u("$"), 1);
  if (!text.cat_num(index, 10)) return false;
  sub = text;
  return true;
}

bool SFullIdentification::get_url(StrDescriptor& out) const {
  StrDescriptor text;
  if (!SEBookIdentification::get_url(text, true) || !text.concat(sub)) return false;
  out = text;
  return true;
}

bool SFullIdentification::set_url(const StrDescriptor& url_text, const SEBookIdentification& base) {
  // compose works on this object as the base, so the base must be in place first. If the link
  // cannot be parsed, the object is left holding the base with an empty sub.
  static_cast<SEBookIdentification&>(*this) = base;
  sub.empty();
  SFullIdentification other;
  if (!other.SEBookIdentification::set_url(url_text, true)) return false;
  other.sub.mid_of(url_text, sub_object_start(url_text));
  return compose(other);
}

bool SFullIdentification::set_url(const StrDescriptor& url_text, const SEBookIdentification* base) {
  if (base != nullptr) return set_url(url_text, *base);
  // With no base nothing is resolved: a relative name is stored as given.
  sub.mid_of(url_text, sub_object_start(url_text));
  return SEBookIdentification::set_url(url_text, true);
}

// A file name resolved against a file document stays inside that
// document's folder: an absolute name, or one whose ".." steps climb out of
// the folder, is refused.
bool SFullIdentification::compose(const SFullIdentification& other) {
  // An absolute target replaces the base entirely, unless both are files, which is refused. The
  // base's kind is passed as the access value, so a base of kind 0 makes every target count as
  // absolute.
  if (other.is_absolute(kind)) {
    if (is_file_kind() && other.is_file_kind()) return false;
    static_cast<SEBookIdentification&>(*this) = other;
    sub = other.sub;
    return true;
  }
  if (!is_file_kind()) return false;
  id = 0;
  // A link such as "#a" has an empty url: the base document is kept and only sub changes.
  if (!other.url.is_empty()) {
    StrDescriptor relative;
    if (!other.SEBookIdentification::get_url(relative, false)) return false;
    // Tested on the decoded name, the same text that is composed below, so coded dots or
    // separators are seen for what they are. Both separators are tested whatever the platform.
    if (names_absolute_path(relative) || !stays_inside(relative)) return false;
    StrDescriptor base_text;
    if (!SEBookIdentification::get_url(base_text, false)) return false;
    StrDescriptor tavo(u(".tavo"), 5);
    // When the link itself names a ".tavo" file, the base is shortened to the end of its last
    // ".tavo": "/a/x.tavo/b.htm" has it at 4 and is cut to 9 bytes, "/a/x.tavo". The link then
    // resolves beside that file and not below it.
    if (other.url.find_substring(tavo, 0) < other.url.get_length()) {
      uint32_t last = kEnd;
      for (uint32_t at = base_text.find_substring(tavo, 0); at < base_text.get_length();
           at = base_text.find_substring(tavo, at + 1)) {
        last = at;
      }
      if (last != kEnd) base_text.mid_of(base_text, 0, last + 5);
    }
    StrDescriptor parameters;
    // The relative name was fetched without its parameters, so they are saved here to be put back.
    get_parameters(other.url, parameters, true);
    String base_name;
    String relative_name;
    if (!base_text.store_to(base_name) || !relative.store_to(relative_name)) return false;
    FilenameString composed(base_name);
    composed.compose(relative_name, true);
    StrDescriptor result;
    // The parameters are still coded, so they must be added after the path is coded; the other
    // order would code them twice.
    if (!result.copy(composed) || !result.url_code(true, true) || !result.concat(parameters)) {
      return false;
    }
    url = result;
  }
  sub = other.sub;
  return true;
}

// Works on a scratch object, so out is either the complete address or, on failure, empty.
bool SFullIdentification::absolute_url(const StrDescriptor& url_text,
                                       const SEBookIdentification* base, StrDescriptor& out) {
  SFullIdentification full;
  StrDescriptor text;
  if (!full.set_url(url_text, base) || !full.SEBookIdentification::get_url(text, true) ||
      !text.concat(full.sub)) {
    out.empty();
    return false;
  }
  out = text;
  return true;
}
