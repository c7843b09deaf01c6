// The pixels of one image as the kit holds them in memory, shared by the
// Image class and the codecs. No codec header is seen here.
//
// Invariants of a valid record (width and height both above 0):
// - bpp is 1, 4 or 8 (palette images) or 24 (true colour);
// - palette images: palette has exactly 1 << bpp entries and every pixel
//   holds one byte, an index below palette.size();
// - true colour: palette is empty and every pixel holds three bytes, red,
//   green and blue;
// - pixels holds width x height pixels, rows from the top, without padding;
// - alpha is empty (no alpha channel) or holds one byte per pixel, 0 fully
//   transparent to 255 opaque;
// - trans_index is -1 or an index of the palette (palette images only).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct ImageColor {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;

  friend bool operator==(const ImageColor&, const ImageColor&) = default;
};

struct ImagePixels {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bpp = 0;
  std::vector<ImageColor> palette;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> alpha;
  int32_t trans_index = -1;
  // Frames the file holds (GIF frames, TIFF directories); 1 otherwise.
  uint32_t frames = 0;

  bool valid() const { return width > 0 && height > 0; }
  bool paletted() const { return bpp <= 8; }
  uint32_t bytes_per_pixel() const { return bpp <= 8 ? 1 : 3; }
  uint64_t pixel_count() const { return uint64_t{width} * height; }
  // True for an 8-bit image whose palette is the grey ramp (entry i is
  // (i, i, i)): its pixels are grey levels.
  bool grey() const;
  // The colour of pixel (x, y) (inside the image), alpha from the channel
  // (255 without one).
  ImageColor color_at(uint32_t x, uint32_t y) const;
  // Distinct colours of the pixels (alpha not looked at), at most stop + 1
  // (see Image::CountColors).
  uint32_t count_colors(uint32_t stop) const;

  // Empties the record (not valid afterwards).
  void clear();
  // Makes an 8-bit image with the grey-ramp palette.
  void make_grey_palette();
};

// A sample blended onto the sample behind it by alpha (0 clear, 255 opaque),
// to the nearest level.
inline uint8_t blend_onto(uint8_t value, uint8_t behind, uint8_t alpha) {
  return static_cast<uint8_t>((value * alpha + behind * (255 - alpha) + 127) / 255);
}

// The n true-colour pixels of rgb blended onto behind by their alpha (as
// Image::AlphaStrip blends), into out: rgb itself or n pixels of its own.
// Blending an opaque pixel gives its own colour and a clear one behind, so
// runs of either are copied or filled.
void blend_rgb_onto(const uint8_t* rgb, const uint8_t* alpha, uint64_t n, ImageColor behind,
                    uint8_t* out);

}  // namespace platform
