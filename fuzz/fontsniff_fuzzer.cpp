// libFuzzer target for the font outline test: any bytes give 0, 1 or 2,
// and the test reads nothing past the bytes it is given (the input is
// copied into a buffer of exactly its size so that the sanitizers see an
// overrun).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "converter/generator/AuxiliaryRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  const int32_t result =
      f_sniff_font_outlines(bytes.empty() ? nullptr : bytes.data(), static_cast<uint32_t>(size));
  if (result < 0 || result > 2) std::abort();
  return 0;
}
