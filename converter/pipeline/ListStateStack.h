// Numbering of ordered lists, shared by the version-8 list listener and the
// version-7 builder's write hooks.
//
// The stack reads and changes the nodes of one parser: at an ol or ul start
// tag push, at a list item number_item (in an ordered list the item's
// "value" sets the current number, else the current number is written into
// the item; then the counter advances), at an ol or ul end tag pop. A
// "start" or "value" that is not an integer by HTML's rules is ignored.
//
// Thread safety: a stack belongs to one parser and one thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"

class XmlParser;

// One open list.
struct SListState {
  // 1 ordered (ol), 2 unordered (ul), 0 for a slot no longer in use.
  int32_t kind = 0;
  // The number the next item gets; -1 for an unordered list and a cleared
  // slot.
  int32_t number = -1;
};

class ListStateStack {
 public:
  // No states, depth -1.
  explicit ListStateStack(XmlParser* parser = nullptr) : states_(4), parser_(parser) {}
  ListStateStack(const ListStateStack&) = delete;
  ListStateStack& operator=(const ListStateStack&) = delete;

  void set_parser(XmlParser* parser) { parser_ = parser; }

  // Tests on a node of the parser (names ignore ASCII case):
  // an ol or ul start tag not marked self-closing;
  bool is_list_open(uint32_t node) const;
  // an ol or ul end tag;
  bool is_list_close(uint32_t node) const;
  // an li start tag.
  bool is_list_item(uint32_t node) const;

  // False (the parser's memory error set, the list not opened) when the
  // states cannot grow.
  [[nodiscard]] bool push(uint32_t node);
  void pop(uint32_t node);
  void number_item(uint32_t node);

 private:
  // One slot per nesting depth, reused after a list closes.
  CombStorage<SListState> states_;
  // Index of the innermost open list; -1 when none is open.
  int32_t depth_ = -1;
  XmlParser* parser_ = nullptr;
};
