// f_read_image_size: the size from a GIF, PNG or JPEG header must be the
// size a full decode gives, on files of the kit's encoders and on files
// laid out by hand; a header cut short or damaged fails cleanly and leaves
// the outputs alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/imagekit/Image.h"
#include "support/ImageSamples.h"

namespace {

using Bytes = std::vector<uint8_t>;
using platform::Image;

void append(Bytes& out, std::initializer_list<uint8_t> bytes) {
  out.insert(out.end(), bytes);
}

void le16(Bytes& out, uint32_t v) {
  append(out, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
}

// A GIF laid out field by field: a logical screen, optional blocks before
// the image, then one 1 x 1 frame at (left, top) whose LZW data is a clear
// code, index 0 and the end code.
struct GifLayout {
  uint32_t screen_width = 1;
  uint32_t screen_height = 1;
  bool global_table = true;
  Bytes before_image = {};  // extensions, as written
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t frame_width = 1;
  uint32_t frame_height = 1;
  bool local_table = false;
};

Bytes gif_file(const GifLayout& g) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  le16(out, g.screen_width);
  le16(out, g.screen_height);
  append(out, {static_cast<uint8_t>(g.global_table ? 0x80 : 0x00), 0, 0});
  if (g.global_table) append(out, {0, 0, 0, 255, 255, 255});
  out.insert(out.end(), g.before_image.begin(), g.before_image.end());
  out.push_back(0x2C);
  le16(out, g.left);
  le16(out, g.top);
  le16(out, g.frame_width);
  le16(out, g.frame_height);
  out.push_back(g.local_table ? 0x80 : 0x00);
  if (g.local_table) append(out, {10, 20, 30, 40, 50, 60});
  append(out, {0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
  return out;
}

// Blocks that may stand before a frame: a graphic control extension, a
// comment in two sub-blocks and an application extension.
Bytes extensions() {
  Bytes out = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00};
  append(out, {0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x02, 'd', 'e', 0x00});
  append(out, {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
  append(out, {0x03, 0x01, 0x00, 0x00, 0x00});
  return out;
}

Bytes encoded(const Image& image, int32_t type) {
  Bytes out;
  EXPECT_TRUE(image.Encode(out, type));
  return out;
}

Image palette_image(uint32_t w, uint32_t h) {
  Image image = imagetest::to_image(imagetest::drawing(w, h, 5));
  EXPECT_TRUE(image.DecreaseBpp(8, false, 0));
  return image;
}

// A JPEG of the kit with a segment inserted after the start of image.
Bytes jpeg_with_segment_first(const Bytes& jpeg, std::initializer_list<uint8_t> segment) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), segment);
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// The kit's JPEG with its baseline frame header marked extended
// sequential (0xC1), which decodes alike.
Bytes jpeg_extended(Bytes jpeg) {
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 1] = 0xC1;
      break;
    }
  }
  return jpeg;
}

// The length of the JPEG up to the end of its frame header's size fields.
size_t jpeg_frame_end(const Bytes& jpeg) {
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC1)) return i + 9;
  return 0;
}

struct SizedCase {
  std::string name;
  Bytes bytes;
  uint32_t width;
  uint32_t height;
  // The shortest prefix that holds the size: the screen, the colour table
  // and the frame descriptor of a GIF; the IHDR of a PNG; a JPEG up to its
  // frame header's width.
  size_t header_end;
};

std::vector<SizedCase> sized_cases() {
  const Image photo = imagetest::to_image(imagetest::photo(37, 11));
  const Bytes jpeg = encoded(photo, platform::kImageJpeg);
  const Bytes filled =
      jpeg_with_segment_first(jpeg, {0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x04, 'h', 'i'});
  // Kit GIFs: a table of the next power of two entries over the highest
  // index (1 colour: 2 entries, 5 colours: 8).
  std::vector<SizedCase> cases = {
      {"kit gif 1x1", encoded(palette_image(1, 1), platform::kImageGif), 1, 1, 13 + 6 + 10},
      {"kit gif 300x2", encoded(palette_image(300, 2), platform::kImageGif), 300, 2, 13 + 24 + 10},
      {"kit png 37x11", encoded(photo, platform::kImagePng), 37, 11, 24},
      {"libpng png 5x260", imagetest::png_bytes(imagetest::photo(5, 260), true), 5, 260, 24},
      {"kit jpeg 37x11", jpeg, 37, 11, jpeg_frame_end(jpeg)},
      {"jpeg with fill bytes and a comment first", filled, 37, 11, jpeg_frame_end(filled)},
      {"jpeg extended sequential", jpeg_extended(jpeg), 37, 11, jpeg_frame_end(jpeg)},
      {"hand gif", gif_file({}), 1, 1, 29},
      {"gif screen larger than the frame", gif_file({.screen_width = 9, .screen_height = 4}), 9, 4,
       29},
      {"gif frame past the screen", gif_file({.screen_width = 2, .left = 3, .top = 6}), 4, 7, 29},
      {"gif extensions before the frame", gif_file({.before_image = extensions()}), 1, 1,
       29 + extensions().size()},
      {"gif with a local table only", gif_file({.global_table = false, .local_table = true}), 1, 1,
       23},
  };
  return cases;
}

