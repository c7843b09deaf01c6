/*
 * Looks attributes up by code with one linear scan over the describer's virtual accessors; the
 * numeric form then codes the text that scan found.
 */
#include "TavoFormat/TagDescriber.h"

#include "TavoFormat/TagStack.h"

TagDescriber::~TagDescriber() = default;

bool f_describer_find_attr(TagDescriber& describer, uint32_t code, StrDescriptor& text) {
  const uint32_t count = describer.attributes_count();
  for (uint32_t i = 0; i < count; ++i) {
    const STagAttribute* attribute = describer.get_attribute(i);
    // A null entry is skipped, so a describer may count attributes that it does not hand out.
    if (attribute && attribute->code == code) {
      text = attribute->value;
      return true;
    }
  }
  text.empty();
  return false;
}

bool TagDescriber::get_attr_value(uint32_t code, StrDescriptor& text) {
  return f_describer_find_attr(*this, code, text);
}

bool TagDescriber::get_attr_value(uint32_t code, uint32_t& value) {
  StrDescriptor text;
  if (!f_describer_find_attr(*this, code, text)) return false;
  return TagStack::get_encoded_attr_value(code, text, value);
}
