// libFuzzer target for the in-place reductions of the grey page image to
// 4 and 1 bits per pixel over arbitrary bytes: a refused buffer must come
// back unchanged with its own length; a reduced one must announce a file
// size within the buffer and the new depth. Any crash or sanitizer report
// (a read or write past the buffer) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "server/imaging/GreyBmp.h"

namespace {

uint32_t get32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

void check(const uint8_t* data, size_t size, int bits) {
  std::vector<uint8_t> image(data, data + size);
  const auto length = static_cast<int32_t>(size);
  const int32_t result = bits == 4
                             ? folioLensImageUtility_BMPInPlace8BitTo4Bit(image.data(), length)
                             : folioLensImageUtility_BMPInPlace8BitTo1Bit(image.data(), length);
  // Refused: the buffer as it was. A reduction always changes the depth
  // field from 8.
  if (size == 0 || std::memcmp(image.data(), data, size) == 0) {
    if (result != length) __builtin_trap();
    return;
  }
  if (result <= 0 || result > length) __builtin_trap();
  if (get32(image.data() + 2) != uint32_t(result) || image[28] != bits) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  check(data, size, 4);
  check(data, size, 1);
  return 0;
}
