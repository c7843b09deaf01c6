// Registering media items: 100,000 distinct fonts (no file checks), then
// the same paths asked for again (every answer found through the path
// index). Target: the registration of 100,000 items well under a second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "converter/pipeline/MediaCollection.h"

namespace {

std::vector<String> make_paths(uint32_t count) {
  std::vector<String> paths;
  paths.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string path = "/book/fonts/face-" + std::to_string(i) + ".ttf";
    paths.emplace_back(path.c_str(), String::ENC_UTF8);
  }
  return paths;
}

void BM_RegisterItems(benchmark::State& state) {
  const uint32_t count = static_cast<uint32_t>(state.range(0));
  const std::vector<String> paths = make_paths(count);
  const String none;
  for (auto _ : state) {
    MediaCollection media(nullptr, true, nullptr, true, false, false);
    int32_t record = -1;
    // Past the item limit (99999 paths) an item is refused: part of the
    // measure.
    for (const String& path : paths)
      (void)media.add_media(path, none, record, none, false, true, 0, 0, kMediaFont, kMediaFont);
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(int64_t{state.iterations()} * count);
}
BENCHMARK(BM_RegisterItems)->Arg(1000)->Arg(99999)->Unit(benchmark::kMillisecond);

void BM_FindRegisteredItems(benchmark::State& state) {
  const uint32_t count = static_cast<uint32_t>(state.range(0));
  const std::vector<String> paths = make_paths(count);
  const String none;
  MediaCollection media(nullptr, true, nullptr, true, false, false);
  int32_t record = -1;
  for (const String& path : paths)
    (void)media.add_media(path, none, record, none, false, true, 0, 0, kMediaFont, kMediaFont);
  for (auto _ : state) {
    for (const String& path : paths)
      (void)media.add_media(path, none, record, none, false, true, 0, 0, kMediaFont, kMediaFont);
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(int64_t{state.iterations()} * count);
}
BENCHMARK(BM_FindRegisteredItems)->Arg(99999)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
