// The TOC levels of a make step: which elements of a document make the
// entries of each depth of a table of contents.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

class XmlParser;

class XOPFParser {
 public:
  // One depth: an element matches when (tag is empty or is its name) and
  // (attribute is empty or the element has it and (value is empty or is its
  // value)); ASCII case ignored.
  struct STocLevel {
    String tag;
    String attribute;
    String value;
  };

  // Reads the "level" element children of the step: entry depth - 1 takes
  // the level's "tag", "attribute" and "value" (a later level of the same
  // depth overwrites; a depth missing, 0 or not a number is skipped; depths
  // no level names stay empty). Depths above kMaxDepth are skipped. True.
  static bool read_toc_levels(const XmlParser& document, uint32_t process,
                              CombStorage<STocLevel>& levels);
  static bool level_matches(const STocLevel& level, const XmlParser& document, uint32_t element);

  // Deepest level read (a hostile depth must not size the table).
  static constexpr int32_t kMaxDepth = 64;
};
