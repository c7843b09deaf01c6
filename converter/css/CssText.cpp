// Token readers and escaping of CSS text (see CssText.h).
//
// Reading positions follow String's reading state: the cursor is the byte
// position of the current character, -1 before the first one; "stepping"
// moves to the next character. Every reader stays inside the text.
#include "converter/css/CssText.h"

#include <string>

#include "converter/css/CssStrings.h"

using css_internal::char_at;
using css_internal::is_blank;

namespace {

bool is_quote(uint32_t c) {
  return c == '"' || c == '\'';
}

// The position of the character after the one at pos (pos -1: the first).
uint32_t step(const String& s, int32_t pos) {
  // A cursor of -1 stands before the text, so the next character is at byte 0.
  if (pos < 0) return 0;
  uint32_t length;
  char_at(s, static_cast<uint32_t>(pos), length);
  // At the end of the text the position still moves on by one, and char_at goes on reporting the
  // end there.
  return static_cast<uint32_t>(pos) + (length == 0 ? 1 : length);
}

uint32_t skip_blanks_at(const String& s, uint32_t p, uint32_t* line) {
  uint32_t length;
  for (;;) {
    const uint32_t c = char_at(s, p, length);
    if (length == 0 || !is_blank(c)) return p;
    // Counts line feeds alone, so a CR LF pair is one line; a null line turns counting off.
    if (c == '\n' && line != nullptr) ++*line;
    p += length;
  }
}

bool looking_at(const String& s, uint32_t p, std::string_view ascii) {
  for (const char want : ascii) {
    uint32_t length;
    const uint32_t c = char_at(s, p, length);
    // Characters above 0x7F are rejected before the narrowing cast, which would otherwise turn
    // U+0175 into 0x75, the letter "u".
    if (length == 0 || c > 0x7F ||
        css_internal::ascii_lower(static_cast<char>(c)) != css_internal::ascii_lower(want))
      return false;
    p += length;
  }
  return true;
}

// Steps over blanks and comments from p.
uint32_t skip_blanks_and_comments_at(const String& s, uint32_t p, uint32_t* line) {
  uint32_t length;
  for (;;) {
    p = skip_blanks_at(s, p, line);
    if (!looking_at(s, p, "/*")) return p;
    p += 2 * (s.get_type() == String::ST_UTF16 ? 2 : 1);
    for (;;) {
      const uint32_t c = char_at(s, p, length);
      // An unclosed comment swallows the rest of the text.
      if (length == 0) return p;
      if (c == '*' && looking_at(s, p + length, "/")) {
        p += 2 * length;
        break;
      }
      if (c == '\n' && line != nullptr) ++*line;
      p += length;
    }
  }
}

// From p (the character after an opening quote), the position of the next
// quote character not preceded by a backslash; -1 when the text ends first.
int64_t find_closing_quote(const String& s, uint32_t p, uint32_t quote, uint32_t* line) {
  uint32_t length;
  uint32_t previous = 0;
  for (;;) {
    const uint32_t c = char_at(s, p, length);
    if (length == 0) return -1;
    if (c == quote && previous != '\\') return p;
    if (c == '\n' && line != nullptr) ++*line;
    // A backslash that is itself escaped must not escape what follows: after two backslashes
    // previous is 0, so a quote right behind them closes the string.
    previous = (previous == '\\' && c == '\\') ? 0 : c;
    p += length;
  }
}

// A String of bytes [a, b) of s, labelled like s.
String piece(const String& s, uint32_t a, uint32_t b) {
  String out;
  out.set_encoding(s.get_encoding());
  // Ranges reaching past the text are cut to it, and an empty or reversed range gives an empty
  // String that still carries the label.
  if (b > s.nb_bytes()) b = s.nb_bytes();
  if (a < b) out.copy(s.get_buffer() + a, b - a, s.get_type(), s.get_encoding());
  out.select_all();
  return out;
}

// The selection of s without leading and trailing blanks, as [a, b).
void trimmed_range(const String& s, uint32_t& a, uint32_t& b) {
  // Works on the selection, not the whole text, and yields byte positions: "  a b " selected whole
  // gives [2, 5). A selection of blanks alone ends with a equal to b.
  a = s.get_selection_start();
  b = s.get_selection_end() < s.nb_bytes() ? s.get_selection_end() : s.nb_bytes();
  uint32_t length;
  while (a < b) {
    const uint32_t c = char_at(s, a, length);
    if (length == 0 || !is_blank(c)) break;
    a += length;
  }
  // Walk forward to find the last non-blank character (multi-byte texts
  // cannot be read backwards).
  uint32_t last_end = a;
  for (uint32_t p = a; p < b;) {
    const uint32_t c = char_at(s, p, length);
    if (length == 0) break;
    p += length;
    if (!is_blank(c)) last_end = p;
  }
  b = last_end;
}

// Appends code point cp to out, in out's encoding.
void append_code_point(String& out, uint32_t cp) {
  const String::EEncoding enc = out.get_encoding();
  // Both Unicode encodings can take the code point directly; any other encoding gets it by way of
  // a UTF-8 String that is then converted.
  if (enc == String::ENC_UTF8 || enc == String::ENC_UTF16) {
    out.concat(cp);
    return;
  }
  String one;
  one.set_encoding(String::ENC_UTF8);
  one.concat(cp);
  if (!one.convert(enc)) {
    // The character has no form in out's encoding. The error stays on out, where f_css_unescape
    // picks it up through is_ok.
    out.set_error(String::kErrConversionToUnicode);
    return;
  }
  out.concat(one);
}

}  // namespace

