/*
 * Provides the text primitives that the CSS readers share. Character reading goes through char_at,
 * which hides the storage kind and signals the end by a length of 0, while searches and path tests
 * work on UTF-8 bytes. Splices and conversions build their result apart from the source text. Path
 * tests first make both sides absolute and canonical, then compare prefixes.
 */
#include "converter/css/CssStrings.h"

#include <unistd.h>

#include <climits>
#include <cstring>

#include "Unicode/FilenameString.h"

namespace css_internal {

// The code point of the n-byte UTF-8 sequence at b; a malformed sequence
// yields its lead byte (the syntax the engine reads is ASCII).
uint32_t decode_utf8(const unsigned char* b, uint32_t n) {
  const unsigned char lead = b[0];
  if (lead < 0x80) return lead;
  uint32_t value = 0;
  uint32_t need = 0;
  if ((lead & 0xE0) == 0xC0) {
    value = lead & 0x1F;
    need = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    value = lead & 0x0F;
    need = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    value = lead & 0x07;
    need = 3;
  }
  // A lone continuation byte has need 0, and a sequence cut short by the end of the text has a
  // smaller n than its lead byte asks for; both yield the lead byte.
  if (need == 0 || need + 1 != n) return lead;
  for (uint32_t k = 1; k <= need; ++k) {
    if ((b[k] & 0xC0) != 0x80) return lead;
    // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
    value = (value << 6) | (b[k] & 0x3F);
  }
  return value;
}

bool to_encoding(const String& s, String::EEncoding enc, String& out) {
  out = s;
  out.select_all();
  if (enc == String::ENC_NONE || out.get_encoding() == enc) return true;
  // Empty text has nothing to convert, so it just takes the new label.
  if (out.is_empty()) {
    out.set_encoding(enc);
    return true;
  }
  // Text without a label is taken as ASCII bytes.
  if (out.get_encoding() == String::ENC_NONE) out.set_encoding(String::ENC_ASCII7);
  const bool ok = out.convert(enc);
  out.select_all();
  return ok;
}

String without_cdata_marks(const String& text) {
  std::string bytes = utf8(text);
  // Without an opening mark the text is returned untouched, even if it holds a stray "]]>".
  if (bytes.find("<![CDATA[") == std::string::npos) return text;
  // Each mark is overwritten by as many blanks as it has bytes, so the UTF-8 text keeps its length
  // and the marks still separate what stood on either side.
  for (const std::string_view mark : {std::string_view("<![CDATA["), std::string_view("]]>")})
    for (size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at))
      bytes.replace(at, mark.size(), mark.size(), ' ');
  String out;
  if (!to_encoding(from_utf8(bytes), text.get_encoding(), out)) return text;
  out.select_all();
  return out;
}

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_nocase(text.substr(0, prefix.size()), prefix);
}

