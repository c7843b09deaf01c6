// TagDescriber: the view of one parsed tag that book parsers offer to the
// layout. A tag has a code and attributes, each an attribute code with its
// value text; attributes are looked up by code as text or as a number.
//
// Tag and attribute codes are the ids of the HTML tag keyword tree; the
// codes below are those the book classes name.
//
// Ownership: attribute entries returned by get_attribute belong to the
// describer and stay valid until it moves to another tag.
// Thread safety: none; a describer is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"

// Codes of the tag and attribute names the book classes use.
enum ETagNameCode : uint32_t {
  TAG_HTML = 1,
  TAG_BODY = 2,
  TAG_TITLE = 5,  // also the TITLE attribute
  TAG_HEAD = 6,
  TAG_BR = 32,
  TAG_A = 48,
  ATTR_FILEPOS = 59,
  TAG_REFERENCE = 64,
  TAG_METADATA = 65,
  ATTR_TYPE = 66,
  TAG_GUIDE = 67,
  ATTR_HREF = 97,
  ATTR_ONCLICK = 117,
  TAG_DC_TITLE = 118,
  TAG_DC_LANGUAGE = 119,
  kUnknownCode = 0xFFFF,
};

// One attribute of the current tag.
// One attribute of the current tag. complete: "=" and a value were read
// (false for an attribute written without value).
struct STagAttribute {
  uint32_t code = kUnknownCode;
  StrDescriptor value;
  bool complete = false;
};

class TagDescriber : public FAllocated {
 public:
  TagDescriber() = default;
  TagDescriber(const TagDescriber&) = delete;
  TagDescriber& operator=(const TagDescriber&) = delete;
  virtual ~TagDescriber();

  // Flow position of the current entity; false when it cannot be known.
  virtual bool get_position(int32_t& position) = 0;
  // Code of the current tag (0 when the current entity is no tag); closing
  // for an end tag, empty for a tag closed by "/>".
  virtual uint32_t get_tag(bool& closing, bool& empty) = 0;
  virtual uint32_t attributes_count() = 0;
  // Attribute index (below attributes_count), or null.
  virtual const STagAttribute* get_attribute(uint32_t index) = 0;
  // The first attribute with code, coded by TagStack::get_encoded_attr_value
  // (decimal numbers, lengths, colours, keywords, ...). False when no
  // attribute has the code (value untouched) or when its text does not
  // code.
  virtual bool get_attr_value(uint32_t code, uint32_t& value);
  // The text of the first attribute with code; emptied and false without.
  virtual bool get_attr_value(uint32_t code, StrDescriptor& text);
};

// Walks the describer's attributes in order: the first with code gives its
// value text (a shared copy) and true; when none has it, text is emptied
// and the result is false.
bool f_describer_find_attr(TagDescriber& describer, uint32_t code, StrDescriptor& text);
