// The BMP reader on files written byte by byte from the layout: every
// header form, depth and compression it accepts, and the damage it must
// refuse.
#include <gtest/gtest.h>

#include "CodecWriters.h"
#include "platform/imagekit/Image.h"
#include "support/ImageSamples.h"

namespace {

using imagetest::BmpLayout;
using imagetest::Rgba;
using platform::Image;

// Type 0 leaves the format to be found from the bytes, which the GetType check confirms. The
// checks do not stop the test, so after a failed decode the caller still gets pixels to compare
// and fails there too.
Rgba decode(const std::vector<uint8_t>& file, uint32_t expected_bpp) {
  Image image;
  EXPECT_TRUE(image.Decode(file.data(), file.size(), 0));
  EXPECT_EQ(image.GetType(), platform::kImageBmp);
  EXPECT_EQ(image.GetBpp(), expected_bpp);
  return imagetest::from_image(image);
}

TEST(BmpDecode, TrueColourInEveryHeaderForm) {
  const Rgba photo = imagetest::photo(7, 5);  // odd width: rows are padded
  // The core header (12), the info header (40) and its fourth and fifth versions (108 and 124).
  for (uint32_t header : {12u, 40u, 108u, 124u}) {
    for (bool top_down : {false, true}) {
      if (header == 12 && top_down) continue;  // the core header has no sign
      // The number names both loops: 401 is the 40-byte header top-down, 1080 the 108-byte one
      // bottom-up.
      SCOPED_TRACE(header * 10 + top_down);
      BmpLayout layout;
      layout.header_bytes = header;
      layout.width = 7;
      // A negative height says that the rows are stored from the top. Both orders must give the
      // same picture.
      layout.height = top_down ? -5 : 5;
      layout.data = imagetest::bmp_rows24(photo, top_down);
      EXPECT_EQ(decode(imagetest::bmp_file(layout), 24), photo);
    }
  }
}

TEST(BmpDecode, ThirtyTwoBitsWithDefaultAndGivenMasks) {
  const Rgba photo = imagetest::photo(6, 4);
  BmpLayout plain;
  plain.width = 6;
  plain.height = 4;
  plain.bits = 32;
  BmpLayout masked = plain;
  // Compression 3 means that the channels lie where the masks say.
  masked.compression = 3;
  masked.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};  // red in the low byte
  // The height is positive, so rows are stored from the bottom. Testing before the decrement runs
  // y through 3, 2, 1, 0 and ends the loop without an unsigned y ever indexing below zero.
  for (uint32_t y = 4; y-- > 0;) {
    for (uint32_t x = 0; x < 6; ++x) {
      const uint8_t* p = photo.at(x, y);
      // Without masks the order is blue, green, red and an unused byte. That byte is 0x55 in both
      // files and must leave no trace in the pixels.
      plain.data.insert(plain.data.end(), {p[2], p[1], p[0], 0x55});
      masked.data.insert(masked.data.end(), {p[0], p[1], p[2], 0x55});
    }
  }
  EXPECT_EQ(decode(imagetest::bmp_file(plain), 24), photo);
  EXPECT_EQ(decode(imagetest::bmp_file(masked), 24), photo);
  // Masks after a v4 header, inside it.
  masked.header_bytes = 108;
  EXPECT_EQ(decode(imagetest::bmp_file(masked), 24), photo);
  // Five-bit masks are widened to eight bits.
  BmpLayout narrow = plain;
  narrow.compression = 3;
  narrow.masks = {0x7C00, 0x03E0, 0x001F};
  // narrow was copied from plain after its rows were filled in, so those have to go first.
  narrow.data.clear();
  // Each of the 24 pixels is 0x00007FFF with its low byte first, which sets all fifteen mask bits.
  // A full five-bit 31 must come out as 255; a bare shift by three would stop at 248.
  for (uint32_t i = 0; i < 24; ++i) narrow.data.insert(narrow.data.end(), {0xFF, 0x7F, 0, 0});
  const Rgba white = decode(imagetest::bmp_file(narrow), 24);
  EXPECT_EQ(white.data[0], 255);
  EXPECT_EQ(white.data[1], 255);
  EXPECT_EQ(white.data[2], 255);
}

