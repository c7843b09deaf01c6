// The book parser interface's own operations.
#include "TavoFormat/EBookParser.h"

#include <cstring>
#include <new>

#include "Foundation/Memory.h"
#include "TavoFormat/EBookBase.h"

EBookParser::~EBookParser() = default;

void EBookParser::tweak_position(int32_t) {}

// Start tags with the same code raise the depth and closing ones lower it, so nested tags of that
// kind are skipped too; empty ones do not count. Afterwards the matching end tag is still the
// current entity.
int32_t EBookParser::junk_tag_content() {
  bool closing = false;
  bool empty = false;
  if (get_cur_entity() != ENTITY_TAG) return 1;
  const uint32_t code = get_tag(closing, empty);
  if (closing || empty) return 1;
  uint32_t depth = 1;
  while (depth > 0) {
    const int32_t kind = get_next_entity();
    if (kind == ENTITY_NONE) return 0;
    if (kind != ENTITY_TAG || get_tag(closing, empty) != code || empty) continue;
    depth = closing ? depth - 1 : depth + 1;
  }
  return 1;
}

IQLVAspEnvironment::~IQLVAspEnvironment() = default;
