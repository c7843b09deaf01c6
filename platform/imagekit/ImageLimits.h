// The bounds every decoder of the image kit checks before it allocates:
// an image whose header asks for more is refused (the decode fails), so
// that a hostile or damaged header can never cause a huge allocation.
#pragma once

#include <cstdint>

namespace platform {

struct ImageLimits {
  // Longest side, in pixels.
  static constexpr uint32_t kMaxSide = 65535;
  // Pixels of one image (width x height): 32 Mi pixels, so that a 24-bit
  // image with its alpha channel stays under 128 MiB.
  static constexpr uint64_t kMaxPixels = uint64_t{1} << 25;
  // Pixels of one JPEG 2000 image: its decoder holds every component as
  // 32-bit samples, so a quarter of the others' limit bounds it alike.
  static constexpr uint64_t kMaxJpeg2000Pixels = kMaxPixels / 4;
  // Frames counted in one file (GIF frames, TIFF directories).
  static constexpr uint32_t kMaxFrames = 16384;
  // Bits per sample a decoder accepts (TIFF, JPEG 2000 components).
  static constexpr uint32_t kMaxBitsPerSample = 16;
  // Samples per pixel a decoder accepts (TIFF, JPEG 2000 components).
  static constexpr uint32_t kMaxSamplesPerPixel = 4;
  // Scans of one progressive JPEG; more only slow the decoder down.
  static constexpr uint32_t kMaxJpegScans = 1000;
  // Bytes a codec library may allocate at once for one structure of the
  // file (a strip, a tile, a chunk).
  static constexpr uint64_t kMaxCodecAllocation = uint64_t{256} << 20;

  // Whether width x height is a size the kit handles.
  static constexpr bool fits(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
  }
};

}  // namespace platform
