#include "converter/css/CssWorkText.h"

#include <cstring>

#include "converter/css/CssStrings.h"

using css_internal::ascii_lower;

CssWorkText::CssWorkText(String& text) : encoding_(text.get_encoding()), type_(text.get_type()) {
  source_.move_from(text);
  source_.select_all();
  measure_.set_encoding(encoding_);
}

bool CssWorkText::finish(String& target) {
  const uint32_t total = size();
  const String::EStringType type = type_ == String::ST_NONE ? String::ST_SINGLE_BYTE : type_;
  if (head_.empty()) {
    target.move_from(source_);
    if (type_ == String::ST_NONE) target.set_encoding(encoding_);
    target.select_all();
    return true;
  }
  extend_head(total);
  if (!target.copy(head_.data(), static_cast<uint32_t>(head_.size()), type, encoding_)) {
    target.move_from(source_);
    target.select_all();
    return false;
  }
  target.select_all();
  return true;
}

uint32_t CssWorkText::decode_at(uint32_t p, uint32_t& length) const {
  const uint32_t n = size();
  length = 0;
  if (p >= n) return 0;
  const unsigned char lead = byte(p);
  switch (type_) {
    case String::ST_UTF16: {
      if (n - p < 2) {
        length = n - p;
        return 0;
      }
      length = 2;
      const unsigned char units[2] = {lead, byte(p + 1)};
      uint16_t unit;
      std::memcpy(&unit, units, 2);
      return unit;
    }
    case String::ST_MULTI_BYTE: {
      if (lead < 0x80 && encoding_ == String::ENC_UTF8) {
        length = 1;
        return lead;
      }
      uint32_t count = measure_.mbcs_trailingchar_count(lead) + 1;
      if (count > n - p) count = n - p;
      if (count > 4) count = 4;
      length = count;
      unsigned char bytes[4] = {lead, 0, 0, 0};
      for (uint32_t k = 1; k < count; ++k) bytes[k] = byte(p + k);
      if (encoding_ == String::ENC_UTF8) return css_internal::decode_utf8(bytes, count);
      return count == 2 ? bytes[0] * 256u + bytes[1] : bytes[0];
    }
    default:
      length = 1;
      return lead;
  }
}

std::string CssWorkText::bytes(uint32_t a, uint32_t b) const {
  const uint32_t n = size();
  if (b > n) b = n;
  std::string out;
  if (a >= b) return out;
  out.reserve(b - a);
  const uint32_t head = static_cast<uint32_t>(head_.size());
  if (a < head) out.append(head_, a, (b < head ? b : head) - a);
  if (b > head) {
    const uint32_t from = a > head ? a : head;
    out.append(reinterpret_cast<const char*>(source_.get_buffer()) + tail_off_ + (from - head),
               b - from);
  }
  return out;
}

String CssWorkText::slice(uint32_t a, uint32_t b) const {
  String out;
  out.set_encoding(encoding_);
  const uint32_t n = size();
  if (b > n) b = n;
  if (a < b) {
    const String::EStringType type = type_ == String::ST_NONE ? String::ST_SINGLE_BYTE : type_;
    const uint32_t head = static_cast<uint32_t>(head_.size());
    // A range on one side of the head's end is copied straight from there.
    if (b <= head) {
      out.copy(head_.data() + a, b - a, type, encoding_);
    } else if (a >= head) {
      out.copy(source_.get_buffer() + tail_off_ + (a - head), b - a, type, encoding_);
    } else {
      const std::string piece = bytes(a, b);
      out.copy(piece.data(), static_cast<uint32_t>(piece.size()), type, encoding_);
    }
  }
  out.select_all();
  return out;
}

void CssWorkText::extend_head(uint32_t p) {
  const uint32_t head = static_cast<uint32_t>(head_.size());
  if (p <= head) return;
  const uint32_t take = p - head;
  head_.append(reinterpret_cast<const char*>(source_.get_buffer()) + tail_off_, take);
  tail_off_ += take;
}

bool CssWorkText::replace_bytes(uint32_t a, uint32_t b, std::string_view with, int32_t& delta) {
  delta = 0;
  if (a > b || b > size()) return false;
  extend_head(b);
  head_.replace(a, b - a, with.data(), with.size());
  delta = static_cast<int32_t>(with.size()) - static_cast<int32_t>(b - a);
  return true;
}

bool CssWorkText::replace(uint32_t a, uint32_t b, const String& with, int32_t& delta) {
  delta = 0;
  String converted;
  if (!css_internal::to_encoding(with, encoding_, converted)) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(converted.get_buffer()),
                               converted.get_buffer() ? converted.nb_bytes() : 0);
  return replace_bytes(a, b, bytes, delta);
}

std::string CssWorkText::encode_ascii(std::string_view ascii) const {
  if (type_ != String::ST_UTF16) return std::string(ascii);
  std::string out;
  out.reserve(ascii.size() * 2);
  for (const char c : ascii) {
    const uint16_t unit = static_cast<unsigned char>(c);
    char pair[2];
    std::memcpy(pair, &unit, 2);
    out.append(pair, 2);
  }
  return out;
}

// ---- CssCursor ---------------------------------------------------------------------

uint32_t CssCursor::next() const {
  uint32_t length;
  text.char_at(pos, length);
  if (length == 0) return 0;
  return text.char_at(pos + length, length);
}

void CssCursor::advance() {
  uint32_t length;
  const uint32_t c = text.char_at(pos, length);
  if (length == 0) {
    pos = text.size();
    return;
  }
  if (c == '\n' && line != nullptr) ++*line;
  pos += length;
}

bool CssCursor::looking_at(std::string_view ascii) const {
  uint32_t p = pos;
  for (const char want : ascii) {
    uint32_t length;
    const uint32_t c = text.char_at(p, length);
    if (length == 0 || c > 0x7F || ascii_lower(static_cast<char>(c)) != ascii_lower(want))
      return false;
    p += length;
  }
  return true;
}

void CssCursor::advance_over(std::string_view ascii) {
  for (size_t i = 0; i < ascii.size() && !at_end(); ++i) advance();
}

bool CssCursor::replace(uint32_t a, uint32_t b, const String& with, int32_t* delta) {
  int32_t change = 0;
  if (!text.replace(a, b, with, change)) return false;
  if (pos >= b)
    pos = static_cast<uint32_t>(static_cast<int64_t>(pos) + change);
  else if (pos > a)
    pos = static_cast<uint32_t>(static_cast<int64_t>(b) + change);
  if (delta != nullptr) *delta = change;
  return true;
}

// ---- Scanning -------------------------------------------------------------------------

bool css_is_blank(uint32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void css_skip_blanks(CssCursor& c) {
  while (!c.at_end() && css_is_blank(c.cur())) c.advance();
}

void css_skip_comment(CssCursor& c) {
  c.advance_over("/*");
  while (!c.at_end()) {
    if (c.cur() == '*' && c.next() == '/') {
      c.advance_over("*/");
      return;
    }
    c.advance();
  }
}

void css_skip_blanks_and_comments(CssCursor& c) {
  css_skip_blanks(c);
  while (!c.at_end() && c.cur() == '/' && c.next() == '*') {
    css_skip_comment(c);
    css_skip_blanks(c);
  }
}

void css_skip_html_markers(CssCursor& c) {
  for (;;) {
    if (c.looking_at("<!--"))
      c.advance_over("<!--");
    else if (c.looking_at("-->"))
      c.advance_over("-->");
    else
      return;
  }
}
