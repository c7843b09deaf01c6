// The CSS engine: construction, the rule-text parser and the declaration
// reader.
//
// The readers work on a CssWorkText through a CssCursor: they read the
// text once, front to back, and edit it in place behind their position.
// Invariants while a text is read: the cursor lies on a character boundary
// inside the text or at its end; every edit keeps the cursor on the same
// character (CssCursor::replace); positions remembered for a later edit
// (a declaration's start, a url() position) stay valid because every edit
// made in between lies at or after them.
#include "converter/css/CSSParser.h"

#include <string>

#include "converter/css/CssNode.h"
#include "converter/css/CssReferences.h"
#include "converter/css/CssSelectorIndex.h"
#include "converter/css/CssStrings.h"
#include "converter/css/CssWorkText.h"
#include "converter/css/UnsupportedCss.h"
#include "converter/generator/TavoGenProvider.h"

using css_internal::count_nocase;
using css_internal::equals_nocase;
using css_internal::find_nocase;
using css_internal::utf8;

CSSParser::CSSParser(int32_t mode, TavoGenProvider* context, BinTree<CssNode>* cache)
    : classes_(std::make_unique<std::map<String, int>>()),
      mode_(mode),
      context_(context),
      cache_(cache),
      references_(std::make_unique<CssReferences>()),
      selector_index_(std::make_unique<CssSelectorIndex>()) {
  active_classes_ = classes_.get();
  property_rules_ =
      std::make_unique<Unsupported_CSS_set>(context != nullptr && context->is_fixed_layout());
}

CSSParser::~CSSParser() {
  clear_tag_styles();
}

void CSSParser::set_base_path(const String& path) {
  base_path_ = path;
  base_path_.select_all();
}

void CSSParser::set_selector_transformer(CSSSelectorTransformer* transformer) {
  transformer_ = transformer;
  transformer_bound_ = true;
}

void CSSParser::set_book_folder(const String& folder) {
  book_folder_ = folder;
  book_folder_.select_all();
}

void CSSParser::reset_rules() {
  rules_.reset(0);
  ++rules_generation_;
}

bool CSSParser::is_version8() const {
  return context_ != nullptr && context_->is_version8();
}

void CSSParser::merge_classes(const std::map<String, int>& names) {
  for (const auto& [name, number] : names) active_classes_->emplace(name, number);
}

void CSSParser::report_info(int32_t code, const String& parameter) {
  set_info(code, static_cast<uint32_t>(register_name(parameter, PERSIST_SHORT)));
}

void CSSParser::report_warning(int32_t code, const String& parameter) {
  set_warning(code, static_cast<uint32_t>(register_name(parameter, PERSIST_SHORT)));
}

// ---- Rule text -----------------------------------------------------------------

void CSSParser::parse_rules(String& text, uint32_t* line_counter, const String& file_path,
                            int32_t default_encoding) {
  CssWorkText work(text);
  CssCursor c(work, 0, line_counter);
  read_rules(c, file_path, default_encoding);
  const uint32_t end = c.pos;
  work.finish(text);
  text.set_cursor(static_cast<int32_t>(end), 0);
}

void CSSParser::read_rules(CssCursor& c, const String& file_path, int32_t default_encoding) {
  bool imports_allowed = true;
  // Once an @media rule was read, applicable or not, the next "}" between
  // rules counts as the end of its block.
  bool media_open = false;
  int32_t url_offset = 0;
  int class_counter = 0;
  std::map<String, int> names;
  CSSRule scratch(this);

  // At a "}" or "<" between rules or in a selector list: closes an open
  // @media block, or skips to the next "{" and past the "}" after it (the
  // next rule is lost). False when the text ended.
  auto recover = [&c, &media_open]() {
    if (c.cur() == '}' && media_open) {
      media_open = false;
      c.advance();
      return true;
    }
    while (!c.at_end() && c.cur() != '{') c.advance();
    while (!c.at_end() && c.cur() != '}') c.advance();
    if (c.at_end()) return false;
    c.advance();
    return true;
  };

  for (;;) {
    scratch.clear();
    // Slices of the text that could not be made read as blank or empty:
    // a rule read while an allocation was refused may have lost a part.
    const RefusedAllocationWatch watch;
    css_skip_blanks_and_comments(c);
    css_skip_html_markers(c);
    if (c.at_end()) break;
    uint32_t mark = c.pos;
    uint32_t ch = c.cur();
    if (ch == '@') {
      c.advance();
      const uint32_t keyword_start = c.pos;
      while (!c.at_end() && !css_is_blank(c.cur()) && c.cur() != '{') c.advance();
      const String keyword = c.text.slice(keyword_start, c.pos);
      if (equals_nocase(utf8(keyword), "media")) {
        media_open = true;
        if (!read_media_block(c)) {
          // The block does not apply: it becomes one blank, nested
          // braces counted.
          uint32_t depth = 0;
          while (!c.at_end()) {
            const uint32_t b = c.cur();
            c.advance();
            if (b == '{') ++depth;
            if (b == '}' && depth > 0 && --depth == 0) break;
          }
          int32_t delta = 0;
          c.replace(mark, c.pos, String(" "), &delta);
          url_offset += delta;
        }
        continue;
      }
      imports_allowed =
          read_at_rule(c, keyword, imports_allowed, &url_offset, file_path, default_encoding);
      continue;
    }
    if (ch == '}' || ch == '<') {
      if (!recover()) break;
      continue;
    }
    imports_allowed = false;
    bool text_ended = false;
    for (;;) {
      if (c.at_end()) {
        text_ended = true;
        break;
      }
      ch = c.cur();
      if (ch == ',' || ch == '{') {
        String rewritten;
        const String class_name = scratch.add_selector(
            c.text.slice(mark, c.pos), transformer_ != nullptr ? &rewritten : nullptr);
        if (!rewritten.is_empty()) c.replace(mark, c.pos, rewritten, nullptr);
        if (!class_name.is_empty()) names[class_name] = class_counter++;
        c.advance();
        mark = c.pos;
        if (ch == '{') {
          read_declarations(c, scratch, &url_offset, file_path);
          scratch.set_owner(this);
          store_rule(scratch, watch);
          break;
        }
        continue;
      }
      if (ch == '}' || ch == '<') {
        text_ended = !recover();
        break;
      }
      c.advance();
    }
    if (text_ended) break;
  }
  merge_classes(names);
}

