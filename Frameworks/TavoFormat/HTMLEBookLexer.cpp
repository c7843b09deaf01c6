#include "TavoFormat/HTMLEBookLexer.h"

#include <cstring>

#include "Foundation/TernaryTree.h"
#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"

namespace {

constexpr uint32_t kZeroWidthNonJoiner = 0x200C;
constexpr uint32_t kLastCodePoint = 0x10FFFF;
// Numeric references saturate here: any larger value identifies as none.
constexpr uint32_t kSaturated = kLastCodePoint + 1;

// Code page 1252 at 0x80-0x9F; 0 where the code page defines nothing (the
// value is kept).
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool is_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_quote(unsigned char c) {
  return c == '"' || c == '\'';
}

bool is_white_code(uint32_t code) {
  return code == 32 || (code >= 9 && code <= 13);
}

bool concat_code_point(StrDescriptor& out, uint32_t code) {
  uint8_t utf8[QLVUnicode::kMaxUtf8Bytes];
  return out.concat(utf8, QLVUnicode::write_char_utf8(code, utf8));
}

}  // namespace

int32_t HTMLEBookLexer::get_text_type(const StrDescriptor& text) {
  if (text.is_empty()) return TEXT_ORDINARY;
  uint32_t code = 0;
  if (text.read_wwchar(0, code) == 0) return TEXT_ORDINARY;
  return code == kZeroWidthNonJoiner || QLVUnicode::is_ideographic(code) ? TEXT_APART
                                                                         : TEXT_ORDINARY;
}

uint32_t HTMLEBookLexer::read_current_wwchar() {
  unsigned char bytes[4];
  const uint32_t first = read_current_char();
  if (first == 0) return 0;
  const MbcsLeadByte& lead = get_enumerator().get_lead_bytes();
  const uint32_t need = 1 + lead.trailing_count(static_cast<uint8_t>(first));
  if (need == 1 || lead.get_code_page() != 65001) return first;
  const uint32_t have = peek_bytes(bytes, need);
  uint32_t code = first;
  if (have < need || QLVUnicode::read_char_utf8(bytes, have, code) != need) return first;
  return code;
}

bool HTMLEBookLexer::contiguous(const unsigned char*& bytes, uint32_t& n) {
  const uint32_t count = lex_parts_count();
  if (count == 1) {
    bytes = lex_part(0).get_data();
    n = lex_part(0).get_length();
    return true;
  }
  scratch_.reuse();
  if (count > 0 && !concat_lex_parts(scratch_, 0, 0, count - 1, StrDescriptor::kToEnd))
    return false;
  bytes = scratch_.get_data();
  n = scratch_.get_length();
  return true;
}

bool HTMLEBookLexer::find_lex_entity(const unsigned char* bytes, uint32_t n, uint32_t from,
                                     SEntityRef& ref) const {
  const MbcsLeadByte& lead = get_enumerator().get_lead_bytes();
  for (uint32_t i = from; i < n;) {
    const unsigned char c = bytes[i];
    if (c != '&') {
      i += 1 + lead.trailing_count(c);
      continue;
    }
    if (i + 1 >= n) return false;
    uint32_t j = i + 1;
    ref.start = i;
    ref.numeric = bytes[j] == '#';
    if (ref.numeric) ++j;
    while (j < n && is_alnum(bytes[j])) ++j;
    ref.terminated = false;
    if (j >= n) {
      ref.end = n;
    } else if (bytes[j] == ';') {
      ref.terminated = true;
      ref.end = j + 1;
    } else {
      // The character that ends the reference belongs to it.
      const uint32_t size = 1 + lead.trailing_count(bytes[j]);
      ref.end = j + size < n ? j + size : n;
    }
    return true;
  }
  return false;
}

HTMLEBookLexer::SEntityValue HTMLEBookLexer::identify_entity(const unsigned char* bytes,
                                                             const SEntityRef& ref) {
  SEntityValue value;
  uint32_t begin = ref.start + 1;
  uint32_t end = ref.terminated ? ref.end - 1 : ref.end;
  if (!ref.numeric) {
    EHTMLEntity entity = HTML_ENTITY_NONE;
    if (end > begin && f_find_html_entity(bytes + begin, end - begin, entity))
      value.entity = entity;
    return value;
  }
  ++begin;  // "#"
  uint32_t base = 10;
  if (begin < end && (bytes[begin] == 'x' || bytes[begin] == 'X')) {
    base = 16;
    ++begin;
  }
  if (begin >= end) return value;
  uint32_t number = 0;
  for (uint32_t i = begin; i < end; ++i) {
    const unsigned char c = bytes[i];
    uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return value;
    if (number < kSaturated) number = number * base + digit;
    if (number > kSaturated) number = kSaturated;
  }
  if (number == 0 || number > kLastCodePoint || (number >= 0xD800 && number <= 0xDFFF))
    return value;
  if (number <= 0xFFFF) value.entity = f_find_unicode_entity(static_cast<uint16_t>(number));
  if (value.entity == HTML_ENTITY_NONE) value.raw = number;
  return value;
}

