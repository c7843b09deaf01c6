// The JPEG memory destination: what it holds after a whole compression,
// and after one that a fatal error ended once its buffer had grown (the
// library's own memory destination left the caller a pointer to a buffer
// it had already freed and replaced, so freeing it was a double free).
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/imagekit/JpegMemoryDestination.h"

namespace jpeg_memory_destination_test {
namespace {

struct Jump {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

[[noreturn]] void jump_back(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<Jump*>(cinfo->err)->jump, 1);
}

void silent(j_common_ptr) {}

// An error manager that jumps back to err.jump and prints nothing.
jpeg_error_mgr* jumping(Jump& err) {
  jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jump_back;
  err.mgr.output_message = silent;
  return &err.mgr;
}

constexpr uint32_t kSide = 256;

std::vector<uint8_t> noise() {
  std::mt19937 random(7);
  std::vector<uint8_t> pixels(size_t{kSide} * kSide * 3);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(random());
  return pixels;
}

// Compresses the first rows of a noisy square into dest; false when
// libjpeg ended the work with a fatal error (finishing before the last
// row is one).
bool compress(platform::JpegMemoryDestination& dest, uint32_t rows) {
  static const std::vector<uint8_t> pixels = noise();
  jpeg_compress_struct cinfo{};
  Jump err;
  cinfo.err = jumping(err);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  platform::f_jpeg_memory_dest(&cinfo, dest);
  cinfo.image_width = kSide;
  cinfo.image_height = kSide;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < rows) {
    JSAMPROW row = const_cast<JSAMPROW>(&pixels[size_t{cinfo.next_scanline} * kSide * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

TEST(JpegMemoryDestination, HoldsTheWholeFileAfterACompression) {
  platform::JpegMemoryDestination dest;
  ASSERT_TRUE(compress(dest, kSide));
  ASSERT_NE(dest.buffer, nullptr);
  ASSERT_GT(dest.size, 4096u);  // it grew on the way
  ASSERT_LE(dest.size, dest.capacity);
  EXPECT_EQ(dest.buffer[0], 0xFF);
  EXPECT_EQ(dest.buffer[1], 0xD8);
  EXPECT_EQ(dest.buffer[dest.size - 2], 0xFF);
  EXPECT_EQ(dest.buffer[dest.size - 1], 0xD9);
  // And it reads back as the image it was.
  jpeg_decompress_struct read{};
  Jump err;
  read.err = jumping(err);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&read);
    FAIL() << "the written JPEG does not decode";
  }
  jpeg_create_decompress(&read);
  jpeg_mem_src(&read, dest.buffer, dest.size);
  jpeg_read_header(&read, TRUE);
  EXPECT_EQ(read.image_width, kSide);
  EXPECT_EQ(read.image_height, kSide);
  jpeg_destroy_decompress(&read);
}

TEST(JpegMemoryDestination, KeepsItsLiveBufferWhenAnErrorEndsTheCompression) {
  platform::JpegMemoryDestination dest;
  ASSERT_FALSE(compress(dest, kSide / 2));
  // The buffer grew before the error and is still the destination's own:
  // its destructor frees it once (a stale pointer would be freed twice).
  EXPECT_NE(dest.buffer, nullptr);
  EXPECT_GT(dest.capacity, 4096u);
  // A destination is used again from its start.
  ASSERT_TRUE(compress(dest, kSide));
  EXPECT_EQ(dest.buffer[0], 0xFF);
  EXPECT_EQ(dest.buffer[dest.size - 1], 0xD9);
}

}  // namespace
}  // namespace jpeg_memory_destination_test
