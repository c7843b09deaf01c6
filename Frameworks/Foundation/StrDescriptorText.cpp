// StrDescriptor operations that take the bytes as UTF-8 text: conversion
// to and from String, character reading, case, percent coding, message
// templates and the MD5 digest. Kept apart from StrDescriptor.cpp because
// these stand on the Unicode framework; the byte operations do not.
//
// Bytes that do not form a UTF-8 character (stray continuation bytes, a
// sequence cut off by the end, an overlong form of U+0000) are never turned
// into a character: the rewriting operations keep or escape them byte by
// byte, so that no byte of the content is lost.
#include <cstring>

#include "Foundation/Md5.h"
#include "Foundation/StrDescriptor.h"
#include "Unicode/QLVUnicode.h"
#include "Unicode/String.h"

namespace {

constexpr uint64_t kMaxLength = 0xFFFFFFFFu;

// One step of a UTF-8 walk over bytes[0..n), n > 0: the byte count of the
// character at the start, its code point, and whether the bytes form a
// character at all.
struct Utf8Step {
  uint32_t size;
  uint32_t code;
  bool valid;
};

Utf8Step read_step(const unsigned char* bytes, uint32_t n) {
  uint32_t code = 0;
  uint32_t size = static_cast<uint32_t>(QLVUnicode::read_char_utf8(bytes, n, code));
  if (size == 0) size = 1;  // defensive: always make progress
  // The reader reports what it cannot decode as code point 0 (only a real
  // zero byte is the character U+0000), and it does not check the bytes
  // after the lead. A byte that starts no well-formed sequence stands alone,
  // and the bytes after it are read again as characters of their own.
  if (code == 0 && (bytes[0] != 0 || size != 1)) return {1, 0, false};
  for (uint32_t i = 1; i < size; ++i)
    if ((bytes[i] & 0xC0) != 0x80) return {1, 0, false};
  return {size, code, true};
}

// The UTF-8 form of a code point, made by the String conversion from UTF-16.
bool utf8_of_code_point(uint32_t code, StrDescriptor& out) {
  uint16_t units[2];
  uint32_t count = QLVUnicode::write_char_utf16(code, units);
  String wide;
  if (!wide.copy(units, count * 2, String::ENC_UTF16)) return false;
  return out.copy(wide);
}

// Characters written as "%XX" by the encoder (code points up to 255 only).
bool needs_escape(uint32_t code, bool strict) {
  if (code > 255) return false;
  if (strict) {
    bool kept = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                (code >= 'a' && code <= 'z') || code == '!' || code == '\'' || code == '(' ||
                code == ')' || code == '*' || code == '-' || code == '.' || code == '_' ||
                code == '~';
    return !kept;
  }
  return code <= 32 || code == '"' || code == '#' || code == '%' || code == ';' || code == '<' ||
         code == '>' || (code >= 91 && code <= 94) || code == 96 || (code >= 123 && code <= 125) ||
         code >= 127;
}

// Escapes that the lenient decoder turns back into their character.
bool is_reserved(uint32_t code) {
  return code == '$' || code == '&' || code == '+' || code == ',' || code == '/' || code == ':' ||
         code == ';' || code == '=' || code == '?' || code == '@';
}

}  // namespace

// ---- Conversion to and from String --------------------------------------------------

StrDescriptor::StrDescriptor(const unsigned short* units, uint32_t n) {
  if (n == 0 || !units || n > 0x7FFFFFFFu) return;
  String wide;
  if (wide.copy(units, n * 2, String::ENC_UTF16)) copy(wide);
}

StrDescriptor::StrDescriptor(const std::string& text) {
  if (text.empty() || text.size() > kMaxLength) return;
  String utf8;
  if (utf8.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8)) copy(utf8);
}

