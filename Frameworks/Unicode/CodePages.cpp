// Platform answers, the encoding-name table, lead bytes, decoding to and
// encoding from UTF-16, conversion between code pages, and reading and
// checking code-page text.

#include "Unicode/CodePages.h"

#include <cstdio>
#include <cstring>

#include "Unicode/CodePageBackend.h"
#include "Unicode/QLVUnicode.h"

namespace {

// The constants name the code pages that the conversions below handle in branches of their own;
// the remaining named ones go to the backend.
constexpr int32_t kCodePageWestern = 1252;
constexpr int32_t kCodePageAscii7 = 20105;
constexpr int32_t kCodePageUtf8 = 65001;
constexpr int32_t kCodePageUtf16 = 65002;
constexpr int32_t kCodePageSizeOnly = 65020;

struct SEncodingName {
  int32_t code_page;
  const char* name;
};

// Searched in order; the first row with the code page wins.
#ifdef FRAMEWORK_CONVERTER
constexpr SEncodingName kgEncodingNames[] = {
    {-1, "NONE"},          {0, "ASCII"},          {936, "GBK"},          {949, "CP949"},
    {950, "CP950"},        {1252, "CP1252"},      {20105, "ASCII"},      {932, "SHIFT-JIS"},
    {51932, "EUC-JP"},     {52936, "HZ"},         {65000, "UTF-7"},      {65001, "UTF-8"},
    {65002, "UTF-16"},     {1250, "CP1250"},      {1251, "CP1251"},      {1253, "CP1253"},
    {1254, "CP1254"},      {20866, "KOI8-R"},     {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},
    {28597, "ISO-8859-7"}, {28599, "ISO-8859-9"}, {1256, "CP1256"},      {874, "CP874"},
    {1258, "CP1258"},      {10000, "MACINTOSH"},  {28592, "ISO-8859-2"},
};
constexpr const char* kUnlistedName = "NONE";
#else
// These names are handed unchanged to f_backend_convert by convert_named, so a spelling here must
// be one the backend of this variant accepts.
constexpr SEncodingName kgEncodingNames[] = {
    {0, "ASCII"},          {936, "GBK"},          {949, "CP949"},        {950, "CP950"},
    {1252, "CP1252"},      {20105, "ASCII"},      {932, "SHIFT_JIS"},    {51932, "EUC_JP"},
    {52936, "EUC_HZ"},     {65000, "UTF-7"},      {65001, "UTF-8"},      {65002, "UTF-16"},
    {1250, "CP1250"},      {1251, "CP1251"},      {1253, "CP1253"},      {1254, "CP1254"},
    {20866, "KOI8-R"},     {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"}, {28597, "ISO-8859-7"},
    {28599, "ISO-8859-9"}, {1256, "CP1256"},      {874, "CP874"},        {1258, "CP1258"},
    {28592, "ISO-8859-2"},
};
constexpr const char* kUnlistedName = "ASCII";
#endif

// True for a code page with a row of its own in the encoding-name table:
// one the converter backend can decode and encode by name.
bool has_backend_name(int32_t code_page) {
  // These three have rows, so the loop alone would accept them. Excluding 0 and 65002 makes
  // f_convert_to_unicode and f_convert_from_unicode fail on them; 20105 is handled by both before
  // they ask.
  if (code_page == 0 || code_page == kCodePageAscii7 || code_page == kCodePageUtf16) return false;
  for (const SEncodingName& row : kgEncodingNames)
    if (row.code_page == code_page) return true;
  return false;
}

void print_no_date_notice() {
#ifdef FRAMEWORK_CONVERTER
  std::puts("TODO: f_get_formatted_system_date() not implemented");
#endif
}

// Copying through memcpy lets the address be odd; a cast to uint16_t* would need an aligned
// buffer.
uint16_t get_unit(const uint8_t* at) {
  uint16_t unit;
  std::memcpy(&unit, at, 2);
  return unit;
}

void put_unit(uint8_t* at, uint16_t unit) {
  std::memcpy(at, &unit, 2);
}

// The 1252 byte of a UTF-16 unit when it has one of its own (look-alikes
// are not used: they would not convert back).
bool encode_western(uint16_t unit, uint8_t& byte) {
  // Units 0x80-0x9F are left out because those bytes mean other characters in 1252: byte 0x80 is
  // U+20AC, so U+0080 must not become 0x80.
  if (unit <= 0x7F || (unit >= 0xA0 && unit <= 0xFF)) {
    byte = static_cast<uint8_t>(unit);
    return true;
  }
  if (unit == 0x2011) return false;  // shown as "-", but not its byte
  // 0 can serve as the "not found" value because unit 0 has already returned above, so no row
  // needs to yield it.
  byte = f_find_u2s(unit, kgUni2Win1252, kUni2Win1252Rows, 0);
  return byte != 0;
}

// The size answer comes before any unit is examined, so text that cannot be encoded still gets
// one. If a unit fails later, the bytes before it are already in out and room stays as passed in.
bool unicode_to_western(const uint8_t* src, uint32_t n, uint8_t* out, uint32_t& room) {
  if (n % 2 != 0) return true;
  const uint32_t units = n / 2;
  if (!out || room < units) {
    room = units;
    return true;
  }
  for (uint32_t i = 0; i < units; ++i)
    if (!encode_western(get_unit(src + 2 * i), out[i])) return true;
  room = units;
  return false;
}

bool unicode_to_utf8(const uint8_t* src, uint32_t n, uint8_t* out, uint32_t& room) {
  std::size_t count = 0;
  switch (f_backend_convert("UTF-16", "UTF-8", src, n, out, room, count)) {
    case EConvertResult::kOk:
      room = static_cast<uint32_t>(count);
      return false;
    case EConvertResult::kOutputFull:
      // The total can exceed 32 bits, since one UTF-16 unit may take three bytes. Such a total is
      // reported as 0, as a truncated one would make the caller allocate too little.
      room = count > UINT32_MAX ? 0 : static_cast<uint32_t>(count);
      return true;
    case EConvertResult::kBadInput:
    case EConvertResult::kCannotOpen:
      break;
  }
  return true;
}

// Converts between two code pages of the encoding-name table through the
// backend (the body of f_convert_to_encoding).
bool convert_named(const void* source, uint32_t n, int32_t from_code_page, void* out,
                   uint32_t& room, int32_t to_code_page, EUnconvertible unconvertible) {
  std::size_t count = 0;
  const EConvertResult result =
      f_backend_convert(f_get_string_from_enc(from_code_page), f_get_string_from_enc(to_code_page),
                        static_cast<const uint8_t*>(source), n, static_cast<uint8_t*>(out),
                        out ? room : 0, count, unconvertible);
  // Room is untouched when no converter could be opened. After any other result it is overwritten,
  // even when the conversion failed, so callers cannot rely on its old value.
  if (result == EConvertResult::kCannotOpen) return true;
  room = count > UINT32_MAX ? 0 : static_cast<uint32_t>(count);
  return result != EConvertResult::kOk || count > UINT32_MAX;
}

}  // namespace

// ---- Platform answers -----------------------------------------------------

int32_t f_get_system_encoding() {
  return kCodePageUtf8;
}

// The code page new text is written in: UTF-8 for the reader, Windows
// Western for the converter.
int32_t f_get_preferred_encoding() {
#ifdef FRAMEWORK_CONVERTER
  return 1252;
#else
  return kCodePageUtf8;
#endif
}

uint32_t f_get_max_char_length(int32_t code_page) {
  switch (code_page) {
    case 932:
    case 936:
    case 950:
      return 2;
    case kCodePageUtf8:
      return 4;
    default:
      return 1;
  }
}

const char* f_get_string_from_enc(int32_t code_page) {
  for (const SEncodingName& row : kgEncodingNames)
    if (row.code_page == code_page) return row.name;
  return kUnlistedName;
}

uint32_t f_get_formatted_system_date(char* buffer, uint32_t size, const char* format) {
  (void)buffer;
  (void)size;
  (void)format;
  print_no_date_notice();
  return 0;
}

uint32_t f_get_formatted_system_date_size(const char* format) {
  (void)format;
  print_no_date_notice();
  return 0;
}

uint32_t f_set_battery_idle_timeout(uint32_t seconds) {
  (void)seconds;
  return 0;
}

// ---- Lead bytes -----------------------------------------------------------

MbcsLeadByte::MbcsLeadByte(uint32_t code_page) {
  // The member initialisers already give the empty state, so kNoCodePage needs no fill.
  if (code_page != kNoCodePage) set_code_page(code_page);
}

void MbcsLeadByte::set_code_page(uint32_t code_page) {
  code_page_ = code_page;
  // The fills below touch only the ranges they name, so without clearing, lead bytes of an earlier
  // code page would survive.
  std::memset(table_, 0, sizeof table_);
  auto set = [this](unsigned first, unsigned last, unsigned count) {
    // b is wider than a byte on purpose: with a uint8_t and last = 0xFF, b <= last would hold
    // forever.
    for (unsigned b = first; b <= last; ++b) {
      // The two-bit field is cleared before the count is put in, so the other three byte values
      // sharing the table byte keep theirs. Example: 0x8F with count 2 uses table_[0x23] at shift
      // 6 and adds 0x80; trailing_count(0x8F) then reads 0x80 >> 6 = 2.
      table_[b >> 2] = static_cast<uint8_t>(table_[b >> 2] & ~(3u << (2 * (b & 3))));
      table_[b >> 2] = static_cast<uint8_t>(table_[b >> 2] | (count << (2 * (b & 3))));
    }
  };
  switch (code_page) {
    case 932:
      set(0x81, 0x9F, 1);
      set(0xE0, 0xFC, 1);
      break;
    case 936:
      set(0xA1, 0xFE, 1);
      break;
    case 949:
    case 950:
      set(0x81, 0xFE, 1);
      break;
    case 51932:
      set(0x8E, 0x8E, 1);
      set(0x8F, 0x8F, 2);
      set(0xA1, 0xFE, 1);
      break;
    // Two bits hold at most 3, so 0xF8-0xFF count as 3 here, while f_check_valid_utf8 takes
    // 0xF8-0xFD as leads of five- and six-byte forms and rejects 0xFE and 0xFF.
    case kCodePageUtf8:
      set(0xC0, 0xDF, 1);
      set(0xE0, 0xEF, 2);
      set(0xF0, 0xFF, 3);
      break;
    default:
      break;
  }
}

// ---- Through UTF-16 -------------------------------------------------------

bool f_convert_to_unicode(const void* bytes, uint32_t n, int32_t code_page, void* out,
                          uint32_t& room) {
  // Tested before the code page and the buffer, so empty input succeeds even with an unlisted code
  // page or a null out.
  if (n == 0) {
    room = 0;
    return false;
  }
  // 65020 must be in this list: it has no row in the name table and would otherwise fail here
  // without its size answer.
  if (code_page != kCodePageWestern && code_page != kCodePageAscii7 && code_page != kCodePageUtf8 &&
      code_page != kCodePageSizeOnly) {
    // Other named code pages (double-byte, Cyrillic, ...) decode through
    // the backend, so that text declared in them can be read at all.
    if (!has_backend_name(code_page)) return true;
    return convert_named(bytes, n, code_page, out, room, kCodePageUtf16, EUnconvertible::kFail);
  }
  // Beyond this limit 2 * n wraps: n = 0x80000001 would ask for 2 bytes. Room 0 marks a failure
  // that more room cannot cure.
  if (n > UINT32_MAX / 2) {
    room = 0;
    return true;
  }
  // Every byte gives at most one unit.
  if (!out || room / 2 < n) {
    // For UTF-8 this is an upper bound, not the exact size: a two-byte sequence asks for 4 bytes
    // but writes 2. Dividing room in the test handles an odd room: n = 5 with room 9 gives 4 < 5,
    // and room becomes 10.
    room = 2 * n;
    return true;
  }
  const auto* src = static_cast<const uint8_t*>(bytes);
  auto* dst = static_cast<uint8_t*>(out);
  switch (code_page) {
    case kCodePageWestern:
      for (uint32_t i = 0; i < n; ++i) {
        const uint8_t b = src[i];
        put_unit(dst + 2 * i, (b >= 0x80 && b <= 0x9F) ? kgWin1252ToUni[b - 0x80] : b);
      }
      room = 2 * n;
      return false;
    case kCodePageAscii7:
      for (uint32_t i = 0; i < n; ++i) put_unit(dst + 2 * i, src[i] & 0x7F);
      room = 2 * n;
      return false;
    case kCodePageUtf8:
      // Room is at least 2 * n here, enough for whatever n bytes decode to; the call replaces it
      // with the bytes written.
      return f_convert_from_utf8(bytes, n, kCodePageUtf16, out, room);
    default:
      return true;  // 65020 only answers sizes
  }
}

// Lost is not assigned on every path: the size answers of 20105 and 65020 and the rejected code
// pages leave it alone, so the caller should initialise it.
bool f_convert_from_unicode(const void* units, uint32_t n, int32_t code_page, void* out,
                            uint32_t& room, bool& lost) {
  const auto* src = static_cast<const uint8_t*>(units);
  auto* dst = static_cast<uint8_t*>(out);
  switch (code_page) {
    case kCodePageWestern:
      lost = false;
      return unicode_to_western(src, n, dst, room);
    case kCodePageUtf8:
      lost = false;
      return unicode_to_utf8(src, n, dst, room);
    case kCodePageAscii7: {
      // An odd last byte is ignored here, whereas 1252 and the backend-named code pages fail on an
      // odd n.
      const uint32_t count = n / 2;
      if (!dst || room < count) {
        room = count;
        return true;
      }
      bool dropped = false;
      for (uint32_t i = 0; i < count; ++i) {
        const uint16_t unit = get_unit(src + 2 * i);
        // Losing bits does not fail the conversion: U+00E9 becomes 0x69 ("i") and is reported only
        // through lost.
        dst[i] = static_cast<uint8_t>(unit & 0x7F);
        dropped = dropped || unit > 0x7F;
      }
      room = count;
      lost = dropped;
      return false;
    }
    case kCodePageSizeOnly: {
      // Answers a size only: the reader counts it in bytes, the converter
      // in UTF-16 units.
#ifdef FRAMEWORK_CONVERTER
      const uint32_t size = n / 2;
#else
      const uint32_t size = n;
#endif
      if (room < size) room = size;
      return true;
    }
    default:
      // Other named code pages encode through the backend; a character
      // without a place there fails the conversion.
      if (!has_backend_name(code_page) || (n & 1u)) return true;
      // Nothing can be lost silently, because kFail turns an unconvertible character into a
      // failure rather than a substitute.
      lost = false;
      return convert_named(units, n, kCodePageUtf16, out, room, code_page, EUnconvertible::kFail);
  }
}

// ---- Between code pages ---------------------------------------------------

// The converter's one-shot conversion substitutes what it cannot convert;
// the reader's fails on it.
bool f_convert_to_encoding(const void* source, uint32_t n, int32_t from_code_page, void* out,
                           uint32_t& room, int32_t to_code_page) {
#ifdef FRAMEWORK_CONVERTER
  constexpr EUnconvertible kUnconvertible = EUnconvertible::kSubstitute;
#else
  constexpr EUnconvertible kUnconvertible = EUnconvertible::kFail;
#endif
  // Every pair takes the backend, 1252 and 7-bit ASCII included, so the table rules and
  // has_backend_name do not apply. An unlisted code page is tried under the fallback name.
  return convert_named(source, n, from_code_page, out, room, to_code_page, kUnconvertible);
}

// ---- Reading and checking -------------------------------------------------

bool f_mbcs_get_next_char(int32_t code_page, const void* bytes, uint32_t n, uint32_t& size,
                          uint16_t& character) {
  // Guards the read of src[0]; size and character are left unset.
  if (n == 0) return false;
  const auto* src = static_cast<const uint8_t*>(bytes);
  if (code_page == kCodePageUtf8) {
    uint32_t code_point = 0;
    size = static_cast<uint32_t>(QLVUnicode::read_char_utf8(src, n, code_point));
    // Code points above U+FFFF are cut: U+1F600 gives 0xF600. Size still covers the whole
    // sequence, and is set even when the result is false for code point 0.
    character = static_cast<uint16_t>(code_point & 0xFFFF);
    return code_point != 0;
  }
  const uint8_t lead = src[0];
  bool is_lead = false;
  // The ranges repeat those in MbcsLeadByte::set_code_page and must change together with them. 949
  // and 51932 have lead bytes there but none here, so their text is read byte by byte.
  switch (code_page) {
    case 950:
      is_lead = lead >= 0x81 && lead <= 0xFE;
      break;
    case 936:
      is_lead = lead >= 0xA1 && lead <= 0xFE;
      break;
    case 932:
      is_lead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
      break;
    default:
      break;
  }
  if (!is_lead) {
    character = lead;
    size = 1;
    return true;
  }
  if (n < 2) return false;
  // The second byte is taken without a range check. Example in 932: 0x82 0xA0 gives 130 * 256 +
  // 160 = 0x82A0.
  character = static_cast<uint16_t>(lead * 256 + src[1]);
  size = 2;
  return true;
}

bool f_check_valid_utf8(const void* bytes, uint32_t n) {
  if (n == 0) return true;
  const auto* src = static_cast<const uint8_t*>(bytes);
  if ((src[0] & 0xC0) == 0x80) return false;
  uint32_t i = 0;
  while (i < n) {
    const uint8_t b = src[i];
    // Each mask keeps the leading 1 bits and the 0 that ends them: 0xE2 & 0xF0 is 0xE0, so two
    // bytes follow. A continuation byte, 0xFE and 0xFF match no pattern and end in the last
    // branch.
    uint32_t trailing;
    if (b < 0x80)
      trailing = 0;
    else if ((b & 0xE0) == 0xC0)
      trailing = 1;
    else if ((b & 0xF0) == 0xE0)
      trailing = 2;
    else if ((b & 0xF8) == 0xF0)
      trailing = 3;
    else if ((b & 0xFC) == 0xF8)
      trailing = 4;
    else if ((b & 0xFE) == 0xFC)
      trailing = 5;
    else
      return false;
    // Written as a subtraction because i < n keeps it from wrapping, while i + trailing could
    // overflow for a large n. With n = 3 and 0xE2 at i = 1, 2 >= 2 fails: the second trailing byte
    // would lie at index 3.
    if (trailing >= n - i) return false;
    for (uint32_t t = 1; t <= trailing; ++t)
      if ((src[i + t] & 0xC0) != 0x80) return false;
    // The check above keeps i at n or below, so the loop ends exactly at n when the last sequence
    // is complete.
    i += trailing + 1;
  }
  return true;
}
