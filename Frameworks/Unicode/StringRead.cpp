// String: reading characters, lengths, comparison, the binary record and
// hashing.
//
// Every read is bounded by the used length: a multi-byte character whose
// lead byte announces more bytes than the text has is measured only up to
// the end of the text, and no value is ever taken from bytes past it.
#include <cstring>

#include "Foundation/BookBytes.h"
#include "Foundation/Memory.h"
#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"
#include "Unicode/String.h"
#include "Unicode/StringInternal.h"
#include "Unicode/StringView.h"

using string_internal::fold_ascii;
using string_internal::kMaxBytes;
using string_internal::min_u32;

// ---- Type-3 characters ---------------------------------------------------------

uint32_t String::mbcs_trailingchar_count(uint8_t lead, Error* err) const {
  switch (encoding_) {
    case ENC_SHIFT_JIS:
      return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) ? 1 : 0;
    case ENC_GBK:
      return (lead >= 0xA1 && lead <= 0xFE) ? 1 : 0;
    case ENC_KOREAN:
    case ENC_BIG5:
      return (lead >= 0x81 && lead <= 0xFE) ? 1 : 0;
    case ENC_EUC_JP:
      if (lead == 0x8F) return 2;
      return (lead == 0x8E || (lead >= 0xA1 && lead <= 0xFE)) ? 1 : 0;
    case ENC_UTF8:
      return QLVUnicode::sizeof_utf8_character(lead) - 1;
    case ENC_NONE:
      return 0;
    default:
      if (err) err->set_error(kErrEncodingNotSupported);
      return 0;
  }
}

// Byte length of the type-3 character at pos (pos < used), never reaching
// past the used length.
uint8_t String::measure_char(uint32_t pos, Error& err) const {
  const uint32_t len = mbcs_trailingchar_count(buffer_[pos], &err) + 1;
  return static_cast<uint8_t>(min_u32(len, used_ - pos));
}

uint32_t String::mbcs_read_current_char(int32_t pos, uint8_t& len) const {
  if (pos < 0 || static_cast<uint32_t>(pos) >= used_ || !buffer_) return 0;
  const uint32_t p = static_cast<uint32_t>(pos);
  if (encoding_ == ENC_UTF8) {
    uint32_t code_point = 0;
    QLVUnicode::read_char_utf8(buffer_ + p, used_ - p, code_point);
    return code_point;
  }
  if (len == 2 && p + 1 < used_) return BookBytes::get16(buffer_ + p);
  return buffer_[p];
}

uint32_t String::mbcs_next_char(int32_t& pos, uint8_t& len, Error& err) const {
  if (used_ == 0 || !buffer_) {
    err.set_warning(kWarnEndOfText);
    if (pos < 0) {
      pos = 0;
      len = 0;
    }
    return 0;
  }
  int64_t next;
  if (pos < 0) {
    len = 1;
    next = 0;
  } else {
    if (static_cast<uint32_t>(pos) < used_ && len == 0) len = measure_char(pos, err);
    next = int64_t{pos} + (len == 0 ? 1 : len);
  }
  if (next >= used_) {
    err.set_warning(kWarnEndOfText);
    pos = static_cast<int32_t>(used_);
    return 0;
  }
  pos = static_cast<int32_t>(next);
  // An ASCII byte of UTF-8 text is a character of one byte: the common case
  // of markup, answered without measuring and decoding.
  if (encoding_ == ENC_UTF8 && buffer_[next] < 0x80) {
    len = 1;
    return buffer_[next];
  }
  len = measure_char(static_cast<uint32_t>(pos), err);
  return mbcs_read_current_char(pos, len);
}

uint32_t String::mbcs_next_char() {
  return mbcs_next_char(cursor_, char_length_, *this);
}

// ---- Stepping and reading ---------------------------------------------------------

