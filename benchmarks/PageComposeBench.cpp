// Composing a rendered 1200 × 1600 page into its bitmap (4 bytes per
// pixel, margins 0, RGBA source to RGBA target) beside a plain copy of the
// same bytes; and hit-testing 2,000 active areas of a page.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "VLX/Graphics/Bitmap.h"
#include "VLX/GraphicsInternal/PageRenderingHelper.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderExtensions/ActiveAreaManager.h"
#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/ExternalLink.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/WordPageElement.h"

namespace {

// Times four jobs on a page of fixed size: composing it with and without margins, a bare memcpy as
// the yardstick, and looking up areas at a point. The pixel benchmarks allocate source and bitmap
// before the loop, so allocation is not timed. The lookup benchmark needs no pixels: it fills a
// stub page with words and links, builds a manager on it and queries a moving point.
constexpr int kWidth = 1200;
constexpr int kHeight = 1600;

VLX::Reader::RenderingSettings pageSettings() {
  VLX::Reader::RenderingSettings s;
  s.setWidth(kWidth);
  s.setHeight(kHeight);
  s.setHorizontalMargin(0);
  s.setVerticalMargin(0);
  return s;
}

void ComposePage(benchmark::State& state) {
  const auto settings = pageSettings();
  std::vector<unsigned char> source(static_cast<size_t>(kWidth) * kHeight * 4, 0x7F);
  VLX::Graphics::Bitmap bitmap(kWidth, kHeight);
  for (auto _ : state) {
    const bool composed = VLX::GraphicsInternal::PageRenderingHelper::renderPage(
        source.data(), source.size(), VLX::Graphics::eColorByteOrderRGBA, kWidth, kHeight, bitmap,
        VLX::Graphics::eColorByteOrderRGBA, settings, 4, false);
    benchmark::DoNotOptimize(composed);
    benchmark::ClobberMemory();
  }
  // One iteration counts 1200 × 1600 × 4 = 7,680,000 bytes, the same as in PlainCopy, so the two
  // rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(source.size()));
}
BENCHMARK(ComposePage)->Unit(benchmark::kMicrosecond);

// The same page size with margins of 40 and 30: row by row.
void ComposePageWithMargins(benchmark::State& state) {
  auto settings = pageSettings();
  settings.setHorizontalMargin(40);
  settings.setVerticalMargin(30);
  // A margin lies on two sides, so the source is 1200 - 2 × 40 = 1120 wide and 1600 - 2 × 30 =
  // 1540 high, while the bitmap keeps the full page size. A change to a margin above must be
  // repeated here.
  const int w = kWidth - 80, h = kHeight - 60;
  std::vector<unsigned char> source(static_cast<size_t>(w) * h * 4, 0x7F);
  VLX::Graphics::Bitmap bitmap(kWidth, kHeight);
  for (auto _ : state) {
    const bool composed = VLX::GraphicsInternal::PageRenderingHelper::renderPage(
        source.data(), source.size(), VLX::Graphics::eColorByteOrderRGBA, w, h, bitmap,
        VLX::Graphics::eColorByteOrderRGBA, settings, 4, false);
    benchmark::DoNotOptimize(composed);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ComposePageWithMargins)->Unit(benchmark::kMicrosecond);

void PlainCopy(benchmark::State& state) {
  std::vector<unsigned char> source(static_cast<size_t>(kWidth) * kHeight * 4, 0x7F);
  VLX::Graphics::Bitmap bitmap(kWidth, kHeight);
  for (auto _ : state) {
    std::memcpy(bitmap.getPixels(), source.data(), source.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(source.size()));
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMicrosecond);

// Minimal concrete page for hit-testing: both render overloads draw nothing and return false. The
// position range 0 to 1000000 encloses the ids used below, the highest being 1999 × 10 + 4 =
// 19994.
class Page : public VLX::ReaderInternal::DocumentPage {
 public:
  bool render(VLX::Graphics::IBitmap&, VLX::Graphics::EColorByteOrder, double, double,
              double) const override {
    return false;
  }
  bool render(VLX::Graphics::NativeGraphicsContext, int, int, int, int, double, double,
              double) const override {
    return false;
  }
  VLX::Reader::Position getFirstPositionId() const override { return at(0); }
  VLX::Reader::Position getLastPositionId() const override { return at(1000000); }
  bool checkContentClipped() const override { return false; }
  VLX::Reader::IPageSnapshotInfo* createPageSnapshotInfo() const override { return nullptr; }
  static VLX::Reader::Position at(long long id) {
    return VLX::ReaderInternal::PositionUtils::createPosition(id);
  }
};

// 2,000 links over words laid out in 40 rows of 50.
void ActiveAreasAt(benchmark::State& state) {
  Page page;
  for (int i = 0; i < 2000; ++i) {
    // Word 1234 falls in column 34 of row 24, at x = 816, y = 960. The last column ends at 1196
    // and the last row at 1576, so the grid stays inside the page.
    const int x = (i % 50) * 24, y = (i / 50) * 40;
    page.addElement(new VLX::ReaderInternal::WordPageElement(
        Page::at(i * 10), Page::at(i * 10 + 4),
        {"word", ZTM::Foundation::Rectangle(x, y, 20, 16), i % 50 == 0}));
    page.addLink(new VLX::ReaderInternal::ExternalLink(Page::at(i * 10), Page::at(i * 10 + 4),
                                                       "https://example.org/"));
  }
  VLX::ReaderExtensions::ActiveAreaManager manager(page);
  int x = 0;
  for (auto _ : state) {
    // The point moves by 13 across and 91 down and wraps at the page edges: x = 1209 gives (9,
    // 463). It falls on words as well as between them. The result is owned here, so freeing it is
    // timed too.
    std::unique_ptr<ZTM::Foundation::IArray<VLX::ReaderExtensions::IActiveArea>> found(
        manager.createActiveAreasAt(x % kWidth, (x * 7) % kHeight, 5));
    benchmark::DoNotOptimize(found.get());
    x += 13;
  }
}
BENCHMARK(ActiveAreasAt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
