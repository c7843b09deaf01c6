/*
 * Writes and reads the text form of book URIs. A generator notes the encoding of the caller's
 * String, collects plain bytes in a TextBuilder and stores them back in one step, so the target
 * never holds a half-built URI. The two functions that append attributes read copies of their
 * arguments and leave the target alone until that store. Reading runs the other way: the
 * URIDataExtractor constructor keeps a system-encoded copy, classifies it with getURIType, picks
 * out the mime attribute and lets decode() turn the number fields into integers, after which the
 * getters answer from members.
 */
#include "TavoFormat/BrevelUri.h"

#include <string_view>

#include "TavoFormat/BrevelUriText.h"
#include "TavoFormat/MediaTypes.h"

using namespace brevel_text;

namespace {

using F = BrevelURIFormat;
constexpr char kSep = ':';
constexpr char kAttrStart = '?';
constexpr char kAttrSep = '&';
constexpr char kKeyValueSep = '=';

// Output encoding: the one the String had on entry, the system one if none.
String::EEncoding entry_encoding(const String& s) {
  // ENC_NONE is handed on as it is; TextBuilder::store then skips the conversion and leaves the
  // text in the system encoding. The generators that empty their target call this first, so that
  // the answer does not depend on what empty() does to the encoding.
  return s.get_encoding();
}

// "brevel:" + kind words joined by ":" + ":" (the start of every URI form).
TextBuilder& start_uri(TextBuilder& b, std::string_view kind1, std::string_view kind2 = {}) {
  b.add(F::BREVEL_SCHEMA).add(F::SCHEMA_SEPARATOR).add(kind1).add(F::SCHEMA_SEPARATOR);
  if (!kind2.empty()) b.add(kind2).add(F::SCHEMA_SEPARATOR);
  return b;
}

TextBuilder& add_number(TextBuilder& b, uint64_t value, uint32_t width) {
  // Room enough for any value: 64 bits need at most 13 base-32 digits, and the widths used here
  // are 4 and 10. For example 33 with width 4 becomes "0011".
  char digits[16];
  return b.add(std::string_view(digits, base32(value, width, digits)));
}

// The text between the first "?" and a second one, if there is one: "brevel:flow:0001?a=b?c=d"
// gives "a=b". This is why the functions that append attributes refuse a "?" in what they add.
std::string_view attribute_text(std::string_view uri) {
  const size_t at = uri.find(kAttrStart);
  if (at == std::string_view::npos) return {};
  return before(uri.substr(at + 1), kAttrStart);
}

// The value of the attribute whose whole key is key; false when absent.
bool find_attribute(std::string_view uri, std::string_view key, std::string_view& value) {
  if (uri.find(kAttrStart) == std::string_view::npos) return false;
  const std::string_view attributes = attribute_text(uri);
  const size_t n = piece_count(attributes, kAttrSep);
  for (size_t i = 0; i < n; ++i) {
    const std::string_view pair = piece(attributes, kAttrSep, i);
    const size_t eq = pair.find(kKeyValueSep);
    // Pairs without "=" are passed over, and the first match wins when a key occurs twice.
    // Splitting at the first "=" lets a value hold further ones: "a=b=c" gives key "a" and value
    // "b=c". The value is a view into uri, so it must be used or stored while that text exists.
    if (eq == std::string_view::npos || pair.substr(0, eq) != key) continue;
    value = pair.substr(eq + 1);
    return true;
  }
  return false;
}

bool has_any(std::string_view text, std::string_view chars) {
  return text.find_first_of(chars) != std::string_view::npos;
}

}  // namespace

// ---- BrevelURIFormat -----------------------------------------------------------

bool BrevelURIFormat::isValidURI(const String& uri) {
  // A failed conversion leaves an empty view, which matches neither prefix, so the answer is then
  // false.
  const SystemText text(uri);
  return starts_with_ci(text.view(), "brevel:") || starts_with_ci(text.view(), "url(brevel:");
}

