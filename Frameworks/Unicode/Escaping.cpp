#include "Unicode/Escaping.h"

#include "Foundation/HtmlEntities.h"
#include "Foundation/ParsedString.h"
#include "Foundation/StrDescriptor.h"
#include "Foundation/TernaryTree.h"
#include "Unicode/CodePages.h"

namespace {

using EEncoding = String::EEncoding;

constexpr EEncoding kUtf8 = String::ENC_UTF8;
constexpr EEncoding kUtf16 = String::ENC_UTF16;
constexpr EEncoding kWestern = String::ENC_WESTERN;

// Longest reference name looked at; longer ones are never references.
constexpr uint32_t kMaxReferenceName = 32;

bool is_hex_digit(uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

uint32_t hex_value(uint32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// True when the reading cursor of s has run past its last character (or s
// cannot be read at all).
bool at_text_end(const String& s) {
  if (s.get_type() == String::ST_NONE) return true;
  const int32_t cursor = s.get_cursor();
  return cursor >= 0 && static_cast<uint32_t>(cursor) >= s.nb_bytes();
}

// Byte offset of the cursor of s (0 before the first character).
uint32_t cursor_offset(const String& s) {
  const int32_t cursor = s.get_cursor();
  if (cursor < 0) return 0;
  const uint32_t pos = static_cast<uint32_t>(cursor);
  return pos < s.nb_bytes() ? pos : s.nb_bytes();
}

// Moves the cursor of s to the character after the one at byte offset pos.
void step_past(String& s, uint32_t pos) {
  s.set_cursor(static_cast<int32_t>(pos), 0);
  s.read_next_char();
}

// Reads the characters of s in [from, to) into an ASCII name; false when one
// is not ASCII or the name is longer than kMaxReferenceName.
bool read_ascii(const String& s, uint32_t from, uint32_t to, char (&name)[kMaxReferenceName + 1],
                uint32_t& length) {
  length = 0;
  if (from >= to) return true;
  Error ignored;
  int32_t pos = static_cast<int32_t>(from);
  uint8_t char_length = 0;
  uint32_t c = s.read_current_char(pos, char_length, ignored);
  while (static_cast<uint32_t>(pos) < to) {
    if (c >= 0x80 || length == kMaxReferenceName) return false;
    name[length++] = static_cast<char>(c);
    const int32_t before = pos;
    c = s.read_next_char(nullptr, pos, char_length, ignored);
    if (pos <= before) return false;
  }
  name[length] = 0;
  return true;
}

// A read-only ParsedString over another String's bytes: shares its buffer
// (never copies or frees it) and reads from before its first character.
class SourceView : public ParsedString {
 public:
  explicit SourceView(const String& source) {
    attach(source);
    reset();
    disable_errors();  // reading problems show in the result, not as reports
  }
  ~SourceView() override { nullify(); }
  SourceView(const SourceView&) = delete;
  SourceView& operator=(const SourceView&) = delete;
};

// The lazy output of the escaping functions: nothing is written until the
// first replacement; then out gets the source's bytes before it, and from
// there on the bytes between replacements are copied as they stand.
//
// Invariant: once started, out holds the result for source bytes
// [0, flushed_).
class Output {
 public:
  Output(const String& source, String& out, uint32_t reserve_chars)
      : source_(source), out_(out), reserve_(reserve_chars) {}

  // Source bytes up to `at` are final; the caller appends a replacement for
  // the bytes from `at` and then calls resume.
  void replace_from(uint32_t at) {
    if (!started_) {
      started_ = true;
      out_.reuse();
      out_.set_encoding(source_.get_encoding());
      out_.set_secure(source_.is_secure());
      if (reserve_ != 0) out_.allocate(reserve_);
    }
    copy_to(at);
  }
  // Source bytes before `at` are handled: copying resumes there.
  void resume(uint32_t at) { flushed_ = at; }

  // Appends the character c, or the ASCII text, in the source's encoding.
  void put(uint32_t c) { out_.concat(c); }
  void put(const char* text) {
    while (*text) out_.concat(static_cast<uint32_t>(static_cast<unsigned char>(*text++)));
  }
  void put_byte(uint8_t byte) { out_.concat(&byte, 1, source_.get_encoding()); }

  // Completes out: the rest of the source, or the whole source when nothing
  // was replaced.
  void finish() {
    if (started_) {
      copy_to(source_.nb_bytes());
    } else {
      copy_source();
    }
    out_.select_all();
  }

  // Makes out a copy of the source, whatever was written so far.
  void copy_source() {
    out_.copy(source_.get_buffer(), source_.nb_bytes(), source_.get_type(), source_.get_encoding());
    out_.set_secure(source_.is_secure());
    out_.select_all();
  }

 private:
  void copy_to(uint32_t at) {
    if (at > flushed_) {
      out_.concat(source_.get_buffer() + flushed_, at - flushed_, source_.get_encoding());
    }
    if (at > flushed_) flushed_ = at;
  }

  const String& source_;
  String& out_;
  uint32_t reserve_;
  bool started_ = false;
  uint32_t flushed_ = 0;
};

// Runs body(source, target) with a target that is never the source: when
// the caller passed the same String twice, the work goes into a temporary
// that then replaces out (not when body fails and keep_on_failure is set).
template <typename Body>
bool with_distinct_output(const String& source, String& out, bool keep_on_failure, Body body) {
  if (&source != &out) return body(source, out);
  String result;
  if (out.errors_disabled()) result.disable_errors();
  const bool done = body(source, result);
  if (done || !keep_on_failure) out.move_from(result);
  return done;
}

// ---- XML --------------------------------------------------------------------

const char* xml_escape(uint32_t c) {
  switch (c) {
    case '"':
      return "&quot;";
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return nullptr;
  }
}

// The one encoding walk of f_xml_string_code and f_html_entities_code.
void xml_encode(const String& source, String& out) {
  const uint32_t chars = source.get_length();
  Output output(source, out, chars + chars / 2);
  Error ignored;
  int32_t pos = -1;
  uint8_t length = 1;
  uint32_t c = source.read_next_char(nullptr, pos, length, ignored);
  while (static_cast<uint32_t>(pos) < source.nb_bytes()) {
    if (const char* escape = xml_escape(c)) {
      const uint32_t at = static_cast<uint32_t>(pos);
      output.replace_from(at);
      output.put(escape);
      c = source.read_next_char(nullptr, pos, length, ignored);
      output.resume(static_cast<uint32_t>(pos));
      continue;
    }
    c = source.read_next_char(nullptr, pos, length, ignored);
  }
  output.finish();
}

// At a "&" (the view's cursor on it): selects the name up to the next ";".
// True with the name range [name_start, name_end) and the offset after the
// ";" when there is one; the view's cursor is back on the "&" either way.
bool select_reference(SourceView& view, uint32_t& name_start, uint32_t& name_end, uint32_t& after) {
  const int32_t amp = view.get_cursor();
  view.read_next_char();
  const bool found = !at_text_end(view) && !view.select_bracketed('&', ';', true);
  if (found) {
    name_start = view.get_selection_start();
    name_end = view.get_selection_end();
    step_past(view, name_end);
    after = cursor_offset(view);
  }
  view.set_cursor(amp, 0);
  return found;
}

// "<![CDATA[" at the view's cursor: copies the section's content as it
// stands, drops its markers and leaves the cursor after it. False when no
// section starts here.
bool copy_cdata(SourceView& view, Output& output) {
  static const char kOpen[] = "<![CDATA[";
  const uint32_t start = cursor_offset(view);
  view.save_position();
  for (const char* p = kOpen; *p; ++p) {
    if (at_text_end(view) || view.read_current_char() != static_cast<unsigned char>(*p)) {
      view.restore_position();
      return false;
    }
    view.read_next_char();
  }
  output.replace_from(start);
  output.resume(cursor_offset(view));
  // Content up to "]]>", or to the end of an unclosed section.
  int matched = 0;  // characters of "]]>" seen so far
  uint32_t close = view.nb_bytes();
  uint32_t c = view.read_current_char();
  while (!at_text_end(view)) {
    const uint32_t here = cursor_offset(view);
    if (c == '>' && matched >= 2) {
      close = here - (view.get_type() == String::ST_UTF16 ? 4 : 2);
      break;
    }
    matched = c == ']' ? matched + 1 : 0;
    c = view.read_next_char();
  }
  output.replace_from(close);
  if (!at_text_end(view)) view.read_next_char();  // past the ">"
  output.resume(cursor_offset(view));
  return true;
}

bool equals_ignoring_case(const char* a, uint32_t n, const char* b) {
  for (uint32_t i = 0; i < n; ++i, ++b) {
    if (*b == 0) return false;
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (x != *b) return false;
  }
  return *b == 0;
}

// The character of an XML reference name ("quot", "lt", "gt", "amp" in any
// ASCII case), or 0.
uint32_t xml_reference(const char* name, uint32_t n) {
  if (equals_ignoring_case(name, n, "quot")) return '"';
  if (equals_ignoring_case(name, n, "lt")) return '<';
  if (equals_ignoring_case(name, n, "gt")) return '>';
  if (equals_ignoring_case(name, n, "amp")) return '&';
  return 0;
}

bool xml_decode(const String& source, String& out) {
  SourceView view(source);
  Output output(source, out, source.get_length());
  uint32_t c = view.read_next_char();
  while (!at_text_end(view)) {
    if (c == '<' && copy_cdata(view, output)) {
      c = view.read_current_char();
      continue;
    }
    uint32_t name_start = 0, name_end = 0, after = 0;
    char name[kMaxReferenceName + 1];
    uint32_t n = 0;
    if (c == '&' && select_reference(view, name_start, name_end, after) &&
        read_ascii(view, name_start, name_end, name, n)) {
      if (const uint32_t decoded = xml_reference(name, n)) {
        output.replace_from(cursor_offset(view));
        output.put(decoded);
        output.resume(after);
        view.set_cursor(static_cast<int32_t>(after), 0);
        c = view.read_current_char();
        continue;
      }
    }
    // Anything else, an unknown "&" included, is copied; the walk goes on
    // right after it, so that a reference behind a stray "&" is decoded.
    c = view.read_next_char();
  }
  output.finish();
  return out.is_ok();
}

}  // namespace

bool f_xml_string_code(const String& source, String& out, bool encode) {
  return with_distinct_output(source, out, false, [encode](const String& src, String& dst) {
    if (encode) {
      xml_encode(src, dst);
      return dst.is_ok();
    }
    return xml_decode(src, dst);
  });
}

// ---- HTML -------------------------------------------------------------------

namespace {

// Value of a numeric reference name: "#" and decimal digits, or "#x" / "#X"
// and hexadecimal digits. False when there are no digits or a character
// is not a digit of the base. Values above U+10FFFF stay above it.
bool parse_numeric(const char* name, uint32_t n, uint32_t& value) {
  uint32_t i = 1;  // past the "#"
  const bool hex = i < n && (name[i] == 'x' || name[i] == 'X');
  if (hex) ++i;
  if (i >= n) return false;
  value = 0;
  for (; i < n; ++i) {
    const uint32_t c = static_cast<unsigned char>(name[i]);
    if (hex ? !is_hex_digit(c) : !(c >= '0' && c <= '9')) return false;
    if (value <= 0x10FFFF) value = hex ? value * 16 + hex_value(c) : value * 10 + (c - '0');
  }
  return true;
}

// A character that text may hold: not a surrogate, not above U+10FFFF, and
// no control code other than tab, line feed and carriage return.
bool is_text_character(uint32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  return c >= 0x20 || c == 9 || c == 10 || c == 13;
}

// Writes a code point in the source's encoding; false when that encoding
// cannot hold it.
bool put_code_point(Output& output, EEncoding encoding, uint32_t c) {
  if (encoding == kUtf8 || encoding == kUtf16) {
    output.put(c);
    return true;
  }
  uint8_t byte = 0;
  if (encoding == kWestern) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      byte = static_cast<uint8_t>(c);
    } else {
      byte = f_find_u2s(c, kgUni2Win1252, kUni2Win1252Rows, 0);
      if (byte == 0) return false;
    }
  } else {
    // Other code pages share ASCII with Unicode and nothing else for sure.
    if (c >= 0x80) return false;
    byte = static_cast<uint8_t>(c);
  }
  output.put_byte(byte);
  return true;
}

// The code point of the reference named name[0, n), or 0 when it is none;
// malformed is set for a numeric reference that is not one.
uint32_t html_reference(const char* name, uint32_t n, bool& malformed) {
  if (n == 0) return 0;
  if (name[0] == '#') {
    uint32_t value = 0;
    if (!parse_numeric(name, n, value)) {
      malformed = true;
      return 0;
    }
    if (value != 0 && !is_text_character(value)) {
      malformed = true;
      return 0;
    }
    return value;
  }
  EHTMLEntity entity = HTML_ENTITY_NONE;
  if (!f_find_html_entity(reinterpret_cast<const unsigned char*>(name), n, entity)) return 0;
  return f_get_entity_unicode(entity);
}

bool html_decode(const String& source, String& out) {
  SourceView view(source);
  Output output(source, out, source.get_length());
  bool failed = false;
  uint32_t c = view.read_next_char();
  while (!at_text_end(view)) {
    uint32_t name_start = 0, name_end = 0, after = 0;
    char name[kMaxReferenceName + 1];
    uint32_t n = 0;
    if (c == '&' && select_reference(view, name_start, name_end, after) &&
        read_ascii(view, name_start, name_end, name, n)) {
      bool malformed = false;
      const uint32_t decoded = html_reference(name, n, malformed);
      failed = failed || malformed;
      if (decoded != 0) {
        output.replace_from(cursor_offset(view));
        if (!put_code_point(output, source.get_encoding(), decoded)) {
          output.copy_source();
          return false;
        }
        output.resume(after);
        view.set_cursor(static_cast<int32_t>(after), 0);
        c = view.read_current_char();
        continue;
      }
    }
    // Not a reference that can be decoded: the "&" stays, and the walk goes
    // on right after it.
    c = view.read_next_char();
  }
  output.finish();
  return out.is_ok() && !failed;
}

}  // namespace