TEST(ImageHeader, SizeIsTheSizeOfTheFullDecode) {
  for (const SizedCase& c : sized_cases()) {
    SCOPED_TRACE(c.name);
    Image image;
    ASSERT_TRUE(image.Decode(c.bytes.data(), c.bytes.size(), 0));
    ASSERT_EQ(image.GetWidth(), c.width);
    ASSERT_EQ(image.GetHeight(), c.height);
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(platform::f_read_image_size(c.bytes.data(), c.bytes.size(), width, height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

// Every prefix is copied to a buffer of its own length, so that a read past
// it is caught under AddressSanitizer. A prefix that holds the header gives
// the full size, a shorter one fails and leaves the outputs alone.
TEST(ImageHeader, CutHeadersFailCleanly) {
  for (const SizedCase& c : sized_cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.header_end, 0u);
    for (size_t n = c.bytes.size(); n-- > 0;) {
      const Bytes prefix(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n));
      uint32_t width = 77;
      uint32_t height = 88;
      const bool read = platform::f_read_image_size(prefix.data(), prefix.size(), width, height);
      EXPECT_EQ(read, n >= c.header_end) << n;
      EXPECT_EQ(width, read ? c.width : 77u);
      EXPECT_EQ(height, read ? c.height : 88u);
    }
  }
}

Bytes png_header(uint32_t chunk_length, const char* type, uint32_t width, uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (uint32_t v : {chunk_length, 0u, width, height})
    append(out, {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                 static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
  std::copy(type, type + 4, out.begin() + 12);
  append(out, {8, 2, 0, 0, 0, 0, 0, 0, 0});  // depth, colour type, methods, CRC
  return out;
}

TEST(ImageHeader, DamagedOrUnknownHeadersAreRefused) {
  const Bytes jpeg = encoded(imagetest::to_image(imagetest::photo(8, 8)), platform::kImageJpeg);
  Bytes stuffed_marker = jpeg;
  stuffed_marker[3] = 0x00;  // the first marker after the start of image
  Bytes gif_no_frame = gif_file({});
  gif_no_frame.resize(19);
  gif_no_frame.push_back(0x3B);
  Bytes gif_unknown_block = gif_file({});
  gif_unknown_block[19] = 0x2B;
  const struct {
    std::string name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"bmp", encoded(palette_image(4, 4), platform::kImageBmp)},
      {"gif without a frame", gif_no_frame},
      {"gif with an unknown block", gif_unknown_block},
      {"gif frame without a colour table", gif_file({.global_table = false})},
      {"gif frame of width 0", gif_file({.frame_width = 0})},
      {"png first chunk not IHDR", png_header(13, "IHDX", 4, 4)},
      {"png IHDR of the wrong length", png_header(12, "IHDR", 4, 4)},
      {"png of height 0", png_header(13, "IHDR", 4, 0)},
      {"png wider than the limits", png_header(13, "IHDR", 70000, 1)},
      {"png past the pixel limit", png_header(13, "IHDR", 65535, 65535)},
      {"jpeg scan before its frame", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xC0}},
      {"jpeg end before its frame", {0xFF, 0xD8, 0xFF, 0xD9}},
      {"jpeg segment length 1", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC0}},
      {"jpeg stuffed byte as a marker", stuffed_marker},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t width = 77;
    uint32_t height = 88;
    EXPECT_FALSE(platform::f_read_image_size(c.bytes.data(), c.bytes.size(), width, height));
    EXPECT_EQ(width, 77u);
    EXPECT_EQ(height, 88u);
  }
  uint32_t width = 0;
  uint32_t height = 0;
  EXPECT_FALSE(platform::f_read_image_size(nullptr, 24, width, height));
}

}  // namespace
