// Conversions to and from UTF-8: code page 1252 and UTF-16 to UTF-8, UTF-8
// to UTF-8 without a leading partial character, and UTF-8 to code page 1252
// or UTF-16. The ones that take a translation table fill it as they go.

#include <cstring>

#include "Unicode/CodePageTranslationFill.h"
#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"

namespace {

constexpr int32_t kCodePageWestern = 1252;
constexpr int32_t kCodePageUtf8 = 65001;
constexpr int32_t kCodePageUtf16 = 65002;

// Output of a conversion that reports the size it needs: writes while
// everything so far fit, then only counts. Once a piece did not fit, nothing
// more is written, so the output never holds a gap.
class SizedOutput {
 public:
  SizedOutput(uint8_t* out, uint32_t room) : out_(out), room_(room) {}

  // Room for the next n bytes, or null when they must only be counted.
  uint8_t* reserve(uint32_t n) {
    uint8_t* at = nullptr;
    if (!full_ && out_ && total_ + n <= room_)
      at = out_ + total_;
    else
      full_ = true;
    total_ += n;
    if (!full_) written_ = total_;
    return at;
  }

  // Whether the next n bytes would be written.
  bool fits(uint32_t n) const { return !full_ && out_ && total_ + n <= room_; }
  bool full() const { return full_; }
  uint64_t total() const { return total_; }
  uint32_t written() const { return static_cast<uint32_t>(written_); }

  // Ends the conversion: room receives the bytes written, or the bytes
  // needed when something did not fit. Returns the function result.
  bool finish(uint32_t& room) const {
    if (total_ > UINT32_MAX) {
      room = 0;
      return true;
    }
    room = full_ ? static_cast<uint32_t>(total_) : written();
    return full_;
  }

 private:
  uint8_t* out_;
  uint32_t room_;
  uint64_t total_ = 0;
  uint64_t written_ = 0;
  bool full_ = false;
};

void put_utf8(SizedOutput& output, uint32_t code_point) {
  const uint32_t length = QLVUnicode::size_char_utf8(code_point);
  if (uint8_t* at = output.reserve(length)) QLVUnicode::write_char_utf8(code_point, at);
}

void put_unit(SizedOutput& output, uint16_t unit) {
  if (uint8_t* at = output.reserve(2)) std::memcpy(at, &unit, 2);
}

uint16_t get_unit(const uint8_t* at) {
  uint16_t unit;
  std::memcpy(&unit, at, 2);
  return unit;
}

bool is_continuation(uint8_t b) {
  return (b & 0xC0) == 0x80;
}

uint32_t leading_continuations(const uint8_t* bytes, uint32_t n) {
  uint32_t skipped = 0;
  while (skipped < n && is_continuation(bytes[skipped])) ++skipped;
  return skipped;
}

uint32_t decode_western(uint8_t b) {
  return (b >= 0x80 && b <= 0x9F) ? kgWin1252ToUni[b - 0x80] : b;
}

// Runs of ASCII bytes are copied whole when they fit; the rest goes
// character by character.
bool western_to_utf8(const uint8_t* src, uint32_t n, SizedOutput& output,
                     TranslationTableFiller& filler, bool filling) {
  uint32_t i = 0;
  while (i < n) {
    uint32_t end = i;
    while (end < n && src[end] < 0x80) ++end;
    if (end > i && output.fits(end - i)) {
      std::memcpy(output.reserve(end - i), src + i, end - i);
      if (filling)
        for (uint32_t k = i; k < end; ++k) filler.add_unit(1);
      i = end;
      if (i == n) break;
    }
    const uint32_t code_point = decode_western(src[i]);
    put_utf8(output, code_point);
    filler.add_unit(QLVUnicode::size_char_utf8(code_point));
    ++i;
  }
  return true;
}

// A high surrogate must be followed by a low one; a lone low surrogate is
// written as its own 3-byte form.
bool utf16_to_utf8(const uint8_t* src, uint32_t n, SizedOutput& output,
                   TranslationTableFiller& filler) {
  const uint32_t units = n / 2;
  for (uint32_t i = 0; i < units; ++i) {
    const uint16_t unit = get_unit(src + 2 * i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= units) return false;
      const uint16_t low = get_unit(src + 2 * (i + 1));
      if (low < 0xDC00 || low > 0xDFFF) return false;
      put_utf8(output, 0x10000 + ((unit - 0xD800u) << 10) + (low - 0xDC00u));
      // Each unit of the pair stands for two of the four bytes.
      filler.add_unit(2);
      filler.add_unit(2);
      ++i;
      continue;
    }
    put_utf8(output, unit);
    filler.add_unit(QLVUnicode::size_char_utf8(unit));
  }
  return true;
}

