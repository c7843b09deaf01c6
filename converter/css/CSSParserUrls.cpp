// url() and data: rewriting of the CSS engine: data: URIs become temporary
// files (one per distinct URI, kept by the media collection), image url()s
// of version-8 builds become internal references, background images are
// resolved to paths, and @font-face rules are read.
//
// Every path a style sheet names is resolved inside the book's folder
// (CssReferences); one that leaves it is refused with warning 14211.
#include <cstring>
#include <string>

#include "TavoFormat/BrevelUri.h"
#include "TavoFormat/MediaTypes.h"
#include "converter/css/CSSFontFace.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CssReferences.h"
#include "converter/css/CssStrings.h"
#include "converter/css/CssText.h"
#include "converter/css/CssWorkText.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/pipeline/DataUriFile.h"
#include "converter/pipeline/SvgParser.h"

using css_internal::count_nocase;
using css_internal::equals_nocase;
using css_internal::find_nocase;
using css_internal::from_utf8;
using css_internal::trim_blanks;
using css_internal::utf8;

namespace {

constexpr Error::EInfoCode kInfoBadUrl = 10006;
constexpr Error::EInfoCode kInfoFontFaceIncomplete = 10012;
constexpr Error::EWarningCode kWarnOutsideBook = 14211;

// The data: test: the value (from its first "url(" on) holds data of the
// kind ("image" or "font").
bool holds_inline(std::string_view from_url, const char* kind) {
  // Exactly one "data:" is asked for: a value with two data: URIs counts as holding none, and its
  // callers then treat it as an ordinary reference.
  if (count_nocase(from_url, "data:") != 1) return false;
  const std::string semicolon = std::string(";") + kind + "/";
  // The usual "url(data:image/png;base64,...)" passes here, through its single ":image/".
  const std::string colon = std::string(":") + kind + "/";
  return count_nocase(from_url, semicolon) == 1 || count_nocase(from_url, colon) == 1;
}

// The result begins at "url(" itself, so index 4 is the first character inside the parenthesis. An
// empty result means the value has no url().
std::string from_first_url(const std::string& value) {
  const size_t at = find_nocase(value, "url(");
  return at == std::string::npos ? std::string() : value.substr(at);
}

bool is_quote(char c) {
  return c == '"' || c == '\'';
}

// A String in encoding enc holding the UTF-8 text (UTF-8 when it cannot be
// converted).
String in_encoding(const std::string& text, String::EEncoding enc) {
  String out;
  if (!css_internal::to_encoding(from_utf8(text), enc, out)) out = from_utf8(text);
  return out;
}

std::string replace_all(std::string text, const std::string& find, const std::string& with) {
  // An empty search text would be found at each position and the loop would not end.
  if (find.empty()) return text;
  size_t at = text.find(find);
  while (at != std::string::npos) {
    text.replace(at, find.size(), with);
    // The search goes on behind the inserted text. Doubling a backslash would otherwise find its
    // own output again and run forever.
    at = text.find(find, at + with.size());
  }
  return text;
}

}  // namespace

// ---- data: URIs -----------------------------------------------------------------------

void CSSParser::extract_data_uri(String& text, String& value, const String& file_path) {
  // A cursor below zero means the start of the text, and one past the end is pulled back to the
  // end. The edit is made on a work copy, which finish() writes back before the cursor is set.
  const int32_t start = text.get_cursor() < 0 ? 0 : text.get_cursor();
  CssWorkText work(text);
  CssCursor c(work, static_cast<uint32_t>(start) <= work.size() ? start : work.size(), nullptr);
  extract_data_uri_at(c, value, file_path, c.pos);
  const uint32_t end = c.pos;
  work.finish(text);
  text.set_cursor(static_cast<int32_t>(end), 0);
}

