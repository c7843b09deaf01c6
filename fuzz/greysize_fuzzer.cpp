// libFuzzer target for the image size probe over the gdk-pixbuf loaders:
// arbitrary bytes either give no size (width and height 0) or a positive
// one. Any crash, leak or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   greysize_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 fuzz/corpus/greysize
#include <cstddef>
#include <cstdint>

#include "server/imaging/ImageSizeProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t width = -1, height = -1;
  const bool known = folioLensImageUtility_getImageSizeByData(data, size, &width, &height);
  if (known ? (width <= 0 || height <= 0) : (width != 0 || height != 0)) __builtin_trap();
  return 0;
}
