// PNG and JPEG encoding into caller memory, decoded again by the image
// kit, and the outputs that do not fit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Noise.h"
#include "platform/imagekit/Image.h"
#include "server/imaging/GreyEncoders.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A smooth grey picture with some edges, like a scanned page.
Bytes page(int w, int h, int channels) {
  // Samples are interleaved, channel after channel within a pixel. Widening w first makes the
  // whole product a size_t.
  Bytes out(size_t(w) * h * channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        // The wave spans 90 either way and the 16-pixel checkerboard adds or takes 20, so v stays
        // between 18 and 238 and the cast to a byte cannot wrap. Adding c shifts the wave, which
        // makes the colour channels differ.
        const double v = 128 + 90 * std::sin(x * 0.07 + c) * std::cos(y * 0.05) +
                         ((x / 16 + y / 16) % 2 ? 20 : -20);
        out[(size_t(y) * w + x) * channels + c] = static_cast<uint8_t>(std::lround(v));
      }
  return out;
}

// Compares the first channels samples of each decoded pixel with the source; for a grey image that
// is red alone. The caller's pixels must be tightly packed and cover the decoded size.
double psnr(const platform::Image& image, const Bytes& pixels, int channels) {
  double sum = 0;
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const platform::ImageColor c = image.GetPixelColor(x, y);
      const uint8_t got[3] = {c.r, c.g, c.b};
      for (int k = 0; k < channels; ++k) {
        const double d = double(got[k]) - pixels[(size_t(y) * w + x) * channels + k];
        sum += d * d;
      }
    }
  const double mse = sum / (double(w) * h * channels);
  // Identical images would divide by zero, so they score 99. The 35 dB the JPEG test asks for
  // allows a mean squared error of about 20.6, or roughly 4.5 grey levels.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// One encoder call with the memory it wrote to. out points into bytes, so a copy of this struct
// would still point at the original's storage.
struct PngRun {
  int result;
  Bytes bytes;
  PNG_OUT_BUF out;
};

PngRun png(const uint8_t* pixels, int w, int h, int depth, int stride, int invert,
           size_t capacity) {
  PngRun run;
  // The buffer gets its final size before its address is taken. Returning run keeps the pointers
  // good, since moving a vector hands over its storage.
  run.bytes.assign(capacity, 0);
  run.out = {run.bytes.data(), run.bytes.data(), capacity, capacity};
  run.result = folioLensImageUtility_rawToPNG(pixels, w, h, depth, stride, invert, &run.out);
  return run;
}

// The raw pixels ImageMagick decodes from an encoded file (format gray or
// rgb, 8 bits a sample); empty when it is not installed or fails.
std::string magick_pixels(const Bytes& file, const char* format) {
  // An empty result tells the callers to skip this second check, so the tests also run where the
  // program is absent.
  if (access("/usr/bin/convert", X_OK) != 0) return {};
  testsupport::ScratchFolder dir("encoders");
  FILE* f = std::fopen(dir.file("in").c_str(), "wb");
  if (!f) return {};
  std::fwrite(file.data(), 1, file.size(), f);
  // Closing flushes the buffered bytes; the command would otherwise read a short file.
  std::fclose(f);
  const testsupport::CommandRun run = testsupport::run_command(
      "/usr/bin/convert " + testsupport::quoted(dir.file("in")) + " -depth 8 " + format + ":-");
  return run.status == 0 ? run.out : std::string();
}

// decoded must hold at least as many bytes as pixels, which the callers assert first. The cast to
// uint8_t matters where char is signed: a sample of 200 would otherwise count as -56.
double psnr(const std::string& decoded, const Bytes& pixels) {
  double sum = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const double d = double(uint8_t(decoded[i])) - pixels[i];
    sum += d * d;
  }
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(pixels.size()) / sum);
}

TEST(Encoders, PngDecodesToTheSamePixels) {
  // The stride is 3 bytes wider than the picture and those bytes are noise too, so an encoder that
  // took rows as packed would produce wrong pixels from the second row on.
  const int w = 37, h = 23, stride = 40;
  const Bytes pixels = imagingtest::noise(5, size_t(h) * stride);
  for (int invert : {0, 1}) {
    const PngRun run = png(pixels.data(), w, h, 8, stride, invert, 1 << 16);
    ASSERT_EQ(run.result, 1);
    EXPECT_EQ(run.out.buffer, run.bytes.data()) << "the caller's words are not touched";
    EXPECT_EQ(run.out.capacity, size_t{1} << 16);
    const size_t written = size_t(run.out.cursor - run.bytes.data());
    EXPECT_EQ(run.out.remaining, run.out.capacity - written);
    // ImageMagick (where installed) reads the same pixels.
    const std::string magick =
        magick_pixels(Bytes(run.bytes.begin(), run.bytes.begin() + written), "gray");
    if (!magick.empty()) {
      ASSERT_EQ(magick.size(), size_t(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t v = pixels[y * stride + x];
          ASSERT_EQ(uint8_t(magick[size_t(y) * w + x]), invert ? 255 - v : v) << x << "," << y;
        }
    }
    platform::Image back;
    ASSERT_TRUE(back.Decode(run.bytes.data(), written, platform::kImagePng));
    ASSERT_EQ(back.GetWidth(), uint32_t(w));
    ASSERT_EQ(back.GetHeight(), uint32_t(h));
    EXPECT_TRUE(back.IsGrayScale());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t v = pixels[y * stride + x];
        ASSERT_EQ(back.GetPixelColor(x, y).r, invert ? 255 - v : v) << x << "," << y;
      }
  }
  // 1 bit a pixel: rows of packed bits.
  const Bytes bits = {0xA5, 0x80, 0x3C, 0x00};
  // Nine pixels take two bytes a row, highest bit first. 0xA5 is 10100101, so pixel 0 is white and
  // pixel 1 black, and the top bit of 0x80 is pixel 8. In the second row 0x3C is 00111100, which
  // makes pixel 2 white.
  const PngRun one = png(bits.data(), 9, 2, 1, 2, 0, 4096);
  ASSERT_EQ(one.result, 1);
  platform::Image back;
  ASSERT_TRUE(back.Decode(one.bytes.data(), size_t(one.out.cursor - one.bytes.data()), 0));
  EXPECT_EQ(back.GetPixelColor(0, 0).r, 255);
  EXPECT_EQ(back.GetPixelColor(1, 0).r, 0);
  EXPECT_EQ(back.GetPixelColor(8, 0).r, 255);
  EXPECT_EQ(back.GetPixelColor(2, 1).r, 255);
  EXPECT_EQ(back.GetPixelColor(8, 1).r, 0);
}

