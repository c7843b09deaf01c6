#include "Foundation/TernaryTree.h"

namespace {

inline unsigned char fold_upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

inline unsigned char as_is(unsigned char c) {
  return c;
}

// Exact walk shared by the lookups: the node at which the last input byte
// matched, or null when the input leaves the tree.
template <unsigned char (*Map)(unsigned char)>
const STernaryNode* find_end(const unsigned char* bytes, uint32_t length,
                             const STernaryNode* node) {
  if (length == 0 || !node) return nullptr;
  uint32_t i = 0;
  unsigned char c = Map(bytes[0]);
  for (;;) {
    if (c < node->character) {
      if (node->low == 0) return nullptr;
      node += node->low;
    } else if (c > node->character) {
      if (node->high == 0) return nullptr;
      node -= node->high;
    } else {
      if (i + 1 == length) return node;
      if (node->equal == 0) return nullptr;
      node += node->equal;
      c = Map(bytes[++i]);
    }
  }
}

template <unsigned char (*Map)(unsigned char)>
bool search(const unsigned char* bytes, uint32_t length, const STernaryNode* root, uint16_t& id) {
  const STernaryNode* end = find_end<Map>(bytes, length, root);
  if (!end) return false;
  id = end->value;
  return id != 0;
}

// Incremental walk shared by the exact and the folding variant. The walk
// state is the node at which the next byte is compared; null once the text
// so far is a word (or a prefix) that nothing in the tree continues, so that
// any further byte is refused instead of being compared at a node that the
// walk has already passed.
template <unsigned char (*Map)(unsigned char)>
bool follow(const unsigned char* bytes, uint32_t length, const STernaryNode*& node, uint16_t& id) {
  if (length == 0) return false;
  if (!node) {
    id = 0;
    return true;
  }
  const STernaryNode* n = node;
  uint32_t i = 0;
  unsigned char c = Map(bytes[0]);
  for (;;) {
    uint16_t link;
    if (c < n->character) {
      link = n->low;
      if (link != 0) n += link;
    } else if (c > n->character) {
      link = n->high;
      if (link != 0) n -= link;
    } else if (i + 1 == length) {
      id = n->value;
      node = n->equal != 0 ? n + n->equal : nullptr;
      return false;
    } else {
      link = n->equal;
      if (link != 0) {
        n += link;
        c = Map(bytes[++i]);
      }
    }
    if (link == 0) {
      node = n;
      id = 0;
      return true;
    }
    node = n;
  }
}

}  // namespace

bool f_search_ternary_tree(const unsigned char* bytes, uint32_t length, const STernaryNode* root,
                           uint16_t& id) {
  return search<as_is>(bytes, length, root, id);
}

bool f_search_up_ternary_tree(const unsigned char* bytes, uint32_t length, const STernaryNode* root,
                              uint16_t& id) {
  return search<fold_upper>(bytes, length, root, id);
}

bool f_find_html_entity(const unsigned char* bytes, uint32_t length, EHTMLEntity& entity) {
  const STernaryNode* end = find_end<as_is>(bytes, length, f_HTMLEntitiesRootNode());
  if (!end) return false;
  entity = static_cast<EHTMLEntity>(end->value);
  return end->value != 0;
}

bool f_find_html_word(const unsigned char* bytes, uint32_t length, uint16_t& id) {
  return search<fold_upper>(bytes, length, f_HTMLTagPropsRootNode(), id);
}

bool f_find_html_keyword(const unsigned char* bytes, uint32_t length, EHTMLAttrKeyword& keyword) {
  const STernaryNode* end = find_end<fold_upper>(bytes, length, f_HTMLAttrKeywordsRootNode());
  if (!end || end->value == 0) return false;
  keyword = static_cast<EHTMLAttrKeyword>(end->value);
  return true;
}

bool f_follow_ternary_tree(const unsigned char* bytes, uint32_t length, const STernaryNode*& node,
                           uint16_t& id) {
  return follow<as_is>(bytes, length, node, id);
}

bool f_follow_up_ternary_tree(const unsigned char* bytes, uint32_t length,
                              const STernaryNode*& node, uint16_t& id) {
  return follow<fold_upper>(bytes, length, node, id);
}
