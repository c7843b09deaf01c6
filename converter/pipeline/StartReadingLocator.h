// The start-reading position derived from a table-of-contents page: the
// first link target that lies after the page's own position and within
// the first half of the text.
//
// Made by a version's generation when the book names no start-reading
// location but its guide names a table-of-contents page; the caller sets
// the text length (and the book's folder) between construction and find.
// Positions are those of the build's link resolver; 0 means none.
// Failure: an unreadable page, a page without usable links or links that
// resolve to nothing give 0. A page outside the book's folder is not read
// (warning 14211 on this object).
// Thread safety: one generation thread.
#pragma once

#include <cstdint>

#include "Foundation/Error.h"
#include "Unicode/String.h"

class LinkResolver;

class StartReadingLocator : public Error {
 public:
  // A file outside the book's folder.
  static constexpr int32_t kWarnOutsideBook = 14211;

  // page: the page's path, anchor included; resolver is kept (not owned).
  StartReadingLocator(const String& page, LinkResolver* resolver);

  // The length of the book text (end minus start offset of its text
  // stream).
  void set_text_length(uint32_t length) { text_length_ = length; }
  // The folder the page must lie in; empty (the default): no check.
  void set_book_folder(const String& folder);
  // The position of the first link target after the page's own position
  // and before half the text length; 0 for none.
  uint32_t find();
  // The text position of a link target (made absolute against the page
  // when relative); 0 when unknown.
  uint32_t resolve(const String& link, bool relative);

  uint32_t page_position() const { return page_position_; }

 private:
  bool page_inside_book() const;

  LinkResolver* resolver_;
  String page_;
  uint32_t page_position_ = 0;
  uint32_t text_length_ = 0;
  String book_folder_;
};
