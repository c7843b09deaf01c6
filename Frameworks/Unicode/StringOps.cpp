// String operations on the selection: selecting, searching, counting,
// splitting and joining, replacing, trimming, case, numbers, sizes and
// appending single characters.
//
// Every loop here moves through the text with the stepping rules of
// StringRead.cpp, so it behaves alike for single-byte, UTF-16 and multi-byte
// text, and ends at the used length. A type-0 String cannot be stepped; the
// loops refuse it up front instead of waiting for a step that never moves.
#include <cstdio>
#include <cstring>

#include "Foundation/Memory.h"
#include "Foundation/Storage.h"
#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"
#include "Unicode/String.h"
#include "Unicode/StringInternal.h"
#include "Unicode/StringView.h"

using string_internal::fold_ascii;
using string_internal::kMaxBytes;
using string_internal::min_u32;

namespace {
bool at_end(int32_t pos, uint32_t used) {
  return pos < 0 || static_cast<uint32_t>(pos) >= used;
}

// Calls f(value) for every character of the selection, in order, until f
// returns false. Reads with a state of its own; errors go nowhere.
template <typename F>
void for_each_selected(const String& s, F f) {
  if (s.get_type() == String::ST_NONE) return;
  const uint32_t end = min_u32(s.get_selection_end(), s.nb_bytes());
  if (s.get_selection_start() >= end) return;
  Error local;
  int32_t pos = static_cast<int32_t>(s.get_selection_start());
  uint8_t len = 0;
  uint32_t value = s.read_current_char(pos, len, local);
  while (!at_end(pos, end)) {
    if (!f(value)) return;
    value = s.read_next_char(nullptr, pos, len, local);
  }
}
}  // namespace

// ---- Selection --------------------------------------------------------------------

uint32_t String::select(uint32_t first, uint32_t end) {
  uint64_t s = first;
  uint64_t e = end;
  uint32_t count = 0;
  if (type_ == ST_UTF16) {
    s = uint64_t{first} * 2;
    e = uint64_t{end} * 2;
  } else if (type_ == ST_MULTI_BYTE) {
    const int32_t saved_cursor = cursor_;
    const uint8_t saved_length = char_length_;
    cursor_ = -1;
    char_length_ = 1;
    bool past = false;
    for (uint64_t i = 0; i <= first && !past; ++i) {
      read_next_char();
      past = at_end(cursor_, used_);
    }
    if (past) {
      reset_ok();
      s = e = used_;
    } else {
      s = static_cast<uint32_t>(cursor_);
      for (uint64_t i = first; i < end; ++i) {
        read_next_char();
        ++count;
        if (at_end(cursor_, used_)) {
          reset_warning_ok();
          break;
        }
      }
      e = at_end(cursor_, used_) ? used_ : static_cast<uint32_t>(cursor_);
    }
    cursor_ = saved_cursor;
    char_length_ = saved_length;
  } else if (type_ == ST_NONE) {
    set_error(kErrUnknown);
  }
  if (e > used_) e = used_;
  if (s >= e) s = e;
  sel_start_ = static_cast<uint32_t>(s);
  sel_end_ = static_cast<uint32_t>(e);
  if (type_ == ST_MULTI_BYTE) return sel_start_ < sel_end_ ? count : 0;
  if (type_ == ST_UTF16) return (sel_end_ - sel_start_) / 2;
  return sel_end_ - sel_start_;
}

void String::invert_selection(bool after) {
  if (sel_start_ > 0) {
    if (after && sel_end_ < used_) {
      sel_start_ = sel_end_;
      sel_end_ = used_;
    } else {
      sel_end_ = sel_start_;
      sel_start_ = 0;
    }
  } else {
    sel_start_ = min_u32(sel_end_, used_);
    sel_end_ = used_;
  }
}

void String::crop() {
  const uint32_t end = min_u32(sel_end_, used_);
  if (sel_start_ >= end || !buffer_) {
    reuse();
    return;
  }
  const uint32_t n = end - sel_start_;
  std::memmove(buffer_, buffer_ + sel_start_, n);
  if (cursor_ >= 0) {
    const uint32_t c = static_cast<uint32_t>(cursor_);
    if (c < sel_start_)
      cursor_ = -1;
    else
      cursor_ = static_cast<int32_t>(min_u32(c - sel_start_, n));
  }
  used_ = n;
  sel_start_ = 0;
  sel_end_ = n;
}

