// Helpers shared by the String tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "Unicode/String.h"

namespace string_test {

// A String holding exactly these bytes, labelled enc (type derived).
inline String make(const std::string& bytes, String::EEncoding enc) {
  String s;
  s.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), enc);
  return s;
}

// A UTF-16 String (machine order) from 16-bit units.
inline String make16(const std::u16string& units) {
  String s;
  s.copy(units.data(), static_cast<uint32_t>(units.size() * 2), String::ENC_UTF16);
  return s;
}

// All used bytes.
inline std::string bytes(const String& s) {
  if (!s.get_buffer()) return {};
  return std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes());
}

// The selected bytes.
inline std::string selected(const String& s) {
  if (!s.get_buffer() || s.get_selection_start() >= s.get_selection_end()) return {};
  return std::string(reinterpret_cast<const char*>(s.get_buffer()) + s.get_selection_start(),
                     s.get_selection_end() - s.get_selection_start());
}

// The used bytes read as 16-bit units.
inline std::u16string units(const String& s) {
  std::u16string out(s.nb_bytes() / 2, u'\0');
  if (!out.empty()) std::memcpy(out.data(), s.get_buffer(), out.size() * 2);
  return out;
}

}  // namespace string_test
