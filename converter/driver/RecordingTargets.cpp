// RecordingTargets: the recording stand-in for the generators and the
// media collection.
#include "converter/driver/RecordingTargets.h"

#include <cstdio>

#include "Foundation/XmlParser.h"
#include "converter/driver/OPFText.h"

using namespace opf_text;

// The base goes only when it is a prefix: with base "/b/", "/b/x/a.htm" becomes "x/a.htm", while
// "/c/b/a.htm" stays whole. An empty base leaves the value unchanged.
std::string RecordingTargets::shown(const String& value) const {
  std::string text = utf8(value);
  if (!base_.empty() && text.compare(0, base_.size(), base_) == 0) text.erase(0, base_.size());
  return text;
}

void RecordingTargets::add_message(char kind, int32_t code) {
  messages.push_back(std::string(1, kind) + "\t" + std::to_string(code));
}

// Bits gather in flag_word, but the record holds only this call's bits: 1 and then 4 leave
// flag_word at 5 and the records "1" and "4".
void RecordingTargets::add_flag_bits(uint32_t bits) {
  flag_word |= bits;
  char hex[16];
  std::snprintf(hex, sizeof(hex), "%x", bits);
  set("flag_bits", hex);
}

void RecordingTargets::set_generator_text(GeneratorText field, const String& value) {
  // Indexed by field, so the order of the names must follow the GeneratorText enumerators.
  static const char* const kNames[] = {"book_id", "toc_href", "text_href"};
  set(kNames[field], shown(value));
}

void RecordingTargets::set_book_language(uint16_t lcid) {
  set("language", std::to_string(lcid));
}

// The version is joined to each name, so version 7 records "reset_indexes7". For a dictionary the
// two language records come first.
void RecordingTargets::reset_indexes(int32_t version, int32_t code_page, uint16_t lcid,
                                     const String& lookup_index, const String& lookup_key,
                                     bool dictionary, uint16_t input_lcid, uint16_t output_lcid) {
  const std::string v = std::to_string(version);
  if (dictionary) {
    set("input_language" + v, std::to_string(input_lcid));
    set("output_language" + v, std::to_string(output_lcid));
  }
  set("reset_indexes" + v, std::to_string(code_page) + " " + std::to_string(lcid) + " " +
                               utf8(lookup_index) + " " + utf8(lookup_key));
}

bool RecordingTargets::add_guide_item(int32_t version, const String& title, const String& type,
                                      const String& href, const String&, int32_t) {
  // The title is tested first, so an item lacking both title and type gives the title warning
  // alone. A refused item leaves guides as it was.
  if (title.is_empty()) {
    add_message('W', kWarnNoTitle);
    return false;
  }
  if (type.is_empty()) {
    add_message('W', kWarnNoType);
    return false;
  }
  guides.push_back(std::to_string(version) + "\t" + utf8(type) + "\t" + utf8(title) + "\t" +
                   shown(href));
  return true;
}

void RecordingTargets::report(MessageKind kind, int32_t code) {
  add_message(kind == kError ? 'E' : 'W', code);
}

void RecordingTargets::set_media(MediaValue field, const String& value) {
  static const char* const kNames[] = {"cover_path", "fixed_layout", "fixed_layout_media",
                                       "removed_cover_page"};
  // These two are kept whole for get_media, because the recorded form may have lost the display
  // base and would no longer serve as a path.
  if (field == kCoverPath) cover_path_ = value;
  if (field == kRemovedCoverPage) removed_cover_page_ = value;
  set(kNames[field], shown(value));
}

// Only the two kept values can be read back; other fields give an empty string even after
// set_media.
String RecordingTargets::get_media(MediaValue field) {
  if (field == kCoverPath) return cover_path_;
  if (field == kRemovedCoverPage) return removed_cover_page_;
  return String();
}

void RecordingTargets::track_fragments() {
  set("track_fragments", "1");
}

void RecordingTargets::suppress_cover_page(const String& cover_page, bool, const String&, bool) {
  set("suppress_cover", shown(cover_page));
  // An empty cover page still leaves its suppress_cover record, but a removed page set earlier
  // stays in force.
  if (!cover_page.is_empty()) set_media(kRemovedCoverPage, cover_page);
}

bool RecordingTargets::make_random_id(String& out, int32_t code_page, uint32_t length) {
  out = String("TEST", String::ENC_UTF8);
  out.convert(code_page);
  out.select_all();
  // The id has four characters, so any other length is reported as a failure, although out is
  // filled by then.
  return length == 4;
}

// Entries are appended without clearing out. A document with no landmarks nav returns 0 and adds
// nothing, so the caller can't tell it from an empty list.
int32_t RecordingTargets::read_landmarks(const String& nav_path, int32_t,
                                         std::vector<GuideEntry>& out) {
  XmlParser nav;
  nav.disable_errors();  // the step reports what a failure means
  if (nav.load(nav_path, XmlParser::PARSE_XML, String::ENC_NONE) == String::ENC_NONE ||
      !nav.is_ok())
    return kErrNavLoad;
  const String type_name("type");
  const String epub("epub");
  for (uint32_t n = 1; n < nav.nb_nodes(); ++n) {
    if (!nav.get_node(n).is_element() || !nav.has_local_name(n, String("nav"))) continue;
    String kind;
    if (!nav.find_attribute(n, type_name, kind, true, epub) || !has_word(utf8(kind), "landmarks"))
      continue;
    XmlParser::Iterator it;
    for (uint32_t a = nav.first_subnode(it, true, n, XmlNode::NODE_ELEMENT);
         a != XmlParser::kNoNode; a = it.get_next_node(true, XmlNode::NODE_ELEMENT)) {
      if (!nav.has_local_name(a, String("a"))) continue;
      GuideEntry entry;
      String text;
      // One link lacking href or epub:type fails the whole read; entries appended before it remain
      // in out.
      if (!nav.find_attribute(a, String("href"), entry.href, true, String()) ||
          !nav.find_attribute(a, type_name, entry.type, true, epub))
        return kErrLandmarks;
      nav.get_text_content(a, text, String::ENC_NONE, true);
      entry.title = from_utf8(trim(utf8(text)));
      if (equals_nocase(utf8(entry.type), "bodymatter")) entry.type = from_utf8("text");
      out.push_back(entry);
    }
    // Only the first landmarks nav counts; later ones are not read.
    break;
  }
  return 0;
}
