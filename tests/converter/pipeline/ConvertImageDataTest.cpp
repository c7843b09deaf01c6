// f_convert_image_data: the keep rules, the JPEG and GIF fits, GIF
// transparency, and every result within its limit.
#include <gtest/gtest.h>

#include <thread>

#include "converter/importers/SourceCleaning.h"
#include "converter/pipeline/ImageConvertMemo.h"
#include "converter/pipeline/ImageDecodeMemo.h"
#include "converter/pipeline/ImageUtils.h"
#include "support/ImageSamples.h"
#include "support/TestScale.h"

namespace {

using imagetest::Rgba;
using platform::Image;

std::vector<uint8_t> encode(const Image& image, int32_t type, uint32_t quality = 0) {
  Image copy = image;
  if (quality) copy.SetJpegQuality(quality);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(copy.Encode(bytes, type));
  return bytes;
}

struct Flags {
  bool jpeg = true;
  bool scale = true;
  bool keep_transparent_gif = false;
  bool keep_small_png = false;
  bool keep_fitting_jpeg = false;
};

struct Result {
  bool ok = false;
  int32_t type = -1;
  std::vector<uint8_t> bytes;
  uint32_t width = 0;
  uint32_t height = 0;
};

Result convert(std::vector<uint8_t> bytes, uint32_t limit, Flags f = {}) {
  Result r;
  r.ok = f_convert_image_data(bytes, r.type, limit, f.jpeg, f.scale, &r.height, &r.width,
                              f.keep_transparent_gif, f.keep_small_png, f.keep_fitting_jpeg);
  r.bytes = std::move(bytes);
  return r;
}

Image decoded(const Result& r) {
  Image image;
  EXPECT_TRUE(image.Decode(r.bytes.data(), r.bytes.size(), 0));
  EXPECT_EQ(image.GetType(), r.type);
  return image;
}

TEST(ConvertImageData, SmallPngsAreKeptOnRequest) {
  // Noise barely compresses: about three bytes a pixel.
  const std::vector<uint8_t> small =
      encode(imagetest::to_image(imagetest::noise(483, 483)), platform::kImagePng);
  const std::vector<uint8_t> large =
      encode(imagetest::to_image(imagetest::noise(548, 548)), platform::kImagePng);
  ASSERT_GT(small.size(), 690000u);
  ASSERT_LE(small.size(), kKeepSmallPngBytes);
  ASSERT_GT(large.size(), kKeepSmallPngBytes);
  ASSERT_LT(large.size(), 910000u);
  Flags keep;
  keep.keep_small_png = true;
  const Result kept = convert(small, 131072, keep);
  EXPECT_TRUE(kept.ok);
  EXPECT_EQ(kept.type, platform::kImagePng);
  EXPECT_EQ(kept.bytes, small);
  const Result converted = convert(large, 131072, keep);
  EXPECT_TRUE(converted.ok);
  EXPECT_EQ(converted.type, platform::kImageJpeg);
  EXPECT_LE(converted.bytes.size(), 131072u);
  // Without the flag the small one is converted too.
  EXPECT_EQ(convert(small, 131072).type, platform::kImageJpeg);
}

TEST(ConvertImageData, PaletteBmpsWithinTheLimitAreKept) {
  Image palette = imagetest::to_image(imagetest::drawing(256, 250, 30));
  ASSERT_TRUE(palette.DecreaseBpp(8, false, 0));
  const std::vector<uint8_t> bmp8 = encode(palette, platform::kImageBmp);
  ASSERT_EQ(bmp8.size(), 14u + 40 + 1024 + 256 * 250);  // between 64512 and 65536
  const Result kept = convert(bmp8, 65536);
  EXPECT_TRUE(kept.ok);
  EXPECT_EQ(kept.type, platform::kImageBmp);
  EXPECT_EQ(kept.bytes, bmp8);
  // A limit of 64 KB is 64512 bytes: now the BMP is converted.
  const Result converted = convert(bmp8, f_image_size_limit(64));
  EXPECT_TRUE(converted.ok);
  EXPECT_EQ(converted.type, platform::kImageJpeg);
  EXPECT_LE(converted.bytes.size(), 64512u);
  // A 24-bit BMP is always converted.
  const std::vector<uint8_t> bmp24 =
      encode(imagetest::to_image(imagetest::photo(40, 30)), platform::kImageBmp);
  const Result photo = convert(bmp24, 1 << 20);
  EXPECT_TRUE(photo.ok);
  EXPECT_EQ(photo.type, platform::kImageJpeg);
}

TEST(ConvertImageData, FittingJpegsAreKeptOrReencodedWhicheverIsShorter) {
  const Image photo = imagetest::to_image(imagetest::photo(400, 300));
  const std::vector<uint8_t> jpeg = encode(photo, platform::kImageJpeg, 98);
  ASSERT_GT(jpeg.size(), 60000u);
  ASSERT_LT(jpeg.size(), 131072u);
  Flags keep;
  keep.keep_fitting_jpeg = true;
  const Result kept = convert(jpeg, 131072, keep);
  EXPECT_TRUE(kept.ok);
  EXPECT_EQ(kept.bytes, jpeg);
  EXPECT_EQ(kept.type, platform::kImageJpeg);

  // Without the flag: re-encoded at the kit's default quality, which is
  // shorter here.
  Image source;
  ASSERT_TRUE(source.Decode(jpeg.data(), jpeg.size(), 0));
  const std::vector<uint8_t> reencoded = encode(source, platform::kImageJpeg);
  ASSERT_LT(reencoded.size(), jpeg.size());
  const Result shorter = convert(jpeg, 131072);
  EXPECT_TRUE(shorter.ok);
  EXPECT_EQ(shorter.bytes, reencoded);

  // No limit: kept whatever its size.
  const Result unlimited = convert(jpeg, kImageNoLimit);
  EXPECT_EQ(unlimited.bytes, jpeg);
  // A small JPEG whose re-encoding is longer stays as it was.
  const std::vector<uint8_t> lean = encode(photo, platform::kImageJpeg, 30);
  EXPECT_EQ(convert(lean, 131072).bytes, lean);
}

TEST(ConvertImageData, AJpegConvertedAgainIsCleanedAlike) {
  // An application block after the start marker, which cleaning drops.
  const std::vector<uint8_t> plain =
      encode(imagetest::to_image(imagetest::photo(120, 90)), platform::kImageJpeg, 95);
  std::vector<uint8_t> marked(plain.begin(), plain.begin() + 2);
  const std::vector<uint8_t> block = {0xFF, 0xE1, 0x07, 0xD2};
  marked.insert(marked.end(), block.begin(), block.end());
  marked.insert(marked.end(), 2000, 'E');
  marked.insert(marked.end(), plain.begin() + 2, plain.end());
  std::vector<uint8_t> cleaned = marked;
  cleaned.resize(f_clean_jpeg(cleaned.data(), static_cast<uint32_t>(cleaned.size())));
  ASSERT_FALSE(cleaned.empty());
  ASSERT_LT(cleaned.size() + 1000, marked.size());
  // Cut inside the scan: cleaning fails and the bytes stay as they are.
  const std::vector<uint8_t> cut(marked.begin(), marked.end() - 300);
  Flags keep;
  keep.keep_fitting_jpeg = true;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(convert(marked, kImageNoLimit).bytes, cleaned);
    EXPECT_EQ(convert(marked, 1u << 20, keep).bytes, cleaned);
    EXPECT_EQ(convert(cut, kImageNoLimit).bytes, cut);
  }
}

