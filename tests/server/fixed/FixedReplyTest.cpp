// The fixed-layout reply's helpers: the render signature, the markup
// rewrite, the output dithering of the grey BMP in place and the copy into
// the render cache record.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "server/fixed/FixedReplyImage.h"
#include "server/fixed/FixedReplyText.h"
#include "server/imaging/GreyTables.h"
#include "server/settings/FolioLensSettings.h"

namespace {

TEST(FixedRenderSignature, FormatsTheSettingsAndKeepsItsField) {
  struct Case {
    int position, width, height, dither;
    const char* lock;
    bool ltr;
    int crop;
    const char* expected;
  } cases[] = {
      {1234, 600, 800, 4, "unlocked", false, 0, "p=1234;w=600;h=800;d=4;l=unlocked;ltr=0;a=0"},
      {0, 1200, 800, 1, "landscape", true, 7, "p=0;w=1200;h=800;d=1;l=landscape;ltr=1;a=7"},
      {-1, 0, 0, 0, "", true, 0, "p=-1;w=0;h=0;d=0;l=;ltr=1;a=0"},
      {5, 1, 1, 0, nullptr, false, 0, "p=5;w=1;h=1;d=0;l=;ltr=0;a=0"},
  };
  for (const Case& c : cases) {
    char out[63];
    fixedRenderSignature(out, sizeof out, c.position, c.width, c.height, c.dither, c.lock, c.ltr,
                         c.crop);
    EXPECT_STREQ(out, c.expected);
  }
  // The largest values and a 31-character lock: cut to the 62 characters
  // the field holds, never past it.
  char out[63];
  std::memset(out, 'x', sizeof out);
  const std::string lock(31, 'L');
  fixedRenderSignature(out, sizeof out, INT_MIN, INT_MAX, INT_MAX, INT_MIN, lock.c_str(), true,
                       INT_MIN);
  const std::string full =
      "p=-2147483648;w=2147483647;h=2147483647;d=-2147483648;l=" + lock + ";ltr=1;a=-2147483648";
  EXPECT_EQ(std::string(out), full.substr(0, 62));
}

TEST(FixedRegExReplace, ReplacesEveryMatchOrKeepsTheText) {
  struct Case {
    const char* pattern;
    const char* replacement;
    const char* text;
    const char* expected;
  } cases[] = {
      {"brevel:", "/fixed/resource/brevel:", "a brevel:1 b brevel:2",
       "a /fixed/resource/brevel:1 b /fixed/resource/brevel:2"},
      {"brevel:[0-9]+\\?mime=text/html", "/r/\\0&remote=1", "src=\"brevel:12?mime=text/html\"",
       "src=\"/r/brevel:12?mime=text/html&remote=1\""},
      {"(id=\"(f-[0-9])\"[^>]*?src=\")x", "\\1y\\2", "<i id=\"f-1\" src=\"x\">",
       "<i id=\"f-1\" src=\"yf-1\">"},
      {"nothing", "z", "unchanged", "unchanged"},
  };
  for (const Case& c : cases) {
    char* out = regExReplace(c.pattern, c.replacement, g_strdup(c.text));
    EXPECT_STREQ(out, c.expected) << c.pattern;
    g_free(out);
  }
  // A pattern that does not compile, or a replacement that does not
  // parse: the same text, not freed.
  for (const char* pattern : {"(", "[a-"}) {
    char* text = g_strdup("keep");
    EXPECT_EQ(regExReplace(pattern, "x", text), text);
    EXPECT_STREQ(text, "keep");
    g_free(text);
  }
  for (const char* replacement : {"\\", "\\g<"}) {
    char* text = g_strdup("keep");
    EXPECT_EQ(regExReplace("e", replacement, text), text);
    EXPECT_STREQ(text, "keep");
    g_free(text);
  }
  EXPECT_EQ(regExReplace("a", "b", nullptr), nullptr);
}

// A grey BMP's bytes: a 1078-byte head (kept apart from the pixels so that
// writes outside the rows show) and rows of stride bytes.
struct Image {
  int width, height, stride;
  std::vector<uint8_t> bytes;
  Image(int w, int h, uint8_t (*pixel)(int x, int y))
      : width(w), height(h), stride((w + 3) / 4 * 4) {
    bytes.assign(1078 + static_cast<size_t>(stride) * h, 0x5A);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < stride; ++x) at(x, y) = pixel(x, y);
  }
  uint8_t& at(int x, int y) { return bytes[1078 + static_cast<size_t>(y) * stride + x]; }
  int length() const { return static_cast<int>(bytes.size()); }
};

uint8_t ramp(int x, int y) {
  return static_cast<uint8_t>((x * 37 + y * 11) & 0xFF);
}

uint8_t bilevel(uint8_t v, int x, int y) {
  return v >= kBayerMatrix16[y % 16][x % 16] ? 255 : 0;
}

uint8_t sixteen(uint8_t v, int x, int y) {
  int a = v & 0xF0;
  if (v < 240 && kBayerMatrix4[y % 4][x % 4] < (v & 15)) a += 16;
  return static_cast<uint8_t>(a | (a >> 4));
}

class FixedDither : public ::testing::Test {
 protected:
  void SetUp() override { saved = globalTavo8Config(); }
  void TearDown() override { globalTavo8Config() = saved; }
  Tavo8Config saved;
};

