/*
 * Turns a path request into alternatives, steps and predicate tests, then walks a parsed document
 * with them. compile reads the text from left to right through one Reader cursor and stores names
 * in lower case, so that run has only the document's names left to fold. run carries a set of node
 * indexes from step to step, asks passes about the predicates of a matching child, and merges the
 * alternatives at the end. Attributes are child nodes of their element here, so element and
 * attribute steps share one child loop.
 */
#include "converter/driver/MakeRequest.h"

#include <algorithm>

#include "Foundation/XmlParser.h"
#include "converter/driver/XmlMakeText.h"

namespace {

bool is_name_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':' || c >= 0x80;
}

// A cursor over the request text.
struct Reader {
  const std::string& s;
  size_t pos = 0;

  void skip_blanks() {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\r' || s[pos] == '\n'))
      ++pos;
  }
  // Blanks before c are used up even when c is not there, which lets blanks stand between the
  // tokens of a request.
  bool take(char c) {
    skip_blanks();
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // An empty answer means that no name begins here; compile turns it into a failure.
  std::string name() {
    skip_blanks();
    const size_t start = pos;
    // A name does not begin with "-" or ".".
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '.')) return {};
    while (pos < s.size() && is_name_char(static_cast<unsigned char>(s[pos]))) ++pos;
    return s.substr(start, pos - start);
  }
  bool quoted(std::string& out) {
    skip_blanks();
    // There is no escape: the text ends at the next quote of the kind that opened it, so 'a"b'
    // gives a"b.
    if (pos >= s.size() || (s[pos] != '\'' && s[pos] != '"')) return false;
    const char quote = s[pos++];
    const size_t end = s.find(quote, pos);
    if (end == std::string::npos) return false;
    out = s.substr(pos, end - pos);
    pos = end + 1;
    return true;
  }
  bool at_end() {
    skip_blanks();
    return pos >= s.size();
  }
};

// lowered must be in lower case already; just the document's name is folded here.
bool same_name(const String& name, const std::string& lowered) {
  return xmlmake_text::lower(xmlmake_text::utf8(name)) == lowered;
}

}  // namespace

bool MakeRequest::compile(const String& text) {
  // Cleared first, so that each early return below leaves the request uncompiled, whatever
  // alternatives_ holds by then.
  compiled_ = false;
  alternatives_.clear();
  const std::string source = xmlmake_text::utf8(text);
  Reader r{source};
  do {
    if (alternatives_.size() >= kMaxParts) return false;
    Alternative alternative;
    alternative.absolute = r.take('/');
    do {
      if (alternative.steps.size() >= kMaxParts) return false;
      Step step;
      if (r.take('@')) {
        if (r.take('*')) {
          step.kind = Step::kAnyAttribute;
        } else {
          step.kind = Step::kAttribute;
          step.name = xmlmake_text::lower(r.name());
          if (step.name.empty()) return false;
        }
      } else {
        if (r.take('*')) {
          step.kind = Step::kAnyElement;
        } else {
          step.name = xmlmake_text::lower(r.name());
          if (step.name.empty()) return false;
        }
        while (r.take('[')) {
          std::vector<Test> tests;
          do {
            if (tests.size() >= kMaxParts) return false;
            Test test;
            // The loop condition has already seen "and" or "or" at pos, so what is not "or" is
            // "and" and takes 3 characters. The first test has no joining word.
            if (!tests.empty()) test.or_before = r.s.compare(r.pos, 2, "or") == 0;
            if (!tests.empty()) r.pos += test.or_before ? 2 : 3;
            if (!r.take('@')) return false;
            if (!r.take('*')) {
              test.attribute = xmlmake_text::lower(r.name());
              if (test.attribute.empty()) return false;
            }
            if (r.take('=')) {
              test.has_value = true;
              if (!r.quoted(test.value)) return false;
            }
            tests.push_back(test);
            r.skip_blanks();
          } while (r.s.compare(r.pos, 3, "and") == 0 || r.s.compare(r.pos, 2, "or") == 0);
          if (!r.take(']')) return false;
          step.predicates.push_back(tests);
        }
      }
      const bool attribute = step.kind == Step::kAttribute || step.kind == Step::kAnyAttribute;
      alternative.steps.push_back(step);
      // Nothing follows an attribute.
      if (attribute) break;
    } while (r.take('/'));
    alternatives_.push_back(alternative);
  } while (r.take('|'));
  // Text left over fails the request: in "a/@id/b" the loop ends after @id, "/b" is not a "|", and
  // at_end answers false.
  compiled_ = r.at_end();
  if (!compiled_) alternatives_.clear();
  return compiled_;
}

bool MakeRequest::passes(const XmlParser& document, uint32_t node,
                         const std::vector<Test>& tests) const {
  bool result = false;
  for (size_t i = 0; i < tests.size(); ++i) {
    const Test& test = tests[i];
    bool ok = false;
    const XmlNode& element = document.get_node(node);
    // The first attribute that satisfies the test ends the search. With "@*" and a value, any
    // attribute of the element may hold that value.
    for (uint32_t c = 0; c < element.nb_children() && !ok; ++c) {
      const XmlNode& attribute = document.get_node(element.child(c));
      if (!attribute.is_attribute()) continue;
      if (!test.attribute.empty() && !same_name(attribute.attr_name, test.attribute)) continue;
      if (!test.has_value) {
        ok = true;
      } else {
        String value;
        document.find_attribute(node, attribute.attr_name, value, true);
        ok = xmlmake_text::utf8(value) == test.value;
      }
    }
    // "and" does not bind tighter than "or": [@a or @b and @c] is worked out as (a or b) and c.
    result = i == 0 ? ok : (test.or_before ? (result || ok) : (result && ok));
  }
  return result;
}

void MakeRequest::run(const XmlParser& document, uint32_t context,
                      std::vector<uint32_t>& out) const {
  out.clear();
  if (!compiled_) return;
  for (const Alternative& alternative : alternatives_) {
    // Node 0 is the document root. A step tests the children of the current nodes, so "/package"
    // finds a package element directly below the root.
    std::vector<uint32_t> current{alternative.absolute ? 0u : context};
    for (const Step& step : alternative.steps) {
      std::vector<uint32_t> next;
      for (const uint32_t node : current) {
        if (node >= document.nb_nodes()) continue;
        const XmlNode& parent = document.get_node(node);
        for (uint32_t c = 0; c < parent.nb_children(); ++c) {
          const uint32_t child = parent.child(c);
          const XmlNode& n = document.get_node(child);
          bool match = false;
          switch (step.kind) {
            case Step::kElement:
              match = n.is_element() && same_name(n.text, step.name);
              break;
            case Step::kAnyElement:
              match = n.is_element();
              break;
            case Step::kAttribute:
              match = n.is_attribute() && same_name(n.attr_name, step.name);
              break;
            case Step::kAnyAttribute:
              match = n.is_attribute();
              break;
          }
          for (size_t p = 0; match && p < step.predicates.size(); ++p)
            match = passes(document, child, step.predicates[p]);
          if (match) next.push_back(child);
        }
      }
      current.swap(next);
    }
    out.insert(out.end(), current.begin(), current.end());
  }
  // Two alternatives can find the same node, as in "a|*". Sorting puts equal indexes side by side,
  // which unique needs, and restores document order across the alternatives.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}
