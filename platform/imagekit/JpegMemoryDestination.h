// A libjpeg destination that compresses into a buffer it owns, from start
// to end. libjpeg's own memory destination hands its buffer back only when
// compression ends: after a fatal error (out of memory, a jump out of the
// compressor) the caller's pointer still names a buffer that libjpeg has
// already freed and replaced. This one keeps the live buffer in its own
// fields, so whoever holds it frees exactly what is there.
//
// Thread safety: one destination per compressor.
#pragma once

#include <cstddef>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace platform {

struct JpegMemoryDestination {
  jpeg_destination_mgr pub{};  // first: libjpeg sees only this part
  unsigned char* buffer = nullptr;
  size_t capacity = 0;
  size_t size = 0;  // the bytes written, once compression has ended

  JpegMemoryDestination() = default;
  JpegMemoryDestination(const JpegMemoryDestination&) = delete;
  JpegMemoryDestination& operator=(const JpegMemoryDestination&) = delete;
  ~JpegMemoryDestination();
};

// Makes dest the compressor's destination (buffer emptied). Running out of
// memory while it grows is libjpeg's fatal error JERR_OUT_OF_MEMORY.
void f_jpeg_memory_dest(j_compress_ptr cinfo, JpegMemoryDestination& dest);

}  // namespace platform
