// The metadata step: package metadata to EXTH items and the book's
// metadata decisions, in the order the build relies on.
#include "converter/driver/PackageMetadata.h"

#include <set>
#include <string>

#include "Foundation/Language.h"
#include "Unicode/Escaping.h"
#include "Unicode/HrefPath.h"
#include "converter/driver/MetadataTargets.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/OPFText.h"
#include "converter/generator/HeaderCollection.h"
#include "converter/startup/ConversionOptions.h"

using namespace opf_text;

namespace {

EExtraHeaderDataType exth(uint32_t type) {
  return static_cast<EExtraHeaderDataType>(type);
}

// "The book title was not set.", with the package.
constexpr int32_t kErrNoTitle = 21011;

// A value that was found but is empty does not count. Callers for which mere presence matters use
// the found result directly.
bool counts(bool found, const String& value) {
  return found && !value.is_empty() && value.nb_bytes() > 0;
}

// The state of one run of the step.
struct Step {
  // The references are the caller's objects, so changes to options and out outlast the step. The
  // struct is filled by position in f_package_metadata_to_exth; a member inserted among these
  // shifts every value after it.
  OPFParser& package;
  ConversionOptions& options;
  int32_t code_page;
  bool build7;
  bool build8;
  HeaderCollection& header;
  MetadataTargets& targets;
  PackageMetadata& out;
  Error messages;             // the step's own messages (21011, 23005, 23006, 14024)
  bool output_found = false;  // DictionaryOutLanguage was found

  void add(const String& value, uint32_t type) {
    header.add_text_item(value, exth(type), code_page);
  }
  // dc text n of name; true when it counts.
  bool dc_text(const char* name, String& text, uint32_t n = 0) {
    // Cleared first, so that a failed lookup cannot leave the caller with the text of an earlier
    // one.
    text = String();
    return counts(
        package.get_dc_metadata_text(String(name), text, String("dc"), n, nullptr, nullptr), text);
  }
  // Unlike dc_text and meta, this tells only whether the entry was found; the text may still be
  // empty.
  bool x_text(const char* name, String& text) {
    text = String();
    return package.get_x_metadata_text(String(name), text, 0, nullptr, nullptr);
  }
  bool meta(const char* name, String& value, bool& rejected) {
    value = String();
    rejected = false;
    return counts(package.get_meta_content(String(name), value, rejected, 0), value);
  }
  void dc_item(const char* name, uint32_t type) {
    String text;
    if (dc_text(name, text)) add(text, type);
  }
  // With only_when_counts false, an entry that is present but empty is written as well.
  void x_item(const char* name, uint32_t type, bool only_when_counts = true) {
    String text;
    const bool found = x_text(name, text);
    if (only_when_counts ? counts(found, text) : found) add(text, type);
  }
  // A meta item of version 8; its value in kept when asked.
  void meta_item(const char* name, uint32_t type, String* kept = nullptr) {
    // When the value does not count, kept stays as it was. Only the kept copy is converted to the
    // code page here; the header receives the value as read, together with the code page.
    String value;
    bool rejected = false;
    if (!meta(name, value, rejected)) return;
    if (kept) {
      *kept = value;
      kept->convert(code_page);
    }
    add(value, type);
  }