TEST(BmpDecode, PaletteImagesWithShortPalettes) {
  BmpLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.bits = 8;
  layout.colors_used = 3;
  // Red, green and blue as 0xRRGGBB, and only three entries where eight bits could index 256.
  layout.palette = {0xFF0000, 0x00FF00, 0x0000FF};
  // Each row is three indexes and one byte of padding to reach four. The bottom row comes first,
  // so 2, 1, 0 is blue, green, red at y = 1.
  layout.data = {2, 1, 0, 0, /* bottom row */ 0, 0, 1, 0};
  const Rgba got = decode(imagetest::bmp_file(layout), 8);
  Rgba expected(3, 2);
  expected.set(0, 1, 0, 0, 255);
  expected.set(1, 1, 0, 255, 0);
  expected.set(2, 1, 255, 0, 0);
  expected.set(0, 0, 255, 0, 0);
  expected.set(1, 0, 255, 0, 0);
  expected.set(2, 0, 0, 255, 0);
  EXPECT_EQ(got, expected);
  // An index past the stored colours shows black.
  layout.data = {7, 7, 7, 0, 7, 7, 7, 0};
  const Rgba black = decode(imagetest::bmp_file(layout), 8);
  EXPECT_EQ(black.data[0] + black.data[1] + black.data[2], 0);
  // The core header's three-byte entries.
  layout.header_bytes = 12;
  // The core header has no field for the number of colours, so the palette must have all 256
  // entries. The grey filler is not used by any index in the data.
  layout.colors_used = 0;
  layout.palette.resize(256, 0x808080);
  layout.data = {2, 1, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(decode(imagetest::bmp_file(layout), 8), expected);
}

// RLE8: runs, an absolute run, end of line, a delta and the end mark.
TEST(BmpDecode, Rle8) {
  BmpLayout layout;
  layout.width = 6;
  layout.height = 3;
  layout.bits = 8;
  layout.compression = 1;
  layout.palette = {0x000000, 0x110000, 0x002200, 0x000033, 0x444444};
  layout.colors_used = 5;
  // A count above zero repeats the index after it. A zero starts an escape: 0 ends the line, 1
  // ends the bitmap, 2 moves the position, and 3 or more copies that many indexes, padded to an
  // even number of bytes.
  layout.data = {
      3, 1, 0, 3, 2, 3, 4, 0,  // bottom row: 1 1 1, then absolute 2 3 4 (padded)
      0, 0,                    // end of line
      0, 2, 2, 1,              // delta: 2 right, 1 up (to the top row)
      2, 4,                    // top row x = 2, 3: index 4
      0, 1,                    // end of bitmap
  };
  const Rgba got = decode(imagetest::bmp_file(layout), 8);
  // Listed from the top, the reverse of the data. Pixels that the line end and the delta skip keep
  // index 0.
  const uint8_t expected[3][6] = {{0, 0, 4, 4, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 2, 3, 4}};
  Image image;
  const std::vector<uint8_t> file = imagetest::bmp_file(layout);
  ASSERT_TRUE(image.Decode(file.data(), file.size(), 0));
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 6; ++x) {
      const uint32_t c = layout.palette[expected[y][x]];
      EXPECT_EQ(got.at(x, y)[0], c >> 16) << x << "," << y;
      EXPECT_EQ(got.at(x, y)[1], (c >> 8) & 255) << x << "," << y;
    }
}

TEST(BmpDecode, Rle4) {
  BmpLayout layout;
  layout.width = 6;
  layout.height = 1;
  layout.bits = 4;
  layout.compression = 2;
  for (uint32_t i = 0; i < 16; ++i) layout.palette.push_back(i * 0x101010);
  // A run alternates between the two halves of its byte, so 3 pixels of 0x12 are 1, 2, 1. The
  // absolute run packs 3, 4, 5 into two bytes, whose last half is unused.
  layout.data = {3, 0x12, 0, 3, 0x34, 0x50, 0, 1};  // 1 2 1, absolute 3 4 5, end
  const Rgba got = decode(imagetest::bmp_file(layout), 4);
  const uint8_t levels[6] = {0x10, 0x20, 0x10, 0x30, 0x40, 0x50};
  for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(got.at(x, 0)[0], levels[x]) << x;
}