bool f_css_unescape(const String& text, String& out) {
  const String source(text);  // out may be text
  out.empty();
  out.reset();
  out.set_encoding(source.get_encoding());
  const uint32_t end = source.nb_bytes();
  // Room for the whole result at once (an escape grows by half at most:
  // "\0" becomes U+FFFD), so that appending never reallocates.
  const uint64_t room = uint64_t{end} + end / 2 + 8;
  // The sum is taken in 64 bits, and no room is reserved beyond 0x7FFFFFFF bytes. For 100 source
  // bytes it asks for 158.
  if (room <= 0x7FFFFFFFu) (void)out.allocate_bytes(static_cast<uint32_t>(room));
  uint32_t p = 0;
  uint32_t length;
  while (p < end) {
    const uint32_t c = char_at(source, p, length);
    // A zero character ends the conversion, and what was gathered so far is the result.
    if (length == 0 || c == 0) break;
    if (c != '\\') {
      out.concat(source.get_buffer() + p, length, source.get_encoding());
      p += length;
      continue;
    }
    p += length;
    const uint32_t e = char_at(source, p, length);
    if (length == 0) break;  // a backslash ending the text
    if (e == '\n' || e == '\r') {
      // An escaped line break is dropped, and the character after it is
      // copied as it stands.
      p += length;
      if (e == '\r') {
        uint32_t lf_length;
        // A CR LF pair is one line break, so its line feed goes too.
        if (char_at(source, p, lf_length) == '\n' && lf_length != 0) p += lf_length;
      }
      const uint32_t kept = char_at(source, p, length);
      if (length == 0 || kept == 0) break;
      out.concat(source.get_buffer() + p, length, source.get_encoding());
      p += length;
      continue;
    }
    uint32_t digits = 0;
    uint32_t value = 0;
    for (;;) {
      const uint32_t h = char_at(source, p, length);
      // At most six digits belong to an escape: "\0000412" gives U+0041 followed by a plain "2".
      if (length == 0 || digits == 6) break;
      uint32_t v;
      if (h >= '0' && h <= '9')
        v = h - '0';
      else if (h >= 'a' && h <= 'f')
        v = h - 'a' + 10;
      else if (h >= 'A' && h <= 'F')
        v = h - 'A' + 10;
      else
        break;
      value = value * 16 + v;
      ++digits;
      p += length;
    }
    // No hex digit follows, so the escape stands for the next character itself, as "\(" for "(".
    // The loop broke on that character, so p and length still describe it.
    if (digits == 0) {
      out.concat(source.get_buffer() + p, length, source.get_encoding());
      p += length;
      continue;
    }
    if (digits < 6) {
      const uint32_t after = char_at(source, p, length);
      // One blank after a short escape is its terminator and not text: "\41 b" becomes "Ab", where
      // without the blank the "b" would have been read as a third digit.
      if (length != 0 && is_blank(after)) {
        p += length;
        if (after == '\r') {
          uint32_t lf_length;
          if (char_at(source, p, lf_length) == '\n' && lf_length != 0) p += lf_length;
        }
      }
    }
    // No escape may yield a character that text cannot hold.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) value = 0xFFFD;
    append_code_point(out, value);
  }
  out.select_all();
  return out.is_ok();
}

