// Geometry of the auto crop of a page that is one picture: where the
// picture lies inside the uniform margins of the rendered page, and where
// it goes when it is enlarged to fit the view.
//
// The stretch limit ("max_stretched") is a percentage of the page's own
// scale: 150 lets the cropped picture grow to at most 1.5 times the size
// the page gave it; 100 or less lets it grow not at all (the page is
// painted as it is).
#pragma once

#include <cstdint>

struct FolioCropBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const FolioCropBox&, const FolioCropBox&) = default;
};

struct FolioCropFit {
  bool crop = false;  // false: paint the page as it is
  double scale = 1;   // the picture's enlargement
  FolioCropBox dest;  // where the picture goes, centred in the view
};

// The picture box enlarged to fit a view of the given size with its aspect
// kept, within the stretch limit. No crop for an empty view or box, or
// when the picture would not grow.
FolioCropFit folioAutoCropFit(int viewWidth, int viewHeight, FolioCropBox picture,
                              int maxStretched);

// The box inside the uniform margins of 32-bit pixels (cairo's RGB24 or
// ARGB32 words; alpha ignored). Lines on each side are trimmed while every
// pixel is within a small tolerance of the background, the colour of the
// top-left corner. Only that one colour is trimmed, so a frame the picture
// draws around itself stays part of it. An image of one colour gives an
// empty box. margin, when given, receives the background colour.
FolioCropBox folioUniformMarginBox(const uint8_t* pixels, int stride, int width, int height,
                                   uint32_t* margin);