void String::crop_end_to_selected() {
  used_ = min_u32(sel_end_, used_);
  if (cursor_ > static_cast<int64_t>(used_)) {
    cursor_ = static_cast<int32_t>(used_);
    char_length_ = 0;
  }
}

// ---- Search -------------------------------------------------------------------------

// Scans from the cursor for the pattern's selection (the algorithm of
// select_next_substring); on success gives the match's byte range. Uses and
// moves this String's own cursor; the caller restores it.
bool String::find_from_cursor(const String& pattern, bool cs, uint32_t& match_start,
                              uint32_t& match_end) {
  const uint32_t p_end = min_u32(pattern.sel_end_, pattern.used_);
  if (pattern.sel_start_ >= p_end || type_ == ST_NONE || pattern.type_ == ST_NONE) return false;
  Error perr;
  const int32_t p_first = static_cast<int32_t>(pattern.sel_start_);
  uint8_t p_first_len = 0;
  const uint32_t p0 = fold_ascii(pattern.read_current_char(p_first, p_first_len, perr), cs);
  uint32_t sc;
  if (cursor_ < 0) {
    sc = read_next_char();
  } else {
    char_length_ = 0;
    sc = read_current_char();
  }
  sc = fold_ascii(sc, cs);
  for (;;) {
    while (sc != p0 && !at_end(cursor_, used_)) sc = fold_ascii(read_next_char(), cs);
    if (at_end(cursor_, used_)) return false;
    match_start = static_cast<uint32_t>(cursor_);
    int32_t pp = p_first;
    uint8_t pl = p_first_len;
    for (;;) {
      sc = fold_ascii(read_next_char(), cs);
      const uint32_t pc = fold_ascii(pattern.read_next_char(nullptr, pp, pl, perr), cs);
      if (at_end(pp, p_end)) {
        match_end = at_end(cursor_, used_) ? used_ : static_cast<uint32_t>(cursor_);
        return true;
      }
      if (at_end(cursor_, used_)) return false;
      if (sc != pc) break;
    }
    cursor_ = static_cast<int32_t>(match_start);
    char_length_ = 0;
    sc = fold_ascii(read_next_char(), cs);
  }
}

void String::select_next_substring(const String& pattern, bool case_sensitive) {
  if (get_error() != 0 || pattern.get_error() != 0) return;
  const int32_t saved_cursor = cursor_;
  const uint8_t saved_length = char_length_;
  const uint32_t from = cursor_ < 0 ? 0 : min_u32(static_cast<uint32_t>(cursor_), used_);
  uint32_t match_start = 0;
  uint32_t match_end = 0;
  if (find_from_cursor(pattern, case_sensitive, match_start, match_end)) {
    sel_start_ = match_start;
    sel_end_ = match_end;
    if (get_warning() == kWarnEndOfText && match_end > match_start) reset_warning_ok();
  } else {
    sel_start_ = sel_end_ = from;
  }
  cursor_ = saved_cursor;
  char_length_ = saved_length;
}

// Searches the view from byte from; false when nothing is found.
bool String::search_view(String& view, const String& pattern, bool cs, uint32_t from,
                         uint32_t& match_start, uint32_t& match_end) {
  view.cursor_ = static_cast<int32_t>(from);
  view.char_length_ = 0;
  view.sel_start_ = view.sel_end_ = from;
  view.select_next_substring(pattern, cs);
  if (view.sel_start_ >= view.sel_end_) return false;
  match_start = view.sel_start_;
  match_end = view.sel_end_;
  return true;
}

uint32_t String::count_substrings(const String& pattern, bool case_sensitive) const {
  StringView view(*this);
  const uint32_t end = min_u32(sel_end_, used_);
  uint32_t from = sel_start_;
  uint32_t count = 0;
  uint32_t ms = 0;
  uint32_t me = 0;
  while (from < end && search_view(view.get(), pattern, case_sensitive, from, ms, me) &&
         me <= end) {
    ++count;
    from = me;
  }
  return count;
}

uint32_t String::common_start_length(const String& other, bool case_sensitive) const {
  const uint32_t other_end = min_u32(other.sel_end_, other.used_);
  if (other.type_ == ST_NONE || other.sel_start_ >= other_end) return 0;
  Error local;
  int32_t pos = static_cast<int32_t>(other.sel_start_);
  uint8_t len = 0;
  uint32_t ov = other.read_current_char(pos, len, local);
  uint32_t count = 0;
  for_each_selected(*this, [&](uint32_t v) {
    if (at_end(pos, other_end) || fold_ascii(v, case_sensitive) != fold_ascii(ov, case_sensitive))
      return false;
    ++count;
    ov = other.read_next_char(nullptr, pos, len, local);
    return true;
  });
  return count;
}

