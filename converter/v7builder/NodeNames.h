// Fast name tests of the version-7 builder's hooks, which compare every
// node with many names.
#pragma once

#include <cstdint>
#include <cstring>

#include "Unicode/String.h"

namespace node_names_internal {
inline bool same_ascii(const unsigned char* b, const char* name, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = b[i];
    unsigned char d = static_cast<unsigned char>(name[i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (d >= 'A' && d <= 'Z') d = static_cast<unsigned char>(d + 32);
    if (c != d) return false;
  }
  return true;
}
}  // namespace node_names_internal

// True when the selected text of a node's name equals name (ASCII, case
// ignored). 8-bit and UTF-8 names are compared byte by byte; other
// encodings through String's own comparison.
inline bool f_node_name_is(const String& text, const char* name) {
  if (text.get_type() == String::ST_UTF16) return text == name;
  const uint32_t start = text.get_selection_start();
  const uint32_t end = text.get_selection_end();
  const size_t length = std::strlen(name);
  if (end < start || end - start != length || text.get_buffer() == nullptr) return false;
  return node_names_internal::same_ascii(text.get_buffer() + start, name, length);
}

// False when the written name (8-bit or UTF-8) cannot have the local name
// name: it neither is name nor ends with ":" and name. True otherwise
// (other encodings always).
inline bool f_node_name_may_be(const String& text, const char* name) {
  if (text.get_type() == String::ST_UTF16) return true;
  const uint32_t start = text.get_selection_start();
  const uint32_t end = text.get_selection_end();
  const size_t length = std::strlen(name);
  if (end < start || end - start < length || text.get_buffer() == nullptr) return false;
  const unsigned char* b = text.get_buffer();
  if (end - start > length && b[end - length - 1] != ':') return false;
  return node_names_internal::same_ascii(b + end - length, name, length);
}