  bool title();
  void isbn();
  void authors();
  bool version8_items();
  void other_items();
  bool replica_view();
  void book_id();
  void image_limit();
  void dictionary_languages();
  void cover();
  bool language();
  void indexes();
  void direction_and_mode();
  // Resolves a path the package names and stores it as the cover path.
  void set_cover(const String& href);
};

// A missing title ends the whole step, while the database name, the 534 text and the date are
// optional.
bool Step::title() {
  String title;
  if (!dc_text("Title", title)) {
    // Several titles without a main one have their own error (20006); a
    // book without a title is named, so that the run does not end without
    // a word.
    if (package.get_error() != OPFParser::kErrNoMainTitle) {
      // A negative id means the path could not be registered; the error is then set without a
      // value instead of with a huge unsigned number.
      const int id = Error::register_name(package.get_package_path(), Error::PERSIST_SHORT);
      messages.set_error(kErrNoTitle, id < 0 ? Error::kNoValue : static_cast<uint32_t>(id));
    }
    return false;
  }
  title.convert(code_page);
  header.set_title(title);
  String name;
  if (x_text("DatabaseName", name)) {
    name.convert(code_page);
    header.set_database_name(name);
  }
  if (!options.exth534_text.is_empty()) add(options.exth534_text, 534);
  dc_item("Date", 106);
  return true;
}

// Tries the filtered identifier first and cuts the number out of its URN. If that leaves nothing
// but blanks, it looks for an identifier whose scheme attribute is ISBN and takes its text whole.
void Step::isbn() {
  String text;
  const String filter("ISBN");
  std::string value;
  if (package.get_filtered_metadata_text(String("Identifier"), text, String("dc"), 0, &filter, 0)) {
    const std::string urn = utf8(text);
    // The search starts at 4 to pass the colon that ends "urn:". In "urn:isbn:123" the colon at 3
    // is skipped, the one at 8 is found and the value is "123". Text without a later colon gives
    // no value and leads to the fallback.
    const size_t colon = urn.find(':', 4);
    if (colon != std::string::npos) value = urn.substr(colon + 1);
  }
  if (trim(value).empty()) {
    const String scheme("scheme");
    text = String();
    if (package.get_dc_metadata_text(String("Identifier"), text, String("dc"), 0, &scheme, &filter))
      value = utf8(text);
  }
  value = std::string(trim(value));
  if (!value.empty()) add(from_utf8(value), 104);
}

// Sorts creators by their marc:relators roles. Those with "aut" are authors, those with only other
// roles are dropped, and those without any such role are used only when no creator is marked as an
// author.
void Step::authors() {
  std::vector<std::string> authors;
  std::vector<std::string> unroled;
  const OPFParser::PropertyName role{String(""), String("role")};
  for (uint32_t n = 0;; ++n) {
    OPFParser::Epub3MetadataValue creator;
    if (!package.get_dc_metadata(String("Creator"), creator, String("dc"), n, nullptr, nullptr))
      break;
    bool author = false;
    bool has_role = false;
    // Role refinements are tied to a creator by its id, so one without an id never enters the loop
    // and counts as having no role.
    for (uint32_t k = 0; !creator.id.is_empty(); ++k) {
      OPFParser::Epub3MetadataValue refinement;
      if (!package.find_epub3_meta(creator.id, role, refinement, k)) break;
      // A role from another scheme is ignored, so a creator with nothing else still counts as
      // having none.
      if (!equals_nocase(utf8(refinement.scheme), "marc:relators")) continue;
      if (equals_nocase(utf8(refinement.value), "aut"))
        author = true;
      else
        has_role = true;
    }
    String decoded;
    f_html_entities_code(creator.value, decoded, false);
    // If decoding yields nothing, the raw value is kept.
    const std::string text = utf8(decoded.is_empty() ? creator.value : decoded);
    // Author is tested first, so a creator who is both author and editor is kept.
    if (author)
      authors.push_back(text);
    else if (!has_role)
      unroled.push_back(text);
  }
  const std::vector<std::string>& chosen = authors.empty() ? unroled : authors;
  std::set<std::string> written;
  for (const std::string& creator : chosen) {
    size_t start = 0;
    // One creator may hold several names: "Ann; Bob;Ann" starts at 0, 4 and 9 and writes Ann and
    // Bob once each. A trailing semicolon leads to one more, empty part, which is skipped. The set
    // is shared by all creators, so a repeated name is dropped across them too; the comparison is
    // exact and case counts.
    while (start <= creator.size()) {
      size_t end = creator.find(';', start);
      if (end == std::string::npos) end = creator.size();
      const std::string part(trim(std::string_view(creator).substr(start, end - start)));
      start = end + 1;
      if (part.empty() || !written.insert(part).second) continue;
      add(from_utf8(part), 100);
    }
  }
}

bool Step::version8_items() {
  meta_item("book-type", 123, &out.book_type);
  meta_item("fixed-layout", 122, &out.fixed_layout);
  // Reads what the line above has just stored, so the two cannot be swapped.
  if (equals_nocase(utf8(out.fixed_layout), "true")) {
    targets.set_media(MetadataTargets::kFixedLayout, String("1"));
    targets.track_fragments();
  }
  meta_item("orientation-lock", 124);
  String value;
  bool rejected = false;
  const bool resolution = meta("original-resolution", value, rejected);
  // This is the only entry whose rejection fails the step. It is tested before the value is used,
  // and the caller then returns 2.
  if (rejected) return false;
  if (resolution) add(value, 126);
  meta_item("zero-gutter", 127);
  meta_item("zero-margin", 128);
  // The second name is asked for only if the first has no usable value, so a "false" under the
  // first name is final. No header item is written here, only the decision is kept in out.
  if (meta("RegionMagnification", value, rejected) || meta("region-mag", value, rejected))
    out.region_magnification = equals_nocase(utf8(value), "true");
  meta_item("override-brevel-fonts", 528);
  return true;
}

void Step::other_items() {
  const String subject("Subject");
  const String basic("BASICCode");
  // The loop ends at the first index that is not found; an empty code is passed over without
  // ending it. The subjects below work the same way.
  for (uint32_t n = 0;; ++n) {
    String code;
    if (!package.get_metadata_attribute(subject, basic, code, String("dc"), n)) break;
    if (!code.is_empty()) add(code, 110);
  }
  for (uint32_t n = 0;; ++n) {
    String text;
    if (!package.get_dc_metadata_text(subject, text, String("dc"), n, nullptr, nullptr)) break;
    if (!text.is_empty()) add(text, 105);
  }
  dc_item("Contributor", 108);
  dc_item("Rights", 109);
  dc_item("Type", 111);
  dc_item("Source", 112);
  // Written even when empty, as long as the entry exists.
  x_item("DictionaryVeryShortName", 200, false);
  dc_item("Description", 103);
  x_item("Review", 107);
  x_item("Adult", 117);
  String price;
  if (counts(x_text("SRP", price), price)) {
    add(price, 118);
    String currency;
    // Asked for only once the price counts, so 119 is never written without 118.
    if (package.get_metadata_attribute(String("SRP"), String("Currency"), currency, 0))
      add(currency, 119);
  }
}

bool Step::replica_view() {
  String replica;
  const bool found = x_text("HasReplicaView", replica);
  // Only "yes", in any case, turns the view on, and it then requires a toc. Any other non-empty
  // value brings a warning and the step goes on; an absent or empty one passes silently.
  if (equals_nocase(utf8(replica), "yes")) {
    String toc;
    if (!package.get_toc_href(toc)) {
      targets.report(MetadataTargets::kError, kErrReplicaWithoutNcx);
      return false;
    }
    targets.add_flag_bits(0x2000);
  } else if (counts(found, replica)) {
    targets.report(MetadataTargets::kWarning, kWarnReplicaValue);
  }
  return true;
}

void Step::book_id() {
  String id;
  // Falls back to a fixed text of the same length, so the header and the generators receive one
  // and the same id in either case.
  if (!targets.make_random_id(id, code_page, 4)) id = String("ABCD", String::ENC_UTF8);
  add(id, 542);
  targets.set_generator_text(MetadataTargets::kBookId, id);
}

// The limit is only ever raised, and 0 is left alone. With 127, a comic gets 800 and another
// fixed-layout book 256; with 1000, both keep 1000. Comic is tested first, so a fixed-layout comic
// gets 800. Both values come from version8_items, which has to run earlier.
void Step::image_limit() {
  const int32_t limit = options.image_size_limit;
  if (limit == 0) return;
  int32_t candidate = limit;
  if (equals_nocase(utf8(out.book_type), "comic"))
    candidate = 800;
  else if (equals_nocase(utf8(out.fixed_layout), "true"))
    candidate = 256;
  if (candidate > limit) options.image_size_limit = candidate;
}

}  // namespace