bool StrDescriptor::copy(const String& text) {
  if (text.nb_bytes() == 0) {
    release();
    return true;
  }
  String converted;
  const String* utf8 = &text;
  if (text.get_encoding() != String::ENC_UTF8) {
    if (!converted.copy(text.get_buffer(), text.nb_bytes(), text.get_type(), text.get_encoding()) ||
        !converted.convert(String::ENC_UTF8))
      return false;
    utf8 = &converted;
  }
  StrDescriptor fresh(utf8->get_buffer(), utf8->nb_bytes());
  if (utf8->nb_bytes() && !fresh.block_) return false;
  *this = std::move(fresh);
  return length_ != 0;
}

bool StrDescriptor::store_to(String& out) const {
  bool copied = out.copy(get_data(), length_, String::ENC_UTF8);
  return copied && out.is_ok();
}

std::string StrDescriptor::cpp_str() const {
  String text;
  if (length_ == 0 || !text.copy(get_data(), length_, String::ENC_UTF8) || !text.get_buffer())
    return std::string();
  return std::string(text.to_charnz(), text.nb_bytes());
}

// ---- Characters ------------------------------------------------------------------------

uint32_t StrDescriptor::read_wwchar(uint32_t pos, uint32_t& code) const {
  if (pos >= length_) {
    code = 0;
    return 0;
  }
  const unsigned char* p = get_data() + pos;
  code = p[0];
  return static_cast<uint32_t>(QLVUnicode::read_char_utf8(p, length_ - pos, code));
}

uint32_t StrDescriptor::get_first_ebchar_as_wwchar() const {
  uint32_t code = 0;
  read_wwchar(0, code);
  return code;
}

uint32_t StrDescriptor::get_last_ebchar_as_wwchar() const {
  if (length_ == 0) return 0;
  const unsigned char* d = get_data();
  uint32_t pos = length_ - 1;
  while (pos > 0 && (d[pos] & 0xC0) == 0x80) --pos;
  uint32_t code = 0;
  read_wwchar(pos, code);
  return code;
}

bool StrDescriptor::concat_wwchar(uint32_t code) {
  StrDescriptor utf8;
  return utf8_of_code_point(code, utf8) && concat(utf8);
}

bool StrDescriptor::lower_case() {
  const unsigned char* p = get_data();
  StrDescriptor out;
  bool changed = false;
  for (uint32_t i = 0; i < length_;) {
    Utf8Step step = read_step(p + i, length_ - i);
    uint32_t lower = step.code;
    if (step.valid && step.code < 0x10000) lower = QLVUnicode::lower_case(step.code);
    if (lower == step.code) {
      if (changed && !out.append_growing(p + i, step.size)) return false;
    } else {
      if (!changed) {
        if (!out.insure_allocatable(length_) || !out.concat(p, i)) return false;
        changed = true;
      }
      StrDescriptor utf8;
      if (!utf8_of_code_point(lower, utf8) || !out.append_growing(utf8.get_data(), utf8.length_))
        return false;
    }
    i += step.size;
  }
  if (changed) *this = std::move(out);
  return true;
}

// ---- Percent coding ----------------------------------------------------------------------