// ---- Splitting and joining -------------------------------------------------------------

void String::split(const String& separator, Storage_d<StringSelector>& out, bool) const {
  StringView view(*this);
  const uint32_t end = min_u32(sel_end_, used_);
  uint32_t from = sel_start_;
  uint32_t ms = 0;
  uint32_t me = 0;
  while (from <= end && search_view(view.get(), separator, true, from, ms, me) && ms < end) {
    StringSelector piece;
    piece.start = from;
    piece.end = ms;
    piece.cursor = static_cast<int32_t>(from);
    piece.char_length = 0;
    out[out.nb_elem()] = piece;
    from = me;
  }
  if (from < end) {
    StringSelector piece;
    piece.start = from;
    piece.end = end;
    piece.cursor = static_cast<int32_t>(from);
    piece.char_length = 0;
    out[out.nb_elem()] = piece;
  }
}

void String::split(const String& separator, Storage_d<String>& out, bool) const {
  out.reset(5);
  StringView view(*this);
  StringView piece(*this);
  uint32_t from = min_u32(sel_start_, used_);
  uint32_t ms = 0;
  uint32_t me = 0;
  while (search_view(view.get(), separator, true, from, ms, me)) {
    piece.set_range(from, ms);
    out[out.nb_elem()].copy(piece.get());
    from = me;
  }
  piece.set_range(from, used_);
  out[out.nb_elem()].copy(piece.get());
}

void String::join(const Storage_d<String>& parts, const String& separator, String& out,
                  EEncoding enc) {
  out.reuse();
  if (enc == ENC_SYSTEM) enc = f_get_system_encoding();
  const uint32_t n = parts.nb_elem();
  if (n == 0) {
    out.set_encoding(enc);
    return;
  }
  out.set_encoding(enc == ENC_NONE ? parts[0].encoding_ : enc);
  for (uint32_t i = 0; i < n; ++i) {
    if (i > 0) out.concatc(separator);
    out.concatc(parts[i]);
  }
}

String String::repeat(const String& text, uint32_t count) {
  String result;
  result.type_ = text.type_;
  result.encoding_ = text.encoding_;
  result.secure_ = text.secure_;
  const uint32_t end = min_u32(text.sel_end_, text.used_);
  const uint32_t n = text.buffer_ && text.sel_start_ < end ? end - text.sel_start_ : 0;
  const uint64_t total = uint64_t{count} * text.used_;
  if (n > 0 && count > 0) {
    if (total > kMaxBytes || !result.allocate_bytes(static_cast<uint32_t>(total))) {
      result.set_error(kErrMemory);
      return result;
    }
    for (uint32_t i = 0; i < count; ++i)
      if (!result.append_raw(text.buffer_ + text.sel_start_, n)) break;
  }
  result.select_all();
  return result;
}

// ---- Replacing --------------------------------------------------------------------------

// True when the text from byte pos (inside [pos, end)) starts with the
// pattern's selection, ASCII letters folded unless cs; match_end receives
// the byte after the occurrence, which must not pass end.
bool String::match_prefix(uint32_t pos, uint32_t end, const String& pattern, bool cs,
                          uint32_t& match_end) const {
  const uint32_t p_end = min_u32(pattern.sel_end_, pattern.used_);
  if (type_ == ST_NONE || pattern.type_ == ST_NONE || pattern.sel_start_ >= p_end) return false;
  Error local;
  int32_t sp = static_cast<int32_t>(pos);
  uint8_t sl = 0;
  uint32_t sv = read_current_char(sp, sl, local);
  int32_t pp = static_cast<int32_t>(pattern.sel_start_);
  uint8_t pl = 0;
  uint32_t pv = pattern.read_current_char(pp, pl, local);
  for (;;) {
    if (at_end(sp, end) || fold_ascii(sv, cs) != fold_ascii(pv, cs)) return false;
    sv = read_next_char(nullptr, sp, sl, local);
    pv = pattern.read_next_char(nullptr, pp, pl, local);
    if (at_end(pp, p_end)) {
      match_end = at_end(sp, used_) ? used_ : static_cast<uint32_t>(sp);
      return match_end <= end;
    }
  }
}

