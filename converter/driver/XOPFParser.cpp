/*
 * Turns the "level" children of a make step into a table indexed by depth, then tests document
 * elements against single entries of that table. Both functions are static, keep no state and
 * address nodes by number in a parsed document, so a table read once can serve for matching any
 * number of elements.
 */
#include "converter/driver/XOPFParser.h"

#include <cstdlib>

#include "Foundation/XmlParser.h"
#include "converter/driver/XmlMakeText.h"

using xmlmake_text::same;
using xmlmake_text::utf8;

namespace {

String attribute_of(const XmlParser& document, uint32_t node, const char* name) {
  String value;
  document.find_attribute(node, String(name, String::ENC_UTF8), value, true);
  value.select_all();
  return value;
}

}  // namespace

bool XOPFParser::read_toc_levels(const XmlParser& document, uint32_t process,
                                 CombStorage<STocLevel>& levels) {
  const XmlNode& step = document.get_node(process);
  for (uint32_t i = 0; i < step.nb_children(); ++i) {
    const uint32_t child = step.child(i);
    const XmlNode& node = document.get_node(child);
    if (!node.is_element() || !same(node.text, "level")) continue;
    const std::string text = utf8(attribute_of(document, child, "depth"));
    char* end = nullptr;
    const long depth = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "3" passes, "3a" stops at the "a" and is skipped, and so
    // are "0" and "65".
    if (text.empty() || end == text.c_str() || *end != '\0' || depth <= 0 || depth > kMaxDepth)
      continue;
    // Fills the gap below a deeper level: with an empty table, depth 3 appends three blank entries
    // and then fills index 2.
    while (levels.get_count() < static_cast<uint32_t>(depth)) {
      STocLevel* level = levels.new_top();
      if (level == nullptr) return true;
      *level = STocLevel();
    }
    STocLevel& level = levels[static_cast<uint32_t>(depth - 1)];
    level.tag = attribute_of(document, child, "tag");
    level.attribute = attribute_of(document, child, "attribute");
    level.value = attribute_of(document, child, "value");
  }
  return true;
}

// A level's value counts only when its attribute is named. An entry with all three fields empty,
// such as one that fills a gap, matches every element.
bool XOPFParser::level_matches(const STocLevel& level, const XmlParser& document,
                               uint32_t element) {
  if (!level.tag.is_empty() && !same(level.tag, document.get_node(element).text)) return false;
  if (level.attribute.is_empty()) return true;
  String value;
  if (!document.find_attribute(element, level.attribute, value, true)) return false;
  return level.value.is_empty() || same(level.value, value);
}
