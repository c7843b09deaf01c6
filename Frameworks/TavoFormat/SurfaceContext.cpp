#include "TavoFormat/SurfaceContext.h"

void SSurfaceSide::set_border(uint32_t style, uint32_t width, uint32_t colour) {
  border =
      (border & ~(kStyleMask | kWidthMask)) | (style & kStyleMask) | ((width << 4) & kWidthMask);
  color = colour;
}

void SSurfaceSide::inherit(const SSurfaceSide& parent) {
  const uint32_t mine = get_width();
  const uint32_t theirs = parent.get_width();
  if (theirs > mine || (theirs == mine && parent.get_style() > get_style())) {
    border = (border & ~(kStyleMask | kWidthMask)) | (parent.border & (kStyleMask | kWidthMask));
    color = parent.color;
  }
}

void SSurfaceContext::set_border(uint32_t style, uint32_t width, uint32_t colour) {
  for (SSurfaceSide& side : sides) side.set_border(style, width, colour);
}

void SSurfaceContext::set_padding(uint32_t padding) {
  for (SSurfaceSide& side : sides) side.padding = padding;
}

void SSurfaceContext::set_margin(uint32_t margin) {
  for (SSurfaceSide& side : sides) side.margin = margin;
}

void SSurfaceContext::defaults_padding_to(uint32_t value) {
  for (SSurfaceSide& side : sides)
    if (side.padding == SSurfaceSide::kDefaultLength) side.padding = value;
}

void SSurfaceContext::inherit(const SSurfaceContext& parent, uint32_t side_mask) {
  if (background == kTransparent) background = parent.background;
  if (vertical_alignment == kNoVerticalAlignment) vertical_alignment = parent.vertical_alignment;
  for (uint32_t i = 0; i < 4; ++i)
    if (side_mask & (1u << i)) sides[i].inherit(parent.sides[i]);
}
