/*
 * Turns the viewer's pixel bytes into a PNG through a cairo image surface, and parses number pairs
 * from text.
 */
#include "RgbxPng.h"

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

bool f_write_rgbx_png(const unsigned char* pixels, int width, int height, const std::string& path) {
  if (!pixels || width <= 0 || height <= 0) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
  cairo_surface_flush(surface);
  unsigned char* out = cairo_image_surface_get_data(surface);
  // Cairo chooses the row length, which may exceed 4 * width, so output rows are placed by stride.
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* in = pixels + (static_cast<size_t>(y) * width + x) * 4;
      // RGB24 pixels are 32-bit words in native byte order, red above green above blue: bytes 12
      // 34 56 (hex) become 0x00123456. Copying the word keeps this right on either byte order.
      const uint32_t word = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
      std::memcpy(out + stride * y + 4 * static_cast<size_t>(x), &word, 4);
    }
  }
  cairo_surface_mark_dirty(surface);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool f_parse_int_pair(const char* text, int low, int high, int& a, int& b) {
  char* end = nullptr;
  const long first = std::strtol(text, &end, 10);
  if (end == text || *end != ',') return false;
  const char* second_text = end + 1;
  const long second = std::strtol(second_text, &end, 10);
  if (end == second_text || *end) return false;
  // a and b are written only once both numbers have passed.
  if (first < low || first > high || second < low || second > high) return false;
  a = static_cast<int>(first);
  b = static_cast<int>(second);
  return true;
}