// Replaces the data: URI of the value's first url() with the path of a file, in the work text and
// in the value alike. A return before the replacement leaves both as they were, so callers go on
// with the value they have and get no result to test.
void CSSParser::extract_data_uri_at(CssCursor& c, String& value, const String& file_path,
                                    uint32_t search_from) {
  if (context_ == nullptr || value.is_empty()) return;
  const std::string value_text = utf8(value);
  const size_t url_at = find_nocase(value_text, "url(");
  if (url_at == std::string::npos) return;
  const std::string after = value_text.substr(url_at + 4);
  // Without a ")" the find gives npos and the rest of the value is taken as the URI.
  const std::string uri_text = after.substr(0, after.find(')'));
  if (uri_text.empty()) return;
  // The URI itself: without the blanks and quotes around it.
  std::string uri(trim_blanks(uri_text));
  // The length test keeps a lone quote character from being taken for an opening and a closing
  // one.
  if (uri.size() >= 2 && is_quote(uri.front()) && uri.back() == uri.front())
    uri = uri.substr(1, uri.size() - 2);

  // One file per data URI, owned by the media collection.
  String file;
  if (!f_data_uri_file(context_->get_media_collection(), *this, from_utf8(uri), file_path, file))
    return;
  // A backslash starts an escape in CSS, so each one in the path is written twice: "a\b" goes into
  // the sheet as "a\\b". The same doubled form is registered with the references.
  const std::string path = replace_all(utf8(file), "\\", "\\\\");
  references_->add_data_file(from_utf8(path));

  // The URI text (as written, quotes and blanks included) becomes the path:
  // its first occurrence in the text from the value on, and every
  // occurrence in the value.
  const String encoded_uri = in_encoding(uri_text, c.text.encoding());
  const std::string needle(reinterpret_cast<const char*>(encoded_uri.get_buffer()),
                           encoded_uri.get_buffer() ? encoded_uri.nb_bytes() : 0);
  // When the cursor already stands behind the value, the search ends there, so the same URI
  // further on in the sheet is not touched. Called through extract_data_uri, both positions are
  // equal and the search runs to the end of the text.
  const uint32_t limit = c.pos > search_from ? c.pos : c.text.size();
  const std::string haystack = c.text.bytes(search_from, limit);
  const size_t at = find_nocase(haystack, needle);
  if (at != std::string::npos) {
    const uint32_t from = search_from + static_cast<uint32_t>(at);
    c.replace(from, from + static_cast<uint32_t>(needle.size()), from_utf8(path), nullptr);
  }
  // Callers read the url() from the value again after this call, so it must name the file as the
  // text does.
  value = in_encoding(replace_all(value_text, uri_text, path), value.get_encoding());
  value.select_all();
}

// ---- url() references ------------------------------------------------------------

bool CSSParser::read_url_reference(const String& value, const String& file_path, String& raw,
                                   String& reference) {
  // Gives two forms of the first url() reference: raw, exactly as written between the parentheses,
  // which rewrite_url_at needs to find the same bytes in the sheet, and reference, the unquoted
  // form used to resolve a path. Both are left unset when the url() is malformed.
  const std::string text = from_first_url(utf8(value));
  bool ok = !text.empty();
  size_t close = std::string::npos;
  if (ok) {
    size_t p = 4;
    // Blanks and comments before the reference.
    for (;;) {
      while (p < text.size() && css_internal::is_blank(static_cast<unsigned char>(text[p]))) ++p;
      if (text.compare(p, 2, "/*") != 0) break;
      const size_t end = text.find("*/", p + 2);
      // An unclosed comment runs to the end. The position then equals the size, which compare()
      // still accepts, so the next pass leaves the loop and the missing ")" makes the url()
      // malformed.
      p = end == std::string::npos ? text.size() : end + 2;
    }
    if (p < text.size() && is_quote(text[p])) {
      const char quote = text[p];
      size_t q = p + 1;
      char previous = 0;
      // A quote after a backslash does not close the string, and a ";" before the closing quote
      // makes the url() malformed. A ")" inside the quotes is part of the reference.
      while (q < text.size() && !(text[q] == quote && previous != '\\') && text[q] != ';') {
        // The second backslash of a pair is itself escaped and must not escape what follows: in
        // "a\\" the last quote closes the string.
        previous = (previous == '\\' && text[q] == '\\') ? 0 : text[q];
        ++q;
      }
      ok = q < text.size() && text[q] == quote;
      if (ok) {
        ++q;
        while (q < text.size() && css_internal::is_blank(static_cast<unsigned char>(text[q]))) ++q;
        // Between the closing quote and the ")" nothing but blanks may stand.
        ok = q < text.size() && text[q] == ')';
        close = q;
      }
    } else {
      close = text.find(')', p);
      ok = close != std::string::npos;
    }
  }
  if (!ok) {
    report_info(kInfoBadUrl, file_path);
    return false;
  }
  // For url("a.png") the ")" is at index 11, so raw is the 7 characters from index 4 on, quotes
  // included.
  const std::string raw_text = text.substr(4, close - 4);
  raw = in_encoding(raw_text, value.get_encoding());
  reference = from_utf8(raw_text);
  f_css_unquote(reference);
  return true;
}