int BrevelURIFormat::getURIType(URIType& type, const String& uri) {
  type = URI_INVALID;
  // Must stay a named local: the pieces below are views into its buffer.
  const SystemText copy(uri);
  if (!isValidURI(uri)) return 1;
  const std::string_view text = before(copy.view(), kAttrStart);
  // Piece 0 is "brevel" or "url(brevel", so the indices below hold for both prefixes.
  const std::string_view kind = piece(text, kSep, 1);
  const std::string_view sub = piece(text, kSep, 2);
  // A missing piece is empty and counts 0 characters, which equals no field width.
  // "brevel:pos:off:000000001V" has w3 = 10 and w5 = 0 and so becomes type 5. Digits and surplus
  // parts are not looked at here; URIDataExtractor::decode() rejects those.
  const size_t w3 = char_count(piece(text, kSep, 3));
  const size_t w5 = char_count(piece(text, kSep, 5));
  URIType found = URI_INVALID;
  if (equal_ci(kind, EMBED_SCHEMA)) {
    if (char_count(sub) == INDEX_WIDTH) found = URI_EMBED;
  } else if (equal_ci(kind, FLOW_SCHEMA)) {
    if (char_count(sub) == INDEX_WIDTH) found = URI_FLOW;
  } else if (equal_ci(kind, POSITION_SCHEMA)) {
    const bool six_part_widths = w3 == INDEX_WIDTH && w5 == OFFSET_WIDTH;
    if (equal_ci(sub, FRAGMENT_SCHEMA) && six_part_widths) found = URI_POSITION_FRAGMENT;
    if (equal_ci(sub, FLOW_SCHEMA) && six_part_widths) found = URI_POSITION_FLOW;
    if (equal_ci(sub, OFFSET_SCHEMA) && w3 == OFFSET_WIDTH) found = URI_POSITION_OFFSET;
  }
  type = found;
  return found == URI_INVALID ? 1 : 0;
}

bool BrevelURIFormat::validateFieldSize(String field, uint32_t width) {
  return field.get_length() == width;
}

// ---- URIGenerator --------------------------------------------------------------

int URIGenerator::generateEmbedURI(String& out, uint32_t index) {
  // The number written is one above index: 0 gives "0001" and 31 gives "0010". Index 1048574 is
  // the last that fits four digits; 1048575 is written as "10000", which getURIType refuses
  // because of its width.
  const String::EEncoding enc = entry_encoding(out);
  out.empty();
  TextBuilder b;
  // 64-bit, so that the largest index gives a too-long field, not "0000".
  add_number(start_uri(b, F::EMBED_SCHEMA), uint64_t{index} + 1, F::INDEX_WIDTH);
  return b.store(out, enc) ? 0 : 1;
}

int URIGenerator::generateFlowURI(String& out, uint32_t flow) {
  const String::EEncoding enc = entry_encoding(out);
  out.empty();
  TextBuilder b;
  // Unlike the embed form the number is written unshifted, so flow 0 is "brevel:flow:0000".
  add_number(start_uri(b, F::FLOW_SCHEMA), flow, F::INDEX_WIDTH);
  return b.store(out, enc) ? 0 : 1;
}

int URIGenerator::generatePositionURI(String& out, URIPosition position) {
  const String::EEncoding enc = entry_encoding(out);
  out.empty();
  // Tested after out was emptied, so a refused position leaves out empty and not with its old
  // text.
  if (position.type < F::URI_POSITION_FRAGMENT) return 1;
  TextBuilder b;
  if (position.type == F::URI_POSITION_FRAGMENT || position.type == F::URI_POSITION_FLOW) {
    const bool fragment = position.type == F::URI_POSITION_FRAGMENT;
    start_uri(b, F::POSITION_SCHEMA, fragment ? F::FRAGMENT_SCHEMA : F::FLOW_SCHEMA);
    // Fragment 33 with offset 64 gives "brevel:pos:fid:0011:off:0000000020". A number of 1048576
    // or more needs a fifth digit and makes a URI that does not classify.
    add_number(b, fragment ? position.fragment_id : position.flow_number, F::INDEX_WIDTH);
    b.add(F::SCHEMA_SEPARATOR).add(F::OFFSET_SCHEMA).add(F::SCHEMA_SEPARATOR);
  } else {
    start_uri(b, F::POSITION_SCHEMA, F::OFFSET_SCHEMA);
  }
  // A 32-bit offset takes at most seven digits, so this field has its ten characters whatever the
  // offset.
  add_number(b, position.offset, F::OFFSET_WIDTH);
  return b.store(out, enc) ? 0 : 1;
}

int URIGenerator::fixValueLength(String& out, uint32_t value, uint32_t width) {
  const String::EEncoding enc = entry_encoding(out);
  out.empty();
  char digits[16];
  return f_store_text(out, std::string_view(digits, base32(value, width, digits)), enc) ? 0 : 1;
}