void CSSParser::store_rule(CSSRule& rule, const RefusedAllocationWatch& watch) {
  Storage_d<CSSRule>& store = *active_rules_;
  const uint32_t count = store.nb_elem();
  if (rule.is_ok() && !watch.any_refused()) store[count] = std::move(rule);
  if (store.nb_elem() != count + 1) set_error(CSSRule::kErrMemory);
}

// ---- Declarations ----------------------------------------------------------------

void CSSParser::parse_declarations(String& text, CSSRule& rule, int32_t* url_offset,
                                   const String& file_path, uint32_t* line_counter) {
  const int32_t start = text.get_cursor() < 0 ? 0 : text.get_cursor();
  CssWorkText work(text);
  CssCursor c(work, static_cast<uint32_t>(start) <= work.size() ? start : work.size(),
              line_counter);
  int32_t offset = 0;
  read_declarations(c, rule, &offset, file_path);
  if (url_offset != nullptr) *url_offset += offset;
  const uint32_t end = c.pos;
  work.finish(text);
  text.set_cursor(static_cast<int32_t>(end), 0);
}

namespace {

// After a malformed property: to the next "}" (comments skipped), which is
// stepped over.
void skip_to_block_end(CssCursor& c) {
  while (!c.at_end()) {
    if (c.cur() == '/' && c.next() == '*') {
      css_skip_comment(c);
      continue;
    }
    if (c.cur() == '}') {
      c.advance();
      return;
    }
    c.advance();
  }
}

// The value without leading and trailing blanks, in its own encoding
// (blanks are whole characters of every storage kind: no byte of a UTF-8
// or double-byte character is a blank).
String trimmed(const String& value) {
  const uint32_t unit = value.get_type() == String::ST_UTF16 ? 2 : 1;
  const unsigned char* bytes = value.get_buffer();
  uint32_t a = 0;
  uint32_t b = bytes != nullptr ? value.nb_bytes() : 0;
  auto blank_at = [&](uint32_t p) {
    uint32_t length;
    return css_internal::is_blank(css_internal::char_at(value, p, length));
  };
  while (a + unit <= b && blank_at(a)) a += unit;
  while (b >= a + unit && blank_at(b - unit)) b -= unit;
  if (a == 0 && b == value.nb_bytes()) return value;
  String out;
  out.set_encoding(value.get_encoding());
  if (b > a) out.copy(bytes + a, b - a, value.get_type(), value.get_encoding());
  out.select_all();
  return out;
}

bool is_property(const String& property, const char* name) {
  const uint32_t n = static_cast<uint32_t>(std::char_traits<char>::length(name));
  if (property.get_type() != String::ST_UTF16 && property.nb_bytes() != n) return false;
  return equals_nocase(utf8(property), name);
}

}  // namespace

