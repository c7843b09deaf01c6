// The start-reading position derived from a table-of-contents page: the
// first link target after the page's own position.
//
// Made by a version's generation when the book names no start-reading
// location but its guide names a table-of-contents page; the caller sets the
// text length between construction and find.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class LinkResolver;

class StartReadingLocator {
 public:
  // page: the page's path, anchor included; resolver is kept (not owned).
  StartReadingLocator(const String& page, LinkResolver* resolver);

  // The length of the book text (end minus start offset of its text
  // stream).
  void set_text_length(uint32_t length) { text_length_ = length; }
  // The position of the first link target after the page's own position
  // and before half the text length; 0 for none.
  uint32_t find();
  // The text position of a link target; 0 when unknown.
  uint32_t resolve(const String& link, bool relative);

 private:
  uint32_t text_length_ = 0;
};