namespace {

// The LCID of a dictionary language; 0 with warning 14024 when unknown.
uint16_t dictionary_lcid(const String& text, Error& messages) {
  // Works on a copy because the conversion changes the string in place, and the caller's text has
  // already gone into the header as it was.
  String tag(text);
  tag.convert_to_system();
  const uint16_t lcid = f_get_lcid(tag);
  if (lcid == 0) messages.set_warning(kWarnDictionaryLanguage);
  return lcid;
}

}  // namespace

void Step::dictionary_languages() {
  String in;
  String out_language;
  // Presence alone makes the book a dictionary, even with an empty or unknown language; the latter
  // costs a warning and leaves the LCID at 0.
  out.dictionary = x_text("DictionaryInLanguage", in);
  if (out.dictionary) {
    add(in, 531);
    out.input_lcid = dictionary_lcid(in, messages);
  }
  if (x_text("DictionaryOutLanguage", out_language)) {
    add(out_language, 532);
    out.output_lcid = dictionary_lcid(out_language, messages);
    // Kept apart from the LCID: an output language that was given but is unknown stays at 0, and
    // indexes() does not replace it with the book's language.
    output_found = true;
  }
  if (out.dictionary) out.plain_html_cleaning = true;
  x_text("DefaultLookupIndex", out.lookup_index);
  x_text("DefaultLookupKey", out.lookup_key);
}