// False has two causes: a reference that does not resolve, which gives no warning here, and a path
// outside the book, which gives warning 14211. In the second case path has already been passed to
// resolve(), so callers must go by the result and not by path.
bool CSSParser::resolve_book_path(const String& reference, const String& base, String& path) {
  if (!CssReferences::resolve(reference, base, path)) return false;
  update_book_folder(base);
  if (references_->allowed(path)) return true;
  report_warning(kWarnOutsideBook, reference);
  return false;
}

// The same folder test for a path that is already resolved; the reference serves as the text of
// the warning.
bool CSSParser::check_book_path(const String& path, const String& reference, const String& base) {
  update_book_folder(base);
  if (references_->allowed(path)) return true;
  report_warning(kWarnOutsideBook, reference);
  return false;
}

bool CSSParser::rewrite_url_value(String& text, const String& property, String& value,
                                  const String& file_path, int32_t url_position,
                                  int32_t* url_offset) {
  // A negative position means there is no url() to rewrite; text and cursor stay untouched.
  if (url_position < 0) return false;
  const int32_t start = text.get_cursor() < 0 ? 0 : text.get_cursor();
  CssWorkText work(text);
  CssCursor c(work, static_cast<uint32_t>(start) <= work.size() ? start : work.size(), nullptr);
  const bool done = rewrite_url_at(c, property, value, file_path,
                                   static_cast<uint32_t>(url_position), url_offset);
  const uint32_t end = c.pos;
  // The work text is written back on failure too: a data: URI may already have become a file path
  // before a later step gave up.
  work.finish(text);
  text.set_cursor(static_cast<int32_t>(end), 0);
  return done;
}

