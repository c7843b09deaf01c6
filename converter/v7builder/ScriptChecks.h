// The small analyser of book script functions behind the rewriting of
// media onclick handlers: it cleans a script (HtmlParser::clean_script_text),
// lists the function definitions it holds (each name must begin "f_") and
// reads the name of the function a handler calls.
//
// Messages: the cleaning and the collection report to the error owner
// given to analyse (errors 29001-29005, with the line and the text's file
// parameter); extract_call reports on the analyser's own Error state
// (29005, 29006).
// Thread safety: one thread at a time; no shared state.
#pragma once

#include <cstdint>
#include <vector>

#include "Foundation/Error.h"
#include "Unicode/String.h"

class JavascriptFunctionsAnalyser : public Error {
 public:
  // Message codes of the script checks (errors of the error owner).
  static constexpr int32_t kErrStringNotClosed = 29001;
  static constexpr int32_t kErrBraceMissing = 29002;
  static constexpr int32_t kErrPrefixMissing = 29003;
  static constexpr int32_t kErrCommentNotClosed = 29004;
  static constexpr int32_t kErrArgumentsNotClosed = 29005;
  static constexpr int32_t kErrBadSignature = 29006;

  // One function definition of the cleaned text: its name and the byte
  // positions of the start of "function" and just after its closing brace.
  struct SFunction {
    String name;
    uint32_t start = 0;
    uint32_t end = 0;
  };

  // Clears the owner's error and warning codes, cleans the text in full
  // mode into the analyser's text (errors to the owner) and, when the owner
  // is still without error, collects the functions. line_offset is the
  // script's first line in its file.
  void analyse(const String& text, int32_t line_offset, Error& owner);
  // Lists the definitions of the cleaned text (see the .cpp for the
  // grammar). A name without the "f_" prefix (29003) ends the collection;
  // a body left open at the end is 29002; an argument list without its ")"
  // or a missing "{" is 29005, after which the body is read all the same.
  void collect_functions(int32_t line_offset, Error& owner);
  // Reads the called name from the start of the cleaned text: "a.b.f(..."
  // gives "f". name is left as it was when a second "." follows a ".",
  // at the end of the text, or at a character that cannot stand in a call
  // (29006: at line + 1 for a line feed, at line otherwise). A "(" without
  // a ")" after it still gives the name, with 29005.
  void extract_call(String& name, int32_t line);

  // The cleaned text (UTF-8, lines joined with "\r\n").
  const String& get_text() const { return text_; }
  const std::vector<SFunction>& get_functions() const { return functions_; }

 private:
  String text_;
  std::vector<SFunction> functions_;
};