uint32_t String::read_next_char(uint32_t* line, int32_t& pos, uint8_t& len, Error& err) const {
  uint32_t value = 0;
  if (used_ == 0 || !buffer_) {
    err.set_warning(kWarnEndOfText);
    if (pos < 0) {
      pos = 0;
      len = 0;
    }
    return 0;
  }
  switch (type_) {
    case ST_SINGLE_BYTE:
    case ST_UTF16: {
      const uint32_t step = type_ == ST_UTF16 ? 2 : 1;
      const int64_t next = pos < 0 ? 0 : int64_t{pos} + step;
      // A unit is read only when all of its bytes lie inside the text.
      if (next + step > used_) {
        err.set_warning(kWarnEndOfText);
        pos = static_cast<int32_t>(used_);
        return 0;
      }
      pos = static_cast<int32_t>(next);
      if (type_ == ST_SINGLE_BYTE) {
        value = buffer_[pos];
      } else {
        uint16_t unit;
        std::memcpy(&unit, buffer_ + pos, 2);
        value = unit;
      }
      break;
    }
    case ST_MULTI_BYTE:
      value = mbcs_next_char(pos, len, err);
      break;
    default:
      err.set_error(kErrUnknown);
      return 0;
  }
  if (line && value == 10) ++*line;
  return value;
}

uint32_t String::read_next_char(uint32_t* line) {
  return read_next_char(line, cursor_, char_length_, *this);
}

uint32_t String::read_current_char(int32_t pos, uint8_t& len, Error& err) const {
  if (pos < 0) {
    if (used_ == 0)
      err.set_warning(kWarnEndOfText);
    else
      err.set_error(kErrOutOfString);
    return 0;
  }
  const uint32_t p = static_cast<uint32_t>(pos);
  if (p >= used_ || !buffer_) {
    err.set_warning(kWarnEndOfText);
    return 0;
  }
  switch (type_) {
    case ST_MULTI_BYTE:
      if (encoding_ == ENC_UTF8 && buffer_[p] < 0x80) {
        if (len == 0) len = 1;
        return buffer_[p];
      }
      if (len == 0) len = measure_char(p, err);
      return mbcs_read_current_char(pos, len);
    case ST_UTF16: {
      if (p + 2 > used_) {
        err.set_warning(kWarnEndOfText);
        return 0;
      }
      uint16_t unit;
      std::memcpy(&unit, buffer_ + p, 2);
      return unit;
    }
    case ST_SINGLE_BYTE:
      return buffer_[p];
    default:
      err.set_error(kErrUnknown);
      return 0;
  }
}

uint32_t String::read_current_char() {
  return read_current_char(cursor_, char_length_, *this);
}

// ---- Lengths ------------------------------------------------------------------------

namespace {
// Counts the type-3 characters from byte from until the walk reaches to.
uint32_t count_mbcs(const String& s, uint32_t from, uint32_t to) {
  if (from >= to) return 0;
  Error local;
  int32_t pos = from == 0 ? -1 : static_cast<int32_t>(from) - 1;
  uint8_t len = 1;
  uint32_t count = 0;
  for (;;) {
    s.mbcs_next_char(pos, len, local);
    if (pos < 0 || static_cast<uint32_t>(pos) >= to || static_cast<uint32_t>(pos) >= s.nb_bytes())
      return count;
    ++count;
  }
}
}  // namespace

uint32_t String::get_length() const {
  switch (type_) {
    case ST_SINGLE_BYTE:
      return used_;
    case ST_UTF16:
      return used_ / 2;
    case ST_MULTI_BYTE:
      return count_mbcs(*this, 0, used_);
    default:
      return 0;
  }
}

uint32_t String::get_selection_length() const {
  const uint32_t end = min_u32(sel_end_, used_);
  if (sel_start_ >= end) return 0;
  switch (type_) {
    case ST_SINGLE_BYTE:
      return end - sel_start_;
    case ST_UTF16:
      return (end - sel_start_) / 2;
    case ST_MULTI_BYTE:
      return count_mbcs(*this, sel_start_, end);
    default:
      return 0;
  }
}