// Letters, digits and four punctuation marks pass through, and other characters become a backslash
// and their value in hex. The source is copied first, so text and out may be the same String.
bool f_css_escape(const String& text, String& out) {
  const String source(text);
  out.empty();
  out.reset();
  out.set_encoding(source.get_encoding());
  const uint32_t end = source.nb_bytes();
  uint32_t p = 0;
  uint32_t length;
  static const char kHex[] = "0123456789ABCDEF";
  while (p < end) {
    const uint32_t c = char_at(source, p, length);
    if (length == 0 || c == 0) break;
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '/' || c == '_';
    if (keep) {
      out.concat(source.get_buffer() + p, length, source.get_encoding());
    } else {
      std::string hex;
      // Digits are taken from the low end and put in front. A zero has already ended the outer
      // loop, so hex is never empty.
      for (uint32_t v = c; v != 0; v >>= 4) hex.insert(hex.begin(), kHex[v & 15]);
      std::string escaped = "\\" + hex;
      // The blank ends an escape of fewer than six digits, so that a digit or letter behind it is
      // not read as part of it; f_css_unescape removes it again. A space followed by "1" becomes
      // "\20 1".
      if (hex.size() <= 5) escaped += ' ';
      for (const char e : escaped) out.concat(static_cast<uint32_t>(static_cast<unsigned char>(e)));
    }
    p += length;
  }
  out.select_all();
  return out.is_ok();
}

// Searches from the character after the cursor and leaves the cursor on the one found. A semicolon
// stops the search too, escaped or not, and gives true as well, so a caller that needs its own
// character must check where the cursor stopped.
bool f_css_skip_to(String& text, uint32_t character) {
  int32_t cursor = text.get_cursor();
  uint32_t previous = 0;
  uint32_t length;
  // The character under the cursor is looked at first, so a backslash there still escapes the one
  // after it.
  if (cursor >= 0) previous = char_at(text, static_cast<uint32_t>(cursor), length);
  uint32_t p = step(text, cursor);
  for (;;) {
    const uint32_t c = char_at(text, p, length);
    if (length == 0) {
      // Not found: the cursor ends behind the last character with length 0.
      text.set_cursor(static_cast<int32_t>(text.nb_bytes()), 0);
      return false;
    }
    if (c == ';' || (c == character && previous != '\\')) {
      text.set_cursor(static_cast<int32_t>(p), static_cast<uint8_t>(length));
      return true;
    }
    previous = (previous == '\\' && c == '\\') ? 0 : c;
    p += length;
  }
}

// Trims the selection, takes off one pair of matching quotes and trims again, so that blanks
// inside the quotes go as well. False means an unclosed quote or nothing left, as for an empty
// pair of quotes; text is changed in either case.
bool f_css_unquote(String& text) {
  uint32_t a, b;
  trimmed_range(text, a, b);
  bool closed = true;
  uint32_t length;
  const uint32_t first = char_at(text, a, length);
  if (a < b && is_quote(first)) {
    const uint32_t quote_length = length;
    // The closing quote must be the last character.
    uint32_t last_start = a;
    // Walks forward to learn where the last character starts, since a multi-byte character cannot
    // be recognized from its end.
    for (uint32_t p = a; p < b;) {
      char_at(text, p, length);
      if (length == 0) break;
      last_start = p;
      p += length;
    }
    const uint32_t last = char_at(text, last_start, length);
    // The test on last_start keeps a lone quote mark from serving as its own closing quote.
    if (last_start > a && last == first) {
      b = last_start;
    } else {
      closed = false;
    }
    // The opening quote goes even when no closing one was found.
    a += quote_length;
  }
  String inner = piece(text, a, b);
  uint32_t ia, ib;
  trimmed_range(inner, ia, ib);
  text = piece(inner, ia, ib);
  text.select_all();
  return !text.is_empty() && closed;
}

