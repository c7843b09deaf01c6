#include "Foundation/ZlibCompression.h"

#include <zlib.h>

#include <new>

bool zlibcompress2(unsigned char*& out, uint32_t& out_size, const unsigned char* in, uint32_t n) {
  out = nullptr;
  out_size = 0;
  const uint64_t bound = (uint64_t{compressBound(n)} + 3) & ~uint64_t{3};
  if (bound > UINT32_MAX) return false;
  out = new (std::nothrow) unsigned char[bound];
  if (!out) return false;
  uLongf produced = static_cast<uLongf>(bound);
  if (compress2(out, &produced, in, n, 9) != Z_OK) return false;
  out_size = static_cast<uint32_t>(produced);
  return true;
}

bool zlibuncompress2(unsigned char*& out, uint32_t size, const unsigned char* in, uint32_t n) {
  out = nullptr;
  if (size == 0 || size > kZlibMaxDecodedSize) return false;
  out = new (std::nothrow) unsigned char[size];
  if (!out) return false;
  uLongf produced = size;
  return uncompress(out, &produced, in, n) == Z_OK;
}
