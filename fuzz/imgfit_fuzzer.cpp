// libFuzzer target for f_convert_image_data: the first byte chooses the
// limit and the flags, the rest is the image. Inputs that decode to large
// images are skipped to keep runs fast. Any crash, leak, sanitizer report
// or result over its limit is a fault.
//
// Run with a memory cap, e.g.
//   imgfit_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 fuzz/corpus/imgfit
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "converter/pipeline/ImageUtils.h"
#include "platform/imagekit/Image.h"

namespace {
constexpr uint64_t kLargestPixels = 1 << 16;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t choice = data[0];
  std::vector<uint8_t> bytes(data + 1, data + size);
  platform::Image probe;
  if (probe.Decode(bytes.data(), bytes.size(), platform::kImageNone) &&
      uint64_t{probe.GetWidth()} * probe.GetHeight() > kLargestPixels)
    return 0;
  const uint32_t limit = 512u << (choice & 7);
  int32_t type = 0;
  uint32_t width = 0, height = 0;
  const bool ok = f_convert_image_data(bytes, type, limit, choice & 8, choice & 16, &height, &width,
                                       choice & 32, choice & 64, choice & 128);
  // Only a kept small PNG may exceed the limit.
  if (ok && bytes.size() > limit && type != platform::kImagePng) std::abort();
  return 0;
}
