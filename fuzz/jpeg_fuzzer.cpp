// libFuzzer target for the lossless JPEG clean-up: the input, copied, is
// cleaned in place. Any crash, leak, hang, sanitizer report or a result
// longer than the input is a fault.
//
// Run with a memory cap, e.g.
//   jpeg_fuzzer -malloc_limit_mb=512 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/jpeg
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "converter/importers/SourceCleaning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1u << 20) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  const uint32_t cleaned = f_clean_jpeg(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (cleaned > size) std::abort();
  return 0;
}