TEST_F(FixedDither, DithersTheWholeImageByMode) {
  const uint8_t* darker = getLUT(GRAYSCALE_LUT_DARKER);
  struct Case {
    int mode;
    bool darker, dither;
    uint8_t (*expected)(uint8_t v, int x, int y, const uint8_t* lut);
  } cases[] = {
      {1, true, true, [](uint8_t v, int x, int y, const uint8_t*) { return bilevel(v, x, y); }},
      {4, true, true,
       [](uint8_t v, int x, int y, const uint8_t* lut) { return sixteen(lut[v], x, y); }},
      {4, false, true, [](uint8_t v, int x, int y, const uint8_t*) { return sixteen(v, x, y); }},
      // Neither darker nor dither: 16-level mode leaves the pixels alone.
      {4, false, false, [](uint8_t v, int, int, const uint8_t*) { return v; }},
      // Other modes do nothing.
      {0, true, true, [](uint8_t v, int, int, const uint8_t*) { return v; }},
      {2, true, true, [](uint8_t v, int, int, const uint8_t*) { return v; }},
      {8, true, true, [](uint8_t v, int, int, const uint8_t*) { return v; }},
  };
  for (const Case& c : cases) {
    globalTavo8Config().darker = c.darker;
    globalTavo8Config().dither = c.dither;
    Image image(20, 18, ramp);
    dither8bitbmpInPlace(image.bytes.data(), image.length(), 20, 18, c.mode, 0, 0, -1, -1, false,
                         false, false);
    for (int i = 0; i < 1078; ++i) ASSERT_EQ(image.bytes[i], 0x5A) << "mode " << c.mode;
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(image.at(x, y), c.expected(ramp(x, y), x, y, darker))
            << "mode " << c.mode << " at " << x << "," << y;
  }
}

TEST_F(FixedDither, ClampsTheRectangleAndWhitensTheRest) {
  struct Case {
    int x, y, w, h;
    int x0, y0, x1, y1;  // the dithered pixels: [x0, x1) x [y0, y1)
  } cases[] = {
      {-5, -7, 1000, 1000, 0, 0, 20, 12},  // larger than the image
      {4, 2, 8, 6, 4, 2, 12, 8},           // inside
      {15, 9, 100, 100, 15, 9, 20, 12},    // cut at the right and bottom
      {50, 50, 3, 3, 19, 11, 20, 12},      // outside: the last pixel
      {3, 3, -1, -1, 0, 0, 20, 12},        // no size: the whole image
  };
  for (const Case& c : cases) {
    Image image(20, 12, ramp);
    dither8bitbmpInPlace(image.bytes.data(), image.length(), 20, 12, 1, c.x, c.y, c.w, c.h, false,
                         false, false);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        // The matrix is anchored at the rectangle's corner.
        const uint8_t want =
            inside ? bilevel(ramp(x, y), x - (c.w > 0 ? c.x0 : 0), y - (c.h > 0 ? c.y0 : 0)) : 255;
        ASSERT_EQ(image.at(x, y), want) << c.x << "," << c.y << " at " << x << "," << y;
      }
  }
}

TEST_F(FixedDither, RowsLongerThanTheBufferChangeNothing) {
  struct Case {
    int width, height, length;
  } cases[] = {
      {10, 4, 12 * 4 - 1},  // padded rows of 12 bytes do not fit
      {600, 800, 600 * 800 - 1},
      {INT_MAX, 2, 4096},  // the stride overflows an int
      {0, 4, 64},
      {4, -1, 64},
  };
  for (const Case& c : cases) {
    for (int mode : {1, 4}) {
      std::vector<uint8_t> bytes(static_cast<size_t>(std::max(c.length, 0)), 77);
      dither8bitbmpInPlace(bytes.data(), c.length, c.width, c.height, mode, 0, 0, -1, -1, true,
                           true, true);
      EXPECT_EQ(bytes, std::vector<uint8_t>(bytes.size(), 77)) << c.width << "x" << c.height;
    }
  }
  dither8bitbmpInPlace(nullptr, 100, 4, 4, 1, 0, 0, -1, -1, false, false, false);
}

TEST_F(FixedDither, RowsSitAtTheEndOfTheBuffer) {
  // Width 10: rows of 12 bytes; the head before them is left alone even
  // when it is longer than a BMP's.
  std::vector<uint8_t> bytes(100 + 12 * 3, 200);
  dither8bitbmpInPlace(bytes.data(), static_cast<int>(bytes.size()), 10, 3, 1, 0, 0, -1, -1, false,
                       false, false);
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], 200) << i;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(bytes[100 + y * 12 + x], bilevel(200, x, y));
}

TEST(FixedCacheBuffer, CopiesReallocatesAndEmpties) {
  uint8_t* target = nullptr;
  int length = 0;
  const uint8_t first[] = {1, 2, 3, 4};
  updateCacheBuffer(first, 4, target, length);
  ASSERT_EQ(length, 4);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(std::memcmp(target, first, 4), 0);
  // The same length reuses the buffer; the copy is the target's own.
  uint8_t second[] = {9, 8, 7, 6};
  uint8_t* kept = target;
  updateCacheBuffer(second, 4, target, length);
  EXPECT_EQ(target, kept);
  second[0] = 0;
  EXPECT_EQ(target[0], 9);
  // Another length: a buffer of that length holding the source (large
  // enough for the block copy).
  std::vector<uint8_t> large(5000);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7);
  updateCacheBuffer(large.data(), 5000, target, length);
  ASSERT_EQ(length, 5000);
  EXPECT_EQ(std::memcmp(target, large.data(), 5000), 0);
  // An empty source leaves the target freed and empty.
  updateCacheBuffer(large.data(), 0, target, length);
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(length, 0);
  updateCacheBuffer(first, 4, target, length);
  updateCacheBuffer(nullptr, 4, target, length);
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(length, 0);
  // The element text of the record is a char buffer.
  char* text = nullptr;
  int textLength = 0;
  updateCacheBuffer("{}", 2, text, textLength);
  EXPECT_EQ(std::string(text, 2), "{}");
  g_free(text);
}

}  // namespace
