/*
 * Builds the fixed BMP header in memory and writes it to a file ahead of the pixels. writeBmpFile
 * relies on writeBmpHeader to check the dimensions, and both take the pixel size from imageBytes,
 * so the size field and the bytes written agree. The colour swap is a separate step for the
 * caller, since the file writer stores pixels as they come.
 */
#include "previewer/ReaderWindow2/BmpWriter.h"

#include <cstdio>

namespace previewer {

namespace {

// Little-endian stores into a fixed buffer; a store past its end is
// refused and remembered.
class BmpHeaderWriter {
 public:
  BmpHeaderWriter(unsigned char* out, size_t size) : out_(out), size_(size) {}
  void u16(uint32_t value) { put(value, 2); }
  void u32(uint32_t value) { put(value, 4); }
  bool complete() const { return ok_ && at_ == size_; }

 private:
  void put(uint32_t value, size_t bytes) {
    // at_ never passes size_, so the subtraction cannot wrap.
    if (!ok_ || bytes > size_ - at_) {
      ok_ = false;
      return;
    }
    for (size_t i = 0; i < bytes; ++i) out_[at_++] = static_cast<unsigned char>(value >> (8 * i));
  }
  unsigned char* out_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

// For example, width 3 and height 2 give (96 + 31) / 32 = 3 words a row, so 2 × 4 × 3 = 24 bytes.
uint64_t imageBytes(int width, int height) {
  // Rows of 32-bit pixels need no padding: (width × 32 + 31) / 32 words.
  return static_cast<uint64_t>(height) * 4 * ((static_cast<uint64_t>(width) * 32 + 31) / 32);
}

}  // namespace

bool writeBmpHeader(unsigned char* out, size_t outSize, int width, int height) {
  if (!out || outSize != kBmpHeaderSize || width < 1 || height < 1) return false;
  const uint64_t image = imageBytes(width, height);
  if (image > UINT32_MAX - kBmpHeaderSize) return false;
  BmpHeaderWriter w(out, outSize);
  w.u16(0x4D42);  // "BM"
  w.u32(static_cast<uint32_t>(kBmpHeaderSize + image));
  w.u16(0);
  w.u16(0);
  w.u32(kBmpHeaderSize);
  w.u32(40);
  w.u32(static_cast<uint32_t>(width));
  // Height 2 becomes -2, stored as 0xFFFFFFFE; going through int64_t keeps the negation free of
  // overflow.
  w.u32(static_cast<uint32_t>(-static_cast<int64_t>(height)));
  w.u16(1);
  w.u16(32);
  for (int i = 0; i < 6; ++i) w.u32(0);  // compression to important colours
  // The stores above must add up to exactly 54 bytes, or this is false.
  return w.complete();
}

void swapRedAndBlue(unsigned char* pixels, size_t bytes) {
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    const unsigned char red = pixels[i];
    pixels[i] = pixels[i + 2];
    pixels[i + 2] = red;
  }
}

bool writeBmpFile(const char* path, int width, int height, const unsigned char* pixels) {
  unsigned char header[kBmpHeaderSize];
  // Checked before fopen, so bad dimensions leave an existing file untouched.
  if (!path || !pixels || !writeBmpHeader(header, sizeof header, width, height)) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const size_t image = static_cast<size_t>(imageBytes(width, height));
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
            std::fwrite(pixels, 1, image, file) == image;
  // fclose comes first in the expression so that it runs even after a failed write; buffered data
  // may also fail only here.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path);
  return ok;
}

}  // namespace previewer
