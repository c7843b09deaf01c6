// The orientation a JPEG's EXIF data gives its picture (tag 0x0112 of its
// first image directory): the picture is shown turned or mirrored as that
// says, as browsers show it (1 as stored, 2 mirrored, 3 turned half round,
// 4 flipped, 5 mirrored and turned a quarter anticlockwise, 6 turned a
// quarter clockwise, 7 mirrored and turned a quarter clockwise, 8 turned a
// quarter anticlockwise). Orientations 5 to 8 swap the width and height.
#pragma once

#include <cstdint>
#include <string_view>

namespace WebCore {

// 1 to 8; 1 for bytes that are no JPEG, carry no EXIF orientation, or whose
// segments or directory are malformed or cut short.
int exifOrientation(std::string_view bytes);

inline bool orientationSwapsAxes(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// Where the stored pixel (x, y) of a width x height picture is shown.
void orientedPosition(int orientation, uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                      uint32_t& shownX, uint32_t& shownY);

}  // namespace WebCore
