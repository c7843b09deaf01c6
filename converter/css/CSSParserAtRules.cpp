// At-rules of the CSS engine: @import, @charset, @font-face, @media and
// the media lists of the two output versions ("nrvn-zq8" selects content
// for version 8, "nrvn-tavo" for version 7).
#include <string>
#include <vector>

#include "TavoFormat/BrevelUri.h"
#include "converter/css/CSSFontFace.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CssReferences.h"
#include "converter/css/CssSheetStack.h"
#include "converter/css/CssStrings.h"
#include "converter/css/CssText.h"
#include "converter/css/CssWorkText.h"
#include "converter/generator/TavoGenProvider.h"

using css_internal::equals_nocase;
using css_internal::trim_blanks;
using css_internal::utf8;

namespace {

constexpr Error::EInfoCode kInfoAtRule = 10004;
constexpr Error::EInfoCode kInfoBadUrl = 10006;
constexpr Error::EWarningCode kWarnOutsideBook = 14211;
constexpr Error::EWarningCode kWarnImportTooDeep = 14226;

// From the cursor to the first ";" (which ends the statement) or "{"; after
// a "{", up to the first "}" (nesting not counted).
void skip_statement(CssCursor& c) {
  while (!c.at_end()) {
    const uint32_t ch = c.cur();
    c.advance();
    if (ch == ';') return;
    if (ch == '{') {
      while (!c.at_end() && c.cur() != '}') c.advance();
      if (!c.at_end()) c.advance();
      return;
    }
  }
}

bool is_quote(uint32_t c) {
  return c == '"' || c == '\'';
}

// From after an opening quote, to the next same quote not preceded by a
// backslash; the cursor is left after it. False when the text ends first.
bool skip_quoted(CssCursor& c, uint32_t quote) {
  uint32_t previous = 0;
  while (!c.at_end()) {
    const uint32_t ch = c.cur();
    c.advance();
    if (ch == quote && previous != '\\') return true;
    previous = (previous == '\\' && ch == '\\') ? 0 : ch;
  }
  return false;
}

// The reference of an @import at the cursor: url(...) or a quoted string.
struct ImportReference {
  uint32_t start = 0;          // of "url(" or of the opening quote
  uint32_t end = 0;            // after ")" or after the closing quote
  uint32_t content_start = 0;  // the text between "url(" and ")", or the string
  uint32_t content_end = 0;
  bool is_url = false;
  uint32_t quote = 0;  // the string's quote character
};

bool read_reference(CssCursor& c, ImportReference& ref) {
  ref.start = c.pos;
  if (c.looking_at("url(")) {
    ref.is_url = true;
    c.advance_over("url(");
    ref.content_start = c.pos;
    css_skip_blanks(c);
    if (is_quote(c.cur())) {
      const uint32_t quote = c.cur();
      c.advance();
      if (!skip_quoted(c, quote)) return false;
    }
    while (!c.at_end() && c.cur() != ')') c.advance();
    if (c.at_end()) return false;
    ref.content_end = c.pos;
    c.advance();
    ref.end = c.pos;
    return true;
  }
  if (!is_quote(c.cur())) return false;
  ref.quote = c.cur();
  ref.content_start = c.pos;
  c.advance();
  if (!skip_quoted(c, ref.quote)) return false;
  ref.content_end = c.pos;
  ref.end = c.pos;
  return true;
}

// One media query: [not|only] TYPE [and FEATURE...].
struct MediaQuery {
  bool negated = false;
  std::string type;
  bool conjunction = false;
  std::string feature;
};

MediaQuery parse_media_query(std::string_view query) {
  MediaQuery q;
  std::string_view rest = trim_blanks(query);
  auto next_token = [&rest]() {
    size_t n = 0;
    while (n < rest.size() && !css_internal::is_blank(static_cast<unsigned char>(rest[n]))) ++n;
    const std::string_view token = rest.substr(0, n);
    rest = trim_blanks(rest.substr(n));
    return token;
  };
  for (;;) {
    const std::string_view token = next_token();
    if (equals_nocase(token, "not")) {
      q.negated = true;
      continue;
    }
    if (equals_nocase(token, "only")) continue;
    q.type = std::string(token);
    break;
  }
  if (equals_nocase(next_token(), "and")) q.conjunction = true;
  q.feature = std::string(rest);
  return q;
}

std::vector<std::string_view> split_queries(std::string_view list) {
  std::vector<std::string_view> queries;
  size_t start = 0;
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || list[i] == ',') {
      queries.push_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  return queries;
}

}  // namespace

