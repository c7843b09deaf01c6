/*
 * Turns internal links in start tags into fixed-length templates and carries their positions
 * across three scales: the assembled markup, the file's skeleton or fragment text, and the text
 * stream. The add calls read attributes and fill the pending lists, the place calls sort those
 * records into skeleton and fragment lists as fragments are emitted, and the finish calls rebase
 * all three lists, pass them to the resolver and empty them for the next file. Anchors take a
 * shorter path and reach the resolver as soon as a fragment can hold them. A file's name must be
 * set before its tags are added, and its fragments placed before it is finished.
 */
#include "converter/pipeline/LinkListener.h"

#include <string>
#include <vector>

#include "Foundation/XmlParser.h"
#include "TavoFormat/BrevelUri.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "Unicode/UrlString.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/LinkResolver.h"

namespace {

// Schemes of links that leave the book (ASCII case ignored).
constexpr const char* kExternalSchemes[] = {
    "http:", "https:", "ftp:", "gopher:", "oeb:", "news:", "mailto:"};

// The bytes stay in the string's own encoding, so callers that compare characters convert first. A
// null buffer gives an empty string.
std::string bytes_of(const String& s) {
  if (s.get_buffer() == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes());
}

bool starts_with_ascii(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string utf8_of(const String& s) {
  // The conversion runs on a copy because the attribute's own text and encoding are still needed
  // when its template is made.
  String copy(s);
  if (copy.nb_bytes() > 0 && copy.get_encoding() != String::ENC_UTF8)
    copy.convert(String::ENC_UTF8);
  return bytes_of(copy);
}

// An attribute value as text: character references decoded, in the
// system code page.
String decoded_value(const String& raw) {
  String value(raw);
  value.select_all();
  value.convert_to_system();
  value.select_all();
  f_html_entities_code(value, value, false);
  value.select_all();
  return value;
}

// The text cut at its first "#".
String without_anchor(const String& text) {
  UrlString cut(text);
  cut.select_all();
  cut.remove_anchor();
  cut.select_all();
  return String(cut);
}

// On yes the callers leave the record's file unset. The resolver compares file as well as name, so
// a global link meets only an anchor whose file is unset too.
bool is_global(XmlParser& parser, uint32_t node) {
  String value;
  return parser.find_attribute(node, String("global", String::ENC_UTF8), value, false) &&
         value == "yes";
}

// Bytes a template of count "X" takes in the encoding of value.
String make_template(uint32_t count, const String& like) {
  String out;
  (void)URIGenerator::fillPlaceHolder(out, count);  // memory only: out is then empty
  out.select_all();
  // The template replaces an attribute value, so it takes that value's encoding and the element's
  // markup stays in one encoding.
  const String::EEncoding encoding = like.get_encoding();
  if (encoding != String::ENC_NONE && encoding != out.get_encoding()) out.convert(encoding);
  out.select_all();
  return out;
}

uint32_t unit_bytes(const String& like) {
  return like.get_encoding() == String::ENC_UTF16 ? 2u : 1u;
}

// Each template's place in the element's markup as written (one byte past
// its first byte, from position, the start of the start tag): the moved
// attributes end the markup, the last one right before '">' (or '"/>'),
// each written ' name="value"'.
template <typename T>
void place_templates(XmlParser& parser, uint32_t node, int64_t position,
                     const std::vector<uint32_t>& moved, std::vector<T>& records) {
  String markup;
  f_write_node_to_string(parser, markup, node);
  const std::string bytes = bytes_of(markup);
  const int64_t unit = unit_bytes(markup);
  // In one-byte units, end is the index of the last value's closing quote. For <a href="XX"> the
  // size is 13, end is 11 and the value starts at 9, so the record gets position + 10.
  int64_t end = static_cast<int64_t>(bytes.size()) - 2 * unit;
  // With "/>" the step back of two units lands on the slash, and one more reaches the closing
  // quote.
  if (end >= unit && bytes[static_cast<size_t>(end)] == '/') end -= unit;
  // Runs backwards because only the end of the markup is known. It relies on moved[k] and
  // records[k] describing the same attribute, and on moved following the order in which the
  // attributes were relinked.
  for (size_t k = moved.size(); k-- > 0;) {
    const XmlNode& attribute = parser.get_node(moved[k]);
    const int64_t value_start = end - static_cast<int64_t>(attribute.text.nb_bytes());
    records[k].position.offset = static_cast<uint32_t>(position + value_start + unit);
    // The four units are the opening quote, the equals sign, the space before the name and the
    // closing quote of the attribute before, which is where the next round's value ends.
    end = value_start - 4 * unit - static_cast<int64_t>(attribute.attr_name.get().nb_bytes());
  }
}

}  // namespace

LinkListener::LinkListener(TavoGen* generator, LinkResolver* resolver)
    : anchors_(4),
      pending_links_(4),
      fragment_links_(4),
      skeleton_links_(4),
      pending_media_(4),
      fragment_media_(4),
      skeleton_media_(4),
      generator_(generator),
      resolver_(resolver) {}

// Later calls use this name both as the file of new anchors and as the base of relative hrefs.
void LinkListener::set_file_name(const String& path) {
  file_name_ = path;
  file_name_.select_all();
}

// May return null, when there is neither a generator nor a resolver, so callers test the result.
Error* LinkListener::memory_target() const {
  if (generator_ != nullptr) return generator_;
  return resolver_;
}

template <typename T>
void LinkListener::append(CombStorage<T>& list, const T& record) {
  // When the push fails the record is dropped and the caller goes on; the error set on the target
  // is the only trace.
  if (list.push(record) != CombStorage<T>::kNoIndex) return;
  if (Error* target = memory_target()) target->set_error(Error::kErrContainerMemory);
}

// ---- Recording ------------------------------------------------------------------------

void LinkListener::add_file_anchor(int64_t position) {
  if (resolver_ == nullptr) return;
  Tag anchor;
  anchor.position.offset = static_cast<uint32_t>(position);
  anchor.file = without_anchor(file_name_);
  anchor.name = String("", String::ENC_UTF8);
  append(anchors_, anchor);
}

// An element with both an id and a name gives two anchors at the same position. Duplicates are
// kept too, and the resolver binds a link to the first one added.
void LinkListener::add_anchors(XmlParser& parser, uint32_t node, int64_t position) {
  if (resolver_ == nullptr || node >= parser.nb_nodes()) return;
  const XmlNode& element = static_cast<const XmlParser&>(parser).get_node(node);
  const bool media = element.text == "audio" || element.text == "video";
  const bool global = is_global(parser, node);
  for (uint32_t i = 0; i < element.nb_children(); ++i) {
    const uint32_t c = element.child(i);
    if (c >= parser.nb_nodes()) continue;
    const XmlNode& attribute = static_cast<const XmlParser&>(parser).get_node(c);
    if (!attribute.is_attribute()) continue;
    if (!(attribute.attr_name == "id") && !(attribute.attr_name == "name")) continue;
    Tag anchor;
    anchor.position.offset = static_cast<uint32_t>(position);
    if (!global) anchor.file = without_anchor(file_name_);
    String name = decoded_value(attribute.text);
    std::string text = bytes_of(name);
    // An id written as "#top" is recorded as "top".
    if (!text.empty() && text[0] == '#') {
      String rest;
      rest.copy(text.data() + 1, static_cast<uint32_t>(text.size() - 1), name.get_encoding());
      name = rest;
      name.select_all();
    }
    anchor.name = name;
    if (media) {
      // The media item of the element: the object index of the embed (or
      // flow) URI in its src, less 1; none when src names no object.
      anchor.media_index = Tag::kNoMediaIndex;
      String src;
      if (parser.find_attribute(node, String("src", String::ENC_UTF8), src, false)) {
        src.select_all();
        src.convert(String::ENC_UTF8);
        src.select_all();
        uint32_t index = 0;
        // Object indexes count from 1 and media indexes from 0, so index 3 becomes 2. The test for
        // 0 keeps the subtraction from wrapping round.
        if (URIDataExtractor(src).getURIObjectIndex(index) == 0 && index > 0)
          anchor.media_index = index - 1;
      }
    }
    append(anchors_, anchor);
  }
}

// Works in two passes: the loop records each internal href and swaps in its template, and the
// templates are located once the element has its final form. An href that is skipped stays as
// written, in its old place.
void LinkListener::add_hyperlinks(XmlParser& parser, uint32_t node, int64_t position) {
  if (resolver_ == nullptr || node >= parser.nb_nodes()) return;
  const bool global = is_global(parser, node);
  std::vector<uint32_t> moved;
  std::vector<HyperlinkTag> records;
  const uint32_t count = parser.get_node(node).nb_children();
  std::vector<uint32_t> attributes;
  // The child indexes are copied first because relink_node reorders the children while the loop
  // below runs.
  for (uint32_t i = 0; i < count; ++i) attributes.push_back(parser.get_node(node).child(i));
  for (const uint32_t c : attributes) {
    if (c >= parser.nb_nodes()) continue;
    XmlNode& attribute = parser.get_node(c);
    if (!attribute.is_attribute() || !(attribute.attr_name == "href")) continue;
    if (attribute.text.nb_bytes() == 0) continue;
    const std::string raw = utf8_of(attribute.text);
    bool external = false;
    for (const char* scheme : kExternalSchemes)
      external = external || starts_with_ascii(raw, scheme);
    if (external) continue;
    // A server page with parameters, or a reference to an embedded object.
    FilenameString page(attribute.text);
    page.select_all();
    UrlString without_params(page);
    without_params.select_all();
    without_params.remove_params();
    FilenameString suffix(without_params);
    suffix.select_all();
    suffix.select_suffix(false);
    // The parameters were cut off first so that the suffix can be seen: "page.asp?x=1" is tested
    // as "page.asp".
    if (String(suffix) == "asp") continue;
    BrevelURIFormat::URIType type = BrevelURIFormat::URI_INVALID;
    if (BrevelURIFormat::getURIType(type, attribute.text) == 0 &&
        type == BrevelURIFormat::URI_EMBED)
      continue;

    HyperlinkTag link;
    // The resolver's bind clears this on later links equal to one that found no anchor, so such a
    // run keeps one flagged link.
    link.unresolved = true;
    const String target = decoded_value(attribute.text);
    UrlString url(target);
    url.select_all();
    String name;
    url.get_anchor(name);
    name.select_all();
    link.name = name;
    if (!global) {
      String file = without_anchor(target);
      const std::string file_bytes = bytes_of(file);
      // A path with a leading slash is taken as complete. Any other, including the empty file part
      // of "#note", is made absolute against the current file so that it can equal an anchor's
      // file.
      if (file_bytes.empty() || file_bytes[0] != '/') {
        if (file.nb_bytes() > 0) f_url_string_code(file, file, false);
        file.select_all();
        FilenameString::absolutize(file, file_name_, true);
        file.select_all();
      }
      link.file = file;
    }
    // Everything needed from the href must have been read by now, since the template overwrites it
    // and only the record still holds the target.
    attribute.text = make_template(LinkResolver::kPositionTemplateLength, attribute.text);
    parser.relink_node(c, node, XmlParser::kNoNode);
    moved.push_back(c);
    records.push_back(link);
  }
  if (moved.empty()) return;
  // Has to follow the last template and the last relink, because both change where values lie in
  // the markup.
  place_templates(parser, node, position, moved, records);
  for (HyperlinkTag& link : records) append(pending_links_, link);
}

// Follows the same two passes as add_hyperlinks, with the shorter embed template.
void LinkListener::add_media_ids(XmlParser& parser, uint32_t node, int64_t position) {
  if (resolver_ == nullptr || node >= parser.nb_nodes()) return;
  const bool global = is_global(parser, node);
  std::vector<uint32_t> moved;
  std::vector<MediaIdTag> records;
  std::vector<uint32_t> attributes;
  for (uint32_t i = 0; i < parser.get_node(node).nb_children(); ++i)
    attributes.push_back(parser.get_node(node).child(i));
  for (const uint32_t c : attributes) {
    if (c >= parser.nb_nodes()) continue;
    XmlNode& attribute = parser.get_node(c);
    if (!attribute.is_attribute()) continue;
    if (!(attribute.attr_name == "data-NrvnAudioTag") &&
        !(attribute.attr_name == "data-NrvnVideoTag"))
      continue;
    if (attribute.text.nb_bytes() == 0) continue;
    MediaIdTag reference;
    reference.unresolved = true;
    const String value = decoded_value(attribute.text);
    // The whole value is the name unless the branch below finds a file path with an anchor. A
    // global reference keeps the whole value.
    reference.name = value;
    if (!global) {
      const String before = without_anchor(value);
      const std::string before_bytes = bytes_of(before);
      // "/ch2.html#clip" gives file "/ch2.html" and name "clip", while a plain "clip" keeps its
      // name and takes the current file.
      if (!before_bytes.empty() && before_bytes[0] == '/') {
        reference.file = before;
        // "/file#id" names the anchor id of that file.
        UrlString url(value);
        url.select_all();
        String name;
        if (url.get_anchor(name)) {
          name.select_all();
          reference.name = name;
        }
      } else {
        reference.file = without_anchor(file_name_);
      }
    }
    attribute.text = make_template(LinkResolver::kEmbedTemplateLength, attribute.text);
    parser.relink_node(c, node, XmlParser::kNoNode);
    moved.push_back(c);
    records.push_back(reference);
  }
  if (moved.empty()) return;
  place_templates(parser, node, position, moved, records);
  for (MediaIdTag& reference : records) append(pending_media_, reference);
}

// ---- Placing ---------------------------------------------------------------------------

void LinkListener::place_anchors(int64_t sequence, int64_t insert, int64_t length) {
  // Remembered before any early return, for place_remaining_anchors, which needs the last fragment
  // of the book.
  last_sequence_ = sequence;
  last_length_ = length;
  if (resolver_ == nullptr) return;
  uint32_t kept = 0;
  const uint32_t count = anchors_.get_count();
  for (uint32_t i = 0; i < count; ++i) {
    Tag& anchor = anchors_[i];
    const int64_t p = anchor.position.offset;
    // Anchors past this fragment are moved down over the placed ones, in order. Their positions
    // are not changed, so the next call must give insert on the same assembled scale.
    if (p >= insert + length) {
      if (kept != i) anchors_[kept] = anchor;
      ++kept;
      continue;
    }
    anchor.position.flag = 1;
    anchor.position.fragment = static_cast<int32_t>(sequence);
    // An anchor ahead of the insert position lies in skeleton text and goes to the fragment's
    // start. With insert 100 and length 50, position 90 gives 0, 120 gives 20, and 150 waits.
    anchor.position.fragment_offset = static_cast<int32_t>(p < insert ? 0 : p - insert);
    resolver_->add_anchor(anchor);
  }
  anchors_.truncate(kept);
}

void LinkListener::place_remaining_anchors() {
  // If no fragment was ever emitted there is nowhere to put the anchors, and they stay pending.
  if (resolver_ == nullptr || last_sequence_ < 0) return;
  for (uint32_t i = 0; i < anchors_.get_count(); ++i) {
    Tag& anchor = anchors_[i];
    anchor.position.flag = 1;
    anchor.position.fragment = static_cast<int32_t>(last_sequence_);
    anchor.position.fragment_offset = static_cast<int32_t>(last_length_);
    resolver_->add_anchor(anchor);
  }
  anchors_.empty();
}

int64_t LinkListener::position_in_file(int64_t position, int64_t skeleton_bytes, int64_t insert,
                                       int64_t length, int64_t offset, bool& in_skeleton) {
  in_skeleton = false;
  if (position >= insert + length) return -1;
  if (position < insert) {
    in_skeleton = true;
    // The insert position corresponds to skeleton_bytes in the skeleton, and the 1 takes off the
    // extra byte a pending link carries. With insert 100 and 400 skeleton bytes, position 91
    // becomes 390.
    return position + skeleton_bytes - insert - 1;
  }
  // With insert 100 and a fragment offset of 1000, position 121 becomes 1020.
  return position - insert + offset - 1;
}

template <typename T>
void LinkListener::place(CombStorage<T>& pending, CombStorage<T>& skeleton,
                         CombStorage<T>& fragments, int64_t skeleton_bytes, int64_t insert,
                         int64_t length, int64_t offset) {
  uint32_t kept = 0;
  const uint32_t count = pending.get_count();
  for (uint32_t i = 0; i < count; ++i) {
    T& record = pending[i];
    bool in_skeleton = false;
    const int64_t at = position_in_file(record.position.offset, skeleton_bytes, insert, length,
                                        offset, in_skeleton);
    // A negative result means still pending only while in_skeleton is false, so both are tested.
    if (at < 0 && !in_skeleton) {
      if (kept != i) pending[kept] = record;
      ++kept;
      continue;
    }
    // From here the offset is on another scale, so the record must leave the pending list or the
    // next fragment would convert it again.
    record.position.offset = static_cast<uint32_t>(at);
    append(in_skeleton ? skeleton : fragments, record);
  }
  pending.truncate(kept);
}

void LinkListener::place_hyperlinks(int64_t skeleton_bytes, int64_t insert, int64_t length,
                                    int64_t offset) {
  if (resolver_ == nullptr) return;
  place(pending_links_, skeleton_links_, fragment_links_, skeleton_bytes, insert, length, offset);
}

void LinkListener::place_media_ids(int64_t skeleton_bytes, int64_t insert, int64_t length,
                                   int64_t offset) {
  if (resolver_ == nullptr) return;
  place(pending_media_, skeleton_media_, fragment_media_, skeleton_bytes, insert, length, offset);
}

// ---- Finishing -------------------------------------------------------------------------

void LinkListener::hand_over(HyperlinkTag& link) {
  resolver_->add_hyperlink(link);
}

void LinkListener::hand_over(MediaIdTag& reference) {
  // This push bypasses the resolver's add methods, which report a failed push themselves, so the
  // failure is reported here.
  if (resolver_->get_media_id_links().push(reference) == CombStorage<MediaIdTag>::kNoIndex) {
    if (Error* target = memory_target()) target->set_error(Error::kErrContainerMemory);
  }
}

template <typename T>
void LinkListener::finish(CombStorage<T>& pending, CombStorage<T>& skeleton,
                          CombStorage<T>& fragments, int64_t start, int64_t skeleton_end,
                          int64_t skeleton_bytes, int64_t assembled) {
  for (uint32_t i = 0; i < skeleton.get_count(); ++i) {
    // Skeleton offsets count from the file's start in the stream; fragment offsets, below, count
    // from the end of its skeleton.
    skeleton[i].position.offset = static_cast<uint32_t>(skeleton[i].position.offset + start);
    hand_over(skeleton[i]);
  }
  for (uint32_t i = 0; i < fragments.get_count(); ++i) {
    fragments[i].position.offset =
        static_cast<uint32_t>(fragments[i].position.offset + skeleton_end);
    hand_over(fragments[i]);
  }
  for (uint32_t i = 0; i < pending.get_count(); ++i) {
    // Links still pending follow the last fragment, in the skeleton's tail, and are measured back
    // from its end. With start 5000, 600 skeleton bytes and assembled 2000, position 1991 becomes
    // 5590. The 1 is again the extra byte, which place has not removed from these.
    pending[i].position.offset =
        static_cast<uint32_t>(pending[i].position.offset + start + skeleton_bytes - 1 - assembled);
    hand_over(pending[i]);
  }
  // The lists must be empty before the next file, whose offsets count from a different start.
  skeleton.empty();
  fragments.empty();
  pending.empty();
}

// Anchors need no such step: a position URI names a fragment and an offset in it, which
// place_anchors has already set.
void LinkListener::finish_hyperlinks(int64_t start, int64_t skeleton_end, int64_t skeleton_bytes,
                                     int64_t assembled) {
  if (resolver_ == nullptr) return;
  finish(pending_links_, skeleton_links_, fragment_links_, start, skeleton_end, skeleton_bytes,
         assembled);
}

void LinkListener::finish_media_ids(int64_t start, int64_t skeleton_end, int64_t skeleton_bytes,
                                    int64_t assembled) {
  if (resolver_ == nullptr) return;
  finish(pending_media_, skeleton_media_, fragment_media_, start, skeleton_end, skeleton_bytes,
         assembled);
}
