// Fitting a 12-megapixel JPEG photograph into 128 KB with
// f_convert_image_data (JPEG fit: quality first, then scale), and the
// kit's decode and encode steps alone. Compare with
//   convert photo.jpg -define jpeg:extent=128kb out.jpg
// on the file that BM_WritePhoto leaves in /tmp.
// Also a 6-megapixel PNG drawing of 200 colours, which becomes a GIF: the
// colour count, the exact palette and the GIF encoder, and the count alone.
#include <benchmark/benchmark.h>

#include "converter/pipeline/ImageUtils.h"
#include "support/ImageSamples.h"

namespace {

const std::vector<uint8_t>& photo_jpeg() {
  static const std::vector<uint8_t> bytes = [] {
    platform::Image image = imagetest::to_image(imagetest::photo(4000, 3000, 11));
    image.SetJpegQuality(92);
    std::vector<uint8_t> out;
    if (!image.Encode(out, platform::kImageJpeg)) out.clear();  // the benchmarks then skip
    return out;
  }();
  return bytes;
}

void BM_WritePhoto(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(imagetest::write_file("/tmp/fit-bench-12mp.jpg", photo_jpeg()));
}
BENCHMARK(BM_WritePhoto)->Iterations(1);

void BM_FitTo128KB(benchmark::State& state) {
  const std::vector<uint8_t>& source = photo_jpeg();
  size_t result = 0;
  for (auto _ : state) {
    std::vector<uint8_t> bytes = source;
    int32_t type = 0;
    if (!f_convert_image_data(bytes, type, 131072, true, true, nullptr, nullptr, false, false,
                              false))
      state.SkipWithError("no fit");
    result = bytes.size();
  }
  state.counters["bytes"] = static_cast<double>(result);
}
BENCHMARK(BM_FitTo128KB)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
  const std::vector<uint8_t>& source = photo_jpeg();
  for (auto _ : state) {
    platform::Image image;
    benchmark::DoNotOptimize(image.Decode(source.data(), source.size(), 0));
  }
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_EncodeQuality80(benchmark::State& state) {
  platform::Image image;
  if (!image.Decode(photo_jpeg().data(), photo_jpeg().size(), 0)) state.SkipWithError("no sample");
  image.SetJpegQuality(80);
  std::vector<uint8_t> out;
  for (auto _ : state) benchmark::DoNotOptimize(image.Encode(out, platform::kImageJpeg));
}
BENCHMARK(BM_EncodeQuality80)->Unit(benchmark::kMillisecond);

// One step of the fit's scale search: the area-average resampler to a
// little over half of each side.
void BM_ResampleToHalf(benchmark::State& state) {
  platform::Image image;
  if (!image.Decode(photo_jpeg().data(), photo_jpeg().size(), 0)) state.SkipWithError("no sample");
  for (auto _ : state) {
    platform::Image copy;
    benchmark::DoNotOptimize(image.ResampledCopy(2187, 1640, 0, copy));
  }
}
BENCHMARK(BM_ResampleToHalf)->Unit(benchmark::kMillisecond);

const std::vector<uint8_t>& drawing_png() {
  static const std::vector<uint8_t> bytes =
      imagetest::png_bytes(imagetest::drawing(3000, 2000, 200), false);
  return bytes;
}

void BM_FitDrawingPngToGif(benchmark::State& state) {
  size_t result = 0;
  for (auto _ : state) {
    std::vector<uint8_t> bytes = drawing_png();
    int32_t type = 0;
    if (!f_convert_image_data(bytes, type, f_image_size_limit(0), true, true, nullptr, nullptr,
                              false, false, false) ||
        type != platform::kImageGif)
      state.SkipWithError("no GIF");
    result = bytes.size();
  }
  state.counters["bytes"] = static_cast<double>(result);
}
BENCHMARK(BM_FitDrawingPngToGif)->Unit(benchmark::kMillisecond);

void BM_CountColours(benchmark::State& state) {
  platform::Image image;
  if (!image.Decode(drawing_png().data(), drawing_png().size(), 0))
    state.SkipWithError("no sample");
  for (auto _ : state) benchmark::DoNotOptimize(image.CountColors(256));
}
BENCHMARK(BM_CountColours)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
