// libFuzzer target for the compiled script image reader: the first two
// bytes seed the chunk sizes, the rest is an image fed to load_binary in
// chunks of 1 to 64 bytes. A complete image is dumped again and loaded
// once more in one chunk. Any crash, leak, hang or sanitizer report is a
// fault.
//
// Run with a memory cap, e.g.
//   jsimage_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/jsimage
#include <cstdint>
#include <cstdlib>

#include "Foundation/QLVStream.h"
#include "TavoFormat/QLVInterpretText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  uint32_t seed = (uint32_t{data[0]} << 8) | data[1];
  data += 2;
  size -= 2;
  QLVInterpretText text;
  SLoadState state;
  size_t at = 0;
  int32_t result = 0;
  while (result == 0 && at < size) {
    seed = seed * 1103515245u + 12345u;
    const size_t chunk = std::min<size_t>(1 + (seed >> 16) % 64, size - at);
    result = text.load_binary(data + at, static_cast<uint32_t>(chunk), 65001, state);
    at += chunk;
  }
  if (result != 0 || !state.is_complete()) return 0;
  QLVStream image;
  if (!text.dump(image, 65001)) return 0;
  const uint32_t length = image.get_length();
  unsigned char* bytes = static_cast<unsigned char*>(std::malloc(length ? length : 1));
  image.read(bytes, length);
  QLVInterpretText again;
  SLoadState whole;
  if (again.load_binary(bytes, length, 65001, whole) != 0 || !whole.is_complete()) std::abort();
  std::free(bytes);
  return 0;
}
