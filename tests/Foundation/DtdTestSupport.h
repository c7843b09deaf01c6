// Helpers of the DTD tests: parse markup with a DTD attached and describe
// the repaired tree and the repair events.
//
// Events are written "w18:tr e33:i" (kind, reader code, element or tag
// name), in the order reported. The reader variant catches them with a
// handler; the converter variant reports through its own pipes, so there
// only the last warning and error codes kept by the parser are compared
// (mapped to the converter's numbers).
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Foundation/DTD.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "Unicode/ErrorHandler.h"
#include "XmlParseTestSupport.h"

namespace dtdtest {

#ifndef FRAMEWORK_CONVERTER
class EventCatcher : public ErrorHandler {
 public:
  EventCatcher() : ErrorHandler(false, 0) {}
  void write_error(int32_t code, uint32_t, uint32_t, uint32_t c, const String*,
                   const String*) override {
    add('e', code, c);
  }
  void write_warning(int32_t code, uint32_t, uint32_t, uint32_t c, const String*,
                     const String*) override {
    add('w', code, c);
  }
  std::string events;

 private:
  void add(char kind, int32_t code, uint32_t id) {
    const char* name = get_name(id);
    if (!events.empty()) events += ' ';
    events += kind + std::to_string(code) + ":" + (name ? name : "?");
  }
};
#endif

struct Outcome {
  std::string tree;
  std::string events;  // reader variant only
  int32_t warning = 0;
  int32_t error = 0;
};

// Parses markup (UTF-8, full mode) with dtd attached.
inline Outcome parse_with(DTD& dtd, const char* markup) {
  XmlParser parser;
  parser.set_dtd(&dtd);
  ParsedString text;
  Outcome out;
#ifndef FRAMEWORK_CONVERTER
  // One handler for every parse: elements keep the name ids it gave them.
  static EventCatcher catcher;
  catcher.events.clear();
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&catcher);
#endif
  xmltest::parse_utf8(parser, text, markup, XmlParser::PARSE_XML);
#ifndef FRAMEWORK_CONVERTER
  f_set_error_handler(previous);
  out.events = catcher.events;
#endif
  out.tree = xmltest::describe(parser);
  out.warning = parser.get_warning();
  out.error = parser.get_error();
  return out;
}

// The code a reader event code has in this variant.
inline int32_t variant_code(char kind, int32_t code) {
#ifdef FRAMEWORK_CONVERTER
  if (kind == 'w') return code == 18 ? 4001 : 4002;
  return 5001 + (code - 33);
#else
  (void)kind;
  return code;
#endif
}

// Compares events: the whole list in the reader, the last warning and error
// codes in the converter.
inline void expect_events(const Outcome& got, const std::string& expected,
                          const std::string& context) {
#ifndef FRAMEWORK_CONVERTER
  EXPECT_EQ(got.events, expected) << context;
#endif
  int32_t warning = 0;
  int32_t error = 0;
  std::istringstream in(expected);
  for (std::string token; in >> token;) {
    const int32_t code = std::stoi(token.substr(1));
    (token[0] == 'w' ? warning : error) = variant_code(token[0], code);
  }
  EXPECT_EQ(got.warning, warning) << context;
  EXPECT_EQ(got.error, error) << context;
}

}  // namespace dtdtest
