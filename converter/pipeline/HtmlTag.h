// One tag of a document being cleaned, with the text that follows it up to
// the next tag.
//
// Thread safety: a value; used by one thread at a time.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

struct HtmlTag {
  // Holds "</html>" in the closing record; not otherwise used.
  String spare_text;
  // Namespace prefix of the node.
  String prefix;
  // Offsets of the node in the source.
  uint32_t source_start = 0;
  uint32_t source_end = 0;
  // An end tag, or a tag that closes itself.
  bool closes = false;
  // Written with a slash before ">" (set together with closes).
  bool self_closed = false;
  // Nesting level once linked: 1 for an outermost element, 0 until linked.
  uint32_t depth = 0;
  // Index of the element this tag was read inside; -1 for none.
  int32_t parent = -1;
  // Id in the tag table; 0 for an unknown name.
  int32_t id = 0;
  // The name as read (without prefix) when it is not a known tag.
  String raw_name;
  // Attributes as the markup writer writes them: ` name="value"` each.
  String attributes;
  // Text and comments read after the tag.
  String text;
  // Neither the tag nor its text is written.
  bool deleted = false;
  // The tag is not written; its text is.
  bool rejected = false;
  // An empty element written self-closed.
  bool implicitly_empty = false;
  // The name is not a tag of the table.
  bool unknown = false;
  // The prefix is part of the id's name and is not written on its own.
  bool prefix_folded = false;

  // Back to a new record (parent -1, depth 0, flags false, texts empty);
  // the text buffers are kept for reuse.
  void clear();
};
