// The size probe over the gdk-pixbuf loaders: whole and truncated files of
// several formats, sizes beyond 16 bits, data no loader knows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/imagekit/Image.h"
#include "server/imaging/ImageSizeProbe.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes encoded(int w, int h, int32_t type) {
  platform::Image image;
  Bytes bmp(54 + size_t(w) * 3 * h);  // a tiny 24-bit BMP to start from
  std::memcpy(bmp.data(), "BM", 2);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bmp[at + k] = uint8_t(v >> (8 * k));
  };
  put32(2, uint32_t(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  bmp[26] = 1;
  bmp[28] = 24;
  for (size_t i = 54; i < bmp.size(); ++i) bmp[i] = uint8_t(i * 7);
  EXPECT_TRUE(image.Decode(bmp.data(), bmp.size(), platform::kImageBmp));
  Bytes out;
  EXPECT_TRUE(image.Encode(out, type));
  return out;
}

uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
  }
  return ~c;
}

void put_be32(Bytes& out, uint32_t v) {
  for (int k = 3; k >= 0; --k) out.push_back(uint8_t(v >> (8 * k)));
}

// A PNG of any announced size cut short: the signature, the header chunk
// and the first bytes of a data chunk (the loader announces the size when
// the data begins).
Bytes png_start(uint32_t w, uint32_t h) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
  const size_t type_at = out.size();
  for (char c : std::string("IHDR")) out.push_back(uint8_t(c));
  put_be32(out, w);
  put_be32(out, h);
  for (uint8_t b : {8, 0, 0, 0, 0}) out.push_back(b);
  put_be32(out, crc32(out.data() + type_at, out.size() - type_at));
  put_be32(out, 1000);
  for (char c : std::string("IDAT")) out.push_back(uint8_t(c));
  for (uint8_t b : {0x78, 0x9C, 0x01, 0x02}) out.push_back(b);
  return out;
}

TEST(SizeProbe, WholeAndTruncatedImages) {
  const struct {
    int32_t type;
    size_t keep;  // bytes kept of the file (0: all)
  } cases[] = {{platform::kImagePng, 0},    {platform::kImagePng, 40}, {platform::kImageJpeg, 0},
               {platform::kImageJpeg, 700}, {platform::kImageGif, 0},  {platform::kImageGif, 20},
               {platform::kImageBmp, 0},    {platform::kImageBmp, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " kept " + std::to_string(c.keep));
    Bytes data = encoded(300, 41, c.type);
    ASSERT_LT(c.keep, data.size());
    if (c.type == platform::kImagePng && c.keep) {
      // Cut inside the first data chunk.
      const size_t idat = std::string(data.begin(), data.end()).find("IDAT");
      ASSERT_NE(idat, std::string::npos);
      data.resize(idat + c.keep);
    } else if (c.keep) {
      data.resize(c.keep);
    }
    int32_t w = -1, h = -1;
    EXPECT_TRUE(folioLensImageUtility_getImageSizeByData(data.data(), data.size(), &w, &h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 41);
  }
  // Many pieces before the size: a JPEG with a long comment.
  Bytes jpeg = encoded(20, 30, platform::kImageJpeg);
  Bytes comment = {0xFF, 0xFE, 0x0F, 0xA2};
  comment.resize(4 + 4000, 'c');
  jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
  int32_t w = 0;
  EXPECT_TRUE(folioLensImageUtility_getImageSizeByData(jpeg.data(), jpeg.size(), &w, nullptr));
  EXPECT_EQ(w, 20);
}

TEST(SizeProbe, SizesBeyondSixteenBits) {
  const Bytes data = png_start(40000, 70000);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(folioLensImageUtility_getImageSizeByData(data.data(), data.size(), &w, &h));
  EXPECT_EQ(w, 40000);
  EXPECT_EQ(h, 70000);
}

TEST(SizeProbe, UnknownOrMissingDataHasNoSize) {
  const Bytes text(2000, 'x');
  const Bytes whole = png_start(10, 10);
  const Bytes cut(whole.begin(), whole.begin() + 20);  // inside the header chunk
  const Bytes zero = png_start(0, 5);
  for (const Bytes* data : {&text, &cut, &zero}) {
    int32_t w = 7, h = 7;
    EXPECT_FALSE(folioLensImageUtility_getImageSizeByData(data->data(), data->size(), &w, &h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  }
  int32_t w = 7, h = 7;
  EXPECT_FALSE(folioLensImageUtility_getImageSizeByData(text.data(), 0, &w, &h));
  EXPECT_FALSE(folioLensImageUtility_getImageSizeByData(nullptr, 10, &w, &h));
  EXPECT_EQ(w, 0);
}

}  // namespace
