// The path requests of the make engine: the small part of the XSL request
// language that the engine's requests and package queries use, with XML
// names (the framework's request names exclude "-", which the package's
// names such as "plugin-id" and "media-type" hold).
//
//   request    alternative ("|" alternative)*
//   alternative ["/"] step ("/" step)*       "/" first: from the document root
//   step       name predicate* | "*" predicate* | "@" name | "@*"
//   predicate  "[" test (("and" | "or") test)* "]"   (left to right)
//   test       "@" name ["=" quoted] | "@*"
// Names hold letters, digits, "_", "-", ".", ":" and bytes from 0x80; they
// compare without regard to ASCII letter case. Results are node indexes in
// document order without repeats.
//
// Failure: compile answers false for a text outside the language; a request
// that did not compile finds nothing.
// Thread safety: a compiled request is read-only while it runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Unicode/String.h"

class XmlParser;

class MakeRequest {
 public:
  bool compile(const String& text);
  bool is_compiled() const { return compiled_; }
  // Runs from context (ignored by absolute alternatives) over document.
  void run(const XmlParser& document, uint32_t context, std::vector<uint32_t>& out) const;

  // Deepest step path and most alternatives, tests per predicate.
  static constexpr size_t kMaxParts = 64;

 private:
  struct Test {
    std::string attribute;  // lower case; empty: any attribute
    bool has_value = false;
    std::string value;
    bool or_before = false;  // joined to the previous test by "or"
  };
  struct Step {
    enum Kind { kElement, kAnyElement, kAttribute, kAnyAttribute } kind = kElement;
    std::string name;  // lower case
    std::vector<std::vector<Test>> predicates;
  };
  struct Alternative {
    bool absolute = false;
    std::vector<Step> steps;
  };

  bool passes(const XmlParser& document, uint32_t node, const std::vector<Test>& tests) const;

  bool compiled_ = false;
  std::vector<Alternative> alternatives_;
};