int URIGenerator::fillPlaceHolder(String& out, uint32_t count) {
  const String::EEncoding enc = entry_encoding(out);
  out.empty();
  TextBuilder b;
  for (uint32_t i = 0; i < count && b.ok(); ++i) b.add(F::PLACE_HOLDER);
  return b.store(out, enc) ? 0 : 1;
}

int URIGenerator::generateURITemplate(String& out, URIType type) {
  out.empty();
  if (type == F::URI_INVALID) return 1;
  // Without this test a larger type would reach the default case below and get the length of the
  // offset form.
  if (type > F::URI_POSITION_OFFSET) return 0;
  // Length of the URI form: words and separators plus the digit widths.
  const size_t sep = std::string_view(F::SCHEMA_SEPARATOR).size();
  const size_t head = std::string_view(F::BREVEL_SCHEMA).size() + sep;
  const size_t pos = std::string_view(F::POSITION_SCHEMA).size() + sep;
  const size_t off = std::string_view(F::OFFSET_SCHEMA).size() + sep + F::OFFSET_WIDTH;
  const size_t index = F::INDEX_WIDTH + sep;  // a four-digit field followed by ":"
  // For the fragment form the sum is 7 for "brevel:", 4 for "pos:", 4 for "fid:", 5 for the number
  // with its separator and 14 for "off:" with ten digits, together 34.
  size_t length = head;
  switch (type) {
    case F::URI_EMBED:
      length += std::string_view(F::EMBED_SCHEMA).size() + sep + F::INDEX_WIDTH;
      break;
    case F::URI_FLOW:
      length += std::string_view(F::FLOW_SCHEMA).size() + sep + F::INDEX_WIDTH;
      break;
    case F::URI_POSITION_FRAGMENT:
      length += pos + std::string_view(F::FRAGMENT_SCHEMA).size() + sep + index + off;
      break;
    case F::URI_POSITION_FLOW:
      length += pos + std::string_view(F::FLOW_SCHEMA).size() + sep + index + off;
      break;
    default:
      length += pos + off;
      break;
  }
  return fillPlaceHolder(out, static_cast<uint32_t>(length));
}

int URIGenerator::addKeyValueList(String& uri, const String& list) {
  if (!F::isValidURI(uri)) return 1;
  const SystemText current(uri);
  const SystemText addition(list);
  if (!current.ok() || !addition.ok() || has_any(addition.view(), "?")) return 1;
  TextBuilder b;
  b.add(current.view());
  // The first list added to "brevel:flow:0001" follows a "?", the next one a "&". An empty list
  // still appends the joiner.
  b.add(current.view().find(kAttrStart) == std::string_view::npos ? F::URI_ATTRIBUTE_START
                                                                  : F::URI_ATTRIBUTE_SEPARATOR);
  b.add(addition.view());
  return b.store(uri, entry_encoding(uri)) ? 0 : 1;
}

int URIGenerator::addURIAttributeValue(String& target, const String& value, const String& key,
                                       bool isURI) {
  if (isURI && !F::isValidURI(target)) return 1;
  const SystemText current(target);
  const SystemText k(key);
  const SystemText v(value);
  // Checked before the views are used: a target that failed to convert has an empty view, would
  // pass for an empty list and be replaced by the new pair alone.
  if (!current.ok() || !k.ok() || !v.ok()) return 1;
  // A key or value holding a joiner would add attributes or hide later ones.
  if (k.view().empty() || has_any(k.view(), "=&?") || has_any(v.view(), "&?")) return 1;
  TextBuilder b;
  b.add(current.view());
  if (isURI) {
    b.add(current.view().find(kAttrStart) == std::string_view::npos ? F::URI_ATTRIBUTE_START
                                                                    : F::URI_ATTRIBUTE_SEPARATOR);
  } else if (!current.view().empty()) {
    b.add(F::URI_ATTRIBUTE_SEPARATOR);
  }
  // An existing key is not replaced. A second pair with the same key lands behind the first, and
  // find_attribute goes on returning the first. The value may hold "=", since reading splits at
  // the first one.
  b.add(k.view()).add(F::URI_ATTRIBUTE_KEY_VALUE_SEPARATOR).add(v.view());
  return b.store(target, entry_encoding(target)) ? 0 : 1;
}