size_t find_nocase(std::string_view text, std::string_view needle, size_t from) {
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  // Guards the loop below and lets needle[0] serve as a cheap first test before the full
  // comparison.
  if (text.size() < needle.size()) return std::string_view::npos;
  const char first = ascii_lower(needle[0]);
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (ascii_lower(text[i]) != first) continue;
    if (equals_nocase(text.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

uint32_t count_nocase(std::string_view text, std::string_view needle) {
  if (needle.empty()) return 0;
  uint32_t count = 0;
  size_t at = find_nocase(text, needle, 0);
  while (at != std::string_view::npos) {
    ++count;
    // Continues behind the whole match, so "aa" is counted twice in "aaaa", at 0 and 2.
    at = find_nocase(text, needle, at + needle.size());
  }
  return count;
}

std::string_view trim_blanks(std::string_view text) {
  size_t a = 0;
  size_t b = text.size();
  while (a < b && is_blank(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && is_blank(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

uint32_t char_at(const String& s, uint32_t pos, uint32_t& length) {
  const uint32_t used = s.nb_bytes();
  const unsigned char* b = s.get_buffer();
  length = 0;
  // A return of 0 is ambiguous by itself: with length 0 it is the end of the text, with another
  // length a zero character.
  if (b == nullptr || pos >= used) return 0;
  switch (s.get_type()) {
    case String::ST_UTF16: {
      // A single byte left at the end of UTF-16 text is reported as a zero character of length 1,
      // so a loop that steps by length still ends.
      length = used - pos >= 2 ? 2 : used - pos;
      if (length < 2) return 0;
      uint16_t unit;
      // Copied bytewise because pos need not be aligned for a 16-bit read.
      std::memcpy(&unit, b + pos, 2);
      return unit;
    }
    case String::ST_MULTI_BYTE: {
      uint32_t n = s.mbcs_trailingchar_count(b[pos]) + 1;
      // A lead byte may announce more bytes than the text still has; the length is cut to what is
      // there.
      if (n > used - pos) n = used - pos;
      length = n;
      if (s.get_encoding() == String::ENC_UTF8) return decode_utf8(b + pos, n);
      // Two-byte characters of other code pages are combined lead byte first: 0x82 0xA0 gives
      // 0x82A0.
      if (n == 2) return b[pos] * 256u + b[pos + 1];
      return b[pos];
    }
    default:
      length = 1;
      return b[pos];
  }
}

bool replace_range(String& text, uint32_t start, uint32_t end, const String& with) {
  const uint32_t used = text.nb_bytes();
  if (start > end || end > used) return false;
  String converted;
  if (!to_encoding(with, text.get_encoding(), converted)) return false;
  const uint32_t n = converted.nb_bytes();
  // The result is assembled aside and text is written last. With "abcdef", start 2, end 4 and "X"
  // it becomes "abXef".
  std::string joined;
  joined.reserve(used - (end - start) + n);
  const char* bytes = reinterpret_cast<const char*>(text.get_buffer());
  if (bytes != nullptr) joined.append(bytes, start);
  if (n != 0) joined.append(reinterpret_cast<const char*>(converted.get_buffer()), n);
  if (bytes != nullptr) joined.append(bytes + end, used - end);
  const String::EEncoding enc = text.get_encoding();
  const String::EStringType type = text.get_type();
  // Emptying is handled apart from copying, and the encoding label is put back so that later
  // splices still convert to it.
  if (joined.empty()) {
    text.empty();
    text.set_encoding(enc);
  } else if (!text.copy(joined.data(), static_cast<uint32_t>(joined.size()), type, enc)) {
    return false;
  }
  text.select_all();
  return true;
}

namespace {

// A relative path taken from the current folder.
std::string absolute(std::string path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  // Without a current folder the path stays relative.
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

}  // namespace

bool path_inside_folder(const String& path, const String& folder) {
  const std::string folder_text = utf8(folder);
  const std::string path_text = utf8(path);
  if (folder_text.empty() || path_text.empty()) return false;
  FilenameString canon_folder(from_utf8(absolute(folder_text)));
  FilenameString canon_path(from_utf8(absolute(path_text)));
  if (canon_folder.is_empty() || canon_path.is_empty()) return false;
  // Canonical form comes before the comparison, so that ".." steps cannot make an outside path
  // look as if it began with the folder.
  canon_folder.canonize_path();
  canon_path.canonize_path();
  canon_folder.select_all();
  canon_path.select_all();
  std::string f = utf8(canon_folder);
  const std::string p = utf8(canon_path);
  if (f.empty()) return false;
  // The final slash keeps "/book" from matching "/bookshop/a.css".
  if (f.back() != '/') f += '/';
  // The path must be longer than the prefix, so the folder itself does not count as inside.
  return p.size() > f.size() && p.compare(0, f.size(), f) == 0;
}

String folder_of(const String& path) {
  const std::string p = utf8(path);
  const size_t slash = p.rfind('/');
  return from_utf8(slash == std::string::npos ? std::string_view("./")
                                              : std::string_view(p).substr(0, slash + 1));
}

}  // namespace css_internal
