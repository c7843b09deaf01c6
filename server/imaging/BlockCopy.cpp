// Block copy with prefetching (see BlockCopy.h).
#include "server/imaging/BlockCopy.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kBlock = 64;

// A non-temporal read hint; computed on integers, since the address may
// lie past the end of the source.
inline void hint(const uint8_t* p, size_t ahead) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + ahead), 0, 0);
}

}  // namespace

void* memcpyPrefetch(void* destination, const void* source, size_t length) {
  auto* d = static_cast<uint8_t*>(destination);
  const auto* s = static_cast<const uint8_t*>(source);
  if (length < 1024 || (reinterpret_cast<uintptr_t>(d) & 3) != (reinterpret_cast<uintptr_t>(s) & 3))
    return std::memmove(destination, source, length);
  while (reinterpret_cast<uintptr_t>(d) & 3) {
    *d++ = *s++;
    --length;
  }
  hint(s, 64);
  hint(s, 128);
  hint(s, 192);
  while (length >= kBlock) {
    hint(s, 256);
    hint(s, 320);
    // Sixteen aligned 32-bit words.
    uint32_t words[kBlock / 4];
    std::memcpy(words, s, kBlock);
    std::memcpy(d, words, kBlock);
    d += kBlock;
    s += kBlock;
    length -= kBlock;
  }
  while (length--) *d++ = *s++;
  return destination;
}