bool f_html_entities_code(const String& source, String& out, bool encode) {
  return with_distinct_output(source, out, false, [encode](const String& src, String& dst) {
    if (encode) {
      xml_encode(src, dst);
      return dst.is_ok();
    }
    return html_decode(src, dst);
  });
}

bool f_xml_descriptor_code(const StrDescriptor& source, String& out, bool encode) {
  String text;
  const bool stored = source.store_to(text);
  const bool coded = f_xml_string_code(text, out, encode);
  return stored && coded;
}

StrDescriptor f_xml_encode(const StrDescriptor& source) {
  StrDescriptor result;
  String escaped;
  if (!f_xml_descriptor_code(source, escaped, true)) return result;
  if (!result.copy(escaped)) result.empty();
  return result;
}

// ---- Windows-1252 with numeric references ------------------------------------

bool f_encode_html_to_western_entities(const String& source, String& out) {
  return with_distinct_output(source, out, false, [](const String& src, String& dst) {
    dst.reuse();
    dst.set_encoding(kWestern);
    dst.allocate_bytes(src.nb_bytes());
    const bool western_source = src.get_encoding() == kWestern;
    bool numeric = false;
    Error ignored;
    int32_t pos = -1;
    uint8_t length = 1;
    uint32_t c = src.read_next_char(nullptr, pos, length, ignored);
    while (pos >= 0 && static_cast<uint32_t>(pos) < src.nb_bytes()) {
      // UTF-16 text is read unit by unit: a surrogate pair is one character
      // and gets one reference.
      if (c >= 0xD800 && c <= 0xDBFF && src.get_type() == String::ST_UTF16) {
        int32_t next_pos = pos;
        uint8_t next_length = length;
        const uint32_t low = src.read_next_char(nullptr, next_pos, next_length, ignored);
        if (low >= 0xDC00 && low <= 0xDFFF && static_cast<uint32_t>(next_pos) < src.nb_bytes()) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          pos = next_pos;
          length = next_length;
        }
      }
      // The bytes 0x80-0x9F of a Windows-1252 text are characters of their
      // own (0x80 is the euro sign), not the control codes of that value.
      if (western_source && c >= 0x80 && c <= 0x9F) c = kgWin1252ToUni[c - 0x80];
      uint8_t byte = 0;
      bool has_byte = true;
      if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<uint8_t>(c);
      } else {
        byte = f_find_u2s(c, kgUni2Win1252, kUni2Win1252Rows, 0);
        has_byte = byte != 0;
      }
      if (has_byte) {
        dst.concat(&byte, 1, kWestern);
      } else {
        dst.concat("&#", 2, kWestern);
        dst.cat_num(c, 10);
        dst.concat(";", 1, kWestern);
        numeric = true;
      }
      c = src.read_next_char(nullptr, pos, length, ignored);
    }
    dst.select_all();
    return numeric;
  });
}

