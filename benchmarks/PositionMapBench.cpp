// Aligning the version-7 and version-8 texts of a 10 MB book: bindings of
// about 100 bytes on both sides, cut at different places, the version-8
// side with entity spellings and ignorable characters. Reports the time of
// PositionMap::finish (the recording is set up outside the timing).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "Foundation/XmlParser.h"
#include "converter/importers/PositionMap.h"

namespace {

void record(PositionMap& map, XmlParser& parser, bool seven, uint32_t offset,
            const std::string& text) {
  String value;
  value.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  value.select_all();
  const uint32_t node = parser.hook_new_text(0, value, false);
  Position p;
  p.offset = offset;
  p.flag = 0;
  if (seven)
    map.add_version7_node(parser, node, p, String("book.html"));
  else
    map.add_version8_node(parser, node, p);
  // The text lives in the binding list now; free the node's copy.
  parser.get_node(node).text.reuse();
}

void BM_AlignTenMegabytes(benchmark::State& state) {
  const size_t total = 10u << 20;
  std::mt19937 rng(7);
  const char* words[] = {"the ", "quick ", "brown ", "fox & ", "jumps ", "over ", "caf\xC3\xA9 "};
  for (auto _ : state) {
    state.PauseTiming();
    PositionMap& map = PositionMap::instance();
    map.restart(true);
    XmlParser p7;
    XmlParser p8;
    std::string b7, b8;
    uint32_t o7 = 0, o8 = 0, start7 = 0, start8 = 0;
    size_t written = 0;
    while (written < total) {
      const std::string w = words[rng() % 7];
      const std::string w8 = w == "fox & " ? "fox &amp; " : (rng() % 50 == 0 ? "&nbsp;" + w : w);
      b7 += w;
      b8 += w8;
      written += w.size();
      if (b7.size() > 100) {
        record(map, p7, true, start7, b7);
        o7 = start7 + static_cast<uint32_t>(b7.size()) + 12;
        start7 = o7;
        b7.clear();
      }
      if (b8.size() > 90) {
        record(map, p8, false, start8, b8);
        o8 = start8 + static_cast<uint32_t>(b8.size()) + 20;
        start8 = o8;
        b8.clear();
      }
    }
    if (!b7.empty()) record(map, p7, true, start7, b7);
    if (!b8.empty()) record(map, p8, false, start8, b8);
    map.set_version7_length(start7 + static_cast<uint32_t>(b7.size()));
    map.set_version8_length(start8 + static_cast<uint32_t>(b8.size()));
    state.ResumeTiming();
    if (!map.finish()) state.SkipWithError("the texts did not align");
    benchmark::DoNotOptimize(map.get_version7_offsets().get_count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * total);
}
BENCHMARK(BM_AlignTenMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
