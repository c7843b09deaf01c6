// libFuzzer target for image recognition: the header tests and the JPEG
// segment walk over arbitrary bytes, with an SVG reader that must be
// asked at most once, with exactly the input, and only when no header test
// recognised it. Any crash or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   vlximage_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 fuzz/corpus/vlximage
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "VLX/GraphicsInternal/ImageBuffer.h"
#include "ZTM/Foundation/Buffer.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;
int g_calls = 0;

bool fakeSVG(const unsigned char* data, int length, int& width, int& height,
             const VLX::Reader::IResourceProvider*) {
  ++g_calls;
  if (static_cast<size_t>(length) != g_size || std::memcmp(data, g_data, g_size) != 0) std::abort();
  width = 1;
  height = 2;
  return length > 0 && data[0] == '<';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VLX::GraphicsInternal::setSVGImagePropertiesReader(&fakeSVG);
  g_data = data;
  g_size = size;
  g_calls = 0;
  std::unique_ptr<VLX::GraphicsInternal::ImageBuffer> image(
      VLX::GraphicsInternal::ImageBuffer::createImageBuffer(new ZTM::Foundation::Buffer(data, size),
                                                            nullptr));
  if (g_calls > 1) std::abort();
  if (image) {
    const int type = image->getType();
    if (type < 1 || type > 5) std::abort();
    // The SVG reader is asked only for bytes no header test took.
    if ((type == 4) != (g_calls == 1)) std::abort();
    if (image->getData()->getLength() != size) std::abort();
  }
  return 0;
}