// Byte length of the character at pos (pos < used).
uint32_t String::char_bytes_at(uint32_t pos) const {
  if (type_ == ST_MULTI_BYTE) {
    Error local;
    return measure_char(pos, local);
  }
  if (type_ == ST_UTF16) return min_u32(2, used_ - pos);
  return 1;
}

bool String::accepts_encoding(EEncoding enc) const {
  if (enc == encoding_ && type_from_encoding(enc) == type_) return true;
  return type_ == ST_UTF16 && (encoding_ == ENC_NONE || encoding_ == ENC_UTF16) && enc == ENC_UTF16;
}

uint32_t String::find_replace(const String& find, const String& replacement, uint32_t limit) {
  const uint32_t s = sel_start_;
  const uint32_t e = min_u32(sel_end_, used_);
  if (s >= e || !buffer_ || type_ == ST_NONE) return 0;
  // An empty find text would match everywhere without moving on.
  if (find.selected_empty()) return 0;
  const uint32_t r_end = min_u32(replacement.sel_end_, replacement.used_);
  const uint32_t r_len =
      replacement.buffer_ && replacement.sel_start_ < r_end ? r_end - replacement.sel_start_ : 0;
  if (r_len > 0 && !accepts_encoding(replacement.encoding_)) {
    set_error(kErrIncoherentEncodings);
    return 0;
  }
  String out;
  out.type_ = type_;
  out.encoding_ = encoding_;
  if (!out.allocate_bytes(used_) || !out.append_raw(buffer_, s)) {
    set_error(kErrMemory);
    return 0;
  }
  uint32_t count = 0;
  uint32_t pos = s;
  uint32_t occurrence_end = 0;
  bool ok = true;
  while (pos < e && ok) {
    if (limit != 0 && count >= limit) {
      ok = out.append_raw(buffer_ + pos, e - pos);
      pos = e;
    } else if (match_prefix(pos, e, find, false, occurrence_end)) {
      ok = out.append_raw(replacement.buffer_ + replacement.sel_start_, r_len);
      ++count;
      pos = occurrence_end;
    } else {
      // The character's bytes are copied as they are, so that text the
      // stepping rules cannot decode (invalid or cut-off sequences) survives.
      const uint32_t n = char_bytes_at(pos);
      ok = out.append_raw(buffer_ + pos, n);
      pos += n;
    }
  }
  const uint32_t new_end = out.used_;
  if (!ok || !out.append_raw(buffer_ + e, used_ - e)) {
    set_error(kErrMemory);
    return 0;
  }
  const bool secure = secure_ || replacement.secure_;
  release_buffer();
  buffer_ = out.buffer_;
  capacity_ = out.capacity_;
  used_ = out.used_;
  out.nullify();
  secure_ = secure;
  reset_ok();
  char_length_ = 0;
  sel_start_ = s;
  sel_end_ = new_end;
  if (cursor_ >= 0 && static_cast<uint32_t>(cursor_) >= s) {
    if (static_cast<uint32_t>(cursor_) < e)
      cursor_ = static_cast<int32_t>(s);
    else
      cursor_ = static_cast<int32_t>(int64_t{cursor_} + new_end - int64_t{e});
  }
  return count;
}

bool String::replace(const String& other) {
  if (other.type_ != type_ || other.encoding_ != encoding_) {
    set_error(kErrUnknown);
    return false;
  }
  const uint32_t end = min_u32(sel_end_, used_);
  if (!buffer_ || sel_start_ >= end) return true;
  const uint32_t n = end - sel_start_;
  const uint32_t o_end = min_u32(other.sel_end_, other.used_);
  const uint32_t m = other.buffer_ && other.sel_start_ < o_end ? o_end - other.sel_start_ : 0;
  const uint32_t k = min_u32(n, m);
  if (k > 0) std::memmove(buffer_ + sel_start_, other.buffer_ + other.sel_start_, k);
  for (uint32_t i = k; i < n; ++i) {
    // A 16-bit space is 20 00 in the machine's (little-endian) order.
    const bool high_byte = type_ == ST_UTF16 && (i - k) % 2 == 1;
    buffer_[sel_start_ + i] = high_byte ? 0x00 : 0x20;
  }
  return true;
}

// ---- Trimming and blanks ------------------------------------------------------------------

