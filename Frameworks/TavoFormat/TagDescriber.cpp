#include "TavoFormat/TagDescriber.h"

TagDescriber::~TagDescriber() = default;

bool f_describer_find_attr(TagDescriber& describer, uint32_t code, StrDescriptor& text) {
  const uint32_t count = describer.attributes_count();
  for (uint32_t i = 0; i < count; ++i) {
    const STagAttribute* attribute = describer.get_attribute(i);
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
  text.trim(true, true);
  if (text.is_empty()) return false;
  uint64_t number = 0;
  const unsigned char* bytes = text.get_data();
  for (uint32_t i = 0; i < text.get_length(); ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return false;
    number = number * 10 + (bytes[i] - '0');
    if (number > 0xFFFFFFFFu) return false;
  }
  value = static_cast<uint32_t>(number);
  return true;
}