TEST(Encoders, PngThatDoesNotFitFailsAfterTheLastChunkThatFitted) {
  const Bytes pixels = imagingtest::noise(6, 64 * 64);
  const PngRun full = png(pixels.data(), 64, 64, 8, 64, 0, 1 << 16);
  ASSERT_EQ(full.result, 1);
  const size_t size = size_t(full.out.cursor - full.bytes.data());
  // 7 bytes cannot hold the 8-byte PNG signature, 40 hold it and the 25-byte header chunk but
  // little more, and size - 1 lacks just the last byte.
  for (size_t capacity : {size_t{0}, size_t{7}, size_t{40}, size / 2, size - 1}) {
    testing::internal::CaptureStderr();
    const PngRun cut = png(pixels.data(), 64, 64, 8, 64, 0, capacity);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cut.result, 0) << capacity;
    EXPECT_NE(message.find("setjmp() failed"), std::string::npos) << message;
    const size_t written = size_t(cut.out.cursor - cut.bytes.data());
    EXPECT_LE(written, capacity);
    EXPECT_EQ(cut.out.remaining, capacity - written);
    // What was written before the failure must be a prefix of the complete file.
    EXPECT_TRUE(std::equal(cut.bytes.begin(), cut.bytes.begin() + written, full.bytes.begin()));
  }
  // No output area, no pixels, an impossible depth: refused the same way.
  const struct {
    const uint8_t* pixels;
    int depth;
    bool area;
  } refused[] = {{pixels.data(), 8, false}, {nullptr, 8, true}, {pixels.data(), 3, true}};
  // Each row has a single fault, so one good argument cannot hide another's refusal.
  for (const auto& r : refused) {
    Bytes bytes(4096);
    PNG_OUT_BUF out{bytes.data(), bytes.data(), bytes.size(), bytes.size()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        folioLensImageUtility_rawToPNG(r.pixels, 8, 8, r.depth, 8, 0, r.area ? &out : nullptr), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("setjmp() failed"), std::string::npos);
  }
}

TEST(Encoders, JpegAtQuality90KeepsThePage) {
  for (int colour : {0, 1}) {
    const int w = 120, h = 90, channels = colour ? 3 : 1;
    const Bytes pixels = page(w, h, channels);
    Bytes out(1 << 16);
    // size carries the capacity in and the encoded length out, so it is set afresh for each colour
    // mode.
    size_t size = out.size();
    ASSERT_EQ(folioLensImageUtility_rawToJPEG(pixels.data(), w, h, out.data(), &size, colour, 90),
              1);
    ASSERT_GT(size, 100u);
    ASSERT_LT(size, out.size());
    platform::Image back;
    ASSERT_TRUE(back.Decode(out.data(), size, platform::kImageJpeg));
    ASSERT_EQ(back.GetWidth(), uint32_t(w));
    EXPECT_EQ(back.IsGrayScale(), !colour);
    EXPECT_GT(psnr(back, pixels, channels), 35.0) << "colour " << colour;
    const std::string magick =
        magick_pixels(Bytes(out.begin(), out.begin() + size), colour ? "rgb" : "gray");
    if (!magick.empty()) {
      ASSERT_EQ(magick.size(), pixels.size());
      EXPECT_GT(psnr(magick, pixels), 35.0) << "colour " << colour;
    }

    // The same image into a buffer one byte short of it, and into none.
    Bytes small(size - 1);
    // The capacity goes in through a variable of its own, which leaves size as the length of the
    // good encoding.
    size_t capacity = small.size();
    EXPECT_EQ(
        folioLensImageUtility_rawToJPEG(pixels.data(), w, h, small.data(), &capacity, colour, 90),
        0);
    size_t none = 0;  // no room at all: nothing may be written
    EXPECT_EQ(folioLensImageUtility_rawToJPEG(pixels.data(), w, h, small.data(), &none, colour, 90),
              0);
  }
  Bytes out(4096);
  size_t size = out.size();
  EXPECT_EQ(folioLensImageUtility_rawToJPEG(out.data(), 0, 5, out.data(), &size, 0, 90), 0);
  EXPECT_EQ(folioLensImageUtility_rawToJPEG(nullptr, 5, 5, out.data(), &size, 0, 90), 0);
}

}  // namespace
