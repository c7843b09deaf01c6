// The pixel size an image file declares in its header, for the layout of
// images before (or without) decoding them. Reads only the header bytes
// that exist: a truncated or unknown header yields false.
#pragma once

#include <string_view>

namespace WebCore {

// PNG, GIF, JPEG and BMP; false for anything else or a broken header.
bool imageSizeFromHeader(std::string_view bytes, int& width, int& height);

}  // namespace WebCore
