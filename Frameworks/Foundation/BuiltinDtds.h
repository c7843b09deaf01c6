// The two ready-made DTDs of the markup parser: HTMLDTD, a model of HTML 4
// (transitional, with frames) that repairs the loose HTML of book sources,
// and QuillstaveDTD, the same model with the book format's own tags.
//
// Both are built like any DTD: construct (implied-parents flag), build()
// once, attach. Their elements, entities and content come from constant
// tables (BuiltinDtds.cpp). Ownership, failure and threads as DTD.
#pragma once

#include <cstdint>

#include "Foundation/DTD.h"

// Flags of an element in the tables.
inline constexpr uint8_t kDtdImplicit = 1;
inline constexpr uint8_t kDtdEndOptional = 2;
inline constexpr uint8_t kDtdEmpty = 4;

// What a table entry points to: an element of the same table (the book
// table's own), an element of the HTML table, an entity (by EEntity), or one
// of the DTD's two character-data elements.
enum EDtdRefKind : uint8_t {
  DTD_REF_ELEMENT = 0,
  DTD_REF_HTML = 1,
  DTD_REF_ENTITY = 2,
  DTD_REF_CDATA = 3,
  DTD_REF_PCDATA = 4,
};

struct SDtdElementInit {
  const char* name;
  uint8_t flags;
};

// A content entry of element (a position in its element table).
struct SDtdContentInit {
  uint16_t element;
  EDtdRefKind kind;
  uint16_t target;
  DTDCardinality cardinality;
};

// A member of entity: elements first, then sub-entities, in table order.
struct SDtdMemberInit {
  uint16_t entity;
  EDtdRefKind kind;
  uint16_t target;
};

inline constexpr uint32_t kHtmlDtdElementCount = 91;
inline constexpr uint32_t kBookDtdElementCount = 11;
extern const SDtdElementInit kgHtmlDtdElements[kHtmlDtdElementCount];
extern const SDtdContentInit kgHtmlDtdContent[];
extern const uint32_t kHtmlDtdContentCount;
extern const SDtdMemberInit kgHtmlDtdMembers[];
extern const uint32_t kHtmlDtdMemberCount;
extern const SDtdElementInit kgBookDtdElements[kBookDtdElementCount];
extern const SDtdContentInit kgBookDtdContent[];
extern const uint32_t kBookDtdContentCount;
extern const SDtdMemberInit kgBookDtdMembers[];
extern const uint32_t kBookDtdMemberCount;

class HTMLDTD : public DTD {
 public:
  // The entities, in creation order.
  enum EEntity : uint32_t {
    ENT_HEAD_MISC,
    ENT_HEADING,
    ENT_LIST,
    ENT_PREFORMATTED,
    ENT_FONTSTYLE,
    ENT_PHRASE,
    ENT_SPECIAL,
    ENT_FORMCTRL,
    ENT_INLINE,
    ENT_BLOCK,
    ENT_FLOW,
    ENT_PRE_EXCLUSION,
    ENT_HEAD_CONTENT,
    ENT_HTML_CONTENT,
    kEntityCount
  };

  // The DTD constructor, then the fourteen entities; the elements are made
  // by build.
  explicit HTMLDTD(bool implied_parents);

  // Creates the HTML elements, fills entities and content, builds the
  // model, then sets a few implicit parents, the levels and the two
  // ignored cells (a div directly in table or tr is dropped).
  void build() override;
  // A form start tag closes only end-optional elements below level 2; an
  // end-optional element always yields; otherwise an element yields to a
  // higher level (strict) or to its own level or higher (end tags).
  bool can_close(const DTDElement* open, const DTDElement* incoming, bool strict) const override;

  DTDEntity* get_entity(EEntity which) const { return entity_list_[which]; }

 protected:
  DTDEntity* entity_list_[kEntityCount] = {};

 private:
  const DTDElement* form_ = nullptr;
  const DTDElement* table_ = nullptr;
};

class QuillstaveDTD : public HTMLDTD {
 public:
  // The HTMLDTD constructor, then the book format's elements (indexes 2 to
  // 12), their content and their entity membership.
  explicit QuillstaveDTD(bool implied_parents);
};
