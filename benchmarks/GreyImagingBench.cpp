// A 1072 x 1448 page through the server's grey page image: grey
// conversion into the BMP, 16-level ordered dithering and the in-place
// 4-bit reduction, each step and the three together; the fixed-point
// sharpener at the server's radius 1 and at radius 4; beside ImageMagick's
// convert -colorspace Gray -ordered-dither o4x4,16 on the same page (its
// time includes starting the program and reading and writing the files,
// as a server calling it would pay).
#include <benchmark/benchmark.h>
#include <glib.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "server/imaging/FolioLensImageUtility.h"

namespace {

constexpr int kWidth = 1072;
constexpr int kHeight = 1448;

// A page of text lines (dark strokes on white) with a photograph in the
// middle, as 32-bit pixels (blue, green, red, 255).
const std::vector<uint8_t>& page() {
  static const std::vector<uint8_t> surface = [] {
    std::vector<uint8_t> s(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = &s[(size_t(y) * kWidth + x) * 4];
        const bool picture = x > 200 && x < 872 && y > 500 && y < 900;
        if (picture) {
          p[0] = uint8_t(128 + 100 * std::sin(x * 0.03));
          p[1] = uint8_t(128 + 100 * std::cos(y * 0.02));
          p[2] = uint8_t((x + y) & 255);
        } else {
          const bool ink = (y % 40) > 10 && (y % 40) < 30 && ((x * 7 + y / 40 * 13) % 23) < 9;
          p[0] = p[1] = p[2] = ink ? 30 : 250;
        }
        p[3] = 255;
      }
    return s;
  }();
  return surface;
}

uint8_t* grey_page(int32_t& length) {
  uint8_t* bmp = nullptr;
  if (!folioLensImageUtility_raw32bitToBMPGray(page().data(), kWidth, kHeight, kWidth * 4, &bmp,
                                               &length))
    return nullptr;
  return bmp;
}

void BM_GreyConversion(benchmark::State& state) {
  for (auto _ : state) {
    int32_t length = 0;
    uint8_t* bmp = grey_page(length);
    benchmark::DoNotOptimize(bmp);
    g_free(bmp);
  }
}
BENCHMARK(BM_GreyConversion)->Unit(benchmark::kMillisecond);

void BM_Bayer4bit(benchmark::State& state) {
  int32_t length = 0;
  uint8_t* bmp = grey_page(length);
  std::vector<uint8_t> grey(bmp + kGreyBmpPixelOffset, bmp + length);
  g_free(bmp);
  std::vector<uint8_t> work;
  for (auto _ : state) {
    work = grey;
    folioLensImageUtility_ditherBayer4bit(work.data(), kWidth, kHeight);
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_Bayer4bit)->Unit(benchmark::kMillisecond);

void BM_Reduce4bit(benchmark::State& state) {
  int32_t length = 0;
  uint8_t* bmp = grey_page(length);
  std::vector<uint8_t> image(bmp, bmp + length);
  g_free(bmp);
  std::vector<uint8_t> work;
  for (auto _ : state) {
    work = image;
    benchmark::DoNotOptimize(
        folioLensImageUtility_BMPInPlace8BitTo4Bit(work.data(), int32_t(work.size())));
  }
}
BENCHMARK(BM_Reduce4bit)->Unit(benchmark::kMillisecond);

void BM_GreyBayer4Reduce(benchmark::State& state) {
  for (auto _ : state) {
    int32_t length = 0;
    uint8_t* bmp = grey_page(length);
    folioLensImageUtility_ditherBayer4bit(bmp + kGreyBmpPixelOffset, kWidth, kHeight);
    benchmark::DoNotOptimize(folioLensImageUtility_BMPInPlace8BitTo4Bit(bmp, length));
    g_free(bmp);
  }
}
BENCHMARK(BM_GreyBayer4Reduce)->Unit(benchmark::kMillisecond);

// The grey page sharpened in place with threshold 4, as the fixed-layout
// reader does before dithering; the argument is the radius.
void BM_SharpenOptimized(benchmark::State& state) {
  int32_t length = 0;
  uint8_t* bmp = grey_page(length);
  std::vector<uint8_t> grey(bmp + kGreyBmpPixelOffset, bmp + length);
  g_free(bmp);
  std::vector<uint8_t> work;
  for (auto _ : state) {
    work = grey;
    folioLensImageUtility_SharpenOptimized(work.data(), kWidth, kHeight, kWidth,
                                           int32_t(state.range(0)), 1.0f, 4);
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_SharpenOptimized)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The page as a binary PPM in a scratch folder, for the command.
struct PageFile {
  std::string folder;
  PageFile() {
    char name[] = "/tmp/grey-bench-XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    FILE* f = std::fopen((folder + "/page.ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
    const std::vector<uint8_t>& s = page();
    for (size_t i = 0; i < s.size(); i += 4) {
      const uint8_t rgb[3] = {s[i + 2], s[i + 1], s[i]};
      std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
  }
  ~PageFile() {
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
  }
};

void BM_MagickOrderedDither(benchmark::State& state) {
  static PageFile file;
  if (file.folder.empty() || access("/usr/bin/convert", X_OK) != 0) {
    state.SkipWithError("ImageMagick or a scratch folder is missing");
    return;
  }
  const std::string command =
      "/usr/bin/convert '" + file.folder +
      "/page.ppm' -colorspace Gray -ordered-dither o4x4,16 -depth 4 'BMP3:" + file.folder +
      "/out.bmp'";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_MagickOrderedDither)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