// Turns the url() of an image property into an internal reference: a data: URI first becomes a
// file, then the path is resolved, the media or SVG stream is looked up, and the new URI replaces
// the raw reference. url_position is the byte offset of "url(" in the work text.
bool CSSParser::rewrite_url_at(CssCursor& c, const String& property, String& value,
                               const String& file_path, uint32_t url_position,
                               int32_t* url_offset) {
  const std::string name = utf8(property);
  if (!equals_nocase(name, "background-image") && !equals_nocase(name, "list-style-image") &&
      !equals_nocase(name, "background") && !equals_nocase(name, "list-style"))
    return false;
  if (from_first_url(utf8(value)).empty()) return false;
  // This has to come before the reference is read, because it changes the value to name the
  // extracted file.
  if (holds_inline(from_first_url(utf8(value)), "image"))
    extract_data_uri_at(c, value, file_path, url_position);
  String raw;
  String reference;
  if (!read_url_reference(value, file_path, raw, reference)) return false;
  if (context_ == nullptr) return false;
  String path;
  if (!resolve_book_path(reference, file_path, path)) return false;
  const std::string path_text = utf8(path);
  const size_t slash = path_text.rfind('/');
  const size_t dot = path_text.rfind('.');
  // A dot counts as the start of a suffix when it follows the last slash: "img.d/pic" has no
  // suffix, "img.d/pic.svg" has "svg".
  const std::string suffix = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? path_text.substr(dot + 1)
                                 : std::string();
  String uri;
  if (equals_nocase(suffix, "svg") || equals_nocase(suffix, "svgz")) {
    SvgParser svg(c.text.encoding(), context_);
    int32_t stream = -1;
    svg.convert_file(path, &stream);
    // Both the initial -1 and 0xFFFF stand for no usable stream.
    if (stream < 0 || stream == 0xFFFF) return false;
    if (URIGenerator::generateFlowURI(uri, static_cast<uint32_t>(stream)) != 0) return false;
    if (URIGenerator::addMimeType(uri, String("image/svg+xml")) != 0) return false;
  } else {
    const uint16_t number = context_->get_media_index(path);
    if (number == 0xFFFF) return false;
    if (URIGenerator::generateEmbedURI(uri, number) != 0) return false;
    const String mime = MediaFileUtils::get_property_in_all_types(
        MediaFileUtils::get_enum_in_all_types(from_utf8(suffix), false), true);
    // An unknown media type is no failure: the URI then goes without one.
    if (!mime.is_empty() && URIGenerator::addMimeType(uri, mime) != 0) return false;
  }
  // The raw reference is replaced inside url( ... ): quotes and blanks
  // around it go, "url(" and ")" stay.
  const uint32_t unit = c.text.type() == String::ST_UTF16 ? 2 : 1;
  // Positions count bytes, so the four characters of "url(" take 8 bytes in UTF-16 and 4
  // otherwise.
  const uint32_t from = url_position + 4 * unit;
  const std::string needle(reinterpret_cast<const char*>(raw.get_buffer()),
                           raw.get_buffer() ? raw.nb_bytes() : 0);
  if (needle.empty()) return false;
  // The window is one character longer than the reference, so a match starts at most one character
  // after the parenthesis and equal text further on is left alone.
  const std::string window = c.text.bytes(from, from + static_cast<uint32_t>(needle.size()) + unit);
  const size_t at = window.find(needle);
  if (at == std::string::npos) return false;
  const uint32_t a = from + static_cast<uint32_t>(at);
  int32_t delta = 0;
  if (!c.replace(a, a + static_cast<uint32_t>(needle.size()), uri, &delta)) return false;
  // The change in length is added, not assigned: the caller must set the offset to a start value
  // first.
  if (url_offset != nullptr) *url_offset += delta;
  return true;
}

bool CSSParser::resolve_background_image(String& text, String& value, const String& file_path,
                                         int32_t url_position, String& path) {
  const int32_t start = text.get_cursor() < 0 ? 0 : text.get_cursor();
  CssWorkText work(text);
  CssCursor c(work, static_cast<uint32_t>(start) <= work.size() ? start : work.size(), nullptr);
  // Unlike in rewrite_url_value, a negative position is accepted here and means the cursor.
  const bool found = resolve_background_at(
      c, value, file_path, url_position < 0 ? c.pos : static_cast<uint32_t>(url_position), path);
  const uint32_t end = c.pos;
  work.finish(text);
  text.set_cursor(static_cast<int32_t>(end), 0);
  return found;
}

bool CSSParser::resolve_background_at(CssCursor& c, String& value, const String& file_path,
                                      uint32_t url_position, String& path) {
  const std::string text(trim_blanks(utf8(value)));
  // The value must begin with url(): "red url(a.png)" gives false. The sheet's text changes here
  // just for a data: URI; the resolved path goes to the caller.
  if (!css_internal::starts_with_nocase(text, "url(")) return false;
  if (holds_inline(text, "image")) extract_data_uri_at(c, value, file_path, url_position);
  String raw;
  String reference;
  if (!read_url_reference(value, file_path, raw, reference)) return false;
  if (context_ == nullptr) return false;
  return resolve_book_path(reference, file_path, path);
}

// ---- @font-face --------------------------------------------------------------------

bool CSSParser::parse_font_face_declarations(String& text, CSSFontFace& font_face,
                                             const String& file_path, uint32_t* line_counter) {
  const int32_t start = text.get_cursor() < 0 ? 0 : text.get_cursor();
  CssWorkText work(text);
  CssCursor c(work, static_cast<uint32_t>(start) <= work.size() ? start : work.size(),
              line_counter);
  // read_font_face does neither of these two steps itself. The font face is given a plain pointer,
  // and references_ keeps the ownership.
  update_book_folder(file_path);
  font_face.set_references(references_.get());
  const bool complete = read_font_face(c, font_face, file_path);
  const uint32_t end = c.pos;
  work.finish(text);
  text.set_cursor(static_cast<int32_t>(end), 0);
  return complete;
}