void String::select_trim_blank() {
  if (type_ == ST_NONE) {
    set_error(kErrUnknown);
    return;
  }
  const int32_t saved_cursor = cursor_;
  const uint8_t saved_length = char_length_;
  uint32_t c;
  if (cursor_ < 0) {
    c = read_next_char();
  } else {
    char_length_ = 0;
    c = read_current_char();
  }
  while (!at_end(cursor_, used_) && is_blank_char(c)) c = read_next_char();
  if (at_end(cursor_, used_)) {
    sel_start_ = sel_end_ = used_;
  } else {
    sel_start_ = static_cast<uint32_t>(cursor_);
    uint32_t end = sel_start_;
    bool previous_non_blank = true;
    for (;;) {
      c = read_next_char();
      const uint32_t p = at_end(cursor_, used_) ? used_ : static_cast<uint32_t>(cursor_);
      if (previous_non_blank) end = p;
      if (at_end(cursor_, used_)) break;
      previous_non_blank = !is_blank_char(c);
    }
    sel_end_ = end;
  }
  cursor_ = saved_cursor;
  char_length_ = saved_length;
  reset_warning_ok();
}

bool String::is_all_blanks() {
  if (type_ == ST_NONE && !selected_empty()) {
    set_error(kErrUnknown);
    return false;
  }
  bool all = true;
  for_each_selected(*this, [&all](uint32_t v) { return all = is_blank_char(v); });
  reset_warning_ok();
  return all;
}

// ---- Case -----------------------------------------------------------------------------------

char* String::to_lower_char() {
  if (!buffer_) return nullptr;
  if (type_ == ST_UTF16) {
    to_wchar();
    for (uint32_t i = 0; i + 1 < capacity_; i += 2) {
      uint16_t unit;
      std::memcpy(&unit, buffer_ + i, 2);
      if (unit == 0) break;
      if (unit >= 'A' && unit <= 'Z') {
        unit = static_cast<uint16_t>(unit + 32);
        std::memcpy(buffer_ + i, &unit, 2);
      }
    }
  } else {
    to_char();
    for (uint32_t i = 0; i < capacity_ && buffer_[i] != 0; ++i)
      if (buffer_[i] >= 'A' && buffer_[i] <= 'Z')
        buffer_[i] = static_cast<unsigned char>(buffer_[i] + 32);
  }
  return reinterpret_cast<char*>(buffer_);
}

// ---- Numbers --------------------------------------------------------------------------------

namespace {
uint32_t digit_value(uint32_t c) {
  if (c < 'A') return c - 48;
  if (c < 'a') return c - 55;
  return c - 87;
}
}  // namespace

uint32_t String::to_integer(uint32_t base) const {
  uint32_t value = 0;
  for_each_selected(*this, [&](uint32_t c) {
    value = value * base + digit_value(c);
    return true;
  });
  return value;
}

int32_t String::to_signed_integer(uint32_t base) const {
  uint32_t value = 0;
  bool first = true;
  bool negative = false;
  for_each_selected(*this, [&](uint32_t c) {
    if (first && (c == '+' || c == '-')) {
      negative = c == '-';
    } else {
      value = value * base + digit_value(c);
    }
    first = false;
    return true;
  });
  return static_cast<int32_t>(negative ? 0u - value : value);
}

bool String::cat_num(uint32_t value, uint32_t base) {
  // A base outside 2..36 has no digits to write (0 and 1 would never end).
  if (base < 2 || base > 36) return false;
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  char digits[32];
  int n = 0;
  do {
    digits[n++] = kDigits[value % base];
    value /= base;
  } while (value != 0);
  while (n > 0)
    if (!concat(static_cast<uint32_t>(static_cast<unsigned char>(digits[--n])))) return false;
  return true;
}

bool String::cat_signed_num(int32_t value, uint32_t base) {
  if (base < 2 || base > 36) return false;
  if (value < 0) {
    if (!concat(uint32_t{'-'})) return false;
    return cat_num(0u - static_cast<uint32_t>(value), base);
  }
  return cat_num(static_cast<uint32_t>(value), base);
}

bool String::cat_num(uint32_t value, uint32_t base, uint32_t width, bool before, char16_t fill) {
  String digits;
  digits.type_ = type_;
  digits.encoding_ = encoding_;
  if (!digits.cat_num(value, base)) {
    if (digits.get_error() != 0) set_error(digits.get_error());
    return false;
  }
  const uint32_t length = digits.get_length();
  const uint32_t pad = length < width ? width - length : 0;
  if (before && pad > 0 && !concat(uint32_t{fill}, pad)) return false;
  if (!append_raw(digits.buffer_, digits.used_)) return false;
  if (!before && pad > 0 && !concat(uint32_t{fill}, pad)) return false;
  return true;
}

