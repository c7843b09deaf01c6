// Script text cleaning and the function analyser (see ScriptChecks.h and
// HtmlParser::clean_script_text).
#include "converter/v7builder/ScriptChecks.h"

#include <string>
#include <string_view>
#include <vector>

#include "converter/v7builder/HtmlParser.h"

namespace {

// Cleans script text and finds the functions defined in it. clean_script_text splits the text into
// lines, strips comments through CommentStripper and joins the rest with "\r\n", the separator
// collect_functions searches for. analyse keeps that cleaned text in text_, where extract_call
// reads it later, so analyse has to run first. Positions are byte offsets into the cleaned UTF-8
// text, while line numbers are carried along to match the source. Text that cannot be converted to
// UTF-8 counts as empty.
std::string utf8_text(const String& s) {
  String copy(s);
  copy.select_all();
  const String::EEncoding enc = copy.get_encoding();
  if (enc != String::ENC_UTF8 && enc != String::ENC_ASCII7 && enc != String::ENC_NONE &&
      enc != String::ENC_SYSTEM && !copy.convert(String::ENC_UTF8))
    return std::string();
  if (copy.get_buffer() == nullptr) return std::string();
  return std::string(copy.to_charnz(), copy.nb_bytes());
}

// A negative id means that the text has no name; errors then carry kNoValue in place of a file.
uint32_t name_parameter(const String& text) {
  const int32_t id = text.get_name_id();
  return id < 0 ? Error::kNoValue : static_cast<uint32_t>(id);
}

uint32_t line_value(int64_t line) {
  return line < 0 ? 0u : static_cast<uint32_t>(line);
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result points into the argument's storage and is valid only as long as that is unchanged.
std::string_view trim(std::string_view line) {
  size_t first = 0;
  while (first < line.size() && is_blank(line[first])) ++first;
  size_t last = line.size();
  while (last > first && is_blank(line[last - 1])) --last;
  return line.substr(first, last - first);
}

// Lines of the text with every "\r\n", then every "\r", taken as "\n".
std::vector<std::string> split_lines(const std::string& text) {
  // Starts with one line, so empty text gives one empty line and a final line break adds another:
  // "a\r\nb\r" gives "a", "b" and "".
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

// Position just after the quote closing the string opened at open (a
// backslash escapes the next character); npos when the line ends first.
size_t skip_string(std::string_view text, size_t open) {
  // open must be the index of the quote itself; the other kind of quote inside the string has no
  // effect.
  const char quote = text[open];
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Removes comments line by line. in_comment carries an open block comment from one call of strip
// to the next, so the lines must be passed in order. A failure stays set even if later lines are
// stripped without trouble.
struct CommentStripper {
  Error& owner;
  uint32_t file;
  int32_t line_offset;
  bool in_comment = false;
  size_t opened_at = 0;  // index of the line where the open comment began
  bool failed = false;

  void strip(std::string& line, size_t index) {
    size_t i = 0;
    if (in_comment) {
      const size_t close = line.find("*/");
      if (close == std::string::npos) {
        line.clear();
        return;
      }
      // The remainder of the line after the closing mark is scanned like any other, as it may hold
      // code or open another comment.
      line.erase(0, close + 2);
      in_comment = false;
    }
    while (i < line.size()) {
      const char c = line[i];
      if (c == '"' || c == '\'') {
        const size_t after = skip_string(line, i);
        if (after == std::string::npos) {
          owner.set_error(JavascriptFunctionsAnalyser::kErrStringNotClosed,
                          line_value(int64_t{line_offset} + static_cast<int64_t>(index)), file);
          failed = true;
          return;
        }
        i = after;
      } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
        const size_t close = line.find("*/", i + 2);
        if (close == std::string::npos) {
          line.erase(i);
          in_comment = true;
          opened_at = index;
          return;
        }
        line.erase(i, close + 2 - i);
      } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
        line.erase(i);
        return;
      } else {
        ++i;
      }
    }
  }
};

// The dollar sign is not included: collect_functions admits it separately in function names, while
// extract_call stops at it.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool HtmlParser::clean_script_text(const String& source, int32_t& line_offset, String& out,
                                   Error& owner, bool* in_comment, bool strip_only) {
  // With strip_only the lines keep their blanks and their number, and line_offset is unchanged;
  // without it the lines are trimmed and empty ones dropped at both ends.
  std::vector<std::string> lines = split_lines(utf8_text(source));
  if (!strip_only) {
    for (std::string& line : lines) line = std::string(trim(line));
    size_t first = 0;
    while (first < lines.size() && lines[first].empty()) ++first;
    if (first < lines.size() && lines[first].starts_with("<!--")) ++first;
    // Tells the caller which source line the kept text begins on: with offset 10, two empty lines
    // and a "<!--" line, it becomes 13. This has to precede the stripper, which copies the offset
    // for its error lines.
    line_offset += static_cast<int32_t>(first);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
  }

  const uint32_t file = name_parameter(source);
  CommentStripper stripper{owner, file, line_offset};
  stripper.in_comment = in_comment != nullptr && *in_comment;
  for (size_t i = 0; i < lines.size(); ++i) stripper.strip(lines[i], i);
  // A caller that passes in_comment feeds a script in pieces, and the open state is handed back
  // for the next piece. Without it the text must be complete, so an open comment is an error on
  // the line where it began.
  if (stripper.in_comment) {
    if (in_comment != nullptr) {
      *in_comment = true;
    } else {
      owner.set_error(JavascriptFunctionsAnalyser::kErrCommentNotClosed,
                      line_value(int64_t{line_offset} + static_cast<int64_t>(stripper.opened_at)),
                      file);
      stripper.failed = true;
    }
  } else if (in_comment != nullptr) {
    *in_comment = false;
  }

  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += "\r\n";
    joined += lines[i];
  }
  // The output is filled even after a failure; the return value and the error on owner tell the
  // difference.
  out.empty();
  out.copy(joined.data(), static_cast<uint32_t>(joined.size()), String::ENC_UTF8);
  out.select_all();
  // Passes the source's name on, so that errors found later in the cleaned text still refer to the
  // same file.
  out.set_name_id(source.get_name_id());
  return !stripper.failed;
}

