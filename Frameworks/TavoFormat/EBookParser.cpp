// The book parser interface's own operations and the link objects.
#include "TavoFormat/EBookParser.h"

#include <cstring>
#include <new>

#include "Foundation/Memory.h"
#include "TavoFormat/EBookBase.h"

LinkObj::~LinkObj() {
  f_free(bytes);
}

void LinkObj::release() {
  if (--use_count <= 0) delete this;
}

EBookParser::~EBookParser() = default;

void EBookParser::tweak_position(int32_t) {}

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

void f_compute_new_link_object(TagDescriber& parser, LinkObj*& link) {
  link = nullptr;
  uint32_t position = 0;
  StrDescriptor href;
  const bool numeric = parser.get_attr_value(ATTR_FILEPOS, position);
  if (!numeric && !parser.get_attr_value(ATTR_HREF, href)) return;
  if (!numeric && href.is_empty()) return;
  link = new (std::nothrow) LinkObj();
  if (!link) return;
  if (numeric) {
    link->kind = 3;
    link->position = static_cast<int32_t>(position);
  } else {
    link->kind = 1;
    link->texts[0] = href;
  }
}

IQLVAspEnvironment::~IQLVAspEnvironment() = default;