// ---- Comparison ------------------------------------------------------------------------

namespace {
// One side of a comparison: a reading state just before the selection.
struct Walker {
  const String& s;
  int32_t pos;
  uint8_t len;
  bool stuck;  // a type-0 side never moves: it counts as ended

  explicit Walker(const String& str) : s(str), pos(-1), len(1), stuck(false) {
    const int64_t start = str.get_selection_start();
    switch (str.get_type()) {
      case String::ST_MULTI_BYTE:
        pos = static_cast<int32_t>(start - 1);
        len = 1;
        break;
      case String::ST_UTF16:
        pos = static_cast<int32_t>(start - 2);
        break;
      case String::ST_SINGLE_BYTE:
        pos = static_cast<int32_t>(start - 1);
        break;
      default:
        stuck = true;
        break;
    }
    if (pos < -1) pos = -1;
  }

  // Steps once; false when the side has ended.
  bool step(uint32_t& value, Error& err) {
    if (stuck) return false;
    value = s.read_next_char(nullptr, pos, len, err);
    const uint32_t end = min_u32(s.get_selection_end(), s.nb_bytes());
    return pos >= 0 && static_cast<uint32_t>(pos) >= s.get_selection_start() &&
           static_cast<uint32_t>(pos) < end;
  }
};

// The selected bytes of s when each of them is one character whose value
// is the byte: single-byte text, or UTF-8 text that is all ASCII (the
// common case of names and markup). False for any other text.
inline bool byte_chars(const String& s, const unsigned char*& data, uint32_t& size) {
  const bool utf8 = s.get_type() == String::ST_MULTI_BYTE && s.get_encoding() == String::ENC_UTF8;
  if (!utf8 && s.get_type() != String::ST_SINGLE_BYTE) return false;
  if (s.get_buffer() == nullptr) return false;
  const uint32_t start = s.get_selection_start();
  const uint32_t end = min_u32(s.get_selection_end(), s.nb_bytes());
  if (start >= end) return false;
  data = s.get_buffer() + start;
  size = end - start;
  if (utf8) {
    for (uint32_t i = 0; i < size; ++i)
      if (data[i] >= 0x80) return false;
  }
  return true;
}
// c_compare of two non-empty texts whose bytes are their characters.
int compare_byte_chars(const unsigned char* a, uint32_t na, const unsigned char* b, uint32_t nb,
                       bool prefix, bool case_sensitive) {
  const uint32_t n = min_u32(na, nb);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t va = fold_ascii(a[i], case_sensitive);
    const uint32_t vb = fold_ascii(b[i], case_sensitive);
    if (va != vb) return va < vb ? -1 : 1;
  }
  if (na == nb) return 0;
  if (prefix) return nb > na ? 1 : 0;
  return na > nb ? 1 : -1;
}
}  // namespace

int String::c_compare(const String& other, bool prefix, bool case_sensitive) const {
  if (&other == this) return 0;
  const bool mine_empty = selected_empty() || sel_start_ >= used_;
  const bool other_empty = other.selected_empty() || other.sel_start_ >= other.used_;
  if (mine_empty) return other_empty ? 0 : -1;
  if (other_empty) return prefix ? 0 : 1;
  const unsigned char* da = nullptr;
  const unsigned char* db = nullptr;
  uint32_t na = 0;
  uint32_t nb = 0;
  if (byte_chars(*this, da, na) && byte_chars(other, db, nb)) {
    // The same outcome as the walk below, byte by byte.
    return compare_byte_chars(da, na, db, nb, prefix, case_sensitive);
  }
  Walker a(*this);
  Walker b(other);
  Error local;
  for (;;) {
    uint32_t va = 0;
    uint32_t vb = 0;
    const bool run_a = a.step(va, local);
    const bool run_b = b.step(vb, local);
    if (!run_a && !run_b) return 0;
    if (run_a && run_b) {
      va = fold_ascii(va, case_sensitive);
      vb = fold_ascii(vb, case_sensitive);
      if (va < vb) return -1;
      if (va > vb) return 1;
      continue;
    }
    if (prefix) return run_b ? 1 : 0;
    return run_a ? 1 : -1;
  }
}

