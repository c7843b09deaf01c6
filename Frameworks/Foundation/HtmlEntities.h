// The named character entities of HTML 4.01, plus "apos".
//
// kgHTMLEntitiesDesc holds 254 entries indexed by EHTMLEntity: entry 0 is
// "no entity" (code point 0); entries 1 to 253 hold the entities in
// ascending order of code point. The entity word tree (f_find_html_entity in
// TernaryTree.h) maps a name to its index.
//
// Thread safety: the table is constant; every function may be called from
// any thread.
#pragma once

#include <cstdint>

class StrDescriptor;

// Index into kgHTMLEntitiesDesc; 0 = no entity. Values 1 to 253 follow the
// table; a few that callers name are listed.
enum EHTMLEntity : uint16_t {
  HTML_ENTITY_NONE = 0,
  HTML_ENTITY_QUOT = 1,
  HTML_ENTITY_AMP = 2,
  HTML_ENTITY_APOS = 3,
  HTML_ENTITY_LT = 4,
  HTML_ENTITY_GT = 5,
  HTML_ENTITY_NBSP = 6,
  HTML_ENTITY_SHY = 19,
  HTML_ENTITY_LAST = 253,
};

struct SHTMLEntityDesc {
  const char* name;     // entity name, case-sensitive ("" for entry 0)
  uint16_t code_point;  // the character it stands for
};

inline constexpr uint16_t kHTMLEntityCount = 254;  // entries, entry 0 included
extern const SHTMLEntityDesc kgHTMLEntitiesDesc[kHTMLEntityCount];

// Code point of an entry. An index above 253 is a caller error: it asserts
// in debug builds and gives 0 otherwise.
uint16_t f_get_entity_unicode(EHTMLEntity entity);

// The entry whose code point is c, or HTML_ENTITY_NONE (also for c = 0).
EHTMLEntity f_find_unicode_entity(uint16_t c);

// Empties out and appends the UTF-8 form of the entry's code point. Returns
// false, out left empty, for entry 0, an index above 253 (a caller error,
// asserted in debug builds) or when memory runs out.
bool f_get_entity_text(EHTMLEntity entity, StrDescriptor& out);