TEST(BmpDecode, DamagedFilesAreRefused) {
  BmpLayout good;
  good.width = 4;
  good.height = 4;
  good.data = imagetest::bmp_rows24(imagetest::photo(4, 4), false);
  BmpLayout rle;
  rle.width = 4;
  rle.height = 2;
  rle.bits = 8;
  rle.compression = 1;
  rle.palette = {0, 0xFFFFFF};
  rle.colors_used = 2;
  // Two full rows of index 1, a line end between them and the end mark after them.
  rle.data = {4, 1, 0, 0, 4, 1, 0, 1};
  struct Case {
    const char* name;
    BmpLayout layout;
    // Changes the layout before the file is written, so the damage sits in the fields and data and
    // the rest of the file is built as usual.
    void (*damage)(BmpLayout&);
  };
  // 60000 by 60000 at three bytes a pixel is 10.8 billion bytes, more than 32 bits can count, so
  // that size has to be refused and not wrapped to a small one.
  const Case cases[] = {
      {"rows cut short", good, [](BmpLayout& s) { s.data.resize(s.data.size() - 1); }},
      {"zero width", good, [](BmpLayout& s) { s.width = 0; }},
      {"negative width", good, [](BmpLayout& s) { s.width = -4; }},
      {"zero height", good, [](BmpLayout& s) { s.height = 0; }},
      {"16 bits", good, [](BmpLayout& s) { s.bits = 16; }},
      {"unknown compression", good, [](BmpLayout& s) { s.compression = 4; }},
      {"RLE8 with 24 bits", good, [](BmpLayout& s) { s.compression = 1; }},
      {"header size 20", good, [](BmpLayout& s) { s.header_bytes = 20; }},
      {"hostile size", good, [](BmpLayout& s) { s.width = s.height = 60000; }},
      {"past the side limit", good, [](BmpLayout& s) { s.width = 70000, s.height = 1; }},
      {"palette past the end", rle,
       [](BmpLayout& s) {
         s.colors_used = 200;
         s.data.clear();
       }},
      {"RLE without its end", rle, [](BmpLayout& s) { s.data.resize(4); }},
      {"RLE run past the end", rle,
       [](BmpLayout& s) {
         // A run of 200 where the whole image has 8 pixels.
         s.data = {0, 200, 1, 1};
       }},
      {"RLE delta cut", rle,
       [](BmpLayout& s) {
         // A delta needs two bytes, right and up, and the data ends after the first.
         s.data = {0, 2, 1};
       }},
      {"top-down RLE", rle, [](BmpLayout& s) { s.height = -2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpLayout layout = c.layout;
    const std::vector<uint8_t> intact = imagetest::bmp_file(layout);
    Image image;
    // The undamaged layout has to decode first. This ties the refusal to the damage, and it leaves
    // a picture in image, so the last check also shows that a failed decode does not keep the
    // earlier one.
    ASSERT_TRUE(image.Decode(intact.data(), intact.size(), 0));
    c.damage(layout);
    const std::vector<uint8_t> file = imagetest::bmp_file(layout);
    EXPECT_FALSE(image.Decode(file.data(), file.size(), 0));
    EXPECT_FALSE(image.IsValid());
  }
  // A pixel offset past the end of the file.
  std::vector<uint8_t> file = imagetest::bmp_file(good);
  // Bytes 10 to 13 hold the pixel offset, low byte first. Both low bytes at 0xFF make it at least
  // 65535, far beyond this 4 by 4 file.
  file[10] = 0xFF;
  file[11] = 0xFF;
  Image image;
  EXPECT_FALSE(image.Decode(file.data(), file.size(), 0));
}

}  // namespace