TEST(ConvertImageData, FewColouredPngsBecomeGifs) {
  const Rgba drawing = imagetest::drawing(120, 90, 200);
  const std::vector<uint8_t> png = encode(imagetest::to_image(drawing), platform::kImagePng);
  const Result r = convert(png, 131072);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.type, platform::kImageGif);
  EXPECT_EQ(imagetest::from_image(decoded(r)), drawing);
}

TEST(ConvertImageData, WithoutTheJpegFlagEverythingBecomesAGif) {
  const Image photo = imagetest::to_image(imagetest::photo(300, 200));
  const std::pair<const char*, std::vector<uint8_t>> sources[] = {
      {"jpeg", encode(photo, platform::kImageJpeg)},
      {"bmp24", encode(photo, platform::kImageBmp)},
      {"png", encode(photo, platform::kImagePng)},
  };
  Flags gif;
  gif.jpeg = false;
  for (const auto& [name, bytes] : sources) {
    SCOPED_TRACE(name);
    const Result r = convert(bytes, 30000, gif);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.type, platform::kImageGif);
    EXPECT_LE(r.bytes.size() + kGifLimitReserve, 30000u);
    EXPECT_EQ(r.width, UINT32_MAX);  // the size may have changed
    const Image image = decoded(r);
    EXPECT_LE(image.GetWidth(), 300u);
  }
}

