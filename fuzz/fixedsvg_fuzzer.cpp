// libFuzzer target for the picture inside an SVG resource: a found address
// is the value of an attribute of the input, so never longer than it. Any
// crash or sanitizer report is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/fixed/FixedSvgImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string href;
  if (svgSingleRasterImageURI(reinterpret_cast<const char*>(data), size, href) &&
      href.size() > size)
    std::abort();
  return 0;
}
