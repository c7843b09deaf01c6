// The BMP header writer: sizes it refuses and the file it writes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "previewer/ReaderWindow2/BmpWriter.h"
#include "support/ScratchFolder.h"

namespace {

// Exercises the BMP helpers from the bare header up to a whole file read back from disk, and the
// in-place channel swap. Refusals are tested next to a valid call, so a writer that always fails
// would not pass.
TEST(BmpWriter, RefusesSizesAndBuffersItCannotDescribe) {
  unsigned char header[previewer::kBmpHeaderSize];
  struct Case {
    // At 4 bytes a pixel, 32768 x 32768 needs 2^32 bytes, one more than a 32-bit size field can
    // hold.
    int width, height;
    size_t bufferSize;
  } cases[] = {{0, 1, sizeof header},         {1, 0, sizeof header},
               {-1, 5, sizeof header},        {INT_MAX, INT_MAX, sizeof header},
               {32768, 32768, sizeof header}, {1, 1, sizeof header - 1},
               {1, 1, sizeof header + 1}};
  for (const Case& c : cases)
    EXPECT_FALSE(previewer::writeBmpHeader(header, c.bufferSize, c.width, c.height))
        << c.width << " x " << c.height << " in " << c.bufferSize;
  EXPECT_FALSE(previewer::writeBmpHeader(nullptr, sizeof header, 1, 1));
  EXPECT_TRUE(previewer::writeBmpHeader(header, sizeof header, 1, 1));
}

TEST(BmpWriter, WritesHeaderAndPixelsInOrder) {
  testsupport::ScratchFolder scratch("bmpwriter");
  const unsigned char pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};  // 2 x 1
  const std::string path = scratch.file("two.bmp");
  ASSERT_TRUE(previewer::writeBmpFile(path.c_str(), 2, 1, pixels));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Larger than the expected 54 + 8 = 62 bytes, so stray trailing bytes would show in the count.
  unsigned char got[70] = {};
  const size_t n = std::fread(got, 1, sizeof got, f);
  std::fclose(f);
  ASSERT_EQ(n, 62u);
  EXPECT_EQ(got[2], 62);
  // The height is a little-endian signed number in bytes 22 to 25; a negative one marks rows
  // stored top down.
  EXPECT_EQ(got[22], 0xFF);  // height -1
  EXPECT_EQ(got[25], 0xFF);
  EXPECT_EQ(0, std::memcmp(got + 54, pixels, sizeof pixels));
  EXPECT_FALSE(previewer::writeBmpFile(scratch.file("none/x.bmp").c_str(), 2, 1, pixels));
  EXPECT_FALSE(previewer::writeBmpFile(path.c_str(), 2, 1, nullptr));
}

TEST(BmpWriter, SwapsRedAndBlueOfWholePixelsOnly) {
  unsigned char pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  previewer::swapRedAndBlue(pixels, sizeof pixels);
  // Ten bytes are two whole pixels and two left over: 1,2,3,4 becomes 3,2,1,4, while 9,10 stay
  // put.
  const unsigned char want[] = {3, 2, 1, 4, 7, 6, 5, 8, 9, 10};
  EXPECT_EQ(0, std::memcmp(pixels, want, sizeof want));
}

}  // namespace