bool StrDescriptor::url_code(bool encode, bool strict) {
  const unsigned char* p = get_data();
  const uint32_t length = length_;
  StrDescriptor out;
  bool changed = false;
  // Called at the first character that changes: copies the bytes before it.
  auto begin = [&](uint32_t pos) {
    if (changed) return true;
    uint64_t reserve = encode ? uint64_t(length) + length / 2 : length;
    if (reserve > kMaxLength) reserve = kMaxLength;
    if (!out.insure_allocatable(static_cast<uint32_t>(reserve)) || !out.concat(p, pos))
      return false;
    changed = true;
    return true;
  };
  auto keep = [&](uint32_t pos, uint32_t n) { return !changed || out.append_growing(p + pos, n); };
  auto escape = [&](uint32_t value) {
    static const char kHex[] = "0123456789ABCDEF";
    const unsigned char text[3] = {'%', static_cast<unsigned char>(kHex[value >> 4 & 15]),
                                   static_cast<unsigned char>(kHex[value & 15])};
    return out.append_growing(text, 3);
  };

  for (uint32_t i = 0; i < length;) {
    if (encode) {
      Utf8Step step = read_step(p + i, length - i);
      bool ok;
      if (step.valid && !needs_escape(step.code, strict)) {
        ok = keep(i, step.size);
      } else if (step.valid) {
        ok = begin(i) && escape(step.code);
      } else {
        ok = begin(i);
        for (uint32_t j = 0; ok && j < step.size; ++j) ok = escape(p[i + j]);
      }
      if (!ok) return false;
      i += step.size;
      continue;
    }
    unsigned char c = p[i];
    if (c == '+') {
      static const unsigned char kSpace = ' ';
      if (!begin(i) || !out.append_growing(&kSpace, 1)) return false;
      ++i;
    } else if (c == '%' && length - i < 3) {
      // A "%" without its two digits is dropped.
      if (!begin(i)) return false;
      ++i;
    } else if (c == '%') {
      // The two bytes are read as a signed hexadecimal number; what does
      // not read as one (or reads as a negative one) is a bad escape, and
      // a bad escape fails the whole decoding.
      StrDescriptor digits;
      digits.mid_of(*this, i + 1, 2);
      int number = 0;
      if (!digits.to_integer(16, number) || number < 0) return false;
      const uint32_t value = static_cast<uint32_t>(number);
      if (strict || is_reserved(value)) {
        StrDescriptor utf8;
        if (!begin(i) || !utf8_of_code_point(value, utf8) ||
            !out.append_growing(utf8.get_data(), utf8.length_))
          return false;
      } else if (!keep(i, 3)) {  // not an escape, or one that stays
        return false;
      }
      i += 3;
    } else {
      Utf8Step step = read_step(p + i, length - i);
      if (!keep(i, step.size)) return false;
      i += step.size;
    }
  }
  if (changed) {
    if (out.length_ == 0) out.release();
    *this = std::move(out);
  }
  return true;
}

// ---- Templates and digests -----------------------------------------------------------------

bool StrDescriptor::parameterize(const StrDescriptor* params, uint32_t count,
                                 StrDescriptor& out) const {
  uint64_t total = length_;
  for (uint32_t i = 0; i < count; ++i) total += params[i].length_;
  if (total > kMaxLength) total = kMaxLength;
  StrDescriptor result;
  if (!result.insure_allocatable(static_cast<uint32_t>(total))) return false;
  const unsigned char* t = get_data();
  static const unsigned char kPercent = '%';
  uint32_t run = 0;  // start of the text not yet appended
  for (uint32_t i = 0; i < length_;) {
    if (t[i] != '%') {
      ++i;
      continue;
    }
    if (!result.append_growing(t + run, i - run)) return false;
    if (i + 1 == length_) {  // a "%" that ends the template stays
      run = i;
      break;
    }
    unsigned char c = t[i + 1];
    bool ok = true;
    if (c >= '0' && c <= '9') {
      uint32_t index = c == '0' ? 9 : c - '1';
      if (index < count)
        ok = result.append_growing(params[index].get_data(), params[index].length_);
    } else if (c == '%') {
      ok = result.append_growing(&kPercent, 1);
    } else {
      ok = result.append_growing(t + i, 2);
    }
    if (!ok) return false;
    i += 2;
    run = i;
  }
  if (run < length_ && !result.append_growing(t + run, length_ - run)) return false;
  if (result.length_ == 0) result.release();
  out = std::move(result);
  return true;
}

bool StrDescriptor::md5hash(StrDescriptor& out) const {
  uint8_t digest[Md5::kDigestSize];
  Md5::digest(get_data(), length_, digest);
  char hex[Md5::kHexSize];
  Md5::to_hex(digest, true, hex);
  out.release();
  StrDescriptor text(hex, Md5::kHexSize);
  if (!text.block_) return false;
  out = std::move(text);
  return true;
}