// Reads declarations up to and including the "}" of the block, one for each pass of the outer
// loop. The font face gets positions in the work text rather than copies. The cursor moves on even
// when the result is false.
bool CSSParser::read_font_face(CssCursor& c, CSSFontFace& font_face, const String& file_path) {
  const bool collect = collect_list_ != nullptr;
  for (;;) {
    css_skip_blanks_and_comments(c);
    while (!c.at_end() && c.cur() == ';') {
      c.advance();
      css_skip_blanks_and_comments(c);
    }
    if (c.at_end()) break;
    if (c.cur() == '}') {
      c.advance();
      break;
    }
    // The name ends at the ":" or at the first blank or comment, after which a ":" must follow:
    // "src : x" gives the name "src", while "font family: x" is malformed.
    const uint32_t property_start = c.pos;
    uint32_t property_end = c.pos;
    bool malformed = false;
    for (;;) {
      if (c.at_end()) {
        malformed = true;
        break;
      }
      const uint32_t ch = c.cur();
      if (ch == ':') {
        property_end = c.pos;
        break;
      }
      if (css_is_blank(ch) || (ch == '/' && c.next() == '*')) {
        property_end = c.pos;
        css_skip_blanks_and_comments(c);
        if (!c.at_end() && c.cur() == ':') break;
        malformed = true;
        break;
      }
      c.advance();
    }
    if (malformed) {
      // To the next "}", which ends the block.
      while (!c.at_end() && c.cur() != '}') {
        // Comments are skipped whole, so a "}" inside one does not end the block.
        if (c.cur() == '/' && c.next() == '*')
          css_skip_comment(c);
        else
          c.advance();
      }
      if (!c.at_end()) c.advance();
      // Declarations read before the malformed one are kept and still count in the completeness
      // test below.
      break;
    }
    c.advance();  // the ":"
    css_skip_blanks_and_comments(c);
    const uint32_t value_start = c.pos;
    // Runs again when a ";" turns out to lie inside a data: URI. For
    // "url(data:font/woff;base64,AA)" the first pass stops at the ";" without having seen a ")",
    // moves behind the ")" and scans on; the second pass has the whole URI and extracts it.
    for (;;) {
      while (!c.at_end()) {
        const uint32_t ch = c.cur();
        if (ch == ';' || ch == '}' || ch == 0) break;
        if (ch == '/' && c.next() == '*') {
          css_skip_comment(c);
          continue;
        }
        c.advance();
      }
      String value = c.text.slice(value_start, c.pos);
      const std::string from_url = from_first_url(utf8(value));
      if (holds_inline(from_url, "font")) {
        if (utf8(value).find(')') != std::string::npos) {
          // The replacement lies at or after value_start, so the positions of the name and of the
          // value's start still hold for add_declaration.
          extract_data_uri_at(c, value, file_path, value_start);
        } else if (!c.at_end() && c.cur() == ';') {
          // The ";" belongs to the data URI.
          while (!c.at_end() && c.cur() != ')') c.advance();
          // If no ")" follows, the cursor is at the end of the text, and the next pass falls
          // through to the break.
          if (!c.at_end()) c.advance();
          continue;
        }
      }
      break;
    }
    font_face.add_declaration(c, property_start, property_end, value_start, c.pos, collect);
    ++declaration_counter_;
    if (c.at_end()) break;
    const uint32_t ch = c.cur();
    // The last declaration needs no ";" before the "}".
    if (ch == '}') {
      c.advance();
      break;
    }
    if (ch == 0) break;
    c.advance();  // the ";"
  }
  if (!font_face.is_complete()) {
    report_info(kInfoFontFaceIncomplete, file_path);
    return false;
  }
  return true;
}
