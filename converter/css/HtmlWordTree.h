// The built-in word tree of the 326 tag and attribute names that the HTML
// cleaner knows: a constant ternary search tree in which a name, with a-z
// folded to A-Z, gives its id 1 to 326, and any other text no match.
//
// Thread safety: the table is constant; references are the caller's.
#pragma once

#include <cstdint>

// One node of the constant table. Links count nodes relative to the node
// itself: lower and equal forward, higher backward; 0 ends the walk.
struct HtmlWordNode {
  uint8_t character;
  uint16_t lower;
  uint16_t equal;
  uint16_t higher;
  // Id of the word ending here; 0 when none does.
  uint16_t value;
};

// A reference into the tree; null when cleared.
using HtmlWordRef = const HtmlWordNode*;

// Clears the reference.
inline void f_init_ternary_node(HtmlWordRef& node) {
  node = nullptr;
}
// Sets the reference to the root of the tree.
void f_HTMLWordsRootNode(HtmlWordRef& node);
// Walks from node (moved along) over the text's bytes; true with id when
// the whole text is a word, false otherwise.
bool f_follow_up_word_tree(HtmlWordRef& node, const uint8_t* text, uint32_t length, uint32_t& id);