// Unlike f_css_unquote, it ends at the first closing quote instead of requiring it to be last, and
// it accepts empty text. From "a" b, with the quotes around a, it keeps a and returns true.
bool f_css_strip_quotes(String& text, bool already_stripped) {
  uint32_t a, b;
  trimmed_range(text, a, b);
  String trimmed = piece(text, a, b);
  if (trimmed.is_empty() || already_stripped) {
    text = trimmed;
    text.select_all();
    return true;
  }
  uint32_t length;
  const uint32_t first = char_at(trimmed, 0, length);
  if (!is_quote(first)) {
    text = trimmed;
    text.select_all();
    return true;
  }
  const uint32_t quote_length = length;
  // The cursor is put on the opening quote because f_css_skip_to begins with the character after
  // it.
  trimmed.set_cursor(0, static_cast<uint8_t>(length));
  const bool stopped = f_css_skip_to(trimmed, first);
  const uint32_t stop = static_cast<uint32_t>(trimmed.get_cursor());
  // The search may have stopped at a semicolon, which does not count as closing. The text before
  // it is then kept, but the result is false.
  const bool closed = stopped && char_at(trimmed, stop, length) == first;
  String inner = piece(trimmed, quote_length, stopped ? stop : trimmed.nb_bytes());
  uint32_t ia, ib;
  trimmed_range(inner, ia, ib);
  text = piece(inner, ia, ib);
  text.select_all();
  return closed;
}

// Reads either url(...) or a bare quoted string, starting after the cursor, blanks and comments.
// On success the cursor rests on the last character read, the parenthesis or the closing quote. On
// failure the cursor, range and quoted are untouched, though line_counter may already have
// advanced.
bool f_css_read_url(String& text, StringSelector* range, bool* quoted, uint32_t* line_counter) {
  uint32_t p = step(text, text.get_cursor());
  p = skip_blanks_and_comments_at(text, p, line_counter);
  uint32_t length;
  const uint32_t c = char_at(text, p, length);
  if (length == 0) return false;
  if (looking_at(text, p, "url(")) {
    const uint32_t unit = text.get_type() == String::ST_UTF16 ? 2 : 1;
    const uint32_t content = p + 4 * unit;
    uint32_t q = skip_blanks_at(text, content, line_counter);
    const uint32_t open = char_at(text, q, length);
    if (length != 0 && is_quote(open)) {
      // A quoted address is jumped over as a whole, so that a parenthesis inside the quotes does
      // not end the url.
      const int64_t close = find_closing_quote(text, q + length, open, line_counter);
      if (close < 0) return false;
      char_at(text, static_cast<uint32_t>(close), length);
      q = static_cast<uint32_t>(close) + length;
    }
    for (;;) {
      const uint32_t d = char_at(text, q, length);
      if (length == 0) return false;
      if (d == ')') break;
      if (d == '\n' && line_counter != nullptr) ++*line_counter;
      q += length;
    }
    if (range != nullptr) {
      // The range covers what stands between the parentheses, quotes and blanks included: for
      // url("a)b") at byte 0 it is [4, 9).
      range->start = content;
      range->end = q;
      range->cursor = static_cast<int32_t>(content);
    }
    // Quotes inside url() do not count here; true is reserved for the bare string form.
    if (quoted != nullptr) *quoted = false;
    text.set_cursor(static_cast<int32_t>(q), static_cast<uint8_t>(length));
    return true;
  }
  if (!is_quote(c)) return false;
  const int64_t close = find_closing_quote(text, p + length, c, line_counter);
  if (close < 0) return false;
  char_at(text, static_cast<uint32_t>(close), length);
  if (range != nullptr) {
    // Here too the range keeps its quotes, so either form can be passed to f_css_range_text, which
    // strips them.
    range->start = p;
    range->end = static_cast<uint32_t>(close) + length;
    range->cursor = static_cast<int32_t>(p);
  }
  if (quoted != nullptr) *quoted = true;
  text.set_cursor(static_cast<int32_t>(close), static_cast<uint8_t>(length));
  return true;
}