// Clears owner's earlier error state and the functions of the previous run, then collects only if
// the cleaning left owner without an error. The cleaned text remains in text_ in either case.
void JavascriptFunctionsAnalyser::analyse(const String& text, int32_t line_offset, Error& owner) {
  owner.reset_ok();
  functions_.clear();
  int32_t line = line_offset;
  // A failure is an error on owner, which decides below.
  (void)HtmlParser::clean_script_text(text, line, text_, owner, nullptr, false);
  if (owner.is_ok()) collect_functions(line, owner);
}

void JavascriptFunctionsAnalyser::collect_functions(int32_t line_offset, Error& owner) {
  const std::string text = utf8_text(text_);
  const uint32_t file = name_parameter(text_);
  int64_t line = line_offset;
  // Only records the error at the current line; whether collecting stops is decided at each place
  // of use.
  const auto fail = [&](int32_t code) { owner.set_error(code, line_value(line), file); };
  // Skips blanks from p, counting line feeds.
  const auto skip_blanks = [&](size_t& p) {
    while (p < text.size() && is_blank(text[p])) {
      if (text[p] == '\n') ++line;
      ++p;
    }
  };

  size_t pos = 0;
  while (pos < text.size()) {
    // Outside a function: a definition starts here, or the line is skipped.
    if (!(text.compare(pos, 8, "function") == 0 && pos + 8 < text.size() &&
          is_blank(text[pos + 8]))) {
      // Lines were trimmed, so an indented definition is found at the start of its line, whereas
      // "var x = function ()" is skipped with its whole line.
      const size_t next = text.find("\r\n", pos);
      if (next == std::string::npos) return;
      for (size_t k = pos; k < next + 2; ++k)
        if (text[k] == '\n') ++line;
      pos = next + 2;
      continue;
    }
    const size_t start = pos;
    size_t p = pos + 8;
    skip_blanks(p);
    const size_t name_start = p;
    while (p < text.size() && (is_name_char(text[p]) || text[p] == '$')) ++p;
    const std::string name = text.substr(name_start, p - name_start);
    // A name without the prefix ends the collecting; functions recorded before it stay in the
    // list.
    if (!name.starts_with("f_")) {
      fail(kErrPrefixMissing);
      return;
    }
    skip_blanks(p);
    if (p < text.size() && text[p] == '(') {
      const size_t close = text.find(')', p);
      if (close == std::string::npos) {
        fail(kErrArgumentsNotClosed);
        ++p;
      } else {
        // Arguments may span lines, and the line feeds among them are counted to keep later error
        // lines right.
        for (size_t k = p; k < close; ++k)
          if (text[k] == '\n') ++line;
        p = close + 1;
      }
    } else {
      fail(kErrArgumentsNotClosed);
    }
    skip_blanks(p);
    if (p < text.size() && text[p] == '{')
      ++p;
    else
      fail(kErrArgumentsNotClosed);

    // Inside the body: braces counted, strings skipped.
    int64_t depth = 1;
    // The opening brace is already counted in depth: a body with one inner block goes 1, 2, 1, 0,
    // and 0 marks the function's end.
    bool closed = false;
    while (p < text.size()) {
      const char c = text[p];
      if (c == '"' || c == '\'') {
        const size_t after = skip_string(text, p);
        // An unclosed quote uses up the rest of the text, so the function ends in
        // kErrBraceMissing.
        const size_t stop = after == std::string::npos ? text.size() : after;
        for (size_t k = p; k < stop; ++k)
          if (text[k] == '\n') ++line;
        p = stop;
        continue;
      }
      if (c == '\n') ++line;
      ++p;
      if (c == '{') ++depth;
      if (c == '}' && --depth == 0) {
        SFunction function;
        function.name.copy(name.data(), static_cast<uint32_t>(name.size()), String::ENC_UTF8);
        function.name.select_all();
        // The range includes start and excludes end: "function f_a(){}" at the beginning of the
        // text gives 0 and 16.
        function.start = static_cast<uint32_t>(start);
        function.end = static_cast<uint32_t>(p);
        functions_.push_back(std::move(function));
        closed = true;
        break;
      }
    }
    if (!closed) {
      fail(kErrBraceMissing);
      return;
    }
    pos = p;
  }
}