TEST(ConvertImageData, GifsAreKeptWhenTheyFitAndCutToOneFrameOtherwise) {
  Image palette = imagetest::to_image(imagetest::drawing(60, 40, 50));
  ASSERT_TRUE(palette.DecreaseBpp(8, false, 0));
  const std::vector<uint8_t> one = encode(palette, platform::kImageGif);
  const Result kept = convert(one, static_cast<uint32_t>(one.size() + kGifLimitReserve));
  EXPECT_TRUE(kept.ok);
  EXPECT_EQ(kept.bytes, one);
  EXPECT_EQ(kept.width, 60u);
  EXPECT_EQ(kept.height, 40u);

  // Three frames: the first alone, written again.
  std::vector<uint8_t> three(one.begin(), one.end() - 1);
  const size_t table = 3u << ((one[10] & 7) + 1);
  for (int i = 0; i < 2; ++i)
    three.insert(three.end(), one.begin() + 13 + static_cast<ptrdiff_t>(table), one.end() - 1);
  three.push_back(0x3B);
  const Result first = convert(three, 1 << 20);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.type, platform::kImageGif);
  const Image image = decoded(first);
  EXPECT_EQ(image.GetNumFrames(), 1u);
  EXPECT_EQ(imagetest::from_image(image), imagetest::from_image(palette));
}

TEST(ConvertImageData, TransparentPngsKeepTheirTransparencyAsGif) {
  // Alpha rises across the width; 128 and below must become transparent,
  // above 128 opaque.
  const Rgba clear = imagetest::with_alpha_ramp(imagetest::photo(255, 40));
  const std::vector<uint8_t> png = encode(imagetest::to_image(clear, true), platform::kImagePng);
  Flags gif;
  gif.jpeg = false;
  const Result r = convert(png, 1 << 20, gif);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.type, platform::kImageGif);
  const Rgba got = imagetest::from_image(decoded(r));
  ASSERT_EQ(got.width, clear.width);
  for (uint32_t y = 0; y < got.height; ++y)
    for (uint32_t x = 0; x < got.width; ++x)
      ASSERT_EQ(got.at(x, y)[3], clear.at(x, y)[3] <= 128 ? 0 : 255) << x << "," << y;

  // With the JPEG flag a many-coloured transparent PNG is flattened onto
  // white: the fully transparent left edge comes out white.
  const Result jpeg = convert(png, 1 << 20);
  ASSERT_TRUE(jpeg.ok);
  EXPECT_EQ(jpeg.type, platform::kImageJpeg);
  const Rgba flat = imagetest::from_image(decoded(jpeg));
  EXPECT_GT(flat.at(0, 20)[0], 240);
  EXPECT_GT(flat.at(0, 20)[2], 240);

  // A few-coloured transparent PNG with keep-transparency goes the GIF way
  // even with the JPEG flag.
  const Rgba few = imagetest::with_alpha_ramp(imagetest::drawing(64, 20, 12));
  Flags keep;
  keep.keep_transparent_gif = true;
  const Result kept =
      convert(encode(imagetest::to_image(few, true), platform::kImagePng), 1 << 20, keep);
  ASSERT_TRUE(kept.ok);
  EXPECT_EQ(kept.type, platform::kImageGif);
}

TEST(ConvertImageData, FailuresSayWhatTheBytesHold) {
  std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  const Result bad = convert(garbage, 1 << 20);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.type, 0);
  EXPECT_EQ(bad.bytes, garbage);  // the input stays with the caller
  EXPECT_EQ(bad.width, 0u);

  // Nothing fits 200 bytes; the search gives up after its bounded tries.
  const std::vector<uint8_t> photo =
      encode(imagetest::to_image(imagetest::photo(200, 150)), platform::kImagePng);
  for (bool jpeg : {true, false}) {
    Flags f;
    f.jpeg = jpeg;
    const Result none = convert(photo, 200, f);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.bytes.empty());
  }
  // Without scaling a limit that needs a smaller image cannot be met.
  Flags fixed;
  fixed.scale = false;
  EXPECT_FALSE(convert(photo, 600, fixed).ok);
  fixed.jpeg = false;
  EXPECT_FALSE(convert(photo, 600, fixed).ok);
}

