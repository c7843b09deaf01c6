#include "converter/css/HtmlWordTree.h"

#include <cstddef>

#include "converter/css/HtmlWordTreeTable.h"

namespace {

uint8_t fold(uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 32) : byte;
}

}  // namespace

void f_HTMLWordsRootNode(HtmlWordRef& node) {
  node = &kHtmlWordNodes[kHtmlWordRoot];
}

bool f_follow_up_word_tree(HtmlWordRef& node, const uint8_t* text, uint32_t length, uint32_t& id) {
  if (length == 0 || text == nullptr || node == nullptr) return false;
  const HtmlWordNode* const first = kHtmlWordNodes;
  const HtmlWordNode* const last = kHtmlWordNodes + kHtmlWordNodeCount;
  // A reference outside the table ends the walk.
  if (node < first || node >= last) return false;
  uint32_t i = 0;
  uint8_t byte = fold(text[0]);
  for (;;) {
    const ptrdiff_t at = node - first;
    if (byte < node->character) {
      if (node->lower == 0 || at + node->lower >= last - first) return false;
      node += node->lower;
    } else if (byte > node->character) {
      if (node->higher == 0 || node->higher > at) return false;
      node -= node->higher;
    } else {
      if (i + 1 == length) {
        if (node->value == 0) return false;
        id = node->value;
        return true;
      }
      if (node->equal == 0 || at + node->equal >= last - first) return false;
      node += node->equal;
      byte = fold(text[++i]);
    }
  }
}
