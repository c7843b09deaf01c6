// One element of the current layout as the reader keeps it between page
// listings: the render-tree walker's element in document pixels, its texts
// in the reader's string chunk.
#pragma once

#include <cstdint>

struct RenderElement {
  int x = 0, y = 0, width = 0, height = 0;  // document pixels
  // 0 text, 1 image, 2 table; 5 and 6 do not count for line tracking; 7 is
  // the reader's empty-page placeholder.
  int type = 0;
  int startPos = 0, endPos = 0;  // book byte offsets
  const char* text = nullptr;    // UTF-8, in the string chunk
  const char* link = nullptr;
  const char* source = nullptr;
  int infoCount = 0;  // additional-information pairs (with the info flag only)
  int* info = nullptr;
  uint8_t isSplitWord = 0;
  uint8_t isHorizontal = 1;  // writing mode with horizontal line progression
};
