// The surface of a table, row or cell: background colour, vertical
// alignment and four bordered sides (0 top, 1 left, 2 bottom, 3 right).
// The layout engine fills it from a tag's attributes; the table composer
// lets rows and cells inherit from their table.
//
// A side's border word keeps the style in bits 0-3 and the width in bits
// 4-15; its upper half belongs to the caller and is never changed here.
// Padding and margin are coded lengths, kDefaultLength while not set.
//
// No failure. Thread safety: none.
#pragma once

#include <cstdint>

struct SSurfaceSide {
  static constexpr uint32_t kDefaultLength = 0x40000000u;
  static constexpr uint32_t kStyleMask = 0x000Fu;
  static constexpr uint32_t kWidthMask = 0xFFF0u;

  uint32_t color = 0;
  uint32_t border = 0;
  uint32_t padding = kDefaultLength;
  uint32_t margin = kDefaultLength;

  uint32_t get_style() const { return border & kStyleMask; }
  uint32_t get_width() const { return (border & kWidthMask) >> 4; }
  // Style (bits 0-3) and width (12 bits) into the low half of the border.
  void set_border(uint32_t style, uint32_t width, uint32_t colour);
  // The parent's side wins when its border is wider, or equally wide with
  // a greater style; it then brings its colour.
  void inherit(const SSurfaceSide& parent);
};

struct SSurfaceContext {
  // Background colour not set.
  static constexpr uint32_t kTransparent = 0xFFFFFFFFu;
  // Vertical alignment not set.
  static constexpr uint32_t kNoVerticalAlignment = 8;

  uint32_t background = kTransparent;
  uint32_t vertical_alignment = kNoVerticalAlignment;
  SSurfaceSide sides[4];

  // The same border, padding or margin on all four sides.
  void set_border(uint32_t style, uint32_t width, uint32_t colour);
  void set_padding(uint32_t padding);
  void set_margin(uint32_t margin);
  // Sides whose padding is still the default take value.
  void defaults_padding_to(uint32_t value);
  // A transparent background and an unset vertical alignment take the
  // parent's; each side in side_mask (bit i: side i) inherits.
  void inherit(const SSurfaceContext& parent, uint32_t side_mask);
};
