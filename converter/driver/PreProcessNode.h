// One spine item queued by the pre-processing thread for the parse threads.
//
// The queue is a CombStorage<PreProcessNode> (teeth of 16) owned by the
// parse phase: the pre-processor only appends, and each parse worker copies
// records out by its own index under the queue lock. A record owns its style
// parser until a worker (or the phase after the join) deletes it; whoever
// deletes it clears the pointer in the queue under the queue lock, so each
// style parser dies exactly once.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class CSSParser;

// A content file loaded ahead of its parse: the text and the values the
// loader gives beside it. Empty when the file was not loaded.
struct PreProcessContent {
  String text;
  int32_t values[3] = {0, 0, 0};
  uint8_t flag = 0;
};

struct PreProcessNode {
  // The end marker of the queue.
  static constexpr int32_t kEndPosition = -1;

  PreProcessNode() = default;
  // Position alone: empty texts, no style parser (-1: the end marker).
  explicit PreProcessNode(int32_t position_in) : position(position_in) {}
  PreProcessNode(int32_t position_in, const String& path_in, const String& media_type_in,
                 const String& idref_in, const PreProcessContent& content_in,
                 CSSParser* style_parser_in)
      : position(position_in),
        path(path_in),
        media_type(media_type_in),
        idref(idref_in),
        content(content_in),
        style_parser(style_parser_in) {}

  bool is_end() const { return position == kEndPosition; }

  // The spine position after the item; kEndPosition for the end marker.
  int32_t position = 0;
  // The href made absolute against the package document.
  String path;
  String media_type;
  String idref;
  PreProcessContent content;
  // Owned; null in the end marker and once deleted or deferred.
  CSSParser* style_parser = nullptr;
  // The loader's error code for this file (0: loaded, or not loaded).
  int32_t load_error = 0;
  // Set, under the queue lock, once a worker closed the record's pipe.
  bool pipe_closed = false;
};
