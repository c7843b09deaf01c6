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

bool zlib_packed_size_exceeds(const unsigned char* in, uint32_t n, uint32_t limit, bool& exceeds) {
  // The same stream as compress2 at level 9 makes; the output only grows,
  // so the bytes that have come out so far are a lower bound of its size.
  z_stream stream{};
  if (deflateInit(&stream, 9) != Z_OK) return false;
  stream.next_in = const_cast<unsigned char*>(in);
  stream.avail_in = n;
  unsigned char out[4096];
  uint64_t produced = 0;
  int status = Z_OK;
  while (status == Z_OK || status == Z_BUF_ERROR) {
    stream.next_out = out;
    stream.avail_out = sizeof out;
    status = deflate(&stream, Z_FINISH);
    produced += sizeof out - stream.avail_out;
    if (produced > limit) break;
    if (status == Z_BUF_ERROR && stream.avail_out == sizeof out) break;  // no progress
  }
  deflateEnd(&stream);
  if (produced <= limit && status != Z_STREAM_END) return false;
  exceeds = produced > limit;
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
