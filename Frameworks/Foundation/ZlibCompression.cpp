#include "Foundation/ZlibCompression.h"

#include <zlib.h>

bool zlibcompress2(ZlibBuffer& out, uint32_t& out_size, const unsigned char* in, uint32_t n) {
  out.reset();
  out_size = 0;
  const uint64_t bound = (uint64_t{compressBound(n)} + 3) & ~uint64_t{3};
  if (bound > UINT32_MAX) return false;
  out.reset(static_cast<unsigned char*>(f_alloc(bound)));
  if (!out) return false;
  uLongf produced = static_cast<uLongf>(bound);
  if (compress2(out.get(), &produced, in, n, 9) != Z_OK) return false;
  out_size = static_cast<uint32_t>(produced);
  return true;
}

bool zlibuncompress2(ZlibBuffer& out, uint32_t size, const unsigned char* in, uint32_t n) {
  out.reset();
  if (size == 0 || size > kZlibMaxDecodedSize) return false;
  out.reset(static_cast<unsigned char*>(f_alloc(size)));
  if (!out) return false;
  uLongf produced = size;
  return uncompress(out.get(), &produced, in, n) == Z_OK;
}