void Step::set_cover(const String& href) {
  String path;
  if (!package.resolve_href(href, path)) return;  // outside the book: 14211, not used
  path.convert_to_system();
  targets.set_media(MetadataTargets::kCoverPath, path);
}

// The three sources are tried in turn and none ends the search, so the cover path is set again by
// each that resolves, with the "cover" meta entry last.
void Step::cover() {
  String href;
  if (package.get_cover_image_href(href)) {
    // As stored: its escapes are decoded once, here, into the path.
    String path;
    // Text that cannot be decoded is used as it stands. The other two sources are passed on
    // without this decoding.
    if (!f_href_to_path(href, path)) path = href;
    set_cover(path);
  }
  String embedded;
  if (x_text("EmbeddedCover", embedded)) set_cover(embedded);
  String id;
  bool rejected = false;
  if (meta("cover", id, rejected)) {
    String type;
    // Cleared because it may still hold the cover image href from above.
    href = String();
    if (package.get_item_by_id(id, href, type)) set_cover(href);
  }
}

bool Step::language() {
  String language;
  // Without usable text, the id attribute of the Language element serves as the language. If that
  // is missing or empty too, the step fails.
  if (!dc_text("Language", language)) {
    language = String();
    if (!package.get_metadata_attribute(String("Language"), String("id"), language, String("dc"),
                                        0) ||
        language.is_empty()) {
      messages.set_error(kErrNoLanguage);
      return false;
    }
  }
  add(language, 524);
  out.language = language;
  // The copy keeps out.language as the package wrote it; only the lookup needs the system form.
  String tag(language);
  tag.convert_to_system();
  out.lcid = f_get_lcid(tag);
  if (out.lcid == 0) {
    messages.set_error(kErrUnknownLanguage);
    return false;
  }
  targets.set_book_language(out.lcid);
  return true;
}

// Needs both dictionary_languages() and language() to have run. A dictionary without an output
// language takes the book's own, both as item 532 and as LCID.
void Step::indexes() {
  if (!output_found && out.dictionary) {
    add(out.language, 532);
    out.output_lcid = out.lcid;
  }
  for (int32_t version : {7, 8}) {
    if (!(version == 7 ? build7 : build8)) continue;
    // A dictionary's indexes are set up with the input language, those of any other book with the
    // book's language and 0 for both dictionary languages.
    if (out.dictionary)
      targets.reset_indexes(version, code_page, out.input_lcid, out.lookup_index, out.lookup_key,
                            true, out.input_lcid, out.output_lcid);
    else
      targets.reset_indexes(version, code_page, out.lcid, out.lookup_index, out.lookup_key, false,
                            0, 0);
  }
}

void Step::direction_and_mode() {
  String direction;
  if (counts(package.get_spine_attribute(String("page-progression-direction"), direction),
             direction)) {
    add(direction, 527);
    out.direction = direction;
  }
  String mode;
  bool rejected = false;
  // A mode stated by the package wins. Otherwise it is worked out from the page direction, which
  // may be empty, and the book's language; if that gives nothing, no item 525 is written.
  if (!meta("primary-writing-mode", mode, rejected)) {
    mode = String();
    String lower(out.language);
    lower.convert_to_system();
    if (!f_determine_primary_writing_mode(out.direction, lower, mode) || mode.is_empty()) return;
  }
  add(mode, 525);
}

// Returns 0 on success and 2 when title, a version-8 item, the replica view or the language fails.
// Items added before a failure stay in the header. The order carries data: image_limit() reads
// what version8_items() stored, and indexes() and direction_and_mode() read what language()
// stored.
int32_t f_package_metadata_to_exth(OPFParser& package, ConversionOptions& options,
                                   int32_t code_page, bool build7, bool build8,
                                   bool fixed_layout_media_flag, HeaderCollection& header,
                                   MetadataTargets& targets, PackageMetadata& out) {
  Step step{package, options, code_page, build7, build8, header, targets, out, Error(), false};
  if (!step.title()) return 2;
  step.isbn();
  step.authors();
  step.dc_item("Publisher", 101);
  step.x_item("Imprint", 102);
  if (build8 && !step.version8_items()) return 2;
  step.other_items();
  if (!step.replica_view()) return 2;
  step.book_id();
  step.image_limit();
  step.dictionary_languages();
  step.cover();
  if (!step.language()) return 2;
  step.indexes();
  step.direction_and_mode();
  if (fixed_layout_media_flag && equals_nocase(utf8(out.fixed_layout), "true"))
    targets.set_media(MetadataTargets::kFixedLayoutMedia, String("1"));
  return 0;
}