// ---- URLs ---------------------------------------------------------------------

namespace {

bool url_keeps(uint8_t b) {
  return b == '-' || b == '.' || b == '/' || b == '_' || (b >= '0' && b <= '9') ||
         (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// Percent-codes the UTF-8 bytes; false when nothing changed.
bool url_encode_bytes(const unsigned char* bytes, uint32_t n, String& result) {
  bool changed = false;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (url_keeps(b)) {
      if (changed) result.concat(&b, 1, kWestern);
      continue;
    }
    if (!changed) {
      changed = true;
      result.allocate_bytes(n + n / 2);
      result.concat(bytes, i, kWestern);
    }
    static const char kHex[] = "0123456789ABCDEF";
    const char escape[3] = {'%', kHex[b >> 4], kHex[b & 15]};
    result.concat(escape, 3, kWestern);
  }
  return changed;
}

// True when every "%" followed by two bytes is followed by two hexadecimal
// digits.
bool url_escapes_valid(const unsigned char* bytes, uint32_t n) {
  for (uint32_t i = 0; i + 2 < n; ++i)
    if (bytes[i] == '%' && !(is_hex_digit(bytes[i + 1]) && is_hex_digit(bytes[i + 2])))
      return false;
    else if (bytes[i] == '%')
      i += 2;
  return true;
}

// Decodes "+" and "%XX" in the UTF-8 bytes (whose escapes are valid);
// false when nothing changed.
bool url_decode_bytes(const unsigned char* bytes, uint32_t n, String& result) {
  bool changed = false;
  uint32_t copied = 0;  // bytes before this are in result
  auto change = [&](uint32_t at) {
    if (!changed) {
      changed = true;
      result.allocate_bytes(n);
    }
    result.concat(bytes + copied, at - copied, kWestern);
  };
  for (uint32_t i = 0; i < n;) {
    const uint8_t b = bytes[i];
    if (b == '+') {
      change(i);
      result.concat(" ", 1, kWestern);
      copied = ++i;
    } else if (b == '%' && n - i < 3) {
      change(i);  // too short to be an escape: the "%" is dropped
      copied = ++i;
    } else if (b == '%') {
      change(i);
      const uint8_t value = f_get_binary_from_hex(bytes[i + 1], bytes[i + 2]);
      result.concat(&value, 1, kWestern);
      copied = i += 3;
    } else {
      ++i;
    }
  }
  if (changed) result.concat(bytes + copied, n - copied, kWestern);
  return changed;
}

}  // namespace

bool f_url_string_code(const String& source, String& out, bool encode) {
  // A bad escape fails the decoding before out is touched.
  if (!encode) {
    String utf8;
    utf8.disable_errors();
    utf8.copy(source.get_buffer(), source.nb_bytes(), source.get_type(), source.get_encoding());
    if ((source.nb_bytes() == 0 || utf8.convert(kUtf8)) &&
        !url_escapes_valid(utf8.get_buffer(), utf8.nb_bytes()))
      return false;
  }
  return with_distinct_output(source, out, false, [encode](const String& src, String& dst) {
    Output output(src, dst, 0);
    // The work is done on the UTF-8 bytes of the text.
    String utf8;
    utf8.disable_errors();
    utf8.copy(src.get_buffer(), src.nb_bytes(), src.get_type(), src.get_encoding());
    if (src.nb_bytes() != 0 && !utf8.convert(kUtf8)) {
      output.copy_source();
      dst.set_error(String::kErrEncodingNotSupported);
      return false;
    }
    dst.reuse();
    dst.set_encoding(kWestern);
    const bool changed = encode ? url_encode_bytes(utf8.get_buffer(), utf8.nb_bytes(), dst)
                                : url_decode_bytes(utf8.get_buffer(), utf8.nb_bytes(), dst);
    if (!changed) {
      output.copy_source();
      return dst.is_ok();
    }
    dst.set_secure(src.is_secure());
    if (dst.is_ok()) {
      dst.set_encoding(kUtf8);
      dst.convert(src.get_type(), src.get_encoding());
    }
    dst.select_all();
    return dst.is_ok();
  });
}

// ---- JavaScript string literals -----------------------------------------------

namespace {

const char* javascript_escape(uint32_t c) {
  switch (c) {
    case 9:
      return "\\t";
    case 10:
      return "\\n";
    case 13:
      return "\\r";
    case '"':
      return "\\\"";
    case '\'':
      return "\\'";
    case '\\':
      return "\\\\";
    default:
      return nullptr;
  }
}

// The character an escape "\c" stands for, or 0 for an unknown escape.
uint32_t javascript_unescape(uint32_t c) {
  switch (c) {
    case '"':
    case '\'':
    case '\\':
      return c;
    case 'n':
      return 10;
    case 'r':
      return 13;
    case 't':
      return 9;
    default:
      return 0;
  }
}

bool javascript_encode(const String& src, String& dst, bool quote) {
  const uint32_t chars = src.get_length();
  Output output(src, dst, chars + chars / 2 + (quote ? 2 : 0));
  if (quote) {
    output.replace_from(0);
    output.put('"');
  }
  Error ignored;
  int32_t pos = -1;
  uint8_t length = 1;
  uint32_t c = src.read_next_char(nullptr, pos, length, ignored);
  while (pos >= 0 && static_cast<uint32_t>(pos) < src.nb_bytes()) {
    const char* escape = javascript_escape(c);
    const uint32_t at = static_cast<uint32_t>(pos);
    c = src.read_next_char(nullptr, pos, length, ignored);
    if (escape) {
      output.replace_from(at);
      output.put(escape);
      output.resume(static_cast<uint32_t>(pos));
    }
  }
  output.finish();
  if (quote) {
    dst.concat(static_cast<uint32_t>('"'));
    dst.select_all();
  }
  return dst.is_ok();
}

// Walks the characters of src in [from, to); calls step(offset, c, next)
// for each, where next is the offset of the following character.
template <typename Step>
void walk_range(const String& src, uint32_t from, uint32_t to, Step step) {
  Error ignored;
  int32_t pos = static_cast<int32_t>(from);
  uint8_t length = 0;
  uint32_t c = src.read_current_char(pos, length, ignored);
  while (pos >= 0 && static_cast<uint32_t>(pos) < to) {
    const uint32_t at = static_cast<uint32_t>(pos);
    const uint32_t value = c;
    c = src.read_next_char(nullptr, pos, length, ignored);
    if (!step(at, value, static_cast<uint32_t>(pos))) return;
  }
}

bool javascript_decode(const String& src, String& dst, bool quote) {
  uint32_t from = 0;
  uint32_t to = src.nb_bytes();
  if (quote) {
    if (src.get_length() < 2) return false;
    // The range between the first and the last character.
    uint32_t last = 0;
    bool first = true;
    walk_range(src, 0, src.nb_bytes(), [&](uint32_t at, uint32_t, uint32_t next) {
      if (first) from = next;
      first = false;
      last = at;
      return true;
    });
    to = last;
  }
  // Checks every escape first, so that a failure leaves out untouched.
  bool valid = true;
  bool escaped = false;
  walk_range(src, from, to, [&](uint32_t, uint32_t c, uint32_t) {
    if (escaped) {
      valid = javascript_unescape(c) != 0;
      escaped = false;
    } else {
      escaped = c == '\\';
    }
    return valid;
  });
  if (!valid || escaped) return false;

  Output output(src, dst, src.get_length());
  if (quote) {
    output.replace_from(0);
    output.resume(from);
  }
  uint32_t backslash = 0;
  walk_range(src, from, to, [&](uint32_t at, uint32_t c, uint32_t next) {
    if (escaped) {
      output.replace_from(backslash);
      output.put(javascript_unescape(c));
      output.resume(next);
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
      backslash = at;
    }
    return true;
  });
  if (quote) {
    output.replace_from(to);
    output.resume(src.nb_bytes());
  }
  output.finish();
  return dst.is_ok();
}

}  // namespace

bool f_javascript_string_code(const String& source, String& out, bool encode, bool quote) {
  return with_distinct_output(source, out, true, [encode, quote](const String& src, String& dst) {
    return encode ? javascript_encode(src, dst, quote) : javascript_decode(src, dst, quote);
  });
}

// ---- Ligatures ----------------------------------------------------------------

bool f_replace_ligatures(const String& source, String& out) {
  return with_distinct_output(source, out, false, [](const String& src, String& dst) {
    SourceView view(src);
    const uint32_t room = src.get_type() == String::ST_UTF16 ? src.nb_bytes() / 2 : src.nb_bytes();
    Output output(src, dst, room);
    // Only Unicode text holds ligature characters; the two-byte codes of
    // other multi-byte code pages may have the same values.
    const bool unicode = src.get_encoding() == kUtf8 || src.get_encoding() == kUtf16;
    // In UTF-8 a run of ASCII bytes without "&" holds no ligature: it is
    // stepped over byte by byte instead of read by character.
    const bool utf8 = src.get_encoding() == kUtf8 && src.get_type() != String::ST_UTF16;
    const unsigned char* bytes = src.get_buffer();
    const uint32_t size = src.nb_bytes();
    uint32_t c = view.read_next_char();
    while (!at_text_end(view)) {
      const uint32_t at = cursor_offset(view);
      if (utf8 && c < 0x80 && c != '&' && bytes != nullptr) {
        uint32_t next = at + 1;
        while (next < size && bytes[next] < 0x80 && bytes[next] != '&') ++next;
        if (next >= size) break;
        view.set_cursor(static_cast<int32_t>(next), 0);
        c = view.read_current_char();
        continue;
      }
      const char* text = nullptr;
      uint32_t length = 0;
      uint32_t after = 0;
      if (unicode && f_get_u2w_unligatured(c, text, length)) {
        c = view.read_next_char();
        after = cursor_offset(view);
      } else if (c == '&') {
        uint32_t name_start = 0, name_end = 0;
        char name[kMaxReferenceName + 1];
        uint32_t n = 0;
        uint32_t value = 0;
        if (select_reference(view, name_start, name_end, after) &&
            read_ascii(view, name_start, name_end, name, n) && n > 1 && name[0] == '#' &&
            parse_numeric(name, n, value) && f_get_u2w_unligatured(value, text, length)) {
          view.set_cursor(static_cast<int32_t>(after), 0);
          c = view.read_current_char();
        }
      }
      if (text) {
        output.replace_from(at);
        output.put(text);
        output.resume(after);
        continue;
      }
      c = view.read_next_char();
    }
    output.finish();
    return dst.is_ok();
  });
}

// ---- Hexadecimal digits -----------------------------------------------------------

char f_get_hex(uint32_t value) {
  if (value < 10) return static_cast<char>('0' + value);
  if (value < 16) return static_cast<char>('a' + value - 10);
  return 0;
}

uint8_t f_get_binary_from_hex(uint32_t high, uint32_t low) {
  return static_cast<uint8_t>(hex_value(high) << 4 | hex_value(low));
}
