// Every decoder on truncated, corrupted and hostile input: a clean
// failure (or, for corruption that leaves a readable file, an image),
// never a crash, an endless loop or an allocation the header asked for.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include "CodecWriters.h"
#include "platform/imagekit/Image.h"
#include "support/ImageSamples.h"
#include "support/TestScale.h"

// The largest single allocation through operator new since the last
// reset, so that a test can see that a hostile header allocated nothing
// large.
namespace {
std::atomic<size_t> g_largest_allocation{0};
}

void* operator new(size_t n) {
  size_t seen = g_largest_allocation.load(std::memory_order_relaxed);
  while (n > seen && !g_largest_allocation.compare_exchange_weak(seen, n)) {
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace {

using platform::Image;

struct Sample {
  const char* name;
  std::vector<uint8_t> bytes;
  // Cuts that leave at least size - slack bytes may still decode (an
  // optional trailer, row padding, an end marker).
  size_t slack;
};

std::vector<Sample> samples() {
  const imagetest::Rgba photo = imagetest::photo(37, 29);
  const Image image = imagetest::to_image(photo);
  Image palette = image;
  EXPECT_TRUE(palette.DecreaseBpp(8, true, 0));
  std::vector<Sample> out;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(image.Encode(bytes, platform::kImageBmp));
  out.push_back({"bmp", bytes, 3});  // the last row's padding
  EXPECT_TRUE(palette.Encode(bytes, platform::kImageBmp));
  out.push_back({"bmp8", bytes, 3});
  EXPECT_TRUE(palette.Encode(bytes, platform::kImageGif));
  out.push_back({"gif", bytes, 1});
  EXPECT_TRUE(image.Encode(bytes, platform::kImageJpeg));
  out.push_back({"jpeg", bytes, 2});
  EXPECT_TRUE(image.Encode(bytes, platform::kImagePng));
  out.push_back({"png", bytes, 12});
  EXPECT_TRUE(palette.Encode(bytes, platform::kImagePng));
  out.push_back({"png8", bytes, 12});
  // Four channels, split into colour and alpha row by row, or read whole
  // when interlaced.
  const imagetest::Rgba ramp = imagetest::with_alpha_ramp(photo);
  out.push_back({"png-alpha", imagetest::png_bytes(ramp, true), 12});
  out.push_back({"png-alpha-interlaced", imagetest::png_bytes(ramp, true, false, true), 12});
  imagetest::ScratchDir dir;
  imagetest::TiffLayout tiff;
  tiff.compression = COMPRESSION_LZW;
  if (imagetest::write_tiff(dir.file("a.tif"), photo, tiff))
    out.push_back({"tiff", imagetest::read_file(dir.file("a.tif")), 0});
  if (imagetest::write_jpeg2000(dir.file("a.jp2"), photo, 3, true))
    out.push_back({"jp2", imagetest::read_file(dir.file("a.jp2")), 0});
  if (imagetest::write_jpeg2000(dir.file("a.j2k"), photo, 3, false))
    out.push_back({"j2k", imagetest::read_file(dir.file("a.j2k")), 0});
  return out;
}

TEST(DamagedInput, TruncatedFilesFailCleanly) {
  for (const Sample& s : samples()) {
    SCOPED_TRACE(s.name);
    Image image;
    ASSERT_TRUE(image.Decode(s.bytes.data(), s.bytes.size(), 0));
    const size_t step = test_scale::kSanitized ? 7 : 1;
    for (size_t cut = 0; cut < s.bytes.size(); cut += step) {
      // A copy of exactly the kept bytes, so that the sanitizers see any
      // read past them.
      const std::vector<uint8_t> kept(s.bytes.begin(),
                                      s.bytes.begin() + static_cast<ptrdiff_t>(cut));
      const bool decoded = image.Decode(kept.data(), kept.size(), 0);
      if (cut + s.slack < s.bytes.size()) {
        ASSERT_FALSE(decoded) << "cut at " << cut << " of " << s.bytes.size();
        ASSERT_FALSE(image.IsValid());
      }
    }
  }
}

TEST(DamagedInput, CorruptedFilesNeverCrash) {
  const uint32_t rounds = test_scale::repetitions(300, 10, 20);
  for (const Sample& s : samples()) {
    SCOPED_TRACE(s.name);
    std::mt19937 random(17);
    for (uint32_t round = 0; round < rounds; ++round) {
      std::vector<uint8_t> bytes = s.bytes;
      const uint32_t flips = 1 + random() % 8;
      for (uint32_t k = 0; k < flips; ++k)
        bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
      Image image;
      if (image.Decode(bytes.data(), bytes.size(), 0)) {
        // Whatever decodes is a whole image.
        EXPECT_GT(image.GetWidth(), 0u);
        EXPECT_GT(image.GetHeight(), 0u);
        std::vector<uint8_t> again;
        EXPECT_TRUE(image.Encode(again, platform::kImagePng));
      }
    }
  }
}

void put_be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

size_t find(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> marker) {
  const std::vector<uint8_t> m(marker);
  return static_cast<size_t>(std::search(b.begin(), b.end(), m.begin(), m.end()) - b.begin());
}

// A minimal uncompressed grey TIFF whose directory claims width x height.
std::vector<uint8_t> hostile_tiff(uint32_t width, uint32_t height) {
  std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const uint16_t tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3},
                              {273, 4}, {277, 3}, {278, 4}, {279, 4}};
  const uint32_t values[] = {width, height, 8, 1, 1, 200, 1, height, width};
  imagetest::le16(b, 9);
  for (int i = 0; i < 9; ++i) {
    imagetest::le16(b, tags[i][0]);
    imagetest::le16(b, tags[i][1]);
    imagetest::le32(b, 1);
    imagetest::le32(b, values[i]);
  }
  imagetest::le32(b, 0);
  b.resize(256, 0);
  return b;
}

TEST(DamagedInput, HostileSizesAreRefusedBeforeAllocating) {
  const Image image = imagetest::to_image(imagetest::photo(16, 16));
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  std::vector<uint8_t> b;

  ASSERT_TRUE(image.Encode(b, platform::kImageBmp));
  for (uint32_t side : {60000u, 70000u}) {
    for (int i = 0; i < 4; ++i) {
      b[18 + i] = static_cast<uint8_t>(side >> (8 * i));
      b[22 + i] = static_cast<uint8_t>(side >> (8 * i));
    }
    cases.push_back({"bmp", b});
  }

  ASSERT_TRUE(image.Encode(b, platform::kImagePng));
  put_be32(b, 16, 60000);
  put_be32(b, 20, 60000);
  put_be32(b, 29, static_cast<uint32_t>(crc32(0, &b[12], 17)));  // IHDR's CRC
  cases.push_back({"png", b});

  ASSERT_TRUE(image.Encode(b, platform::kImageGif));
  b[6] = b[7] = b[8] = b[9] = 0xFF;  // logical screen 65535 x 65535
  cases.push_back({"gif", b});

  ASSERT_TRUE(image.Encode(b, platform::kImageJpeg));
  const size_t sof = find(b, {0xFF, 0xC0});
  ASSERT_LT(sof, b.size());
  b[sof + 5] = b[sof + 7] = 0xFD;  // 65000 x 65000
  b[sof + 6] = b[sof + 8] = 0xE8;
  cases.push_back({"jpeg", b});

  cases.push_back({"tiff", hostile_tiff(60000, 60000)});

  imagetest::ScratchDir dir;
  ASSERT_TRUE(imagetest::write_jpeg2000(dir.file("a.j2k"), imagetest::photo(16, 16), 3, false));
  b = imagetest::read_file(dir.file("a.j2k"));
  const size_t siz = find(b, {0xFF, 0x51});
  ASSERT_LT(siz, b.size());
  for (size_t field : {6u, 10u, 22u, 26u}) put_be32(b, siz + field, 60000);  // image and tile
  cases.push_back({"j2k", b});

  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    Image decoded;
    g_largest_allocation = 0;
    EXPECT_FALSE(decoded.Decode(bytes.data(), bytes.size(), 0));
    EXPECT_LT(g_largest_allocation.load(), size_t{1} << 20);
  }
  // The same TIFF at a size the kit takes but without the data it claims.
  const std::vector<uint8_t> small = hostile_tiff(100, 100);
  Image decoded;
  EXPECT_FALSE(decoded.Decode(small.data(), small.size(), 0));
}

TEST(DamagedInput, TooManyGifFramesAreRefused) {
  // The GIF library grows its frame list one entry at a time; under a
  // sanitizer (whose realloc always moves) 16k frames take over a minute.
  // The limit is plain control flow, checked by the plain build.
  if (test_scale::kSanitized) GTEST_SKIP() << "frame limit checked by the plain build";
  Image image = imagetest::to_image(imagetest::drawing(2, 2, 2));
  std::vector<uint8_t> one;
  ASSERT_TRUE(image.Encode(one, platform::kImageGif));
  Image decoded;
  const std::vector<uint8_t> most =
      imagetest::repeat_gif_frame(one, platform::ImageLimits::kMaxFrames);
  ASSERT_TRUE(decoded.Decode(most.data(), most.size(), 0));
  EXPECT_EQ(decoded.GetNumFrames(), platform::ImageLimits::kMaxFrames);
  const std::vector<uint8_t> more =
      imagetest::repeat_gif_frame(one, platform::ImageLimits::kMaxFrames + 1);
  EXPECT_FALSE(decoded.Decode(more.data(), more.size(), 0));
}

}  // namespace
