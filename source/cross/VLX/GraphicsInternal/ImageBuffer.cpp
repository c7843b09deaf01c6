#include "VLX/GraphicsInternal/ImageBuffer.h"

#include <climits>
#include <cstdint>

#include "Foundation/BookBytes.h"

namespace VLX {
namespace GraphicsInternal {

namespace {

uint16_t le16(const BookBytes& b, uint64_t offset) {
  const uint8_t* p = b.at(offset, 2);
  return p ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0;
}

int32_t le32(const BookBytes& b, uint64_t offset) {
  const uint8_t* p = b.at(offset, 4);
  return p ? static_cast<int32_t>(BookBytes::get32le(p)) : 0;
}

bool isPNG(const BookBytes& b) {
  return b.size() >= 24 && b.matches(1, "PNG\r\n\x1a\n", 7) && b.matches(12, "IHDR", 4);
}

// Walks the segments after the first APPn segment up to the first frame
// header (SOF0-SOF15 but DHT C4, JPG C8 and DAC CC). Stops at the end of
// the image, the start of the scan, or when fewer than 4 bytes remain.
// There is no resynchronisation: a segment that does not begin with FF is
// skipped by its length field all the same.
bool readJPEGFrame(const BookBytes& b, int& width, int& height) {
  if (b.size() < 6) return false;
  uint64_t pos = uint64_t{b.u16(4)} + 4;
  while (pos < b.size()) {
    if (!b.has(pos, 4)) return false;
    const uint8_t marker = b.u8(pos + 1);
    if (b.u8(pos) == 0xFF) {
      if (marker == 0xD9 || marker == 0xDA) return false;
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC &&
          b.has(pos, 9) && b.u16(pos + 2) >= 8) {
        height = b.u16(pos + 5);
        width = b.u16(pos + 7);
        return true;
      }
    }
    pos += 2 + uint64_t{b.u16(pos + 2)};
  }
  return false;
}

}  // namespace

ImageBuffer::ImageBuffer(ZTM::Foundation::IBuffer* data)
    : data_(data), type_(kTypeUnknown), width_(0), height_(0) {}

ImageBuffer::~ImageBuffer() {
  delete data_;
}

ImageBuffer* ImageBuffer::createImageBuffer(ZTM::Foundation::IBuffer* data,
                                            const Reader::IResourceProvider* provider) {
  if (!data) return nullptr;
  if (data->getLength() == 0) {
    delete data;
    return nullptr;
  }
  ImageBuffer* image = new ImageBuffer(data);
  if (!image->readProperties(provider)) {
    delete image;
    return nullptr;
  }
  return image;
}

bool ImageBuffer::readProperties(const Reader::IResourceProvider* provider) {
  type_ = kTypeUnknown;
  width_ = 0;
  height_ = 0;
  if (!data_ || !data_->getData()) return false;
  const unsigned long length = data_->getLength();
  const BookBytes b(data_->getData(), length > UINT32_MAX ? UINT32_MAX : uint32_t(length));
  if (b.size() >= 4) {
    const uint8_t first = b.u8(0);
    if (first == 0x89) {
      if (isPNG(b)) {
        width_ = static_cast<int>(b.u32(16));
        height_ = static_cast<int>(b.u32(20));
        type_ = kTypePNG;
      }
    } else if (b.matches(0, "BM", 2)) {
      if (b.size() >= 26) {
        width_ = le32(b, 18);
        height_ = le32(b, 22);
        type_ = kTypeBMP;
      }
    } else if (b.matches(0, "GIF", 3)) {
      if (b.size() >= 10) {
        width_ = le16(b, 6);
        height_ = le16(b, 8);
        type_ = kTypeGIF;
      }
    } else if (b.matches(0, "\xFF\xD8\xFF", 3) && (b.u8(3) & 0xF0) == 0xE0) {
      int w = 0, h = 0;
      if (readJPEGFrame(b, w, h)) {
        width_ = w;
        height_ = h;
        type_ = kTypeJPEG;
      }
    }
  }
  if (type_ != kTypeUnknown) return true;
  const SVGImagePropertiesReader svgReader = getSVGImagePropertiesReader();
  if (!svgReader || length > INT_MAX) return false;
  int w = -1, h = -1;
  if (!svgReader(data_->getData(), static_cast<int>(length), w, h, provider)) return false;
  width_ = w;
  height_ = h;
  type_ = kTypeSVG;
  return true;
}

}  // namespace GraphicsInternal
}  // namespace VLX