// Reads one function call at range's position and splits its arguments. The name has to include
// the opening parenthesis, or that would become part of the first argument. With "rgb(1,2)", name
// "rgb(", closing ")" and separator ",", ranges gains [4, 5) and [6, 7), and range moves on to 8.
bool f_css_read_function(String& text, StringSelector& range, const String& name, uint32_t closing,
                         CombStorage<StringSelector>& ranges, uint32_t separator) {
  // A cursor that is set takes precedence over the start, which lets a call resume where the
  // previous one ended.
  const uint32_t start = range.cursor >= 0 ? static_cast<uint32_t>(range.cursor) : range.start;
  const std::string ascii_name = css_internal::utf8(name);
  if (ascii_name.empty() || !looking_at(text, start, ascii_name)) return false;
  // The cursor goes onto the name's last character, so that the search
  // for the closing character starts right after the name.
  uint32_t p = start;
  uint32_t last = start;
  uint32_t length;
  for (size_t i = 0; i < ascii_name.size(); ++i) {
    char_at(text, p, length);
    last = p;
    p += length;
  }
  const uint32_t inner_start = p;
  text.set_cursor(static_cast<int32_t>(last), 0);
  if (!f_css_skip_to(text, closing)) return false;
  const uint32_t close = static_cast<uint32_t>(text.get_cursor());
  // A semicolon came before the closing character, so the call is incomplete. No range is added,
  // but the text's cursor has moved.
  if (char_at(text, close, length) != closing) return false;
  const StringSelector saved = text.get_selector();
  StringSelector inner = saved;
  inner.start = inner_start;
  inner.end = close;
  // f_css_split_range works on the selection, so the arguments are selected for the call and the
  // caller's selection is restored afterwards.
  text.set_selector(inner);
  f_css_split_range(ranges, text, separator);
  text.set_selector(saved);
  range.start = close + length;
  range.cursor = static_cast<int32_t>(close + length);
  text.set_cursor(static_cast<int32_t>(close + length), 0);
  return true;
}

// Appends to ranges without clearing it, as byte positions in the whole text. An empty selection
// adds nothing.
void f_css_split_range(CombStorage<StringSelector>& ranges, const String& text,
                       uint32_t separator) {
  const uint32_t a = text.get_selection_start();
  const uint32_t b =
      text.get_selection_end() < text.nb_bytes() ? text.get_selection_end() : text.nb_bytes();
  if (a >= b) return;
  auto add = [&ranges](uint32_t from, uint32_t to) {
    StringSelector r;
    r.start = from;
    r.end = to;
    r.cursor = static_cast<int32_t>(from);
    ranges.push(r);
  };
  // Separator 0 means no splitting: the selection becomes one range.
  if (separator == 0) {
    add(a, b);
    return;
  }
  uint32_t piece_start = a;
  uint32_t length;
  for (uint32_t p = a; p < b;) {
    const uint32_t c = char_at(text, p, length);
    if (length == 0) break;
    if (c == separator) {
      // Empty pieces are kept, so positions in the list stay meaningful: "a,,b" gives [0, 1), [2,
      // 2) and [3, 4).
      add(piece_start, p);
      piece_start = p + length;
    }
    p += length;
  }
  // The last piece has no separator behind it and is added here; after a trailing separator it is
  // empty.
  add(piece_start, b);
}

bool f_css_range_text(String& out, const String& text, const StringSelector& range) {
  String copy = piece(text, range.start, range.end);
  // Quotes are stripped from a copy, so out keeps its old value when the closing quote is missing.
  const bool ok = f_css_strip_quotes(copy, false);
  if (ok) {
    out = copy;
    out.select_all();
  }
  return ok;
}
