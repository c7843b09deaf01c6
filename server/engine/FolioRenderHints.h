// Render hints: settings a caller attaches to the cairo image surface that
// a web view renders into, as cairo user data. A hint's key is the address
// value of its four-letter code (first letter in the top byte), so every
// caller and the painter name the same key without sharing an object;
// cairo only compares key addresses and never reads through them.
//
//   'FITR'  how images the render call scales are filtered: 'ANIM' fast
//           (animation and pan steps), 'TAV8' or unset full quality
//   'CROR'  auto crop of a page that is one picture: 0 or unset off,
//           otherwise the stretch limit (see FolioAutoCrop.h)
#pragma once

#include <cairo.h>

#include <cstdint>

constexpr uint32_t kFolioHintRenderQuality = 0x46495452;  // 'FITR'
constexpr uint32_t kFolioHintAutoCrop = 0x43524F52;       // 'CROR'
constexpr intptr_t kFolioRenderFull = 0x54415638;         // 'TAV8'
constexpr intptr_t kFolioRenderFast = 0x414E494D;         // 'ANIM'

inline const cairo_user_data_key_t* folioRenderHintKey(uint32_t code) {
  return reinterpret_cast<const cairo_user_data_key_t*>(static_cast<uintptr_t>(code));
}

inline void folioSetRenderHint(cairo_surface_t* surface, uint32_t code, intptr_t value) {
  cairo_surface_set_user_data(surface, folioRenderHintKey(code), reinterpret_cast<void*>(value),
                              nullptr);
}

// The hint's value, 0 when the surface has none.
inline intptr_t folioRenderHint(cairo_surface_t* surface, uint32_t code) {
  return reinterpret_cast<intptr_t>(cairo_surface_get_user_data(surface, folioRenderHintKey(code)));
}

// The cairo filter for images the render call scales, by the 'FITR' hint.
cairo_filter_t folioRenderHintFilter(cairo_surface_t* surface);

// Crops a freshly painted page that is one picture: the picture inside the
// page's uniform margins is enlarged to fit the surface (FolioAutoCrop.h)
// and painted centred on the innermost margin colour, filtered as 'FITR'
// says. Whether the surface changed; a page whose picture cannot grow, or
// a surface other than a 32-bit image, is left as it is.
bool folioApplyAutoCrop(cairo_surface_t* surface, int maxStretched);