// A conversion gives the same whether its image is decoded already, is
// being decoded by another thread (whose rows its first encodes follow),
// or is decoded on a thread of its own: a colour JPEG over the limit, a PNG
// with alpha that becomes a JPEG, and the same PNG kept as a GIF with its
// transparency, which starts nothing on the rows.
TEST(ConvertImageData, ADecodeUnderWayChangesNothing) {
  const std::vector<uint8_t> jpeg =
      encode(imagetest::to_image(imagetest::photo(520, 700, 8)), platform::kImageJpeg, 92);
  const std::vector<uint8_t> png =
      imagetest::png_bytes(imagetest::with_alpha_ramp(imagetest::photo(520, 700, 9)), true);
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    bool keep_transparent_gif;
  };
  const Case cases[] = {{"JPEG", &jpeg, false}, {"PNG", &png, false}, {"PNG as GIF", &png, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageConvertSettings settings;
    settings.limit = 24 * 1024;
    settings.jpeg = true;
    settings.scale = true;
    settings.keep_transparent_gif = c.keep_transparent_gif;
    settings.qualities = f_get_image_quality_limits();
    const auto same = [](const ImageConvertResult& a, const ImageConvertResult& b) {
      return a.ok == b.ok && a.type == b.type && a.bytes == b.bytes && a.width == b.width &&
             a.height == b.height;
    };
    // Decoded on a thread of its own (nobody has the bytes yet).
    f_forget_decoded_images();
    ImageConvertResult own;
    f_convert_image_now(*c.bytes, settings, own);
    ASSERT_TRUE(own.ok);
    EXPECT_LE(own.bytes.size(), settings.limit);
    // Decoded already.
    ImageConvertResult kept;
    f_convert_image_now(*c.bytes, settings, kept);
    EXPECT_TRUE(same(kept, own));
    // Being decoded by another thread, most likely.
    f_forget_decoded_images();
    std::thread decoder([&] {
      std::shared_ptr<const Image> image;
      EXPECT_TRUE(f_decoded_image(c.bytes->data(), c.bytes->size(), image));
    });
    ImageConvertResult followed;
    f_convert_image_now(*c.bytes, settings, followed);
    decoder.join();
    EXPECT_TRUE(same(followed, own));
  }
  f_forget_decoded_images();
}

TEST(ConvertImageData, EveryResultFitsItsLimit) {
  const std::pair<const char*, std::vector<uint8_t>> sources[] = {
      {"photo",
       encode(imagetest::to_image(imagetest::photo(800, 600, 5)), platform::kImageJpeg, 95)},
      {"noise", encode(imagetest::to_image(imagetest::noise(400, 300)), platform::kImagePng)},
      {"drawing",
       encode(imagetest::to_image(imagetest::drawing(800, 600, 256)), platform::kImagePng)},
      {"transparent",
       encode(imagetest::to_image(imagetest::with_alpha_ramp(imagetest::photo(500, 400)), true),
              platform::kImagePng)},
  };
  std::vector<uint32_t> kilobytes = {8, 16, 24, 32, 48, 64, 96, 128, 256, 512, 1024};
  if (test_scale::kSanitized) kilobytes = {8, 64, 1024};
  for (const auto& [name, bytes] : sources) {
    for (bool jpeg : {true, false}) {
      for (uint32_t kb : kilobytes) {
        SCOPED_TRACE(std::string(name) + (jpeg ? " jpeg " : " gif ") + std::to_string(kb));
        const uint32_t limit = f_image_size_limit(kb);
        Flags f;
        f.jpeg = jpeg;
        const Result r = convert(bytes, limit, f);
        ASSERT_TRUE(r.ok);
        ASSERT_LE(r.bytes.size(), limit);
        if (r.type == platform::kImageGif && r.bytes != bytes) {
          ASSERT_LE(r.bytes.size() + kGifLimitReserve, limit);
        }
        decoded(r);
      }
    }
  }
}

TEST(ConvertImageData, TheResourceContainersQualitiesStillFit) {
  f_set_image_quality_limits(75, 100);
  const std::vector<uint8_t> photo =
      encode(imagetest::to_image(imagetest::photo(600, 400, 9)), platform::kImagePng);
  for (uint32_t limit : {40000u, 120000u}) {
    const Result r = convert(photo, limit);
    EXPECT_TRUE(r.ok);
    EXPECT_LE(r.bytes.size(), limit);
  }
  f_set_image_quality_limits(kDefaultLowestJpegQuality, kDefaultStartingJpegQuality);
}

}  // namespace