bool CSSParser::check_media_list(const String& media, String& output) {
  output.empty();
  output.set_encoding(media.get_encoding());
  const std::string list = utf8(media);
  if (trim_blanks(list).empty()) return true;
  std::string out = " ";
  bool applies = false;
  auto finish = [&]() {
    String converted;
    if (!css_internal::to_encoding(css_internal::from_utf8(out), media.get_encoding(), converted))
      converted = css_internal::from_utf8(out);
    output = converted;
    output.select_all();
  };
  if (context_ == nullptr) {
    finish();
    return false;
  }
  const bool version8 = context_->is_version8();
  const std::vector<std::string_view> queries = split_queries(list);
  for (size_t i = 0; i < queries.size(); ++i) {
    const MediaQuery q = parse_media_query(queries[i]);
    if (i != 0) out += ",";
    if (version8) {
      if (equals_nocase(q.type, "nrvn-zq8")) {
        if (q.negated) {
          finish();
          return false;
        }
        out += q.feature.empty() ? std::string("all") : q.feature;
        applies = true;
      } else {
        out += queries[i];
        if (!(equals_nocase(q.type, "nrvn-tavo") && !q.negated)) applies = true;
      }
    } else {
      out += queries[i];
      if (q.negated) {
        if (equals_nocase(q.type, "nrvn-tavo")) {
          finish();
          return false;
        }
        applies = true;
      } else if (equals_nocase(q.type, "screen") || equals_nocase(q.type, "all") ||
                 equals_nocase(q.type, "nrvn-tavo")) {
        applies = true;
      }
    }
  }
  finish();
  return applies;
}

bool CSSParser::parse_media_block(String& text) {
  const int32_t start = text.get_cursor() < 0 ? 0 : text.get_cursor();
  CssWorkText work(text);
  CssCursor c(work, static_cast<uint32_t>(start) <= work.size() ? start : work.size(), nullptr);
  const bool applies = read_media_block(c);
  const uint32_t end = c.pos;
  work.finish(text);
  text.set_cursor(static_cast<int32_t>(end), 0);
  return applies;
}

bool CSSParser::read_media_block(CssCursor& c) {
  const uint32_t list_start = c.pos;
  while (!c.at_end() && c.cur() != '{') c.advance();
  const String list = c.text.slice(list_start, c.pos);
  String converted;
  if (!check_media_list(list, converted)) return false;
  if (is_version8() && !converted.is_empty() && !trim_blanks(utf8(list)).empty())
    c.replace(list_start, c.pos, converted, nullptr);
  if (!c.at_end()) c.advance();  // the "{"
  return true;
}

bool CSSParser::parse_at_rule(String& text, const String& keyword, uint32_t* line_counter,
                              bool imports_allowed, int32_t* url_offset, const String& file_path,
                              int32_t default_encoding) {
  const int32_t start = text.get_cursor() < 0 ? 0 : text.get_cursor();
  CssWorkText work(text);
  CssCursor c(work, static_cast<uint32_t>(start) <= work.size() ? start : work.size(),
              line_counter);
  int32_t offset = 0;
  const bool allowed =
      read_at_rule(c, keyword, imports_allowed, &offset, file_path, default_encoding);
  if (url_offset != nullptr) *url_offset += offset;
  const uint32_t end = c.pos;
  work.finish(text);
  text.set_cursor(static_cast<int32_t>(end), 0);
  return allowed;
}

