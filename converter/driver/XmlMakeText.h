// Text helpers shared by the make engine's sources: UTF-8 bytes of a
// String, ASCII case folding, and the book-folder test of the paths the
// make writes or removes.
#pragma once

#include <string>

#include "Unicode/FilenameString.h"
#include "Unicode/String.h"
#include "Unicode/Utf8Text.h"

namespace xmlmake_text {

// The text's bytes in UTF-8 (empty when it cannot be converted).
inline std::string utf8(const String& text) {
  String copy(text);
  copy.disable_errors();
  copy.select_all();
  if (copy.get_encoding() != String::ENC_UTF8 && !copy.convert(String::ENC_UTF8)) return {};
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

inline String from_utf8(const std::string& bytes) {
  return f_string_from_utf8(bytes);
}

inline std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Equal ignoring ASCII letter case.
inline bool same(const String& text, const char* expected) {
  return lower(utf8(text)) == lower(expected);
}
inline bool same(const String& a, const String& b) {
  return lower(utf8(a)) == lower(utf8(b));
}

// The folder of a file path (without its final "/").
inline std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// True when path, made canonical, lies below folder (also canonical); byte
// for byte, case counting. Relative paths count from the current folder.
inline bool inside_folder(const String& path, const std::string& folder) {
  if (folder.empty()) return false;
  FilenameString canonical(path);
  canonical.select_all();
  canonical.canonize_path();
  FilenameString base(from_utf8(folder));
  base.select_all();
  base.canonize_path();
  std::string p = utf8(canonical);
  std::string f = utf8(base);
  if (p.empty() || f.empty()) return false;
  if ((p[0] == '/') != (f[0] == '/')) return false;
  if (!f.empty() && f.back() != '/') f += '/';
  return p.size() > f.size() && p.compare(0, f.size(), f) == 0 &&
         p.find("/../") == std::string::npos && p.rfind("../", 0) != 0;
}

}  // namespace xmlmake_text