void String::format_size(uint32_t bytes) {
  empty();
  set_system_encoding();
  // Rounded to the nearest unit; 64-bit so that sizes near 4 GB do not wrap.
  const uint64_t n = bytes;
  const uint64_t k = (n + 512) >> 10;
  const uint64_t m = (n + 512) >> 20;
  char text[40];
  int len = 0;
  const auto two_decimals = [](uint64_t d, char* out) {
    if (d == 0) return 0;
    return std::snprintf(out, 8, ".%02u", static_cast<unsigned>(d));
  };
  if (n == 0) {
    len = std::snprintf(text, sizeof text, "0 KB");
  } else if (k <= 1023) {
    len = std::snprintf(text, sizeof text, "%u KB", static_cast<unsigned>(k < 1 ? 1 : k));
  } else if (k <= 102399) {
    len = std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(m));
    if (m <= 9) {
      len += two_decimals(((k & 1023) * 100 + 5) >> 10, text + len);
    } else {
      const uint64_t d = ((k & 1023) * 10 + 51) >> 10;
      if (d != 0) len += std::snprintf(text + len, 8, ".%u", static_cast<unsigned>(d));
    }
    len += std::snprintf(text + len, 8, " MB");
  } else if (k <= 1048575) {
    len = std::snprintf(text, sizeof text, "%u MB", static_cast<unsigned>(m));
  } else {
    len = std::snprintf(text, sizeof text, "%u", static_cast<unsigned>((n + 512) >> 30));
    len += two_decimals(((m & 1023) * 100 + 5) >> 10, text + len);
    len += std::snprintf(text + len, 8, " GB");
  }
  concat(text, static_cast<uint32_t>(len), encoding_);
  select_all();
}

// ---- Single characters --------------------------------------------------------------------

bool String::is_hex_char(uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

uint32_t String::utf8_trailing_count(const unsigned char* bytes, uint32_t count) {
  uint32_t n = 0;
  while (n < count && (bytes[n + 1] & 0xC0) == 0x80) ++n;
  return n;
}

// Encodes ch in this String's encoding into out (6 bytes at least); returns
// the byte count. Type 0 cannot encode: the low byte stands in.
uint32_t String::encode_char(uint32_t ch, unsigned char* out) const {
  switch (type_) {
    case ST_MULTI_BYTE:
      if (encoding_ == ENC_UTF8) return QLVUnicode::write_char_utf8(ch, out);
      if (ch < 256) {
        out[0] = static_cast<unsigned char>(ch);
        return 1;
      }
      out[0] = static_cast<unsigned char>(ch >> 8);
      out[1] = static_cast<unsigned char>(ch);
      return 2;
    case ST_UTF16: {
      uint16_t units[2];
      const uint32_t k = QLVUnicode::write_char_utf16(ch, units);
      std::memcpy(out, units, k * 2);
      return k * 2;
    }
    default:
      out[0] = static_cast<unsigned char>(ch);
      return 1;
  }
}

bool String::concat(uint32_t ch) {
  if (type_ == ST_NONE) set_error(kErrUnknown);
  unsigned char bytes[QLVUnicode::kMaxUtf8Bytes];
  const uint32_t n = encode_char(ch, bytes);
  return append_raw(bytes, n);
}

bool String::concat(uint32_t ch, uint32_t count) {
  if (count > 5) {
    unsigned char bytes[QLVUnicode::kMaxUtf8Bytes];
    const uint64_t total = uint64_t{used_} + uint64_t{count} * encode_char(ch, bytes);
    if (total > kMaxBytes || !allocate_bytes(static_cast<uint32_t>(total))) {
      set_error(kErrMemory);
      return false;
    }
  }
  for (uint32_t i = 0; i < count; ++i)
    if (!concat(ch)) return false;
  return true;
}

String& String::operator+=(char16_t ch) {
  concat(uint32_t{ch});
  return *this;
}

uint32_t String::char_coded_length(uint32_t ch) {
  if (type_ == ST_NONE) {
    set_error(kErrUnknown);
    return 1;
  }
  unsigned char bytes[QLVUnicode::kMaxUtf8Bytes];
  return encode_char(ch, bytes);
}