// Reads the method name of the first call in text_ into name. Every dot restarts the name, so for
// "media.play(3)" it restarts at 6 and the parenthesis at 10 ends "play". Until a parenthesis is
// reached name is untouched, so the caller's value serves as the fallback. Errors go to the
// analyser itself, not to the owner given to analyse.
void JavascriptFunctionsAnalyser::extract_call(String& name, int32_t line) {
  const std::string text = utf8_text(text_);
  const uint32_t file = name_parameter(text_);
  size_t name_start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_name_char(c)) continue;
    if (c == '.') {
      if (i + 1 < text.size() && text[i + 1] == '.') return;
      name_start = i + 1;
      continue;
    }
    if (c == '(') {
      // A missing closing parenthesis is recorded, but the name before the opening one is still
      // taken.
      if (text.find(')', i + 1) == std::string::npos)
        set_error(kErrArgumentsNotClosed, line_value(line), file);
      // The result comes back in the encoding name had on entry, or in UTF-8 if it had none.
      const String::EEncoding enc =
          name.get_encoding() == String::ENC_NONE ? String::ENC_UTF8 : name.get_encoding();
      String called;
      called.copy(text.data() + name_start, static_cast<uint32_t>(i - name_start),
                  String::ENC_UTF8);
      if (enc != String::ENC_UTF8) called.convert(enc);
      called.select_all();
      name = called;
      name.select_all();
      return;
    }
    // Other characters, blanks included, end the search: "play (1)" is a bad signature and leaves
    // name as it was.
    set_error(kErrBadSignature, line_value(c == '\n' ? int64_t{line} + 1 : line), file);
    return;
  }
}