bool CSSParser::read_at_rule(CssCursor& c, const String& keyword, bool imports_allowed,
                             int32_t* url_offset, const String& file_path,
                             int32_t default_encoding) {
  const std::string name = utf8(keyword);
  if (equals_nocase(name, "import")) {
    // Too late for an import: the statement is read as the next rule's
    // selector.
    if (!imports_allowed) return false;
    read_import(c, url_offset, file_path, default_encoding);
    return true;
  }
  if (equals_nocase(name, "charset")) {
    skip_statement(c);
    return imports_allowed;
  }
  if (equals_nocase(name, "font-face")) {
    css_skip_blanks_and_comments(c);
    if (c.at_end() || c.cur() != '{') {
      skip_statement(c);
      return imports_allowed;
    }
    c.advance();
    CSSFontFace font_face(file_path, context_);
    font_face.set_collect_list(collect_list_);
    update_book_folder(file_path);
    font_face.set_references(references_.get());
    read_font_face(c, font_face, file_path);
    return imports_allowed;
  }
  skip_statement(c);
  set_info(kInfoAtRule);
  return false;
}

void CSSParser::read_import(CssCursor& c, int32_t* url_offset, const String& file_path,
                            int32_t default_encoding) {
  const bool version8 = is_version8();
  // The reference follows the keyword's end (blanks and comments skipped).
  c.advance();
  css_skip_blanks_and_comments(c);
  ImportReference ref;
  const uint32_t reference_start = c.pos;
  if (!read_reference(c, ref)) {
    // The statement is skipped from the reference on, so that a reference
    // left open does not take the rest of the text with it.
    report_info(kInfoBadUrl, file_path);
    c.pos = reference_start;
    skip_statement(c);
    return;
  }
  const String raw = c.text.slice(ref.content_start, ref.content_end);
  String reference(raw);
  const bool quoted_ok = f_css_unquote(reference);
  String path;
  const bool resolved = quoted_ok && CssReferences::resolve(reference, file_path, path);

  // The media list: the rest of the statement.
  const uint32_t media_start = c.pos;
  while (!c.at_end() && c.cur() != ';' && c.cur() != '}') c.advance();
  const uint32_t media_end = c.pos;

  int32_t stream = -1;
  bool media_edit = false;
  String converted;
  if (!resolved) {
    if (trim_blanks(utf8(raw)).empty()) {
      skip_statement(c);
      return;
    }
    report_info(kInfoBadUrl, file_path);
  } else {
    const String media = c.text.slice(media_start, media_end);
    if (check_media_list(media, converted)) {
      media_edit = !trim_blanks(utf8(media)).empty() && !trim_blanks(utf8(converted)).empty();
      update_book_folder(file_path);
      if (!references_->allowed(path)) {
        report_warning(kWarnOutsideBook, reference);
      } else {
        // load_file reports why a sheet cannot be had; the import is then left out.
        if (css_sheet_stack::depth() >= css_sheet_stack::kMaxImportDepth)
          report_warning(kWarnImportTooDeep, reference);
        else if (!css_sheet_stack::contains(path))
          (void)load_file(path, default_encoding, c.text.encoding());
        if (version8) stream = context_->find_stream(path);
      }
    }
  }
  // Edits from the back, so that the earlier positions stay valid.
  if (media_edit) {
    int32_t delta = 0;
    c.replace(media_start, media_end, converted, &delta);
    if (url_offset != nullptr) *url_offset += delta;
  }
  if (version8) {
    String uri;
    // Without memory for the URI the reference stays as it is.
    bool built = false;
    if (stream >= 0) {
      built = URIGenerator::generateFlowURI(uri, static_cast<uint32_t>(stream)) == 0 &&
              URIGenerator::addMimeType(uri, String("text/css")) == 0;
    } else {
      built = URIGenerator::generateURITemplate(uri, BrevelURIFormat::URI_FLOW) == 0;
    }
    if (!built) {
      skip_statement(c);
      return;
    }
    std::string replacement = utf8(uri);
    if (ref.is_url) {
      replacement = "url(" + replacement + ")";
    } else {
      // A bare URI would not be an @import any more: the string keeps its
      // quotes.
      const char quote = static_cast<char>(ref.quote);
      replacement = std::string(1, quote) + replacement + std::string(1, quote);
    }
    int32_t delta = 0;
    c.replace(ref.start, ref.end, css_internal::from_utf8(replacement), &delta);
    if (url_offset != nullptr) *url_offset += delta;
  }
  skip_statement(c);
}
