// Keyword ternary search trees.
//
// The readers of book markup recognise tag names, attribute names, attribute
// keywords and entity names by walking a constant ternary search tree byte
// by byte, without building strings, also while the bytes still arrive in
// pieces. All nodes of one tree lie in one array; links are counts of nodes:
// low and equal children lie after their parent, high children before it.
// A tree is entered at its root node, which need not be the first node.
//
// Node layout (STernaryNode, 10 bytes, little-endian):
//   offset size type    meaning
//   0      1    uint8   character compared at this node (unsigned)
//   1      1    uint8   reserved, 0
//   2      2    uint16  low link: nodes forward to the subtree of smaller
//                       characters; 0 = none
//   4      2    uint16  equal link: nodes forward to the subtree of the next
//                       character of words that go on through this node;
//                       0 = none
//   6      2    uint16  high link: nodes backward to the subtree of greater
//                       characters; 0 = none
//   8      2    uint16  value: id of the word that ends here; 0 = none
//
// The built-in trees (KeywordTrees.cpp) are constant data:
//   kgHTMLTagProps      tag names, attribute names and a few other markup
//                       words, upper case, ids 1-209 (converter: 1-213);
//   kgHTMLEntities      the entity names of HtmlEntities.h, case-sensitive,
//                       each with its EHTMLEntity as id;
//   kgHTMLAttrKeywords  attribute keywords, upper case, EHTMLAttrKeyword ids.
//
// Every function reads constant data only and may be called from any thread.
// A length of 0 always gives false (or 0) without touching the outputs.
// Callers guarantee that bytes holds length readable bytes.
#pragma once

#include <cstdint>

#include "Foundation/HtmlEntities.h"

struct STernaryNode {
  uint8_t character;
  uint8_t reserved;
  uint16_t low;
  uint16_t equal;
  uint16_t high;
  uint16_t value;
};
static_assert(sizeof(STernaryNode) == 10, "ternary nodes are 10 bytes");

// Attribute keywords (ids of kgHTMLAttrKeywords). Two spellings share 42;
// 43 is unused.
enum EHTMLAttrKeyword : uint16_t {
  HTML_KW_NONE = 0,
  HTML_KW_BLACK = 1,
  HTML_KW_SILVER = 2,
  HTML_KW_GRAY = 3,
  HTML_KW_WHITE = 4,
  HTML_KW_MAROON = 5,
  HTML_KW_RED = 6,
  HTML_KW_PURPLE = 7,
  HTML_KW_FUCHSIA = 8,
  HTML_KW_GREEN = 9,
  HTML_KW_LIME = 10,
  HTML_KW_OLIVE = 11,
  HTML_KW_YELLOW = 12,
  HTML_KW_NAVY = 13,
  HTML_KW_BLUE = 14,
  HTML_KW_TEAL = 15,
  HTML_KW_AQUA = 16,
  HTML_KW_LEFT = 17,
  HTML_KW_CENTER = 18,
  HTML_KW_RIGHT = 19,
  HTML_KW_JUSTIFY = 20,
  HTML_KW_CHAR = 21,
  HTML_KW_POETRY = 22,
  HTML_KW_TOP = 23,
  HTML_KW_MIDDLE = 24,
  HTML_KW_BOTTOM = 25,
  HTML_KW_BASELINE = 26,
  HTML_KW_ABSMIDDLE = 27,
  HTML_KW_ABSBOTTOM = 28,
  HTML_KW_TEXTTOP = 29,
  HTML_KW_TEXT = 30,
  HTML_KW_PASSWORD = 31,
  HTML_KW_CHECKBOX = 32,
  HTML_KW_RADIO = 33,
  HTML_KW_SUBMIT = 34,
  HTML_KW_IMAGE = 35,
  HTML_KW_RESET = 36,
  HTML_KW_BUTTON = 37,
  HTML_KW_HIDDEN = 38,
  HTML_KW_FILE = 39,
  HTML_KW_XML = 40,
  HTML_KW_MULTIPART_FORM_DATA = 41,
  HTML_KW_X_WWW_FORM_URLENCODED = 42,  // also APPLICATION/X-WWW-FORM-URLENCODED
  HTML_KW_GET = 44,
  HTML_KW_POST = 45,
  HTML_KW_CIRCLE = 46,
  HTML_KW_RECT = 47,
  HTML_KW_POLY = 48,
  HTML_KW_DEFAULT = 49,
  HTML_KW_YES = 50,
  HTML_KW_NO = 51,
  HTML_KW_HIRA = 52,
  HTML_KW_KATA = 53,
  HTML_KW_LATN = 54,
  HTML_KW_HANG = 55,
};

// The built-in trees and their node counts.
extern const STernaryNode kgHTMLTagProps[];
extern const uint16_t kgHTMLTagPropsCount;
extern const STernaryNode kgHTMLEntities[];
extern const uint16_t kgHTMLEntitiesCount;
extern const STernaryNode kgHTMLAttrKeywords[];
extern const uint16_t kgHTMLAttrKeywordsCount;

// Root nodes of the built-in trees; starting points of incremental walks.
const STernaryNode* f_HTMLTagPropsRootNode();
const STernaryNode* f_HTMLEntitiesRootNode();
const STernaryNode* f_HTMLAttrKeywordsRootNode();

// Exact lookup of bytes[0..length) in the tree at root. Found: the word's id
// is written to id and the result is true. When the whole input matches but
// no word ends there, 0 is written and the result is false; when the input
// leaves the tree, the result is false and id is not written.
bool f_search_ternary_tree(const unsigned char* bytes, uint32_t length, const STernaryNode* root,
                           uint16_t& id);
// The same, with every input byte a-z compared as A-Z (other bytes as they
// are); for trees whose words are stored in upper case.
bool f_search_up_ternary_tree(const unsigned char* bytes, uint32_t length, const STernaryNode* root,
                              uint16_t& id);

// Case-sensitive lookup in kgHTMLEntities ("amp" is found, "AMP" is not).
bool f_find_html_entity(const unsigned char* bytes, uint32_t length, EHTMLEntity& entity);
// Case-folded lookup in kgHTMLTagProps.
bool f_find_html_word(const unsigned char* bytes, uint32_t length, uint16_t& id);
// Case-folded lookup in kgHTMLAttrKeywords; keyword is written only when a
// word is found.
bool f_find_html_keyword(const unsigned char* bytes, uint32_t length, EHTMLAttrKeyword& keyword);

// Incremental exact walk over one more piece of a word. node is the caller's
// walk state: set it to a root before the first piece and keep it between
// calls.
//   - The piece was consumed: the result is false, id receives the value of
//     the text so far (0 when it is not a word) and node moves on so that a
//     further call continues the word. When no word goes on past the text
//     so far, node becomes null.
//   - The text so far leaves the tree: the result is true with id 0 (no word
//     starts with it); node stays at the last node reached. A null node
//     gives this result too.
bool f_follow_ternary_tree(const unsigned char* bytes, uint32_t length, const STernaryNode*& node,
                           uint16_t& id);
// The same with every input byte a-z compared as A-Z.
bool f_follow_up_ternary_tree(const unsigned char* bytes, uint32_t length,
                              const STernaryNode*& node, uint16_t& id);