bool String::compare(const String& other, bool prefix, bool case_sensitive) const {
  return c_compare(other, prefix, case_sensitive) == 0;
}

bool String::operator==(const String& other) const {
  return compare(other, false, false);
}

bool String::operator<(const String& other) const {
  return c_compare(other, false, false) == -1;
}

bool String::operator>(const String& other) const {
  return c_compare(other, false, false) > 0;
}

int String::c_compare(const char* text, int32_t n, EEncoding enc, bool prefix,
                      bool case_sensitive) const {
  if (enc == ENC_SYSTEM) enc = f_get_system_encoding();
  if (enc == ENC_NONE) enc = ENC_ASCII7;
  uint32_t bytes = 0;
  if (text && n < 0) {
    if (enc == ENC_UTF16) {
      uint32_t units = 0;
      for (;;) {
        uint16_t unit;
        std::memcpy(&unit, text + 2 * units, 2);
        if (unit == 0) break;
        ++units;
      }
      bytes = units * 2;
    } else {
      bytes = static_cast<uint32_t>(std::strlen(text));
    }
  } else if (text) {
    bytes = static_cast<uint32_t>(n);
  }
  const EStringType type = type_from_encoding(enc);
  const unsigned char* mine = nullptr;
  uint32_t mine_size = 0;
  if (bytes != 0 && (type == ST_SINGLE_BYTE || (type == ST_MULTI_BYTE && enc == ENC_UTF8)) &&
      byte_chars(*this, mine, mine_size)) {
    // Both sides read byte by byte, without a view of the text.
    const auto* theirs = reinterpret_cast<const unsigned char*>(text);
    bool plain = true;
    if (type == ST_MULTI_BYTE) {
      for (uint32_t i = 0; i < bytes && plain; ++i) plain = theirs[i] < 0x80;
    }
    if (plain) return compare_byte_chars(mine, mine_size, theirs, bytes, prefix, case_sensitive);
  }
  StringView view(text, bytes, type, enc);
  return c_compare(view.get(), prefix, case_sensitive);
}

bool String::operator==(const char* text) const {
  // Single-byte text, or UTF-8 text that is all ASCII, against the char
  // text's bytes (ASCII7 values), without measuring the char text first.
  const unsigned char* mine = nullptr;
  uint32_t size = 0;
  if (text != nullptr && byte_chars(*this, mine, size)) {
    for (uint32_t i = 0; i < size; ++i) {
      const auto theirs = static_cast<unsigned char>(text[i]);
      if (theirs == 0 || fold_ascii(mine[i], false) != fold_ascii(theirs, false)) return false;
    }
    return text[size] == '\0';
  }
  return c_compare(text, -1, ENC_NONE, false, false) == 0;
}

bool String::compare(const char* text) const {
  return *this == text;
}

bool String::starts_with(const char* text) const {
  return c_compare(text, -1, ENC_NONE, true, false) == 0;
}

bool String::operator==(const char16_t* text) const {
  return c_compare(reinterpret_cast<const char*>(text), -1, ENC_UTF16, false, false) == 0;
}

// ---- Binary record ------------------------------------------------------------------------
//
// Record of a String (the selected text only):
//   offset  size  type     meaning
//   0       4     uint32   byte count n of the text
//   4       4     int32    encoding
//   8       4     int32    string type (0-3)
//   12      n     bytes    the text
// Written big-endian (header, and every 16-bit unit of type-2 text) when
// asked, else little-endian with the bytes as they are. The reader tells the
// two apart by the type field: read big-endian, a value above 0xFFFF means
// the header is little-endian.

