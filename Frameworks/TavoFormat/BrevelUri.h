// Internal URIs of version-8 books: the "brevel:" scheme that names
// resources, flows and places in the text, with fixed-width base-32 number
// fields and optional "?key=value&key=value" attributes.
//
//   type 1  "brevel:embed:NNNN"                    resource index + 1
//   type 2  "brevel:flow:NNNN"                     flow number
//   type 3  "brevel:pos:fid:NNNN:off:NNNNNNNNNN"   fragment id, offset
//   type 4  "brevel:pos:flow:NNNN:off:NNNNNNNNNN"  flow number, offset
//   type 5  "brevel:pos:off:NNNNNNNNNN"            offset
//
// Digits are "0"-"9" then "A"-"V" (upper case when written, either case
// when read). A value too large for its field is written in full and the
// URI then fails classification.
//
// BrevelURIFormat classifies, URIGenerator writes, URIDataExtractor reads
// ("decodes what URIGenerator writes"). All are used by one thread at a
// time; the constants are immutable. The int results are 0 for success and
// 1 for failure; nothing reports through an Error state.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class BrevelURIFormat {
 public:
  // The words and separators of the scheme (shared with the resource
  // container code).
  static constexpr const char* SCHEMA_SEPARATOR = ":";
  static constexpr const char* BREVEL_SCHEMA = "brevel";
  static constexpr const char* EMBED_SCHEMA = "embed";
  static constexpr const char* FLOW_SCHEMA = "flow";
  static constexpr const char* POSITION_SCHEMA = "pos";
  static constexpr const char* FRAGMENT_SCHEMA = "fid";
  static constexpr const char* OFFSET_SCHEMA = "off";
  static constexpr const char* MIME_ATTRIBUTE = "mime";
  static constexpr const char* URI_ATTRIBUTE_START = "?";
  static constexpr const char* URI_ATTRIBUTE_SEPARATOR = "&";
  static constexpr const char* URI_ATTRIBUTE_KEY_VALUE_SEPARATOR = "=";
  static constexpr const char* PLACE_HOLDER = "X";

  // Widths of the number fields, in base-32 digits.
  static constexpr uint32_t INDEX_WIDTH = 4;
  static constexpr uint32_t OFFSET_WIDTH = 10;

  enum URIType : uint32_t {
    URI_INVALID = 0,
    URI_EMBED = 1,
    URI_FLOW = 2,
    URI_POSITION_FRAGMENT = 3,
    URI_POSITION_FLOW = 4,
    URI_POSITION_OFFSET = 5,
  };

  // A place in the text. type is 3, 4 or 5; the fields that the type does
  // not use are 0.
  struct URIPosition {
    uint32_t flow_number = 0;  // type 4
    uint32_t fragment_id = 0;  // type 3
    uint32_t offset = 0;       // types 3, 4, 5
    URIType type = URI_INVALID;
  };

  // True when uri (in any encoding) begins with "brevel:" or "url(brevel:",
  // ASCII case ignored. Nothing after the prefix is checked.
  static bool isValidURI(const String& uri);
  // 0 and the type when uri is one of the five forms (attributes ignored,
  // only field widths checked); else 1 with type URI_INVALID.
  static int getURIType(URIType& type, const String& uri);
  // True when field is exactly width characters long.
  static bool validateFieldSize(String field, uint32_t width);
};

// Builders of URIs, templates and attribute lists. Each empties or extends
// the caller's String and gives it back in the encoding it had on entry
// (the system encoding when it had none). Memory exhaustion answers 1 with
// the output empty or unchanged.
class URIGenerator {
 public:
  using URIType = BrevelURIFormat::URIType;
  using URIPosition = BrevelURIFormat::URIPosition;

  // "brevel:embed:" and index + 1 in four digits (computed without wrapping:
  // index 0xFFFFFFFF gives a five-digit-plus field that fails classification).
  [[nodiscard]] static int generateEmbedURI(String& out, uint32_t index);
  // "brevel:flow:" and flow in four digits.
  [[nodiscard]] static int generateFlowURI(String& out, uint32_t flow);
  // By position.type: 3 fragment form, 4 flow form, 5 and above offset form.
  // Below 3: out empty, 1.
  [[nodiscard]] static int generatePositionURI(String& out, URIPosition position);
  // out becomes value in base 32, left-padded with "0" to width; a longer
  // value is written in full.
  [[nodiscard]] static int fixValueLength(String& out, uint32_t value, uint32_t width);
  // out becomes count "X" characters.
  [[nodiscard]] static int fillPlaceHolder(String& out, uint32_t count);
  // out becomes the run of "X" as long as a URI of the type (17, 16, 34, 35
  // or 25). Type 0: empty, 1. Above 5: empty, 0.
  [[nodiscard]] static int generateURITemplate(String& out, URIType type);
  // Appends "?" (or "&" when uri has a "?" already) and list, a
  // "key=value&key=value" text. 1 and uri unchanged when uri is not valid,
  // or when list holds "?" (which would cut the attribute text).
  [[nodiscard]] static int addKeyValueList(String& uri, const String& list);
  // Appends key "=" value: with isURI, to a valid URI after "?" or "&";
  // without, to a bare attribute list after "&" (nothing when the list is
  // empty). 1 and target unchanged when isURI is set and target is not a
  // valid URI, when key is empty or holds "=", "&" or "?", or when value
  // holds "&" or "?" (either would add or break attributes).
  [[nodiscard]] static int addURIAttributeValue(String& target, const String& value,
                                                const String& key, bool isURI);
  // addURIAttributeValue(uri, mime, "mime", true).
  [[nodiscard]] static int addMimeType(String& uri, const String& mime);
  // "mime" attribute for an image-kit format number: 1 "image/bmp",
  // 2 "image/gif", 3 "image/jpg". Other numbers: uri unchanged, 0.
  [[nodiscard]] static int generateMimeType(String& uri, uint32_t imageFormat);
};

// The decoded fields of one URI. Never fails as an object: a URI that
// cannot be decoded (or kept, when memory runs out) sets the invalid flag,
// and the number getters then answer 1. A number field with a character outside the base-32
// alphabet, or a value above 32 bits, makes the URI invalid.
class URIDataExtractor {
 public:
  using URIType = BrevelURIFormat::URIType;
  using URIPosition = BrevelURIFormat::URIPosition;

  explicit URIDataExtractor(const String& uri);

  // 0 and the object index (embed number or flow number) for a valid URI of
  // type 1 or 2; else 1.
  int getURIObjectIndex(uint32_t& index) const;
  // 0 and the whole position for a valid URI of type 3, 4 or 5; else 1.
  int getURIPosition(URIPosition& position) const;
  // out becomes the "mime" attribute (empty when none), in out's encoding
  // (system encoding when out has none). 0; 1 with out unchanged when
  // memory runs out.
  int getMimeType(String& out) const;
  // 0 and the value of the attribute whose whole key equals key (exact
  // case); 1 with out unchanged when the URI has no attributes or no such
  // key.
  int getURIAttributeValue(String& out, const String& key) const;

  URIType getURIType() const { return type_; }
  bool isInvalid() const { return invalid_; }

 private:
  void decode();

  URIPosition position_;
  uint32_t object_index_ = 0;
  String mime_type_;
  URIType type_ = BrevelURIFormat::URI_INVALID;
  String uri_;
  bool invalid_ = false;
};
