// One laid-out element of a page (word, image, link), filled by the reader
// and read by the element list writers. Texts are not owned.
#pragma once

#include <cstdint>

struct PageElement {
  int32_t x = 0;  // page pixels
  int32_t y = 0;
  int32_t height = 0;
  int32_t width = 0;
  int32_t type = 0;
  int32_t startPos = 0;  // byte positions in the book
  int32_t endPos = 0;
  const char* text = nullptr;  // UTF-8, zero-terminated
  // 1 resource link, 2 content link, 3 external link, -1 no link.
  int32_t linkType = -1;
  const char* linkTarget = nullptr;
  const char* imageSource = nullptr;  // or null
  uint8_t isHorizontal = 1;           // 1 when the element's writing mode is horizontal
  uint8_t isSplitWord = 0;  // a piece of a word continued in another element (not written)
};
