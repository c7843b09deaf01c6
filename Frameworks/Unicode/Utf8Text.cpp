#include "Unicode/Utf8Text.h"

std::string f_utf8_text(const String& s) {
  const unsigned char* buffer = s.get_buffer();
  if (buffer == nullptr || s.nb_bytes() == 0) return std::string();
  const String::EEncoding encoding = s.get_encoding();
  if (encoding == String::ENC_UTF8 || encoding == String::ENC_NONE ||
      encoding == String::ENC_ASCII7)
    return std::string(reinterpret_cast<const char*>(buffer), s.nb_bytes());
  String copy(s);
  copy.disable_errors();
  copy.select_all();
  if (!copy.convert(String::ENC_UTF8) || copy.get_buffer() == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

std::string f_utf8_selection(const String& s) {
  const unsigned char* buffer = s.get_buffer();
  if (buffer == nullptr || s.selected_empty()) return std::string();
  const uint32_t start = s.get_selection_start();
  const uint32_t end = s.get_selection_end() < s.nb_bytes() ? s.get_selection_end() : s.nb_bytes();
  if (start >= end) return std::string();
  const char* bytes = reinterpret_cast<const char*>(buffer) + start;
  const String::EEncoding encoding = s.get_encoding();
  if (encoding == String::ENC_UTF8 || encoding == String::ENC_NONE ||
      encoding == String::ENC_ASCII7)
    return std::string(bytes, end - start);
  String copy;
  copy.disable_errors();
  if (!copy.copy(bytes, end - start, encoding) || !copy.convert(String::ENC_UTF8))
    return std::string();
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

String f_string_from_utf8(std::string_view bytes) {
  String out;
  out.set_encoding(String::ENC_UTF8);
  if (!bytes.empty()) out.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}