void CSSParser::read_declarations(CssCursor& c, CSSRule& rule, int32_t* url_offset,
                                  const String& file_path) {
  const bool version8 = is_version8();
  const std::string blank = c.text.encode_ascii(" ");
  for (;;) {
    css_skip_blanks_and_comments(c);
    if (c.at_end()) return;
    if (c.cur() == '}') {
      c.advance();
      return;
    }
    const uint32_t declaration_start = c.pos;
    uint32_t property_end = c.pos;
    for (;;) {
      if (c.at_end()) return;
      const uint32_t ch = c.cur();
      if (ch == ':') {
        property_end = c.pos;
        break;
      }
      if (css_is_blank(ch) || (ch == '/' && c.next() == '*')) {
        property_end = c.pos;
        css_skip_blanks_and_comments(c);
        if (!c.at_end() && c.cur() == ':') break;
        skip_to_block_end(c);
        return;
      }
      c.advance();
    }
    const String property = c.text.slice(declaration_start, property_end);
    c.advance();  // the ":"
    css_skip_blanks_and_comments(c);

    std::string value_bytes;
    const uint32_t value_start = c.pos;
    bool value_in_bytes = false;  // comments made the value differ from the text
    int64_t url_position = -1;
    bool semicolon_consumed = false;
    for (;;) {
      uint32_t run = c.pos;
      while (!c.at_end()) {
        const uint32_t ch = c.cur();
        if (ch == ';' || ch == '}' || ch == 0) break;
        if (ch == '/' && c.next() == '*') {
          if (!value_in_bytes) {
            value_bytes = c.text.bytes(value_start, c.pos);
            value_in_bytes = true;
          } else {
            value_bytes += c.text.bytes(run, c.pos);
          }
          value_bytes += blank;
          css_skip_comment(c);
          run = c.pos;
          continue;
        }
        if ((ch == 'u' || ch == 'U') && url_position < 0 && c.looking_at("url("))
          url_position = c.pos;
        c.advance();
      }
      if (value_in_bytes) value_bytes += c.text.bytes(run, c.pos);
      const bool at_semicolon = !c.at_end() && c.cur() == ';';
      const uint32_t declaration_end = at_semicolon ? c.pos + 1 : c.pos;
      String value;
      if (value_in_bytes) {
        value.set_encoding(c.text.encoding());
        if (!value_bytes.empty())
          value.copy(value_bytes.data(), static_cast<uint32_t>(value_bytes.size()),
                     c.text.type() == String::ST_NONE ? String::ST_SINGLE_BYTE : c.text.type(),
                     c.text.encoding());
        value.select_all();
      } else {
        value = c.text.slice(value_start, c.pos);
      }

      bool checked = false;
      if (version8 && property_rules_->any_match(property, value)) {
        String declaration = c.text.slice(declaration_start, declaration_end);
        const std::string before = c.text.bytes(declaration_start, declaration_end);
        String property_copy(property);
        String file_copy(file_path);
        checked = property_rules_->check(declaration, property_copy, value, 0,
                                         static_cast<int32_t>(declaration.nb_bytes()), file_copy);
        const std::string after(reinterpret_cast<const char*>(declaration.get_buffer()),
                                declaration.get_buffer() ? declaration.nb_bytes() : 0);
        if (after != before) {
          int32_t delta = 0;
          if (c.replace(declaration_start, declaration_end, declaration, &delta)) {
            if (url_offset != nullptr) *url_offset += delta;
            if (at_semicolon) {
              // The ";" went with the declaration: reading goes on after it.
              c.pos = declaration_start + declaration.nb_bytes();
              semicolon_consumed = true;
            }
          }
        }
      }
      if (!checked && url_position >= 0) {
        // A ";" inside a data URL (url(data:image/png;base64,...)) does
        // not end the value.
        const std::string text = utf8(value);
        const size_t url_at = find_nocase(text, "url(");
        const std::string from_url = url_at == std::string::npos ? text : text.substr(url_at);
        if (at_semicolon && !semicolon_consumed && count_nocase(from_url, "data:") == 1 &&
            from_url.find(')') == std::string::npos) {
          const uint32_t run_start = c.pos;
          while (!c.at_end() && c.cur() != ')') c.advance();
          if (!c.at_end()) c.advance();
          if (value_in_bytes) value_bytes += c.text.bytes(run_start, c.pos);
          continue;
        }
        if (version8)
          rewrite_url_at(c, property, value, file_path, static_cast<uint32_t>(url_position),
                         url_offset);
        if (is_property(property, "background-image")) {
          String path;
          if (resolve_background_at(c, value, file_path, static_cast<uint32_t>(url_position),
                                    path) &&
              !css_internal::trim_blanks(utf8(path)).empty())
            rule.add_declaration(String("nrvn-bg-image-abs-path"), path, declaration_counter_++);
        }
      }
      String kept = trimmed(value);
      String name(property);
      rule.add_declaration(std::move(name), std::move(kept), declaration_counter_++);
      break;
    }
    if (c.at_end()) return;
    if (semicolon_consumed) continue;
    const uint32_t ch = c.cur();
    if (ch == '}') {
      c.advance();
      return;
    }
    if (ch == 0) return;
    c.advance();  // the ";"
  }
}