bool HTMLEBookLexer::concat_numeric_entity(uint32_t code, StrDescriptor& out) {
  if (code >= 0x80 && code <= 0x9F && kCp1252High[code - 0x80] != 0)
    code = kCp1252High[code - 0x80];
  return concat_code_point(out, code);
}

bool HTMLEBookLexer::decode_references(const unsigned char* bytes, uint32_t n, StrDescriptor& out,
                                       bool& found) {
  found = false;
  uint32_t at = 0;
  SEntityRef ref;
  while (find_lex_entity(bytes, n, at, ref)) {
    found = true;
    if (ref.start > at && !out.concat(bytes + at, ref.start - at)) return false;
    const SEntityValue value = identify_entity(bytes, ref);
    bool ok = true;
    if (value.entity != HTML_ENTITY_NONE)
      ok = concat_code_point(out, f_get_entity_unicode(value.entity));
    else if (value.raw != 0)
      ok = is_white_code(value.raw) ? out.concat(' ', 1) : concat_numeric_entity(value.raw, out);
    else
      ok = out.concat(bytes + ref.start, ref.end - ref.start);
    if (!ok) return false;
    at = ref.end;
  }
  return at >= n || out.concat(bytes + at, n - at);
}

bool HTMLEBookLexer::unify_lex_to(StrDescriptor& out, bool interpret, bool strip_quotes,
                                  bool append) {
  const uint32_t count = lex_parts_count();
  if (!append) out.empty();
  if (count == 0) return true;
  // The range to join: from offset in the first part to end in the last.
  uint32_t offset = 0;
  uint32_t end = lex_part(count - 1).get_length();
  uint32_t last = count - 1;
  if (strip_quotes) {
    const StrDescriptor& tail = lex_part(last);
    if (end > 0 && is_quote(tail.get_data()[end - 1])) --end;
    if (end == 0 && last > 0) end = lex_part(--last).get_length();
    const StrDescriptor& head = lex_part(0);
    const uint32_t head_end = last == 0 ? end : head.get_length();
    if (head_end > 0 && is_quote(head.get_data()[0])) offset = 1;
  }
  const uint32_t total = sizeof_lex_parts();
  if (interpret && total > 2) {
    const unsigned char* bytes = nullptr;
    uint32_t n = 0;
    if (!contiguous(bytes, n)) return false;
    // The same range within the joined bytes.
    uint32_t from = offset;
    uint32_t to = 0;
    for (uint32_t i = 0; i < last; ++i) to += lex_part(i).get_length();
    to += end;
    if (to < from) to = from;
    StrDescriptor decoded;
    bool found = false;
    if (!decode_references(bytes + from, to - from, decoded, found)) return false;
    if (found) return append ? out.concat(decoded) : (out = std::move(decoded), true);
  }
  if (last == 0 && !append) {
    out.mid_of(lex_part(0), offset, end > offset ? end - offset : 0);
    return true;
  }
  return concat_lex_parts(out, 0, offset, last, end);
}

int32_t HTMLEBookLexer::unify_lex_interpret_text(StrDescriptor& out, bool append) {
  if (!unify_lex_to(out, false, false, append)) return TEXT_NONE;
  return get_text_type(out);
}

int32_t HTMLEBookLexer::unify_lex_interpret_entity(StrDescriptor& out, bool append) {
  const unsigned char* bytes = nullptr;
  uint32_t n = 0;
  if (!contiguous(bytes, n)) return TEXT_NONE;
  SEntityRef ref;
  SEntityValue value;
  if (find_lex_entity(bytes, n, 0, ref)) value = identify_entity(bytes, ref);
  if (value.entity == HTML_ENTITY_NONE && value.raw == 0)
    return unify_lex_interpret_text(out, append);
  if (!append) out.empty();
  if (value.raw != 0) {
    if (is_white_code(value.raw)) {
      if (value.raw == 10 && !out.concat(' ', 1)) return TEXT_NONE;
      return TEXT_APART;
    }
    if (!concat_numeric_entity(value.raw, out)) return TEXT_NONE;
    return get_text_type(out);
  }
  const uint32_t code = f_get_entity_unicode(value.entity);
  if (value.entity == HTML_ENTITY_SHY || code == 0) return TEXT_ASK_AGAIN;
  if (code == kZeroWidthNonJoiner) return TEXT_APART;
  if (!concat_code_point(out, code)) return TEXT_NONE;
  return get_text_type(out);
}
