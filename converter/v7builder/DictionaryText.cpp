#include "converter/v7builder/DictionaryText.h"

namespace {

bool is_blank_byte(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

}  // namespace

std::string f_dictionary_utf8(const String& text) {
  if (text.is_empty()) return std::string();
  String copy(text);
  copy.select_all();
  if (copy.get_encoding() != String::ENC_NONE && copy.get_encoding() != String::ENC_UTF8)
    copy.convert(String::ENC_UTF8);
  const unsigned char* bytes = copy.get_buffer();
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), copy.nb_bytes()) : std::string();
}

String f_dictionary_string(const std::string& utf8) {
  String out;
  out.set_encoding(String::ENC_UTF8);
  if (!utf8.empty()) out.copy(utf8.data(), static_cast<uint32_t>(utf8.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

String f_dictionary_string_in(const std::string& utf8, uint32_t code_page) {
  String out = f_dictionary_string(utf8);
  const auto encoding = static_cast<String::EEncoding>(code_page);
  if (encoding != String::ENC_UTF8 && encoding != String::ENC_NONE) {
    if (out.is_empty())
      out.set_encoding(encoding);
    else
      out.convert(encoding);
  }
  out.select_all();
  return out;
}

std::string f_dictionary_bytes(const std::string& utf8, uint32_t code_page) {
  if (utf8.empty() || code_page == String::ENC_UTF8) return utf8;
  const String converted = f_dictionary_string_in(utf8, code_page);
  const unsigned char* bytes = converted.get_buffer();
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), converted.nb_bytes())
               : std::string();
}

std::string f_dictionary_trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && is_blank_byte(text[first])) ++first;
  while (last > first && is_blank_byte(text[last - 1])) --last;
  return text.substr(first, last - first);
}

bool f_dictionary_is_blank(const std::string& text) {
  for (char c : text)
    if (!is_blank_byte(c)) return false;
  return true;
}

bool f_dictionary_equal_nocase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return i == a.size() && b[i] == 0;
}

bool f_dictionary_is_yes(const std::string& text) {
  return f_dictionary_equal_nocase(text, "yes");
}

void f_dictionary_lower_ascii(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

std::vector<std::string> f_dictionary_split_commas(const std::string& text) {
  std::vector<std::string> pieces;
  size_t from = 0;
  while (from <= text.size()) {
    size_t comma = text.find(',', from);
    if (comma == std::string::npos) comma = text.size();
    std::string piece = f_dictionary_trim(text.substr(from, comma - from));
    if (!piece.empty()) pieces.push_back(std::move(piece));
    from = comma + 1;
  }
  return pieces;
}

uint32_t f_dictionary_number(const std::string& text) {
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}
