/*
 * Three callbacks carry a compression through one heap buffer: the first hands it to libjpeg, the
 * second doubles it whenever it fills, and the last turns the space left over into the byte count.
 */
#include "platform/imagekit/JpegMemoryDestination.h"

#include <cstdlib>

// clang-format off
#include <jerror.h>
// clang-format on

namespace platform {

namespace {

// The first buffer; each growth doubles it.
constexpr size_t kFirstBytes = 4096;

JpegMemoryDestination& of(j_compress_ptr cinfo) {
  // Valid because pub is the first member, so both share one address.
  return *reinterpret_cast<JpegMemoryDestination*>(cinfo->dest);
}

void init_destination(j_compress_ptr cinfo) {
  JpegMemoryDestination& dest = of(cinfo);
  // A destination used again keeps its grown buffer and overwrites it from the start.
  if (dest.buffer == nullptr) {
    dest.buffer = static_cast<unsigned char*>(std::malloc(kFirstBytes));
    if (dest.buffer == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    dest.capacity = kFirstBytes;
  }
  dest.size = 0;
  dest.pub.next_output_byte = dest.buffer;
  dest.pub.free_in_buffer = dest.capacity;
}

boolean empty_output_buffer(j_compress_ptr cinfo) {
  JpegMemoryDestination& dest = of(cinfo);
  // libjpeg calls this with the whole buffer full.
  const size_t grown = dest.capacity * 2;
  auto* bigger = static_cast<unsigned char*>(std::realloc(dest.buffer, grown));
  if (bigger == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);  // the buffer stays ours
  dest.buffer = bigger;
  // Output resumes behind the bytes realloc preserved: 4096 full bytes become 8192, with 4096 free
  // from offset 4096.
  dest.pub.next_output_byte = bigger + dest.capacity;
  dest.pub.free_in_buffer = grown - dest.capacity;
  dest.capacity = grown;
  return TRUE;
}

void term_destination(j_compress_ptr cinfo) {
  JpegMemoryDestination& dest = of(cinfo);
  // With capacity 8192 and 1000 bytes free, size becomes 7192.
  dest.size = dest.capacity - dest.pub.free_in_buffer;
}

}  // namespace

JpegMemoryDestination::~JpegMemoryDestination() {
  std::free(buffer);
}

void f_jpeg_memory_dest(j_compress_ptr cinfo, JpegMemoryDestination& dest) {
  dest.pub.init_destination = init_destination;
  dest.pub.empty_output_buffer = empty_output_buffer;
  dest.pub.term_destination = term_destination;
  dest.size = 0;
  // Only the pointer is stored, so dest must outlive the compression.
  cinfo->dest = &dest.pub;
}

}  // namespace platform
