// QLVJavaScript's compile entry points and parse-error reporting.
#include <cstring>

#include "Foundation/Error.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"
#include "TavoFormat/ScriptCompiler.h"
#include "Unicode/String.h"

extern const char* const kgParsingErrorMessages[kParsingErrorMessageCount] = {
    "No Error",
    "Error: Not enough memory",
    "Error: Unexpected token found: ",
    "Error: Unexpected token, expected token was: ",
    "Error: New line encountered inside a string",
    "Error: Labelled statement not found",
    "Error: Cannot use 'return' out of a function",
    "Error: Declaration error",
    "Error: Premature end of text (current syntactic rule cannot end there)",
    "Error: Token does not correspond to any possible token in language",
    "Error: Number too large or precision problem",
    "Internal error: Bad rule specification",
    "Internal error: Bad rule step",
    "Internal error: Not yet implemented",
    "",
    "",
};

QLVJavaScript::QLVJavaScript() = default;
QLVJavaScript::~QLVJavaScript() = default;

bool QLVJavaScript::parse_text(EBookBase* book, uint32_t flow, uint32_t start, uint32_t end,
                               QLVInterpretText& out, ParseError& error,
                               const StrDescriptor* function_name, const StrDescriptor* parameters,
                               uint32_t parameter_count) {
  ScriptCompiler compiler(out, error);
  return compiler.compile(book, flow, start, end, function_name, parameters, parameter_count);
}

bool QLVJavaScript::parse_text(const StrDescriptor& source, QLVInterpretText& out,
                               ParseError& error, const StrDescriptor* function_name,
                               const StrDescriptor* parameters, uint32_t parameter_count) {
  EBookInMemory book;
  if (!source.is_empty() && !book.open(source)) {
    error = ParseError();
    error.code = ParseError::PE_MEMORY;
    return false;
  }
  return parse_text(&book, 0, 0, source.get_length(), out, error, function_name, parameters,
                    parameter_count);
}

bool QLVJavaScript::parse_error_message(const ParseError& error, StrDescriptor& out) {
  out.empty();
  const char* text = error.code >= 0 && error.code < static_cast<int32_t>(kParsingErrorMessageCount)
                         ? kgParsingErrorMessages[error.code]
                         : "";
  bool ok = out.concat(reinterpret_cast<const unsigned char*>(text),
                       static_cast<uint32_t>(std::strlen(text))) &&
            out.concat(error.token);
  if (ok && error.column != -1) {
    static const unsigned char kAt[] = "\r\nat position: ";
    ok = out.concat(kAt, sizeof kAt - 1) && out.cat_signed_num(error.column) &&
         out.concat(reinterpret_cast<const unsigned char*>("\r\n"), 2);
  }
  return ok;
}

void QLVJavaScript::report_parse_error(const ParseError& error, uint32_t where, Error& target) {
  StrDescriptor message;
  int name = -1;
  if (parse_error_message(error, message)) {
    String text;
    if (message.store_to(text)) name = Error::register_name(text, Error::PERSIST_SHORT);
  }
  target.set_warning(kParseWarning, error.line, where, static_cast<uint32_t>(name));
}
