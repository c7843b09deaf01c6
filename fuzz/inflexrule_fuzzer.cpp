// libFuzzer target for the inflection rules: the input, split at its first
// zero byte, is two words (each cut to 255 bytes; words with the rule
// format's control bytes are left out). The converter's rule
// from the first to the second is applied by the framework's Inflex: the
// lookup direction must give the first word back from the second, the
// reverse direction the second from the first; anything else is a fault.
//
//   inflexrule_fuzzer -max_len=1024 fuzz/corpus/inflexrule
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "TavoFormat/Inflex.h"
#include "converter/generator/InflectionsBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const uint32_t la = static_cast<uint32_t>(split ? split - data : size);
  const uint8_t* b = split ? split + 1 : data + size;
  const uint32_t lb = static_cast<uint32_t>(data + size - b);
  const uint32_t m = la > 255 ? 255 : la, n = lb > 255 ? 255 : lb;
  // The rule format has no escape for its control bytes (1-4, 10-19):
  // words holding them cannot be told apart from the rule's own codes.
  for (const uint8_t* p = data; p < data + size; ++p)
    if ((*p >= 1 && *p <= 4) || (*p >= 10 && *p <= 19)) return 0;
  InflexRule computer;
  uint32_t length = 0;
  const uint8_t* rule = computer.rule(data, m, b, n, length);
  Inflex<unsigned char> apply;
  uint32_t out = 0;
  const unsigned char* back = apply.apply(false, b, n, rule, length, out, true);
  if (!back || out != m || (m && std::memcmp(back, data, m) != 0)) std::abort();
  const unsigned char* forth = apply.apply(true, data, m, rule, length, out, true);
  if (!forth || out != n || (n && std::memcmp(forth, b, n) != 0)) std::abort();
  return 0;
}