namespace {
constexpr uint32_t kRecordHeader = 12;
}  // namespace

void String::object_to_bytes(unsigned char* dst, uint32_t& len, bool big_endian) const {
  const uint32_t end = min_u32(sel_end_, used_);
  const uint32_t n = (buffer_ && sel_start_ < end) ? end - sel_start_ : 0;
  if (dst) {
    unsigned char* p = dst + len;
    BookBytes::put32(p, n, big_endian);
    BookBytes::put32(p + 4, static_cast<uint32_t>(encoding_), big_endian);
    BookBytes::put32(p + 8, static_cast<uint32_t>(type_), big_endian);
    if (n > 0) std::memcpy(p + kRecordHeader, buffer_ + sel_start_, n);
    if (big_endian && type_ == ST_UTF16) {
      // Units are stored in machine (little-endian) order in memory.
      for (uint32_t i = 0; i + 1 < n; i += 2) {
        unsigned char* u = p + kRecordHeader + i;
        const unsigned char b = u[0];
        u[0] = u[1];
        u[1] = b;
      }
    }
  }
  len += kRecordHeader + n;
}

bool String::bytes_to_object(const unsigned char*& cursor, uint32_t& remaining) {
  const auto fail = [this](EErrorCode code) {
    release_buffer();
    capacity_ = 0;
    reuse();
    set_error(code);
    return false;
  };
  // The header must be there before any of it is read; on failure the
  // cursor and the remaining count stay in step (neither moves).
  if (!cursor || remaining < kRecordHeader) return fail(kErrSelfCheck);
  bool big_endian = true;
  uint32_t type = BookBytes::get32(cursor + 8, true);
  if (type > 0xFFFF) {
    big_endian = false;
    type = BookBytes::get32(cursor + 8, false);
  }
  const uint32_t n = BookBytes::get32(cursor, big_endian);
  EEncoding enc = static_cast<EEncoding>(BookBytes::get32(cursor + 4, big_endian));
  if (type > ST_MULTI_BYTE || n > remaining - kRecordHeader || n > kMaxBytes)
    return fail(kErrSelfCheck);
  if (type == ST_UTF16 && enc == ENC_NONE) enc = ENC_UTF16;

  unsigned char* fresh = nullptr;
  if (n > 0 && !(fresh = static_cast<unsigned char*>(f_alloc(n + 2)))) {
    cursor += kRecordHeader + n;
    remaining -= kRecordHeader + n;
    return fail(kErrMemory);
  }
  if (n > 0) std::memcpy(fresh, cursor + kRecordHeader, n);
  if (big_endian && type == ST_UTF16) {
    for (uint32_t i = 0; i + 1 < n; i += 2) {
      const unsigned char b = fresh[i];
      fresh[i] = fresh[i + 1];
      fresh[i + 1] = b;
    }
  }
  release_buffer();
  buffer_ = fresh;
  capacity_ = fresh ? n + 2 : 0;
  used_ = n;
  type_ = static_cast<EStringType>(type);
  encoding_ = enc;
  sel_start_ = 0;
  sel_end_ = n;
  cursor_ = -1;
  char_length_ = 0;
  cursor += kRecordHeader + n;
  remaining -= kRecordHeader + n;
  return true;
}

// ---- Hashing ------------------------------------------------------------------------------

uint32_t String::hash_code() const {
  uint32_t hash = 0;
  int32_t pos = 0;
  uint8_t len = char_length_;
  Error local;
  // The walk starts on byte 0, so the first character is stepped over.
  for (;;) {
    const uint32_t v = read_next_char(nullptr, pos, len, local);
    if (local.get_warning() == kWarnEndOfText || local.get_error() != 0) break;
    hash ^= (pos % 2 == 0) ? (v << 1) : v;
  }
  return hash;
}
