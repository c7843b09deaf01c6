// Row copies out of cairo's native pixels: each 32-bit native word
// 0x??RRGGBB becomes the bytes red, green, blue, 0 (byte order 1 of
// EColorByteOrder), whatever the machine's endianness.
#pragma once

#include <cstdint>

// Copies count pixels from src (native cairo words) to dst (4 bytes each).
void copyNativeRowToRGBX(const unsigned char* src, unsigned char* dst, int count);

// The part [from, from + count) of a run that lies inside [0, limit): the
// first index and the length (0 when nothing does). 64-bit arithmetic so
// that no sum overflows.
struct ClippedSpan {
  int start;
  int length;
};
ClippedSpan clipSpan(long long from, long long count, long long limit);
