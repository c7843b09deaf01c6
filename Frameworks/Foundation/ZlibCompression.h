// Whole-buffer compression through zlib: a zlib stream (header, deflate
// data at level 9, Adler-32 trailer) in and out of one buffer.
//
// Ownership: both functions put a block of f_alloc into out (a ZlibBuffer,
// which frees it), also after a failure (out is null when nothing was
// allocated); what out held before is freed first.
// Thread safety: reentrant; nothing is shared.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/Memory.h"

// Largest output size zlibuncompress2 accepts. Sizes come from the headers
// of outside files; a larger one is refused before anything is allocated.
constexpr uint32_t kZlibMaxDecodedSize = 256u << 20;

// An owned output buffer of the functions below.
using ZlibBuffer = FBuffer<unsigned char>;

// Compresses n bytes of in into a newly allocated out (room: zlib's bound
// for n, rounded up to a multiple of 4) and sets out_size to the compressed
// size. True when zlib reports success. False (out null, out_size 0) when
// the bound does not fit 32 bits or memory runs out.
[[nodiscard]] bool zlibcompress2(ZlibBuffer& out, uint32_t& out_size, const unsigned char* in,
                                 uint32_t n);

// Whether the zlib stream zlibcompress2 makes of the n bytes at in would be
// longer than limit bytes, found without making all of it: compression
// stops as soon as more than limit bytes have come out. False when zlib
// cannot start (exceeds is then left alone).
[[nodiscard]] bool zlib_packed_size_exceeds(const unsigned char* in, uint32_t n, uint32_t limit,
                                            bool& exceeds);

// Inflates the n bytes at in into a newly allocated out of exactly size
// bytes. True when zlib reports success, which needs size at least the
// decompressed length (the length produced is not returned; callers know
// it from their own headers). size 0 or above kZlibMaxDecodedSize returns
// false with out null; a stream that is corrupt, truncated or longer than
// size gives false.
[[nodiscard]] bool zlibuncompress2(ZlibBuffer& out, uint32_t size, const unsigned char* in,
                                   uint32_t n);
