// One colour of the viewer's settings: three channels and its CSS text.
//
// The text is only valid after createColorString or an assignment: a new
// colour has channels 0x30 (a dark grey) and an empty text. Equality looks
// at the channels alone.
#pragma once

#include <cstdint>

#include "VLX/Graphics/EColorByteOrder.h"

class WebCoreColor {
 public:
  WebCoreColor();
  WebCoreColor(const WebCoreColor& other);
  // Copies the channels and writes the text afresh.
  WebCoreColor& operator=(const WebCoreColor& other);

  // Writes "#rrggbb" (lower-case hex) into colorString.
  void createColorString();

  bool operator==(const WebCoreColor& other) const;
  bool operator!=(const WebCoreColor& other) const { return !(*this == other); }

  // The colour as one pixel value with a zero top byte: order 0 puts red in
  // bits 16-23 and blue in 0-7, order 1 blue in 16-23 and red in 0-7.
  uint32_t asUint(VLX::Graphics::EColorByteOrder& order) const;

  uint8_t red;
  uint8_t green;
  uint8_t blue;
  char colorString[8];
};