// Trailing bytes after each UTF-8 lead byte (0xF0-0xFF all take three).
const MbcsLeadByte& utf8_lead_bytes() {
  static const MbcsLeadByte table(kCodePageUtf8);
  return table;
}

void put_decoded(SizedOutput& output, int32_t code_page, uint32_t code_point) {
  if (code_page == kCodePageWestern) {
    if (uint8_t* at = output.reserve(1)) *at = f_u2w_approx(code_point, 0x95);
    return;
  }
  if (code_point > 0x10FFFF) code_point = 0xFFFD;  // no UTF-16 form
  if (code_point <= 0xFFFF) {
    put_unit(output, static_cast<uint16_t>(code_point));
    return;
  }
  put_unit(output, static_cast<uint16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
  put_unit(output, static_cast<uint16_t>(0xDC00 + (code_point & 0x3FF)));
}

}  // namespace

bool f_convert_utf8_to_utf8(const void* source, uint32_t n, void* out, uint32_t& room,
                            SCodePageTranslation* table) {
  const auto* src = static_cast<const uint8_t*>(source);
  if (n == 0) {
    f_fill_skip_translation(table, 0, 0);
    room = 0;
    return false;
  }
  const uint32_t skipped = leading_continuations(src, n);
  f_fill_skip_translation(table, skipped, n - skipped);
  if (!out || room < n) {
    room = n;
    return true;
  }
  std::memcpy(out, src + skipped, n - skipped);
  room = n - skipped;
  return false;
}

bool f_convert_to_utf8(const void* source, uint32_t n, int32_t code_page, void* out, uint32_t& room,
                       SCodePageTranslation* table) {
  if (code_page == kCodePageUtf8) return f_convert_utf8_to_utf8(source, n, out, room, table);
  if (code_page != kCodePageWestern && code_page != kCodePageUtf16) {
    room = 0;
    return true;
  }
  if (code_page == kCodePageUtf16 && n % 2 != 0) {
    room = 0;
    return true;
  }
  const auto* src = static_cast<const uint8_t*>(source);
  SizedOutput output(static_cast<uint8_t*>(out), room);
  TranslationTableFiller filler(table);
  const bool valid = code_page == kCodePageWestern
                         ? western_to_utf8(src, n, output, filler, table != nullptr)
                         : utf16_to_utf8(src, n, output, filler);
  filler.finish();
  if (!valid) {
    room = 0;
    return true;
  }
  return output.finish(room);
}

bool f_convert_from_utf8(const void* source, uint32_t n, int32_t code_page, void* out,
                         uint32_t& out_length, SCodePageTranslation* table) {
  if (code_page == kCodePageUtf8) return f_convert_utf8_to_utf8(source, n, out, out_length, table);
  if (code_page != kCodePageWestern && code_page != kCodePageUtf16) {
    out_length = 0;
    return true;
  }
  (void)table;  // decoding to 1252 or UTF-16 fills no table
  const auto* src = static_cast<const uint8_t*>(source);
  const MbcsLeadByte& leads = utf8_lead_bytes();
  SizedOutput output(static_cast<uint8_t*>(out), out_length);
  uint32_t i = leading_continuations(src, n);
  while (i < n) {
    // ASCII runs to code page 1252 are copied whole when they fit.
    if (code_page == kCodePageWestern && src[i] < 0x80) {
      uint32_t end = i;
      while (end < n && src[end] < 0x80) ++end;
      if (output.fits(end - i)) {
        std::memcpy(output.reserve(end - i), src + i, end - i);
        i = end;
        continue;
      }
    }
    const uint8_t lead = src[i];
    const uint32_t trailing = leads.trailing_count(lead);
    // A sequence cut off by the end of the input is dropped, like the
    // partial character skipped at the start.
    if (trailing >= n - i) break;
    uint32_t code_point;
    switch (trailing) {
      case 0:
        code_point = lead;
        break;
      case 1:
        code_point = (lead & 0x1Fu) << 6;
        break;
      case 2:
        code_point = (lead & 0x0Fu) << 12;
        break;
      default:
        code_point = (lead & 0x07u) << 18;
        break;
    }
    for (uint32_t t = 1; t <= trailing; ++t)
      code_point |= (src[i + t] & 0x3Fu) << (6 * (trailing - t));
    i += trailing + 1;
    put_decoded(output, code_page, code_point);
  }
  return output.finish(out_length);
}
