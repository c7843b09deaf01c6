// A fixed-layout page's picture drawn into a 1072 x 1448 page through the
// engine's graphics context with each filter: fast (a render call's
// animation and pan steps), bilinear (the engine's default), good, and
// best (a render call's full renders); a 1600 x 2160 scan scaled down to
// the page and a 536 x 724 one scaled up to it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/ImageBuffer.h"

namespace {

using namespace WebCore;

constexpr int kPageWidth = 1072, kPageHeight = 1448;

// A picture of smooth shading crossed by dark strokes, as a scan has.
std::unique_ptr<ImageBuffer> picture(int width, int height) {
  std::unique_ptr<ImageBuffer> image = ImageBuffer::create(width, height);
  image->clear(Color(0xFFFFFFFF));
  GraphicsContext& gc = *image->context();
  for (int y = 0; y < height; y += 8)
    gc.fillRect(IntRect{0, y, width, 4},
                Color(0xFF000000u | uint32_t(128 + 100 * std::sin(y * 0.05)) << 8));
  for (int x = 0; x < width; x += 37) gc.fillRect(IntRect{x, 0, 2, height}, Color(0xFF202020));
  return image;
}

void drawScaled(benchmark::State& state, int width, int height) {
  const auto filter = static_cast<cairo_filter_t>(state.range(0));
  const std::unique_ptr<ImageBuffer> source = picture(width, height);
  const std::unique_ptr<ImageBuffer> page = ImageBuffer::create(kPageWidth, kPageHeight);
  GraphicsContext& gc = *page->context();
  gc.setImageFilter(filter);
  for (auto _ : state) {
    gc.drawImage(source->surface(), RectD{0, 0, kPageWidth, kPageHeight},
                 RectD{0, 0, double(width), double(height)});
    benchmark::DoNotOptimize(page->pixelAt(kPageWidth / 2, kPageHeight / 2));
  }
  state.SetLabel(filter == CAIRO_FILTER_FAST       ? "fast"
                 : filter == CAIRO_FILTER_BILINEAR ? "bilinear"
                 : filter == CAIRO_FILTER_GOOD     ? "good"
                                                   : "best");
}

void BM_PictureScaledDown(benchmark::State& state) {
  drawScaled(state, 1600, 2160);
}
void BM_PictureScaledUp(benchmark::State& state) {
  drawScaled(state, 536, 724);
}

BENCHMARK(BM_PictureScaledDown)
    ->Arg(CAIRO_FILTER_FAST)
    ->Arg(CAIRO_FILTER_BILINEAR)
    ->Arg(CAIRO_FILTER_GOOD)
    ->Arg(CAIRO_FILTER_BEST)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureScaledUp)
    ->Arg(CAIRO_FILTER_FAST)
    ->Arg(CAIRO_FILTER_BILINEAR)
    ->Arg(CAIRO_FILTER_GOOD)
    ->Arg(CAIRO_FILTER_BEST)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
