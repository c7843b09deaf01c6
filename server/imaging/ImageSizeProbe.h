// The size of an encoded image, read by the installed gdk-pixbuf loaders
// without decoding its pixels.
#pragma once

#include <cstddef>
#include <cstdint>

// True with *width and *height (each optional) set when a loader announced
// the image's size from the first length bytes of img; false with both set
// to 0 when none did (unknown or damaged data). A truncated image whose
// header holds the size still gives it. Null data is a GLib critical
// warning and false. Any thread may probe; the loaders keep no state
// between calls.
bool folioLensImageUtility_getImageSizeByData(const uint8_t* img, size_t length, int32_t* width,
                                              int32_t* height);