int URIGenerator::addMimeType(String& uri, const String& mime) {
  return addURIAttributeValue(uri, mime, String(F::MIME_ATTRIBUTE), true);
}

int URIGenerator::generateMimeType(String& uri, uint32_t imageFormat) {
  switch (imageFormat) {
    case 1:
      return addMimeType(uri, String(MimeTypes::IMAGE_BMP));
    case 2:
      return addMimeType(uri, String(MimeTypes::IMAGE_GIF));
    case 3:
      return addMimeType(uri, String(MimeTypes::IMAGE_JPG));
    default:
      return 0;
  }
}

// ---- URIDataExtractor ------------------------------------------------------------

URIDataExtractor::URIDataExtractor(const String& uri) {
  const SystemText text(uri);
  // Without its own copy the extractor could not read the attributes later.
  const bool copied = f_store_text(uri_, text.view(), String::ENC_SYSTEM);
  URIType type = F::URI_INVALID;
  if (!copied || !text.ok() || !F::isValidURI(uri) || F::getURIType(type, uri) != 0) {
    invalid_ = true;
    return;
  }
  std::string_view mime;
  if (find_attribute(text.view(), F::MIME_ATTRIBUTE, mime) &&
      !f_store_text(mime_type_, mime, uri.get_encoding())) {
    invalid_ = true;
    return;
  }
  // Set before decode(), which does not take it back. A URI with proper widths but bad digits
  // therefore reports its type while isInvalid() is true, so the type alone does not show that the
  // numbers are usable.
  type_ = type;
  decode();
}

// Reads the number fields of a classified URI. Only the text before the
// attributes is split, so that an attribute value holding ":" cannot change
// the count of parts.
void URIDataExtractor::decode() {
  const SystemText copy(uri_);
  const std::string_view text = before(copy.view(), kAttrStart);
  const size_t parts = piece_count(text, kSep);
  bool ok = false;
  if (type_ == F::URI_EMBED || type_ == F::URI_FLOW) {
    ok = parts == 3 && parse_base32(piece(text, kSep, 2), object_index_);
  } else if (parts == 4) {
    // Four parts can only be the offset form here: types 3 and 4 were classified by ten characters
    // in piece 5, which takes at least six parts.
    position_.type = F::URI_POSITION_OFFSET;
    ok = parse_base32(piece(text, kSep, 3), position_.offset);
  } else if (parts == 6 && type_ != F::URI_POSITION_OFFSET) {
    position_.type = type_;
    // Picks the member that the type uses; the other one keeps its initial 0.
    uint32_t& number =
        type_ == F::URI_POSITION_FLOW ? position_.flow_number : position_.fragment_id;
    ok = parse_base32(piece(text, kSep, 3), number) &&
         parse_base32(piece(text, kSep, 5), position_.offset);
  }
  // The first number may already be stored when the second fails to parse, so both results go back
  // to their initial state.
  if (!ok) {
    invalid_ = true;
    position_ = URIPosition();
    object_index_ = 0;
  }
}

int URIDataExtractor::getURIObjectIndex(uint32_t& index) const {
  if (invalid_ || (type_ != F::URI_EMBED && type_ != F::URI_FLOW)) return 1;
  // For an embed URI this is the number as written, one above the index given to generateEmbedURI:
  // index 0 reads back as 1.
  index = object_index_;
  return 0;
}

int URIDataExtractor::getURIPosition(URIPosition& position) const {
  if (invalid_ || type_ < F::URI_POSITION_FRAGMENT || type_ > F::URI_POSITION_OFFSET) return 1;
  position = position_;
  return 0;
}

int URIDataExtractor::getMimeType(String& out) const {
  // Does not consult invalid_: the attribute was stored before decode() ran, so a URI whose digits
  // are refused still gives its mime text.
  const SystemText mime(mime_type_);
  return mime.ok() && f_store_text(out, mime.view(), out.get_encoding()) ? 0 : 1;
}

int URIDataExtractor::getURIAttributeValue(String& out, const String& key) const {
  // Searches the kept copy whether or not the URI is valid. If that copy cannot be converted, the
  // empty view leads to the "not found" answer.
  const SystemText text(uri_);
  const SystemText k(key);
  std::string_view value;
  if (!k.ok() || !find_attribute(text.view(), k.view(), value)) return 1;
  return f_store_text(out, value, out.get_encoding()) ? 0 : 1;
}
