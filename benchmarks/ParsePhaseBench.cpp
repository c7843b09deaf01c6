// The parse phase's pipelining: 200 content files with fake load and parse
// costs, both versions built. The counters give the pipelined bound (the
// slowest stage's total plus one item of each other stage) and the measured
// time over it; a well pipelined phase stays close to 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "converter/driver/OPFParser.h"
#include "converter/driver/ParsePhase.h"
#include "converter/driver/workers/ParsePhaseFakes.h"

using namespace phasetest;

namespace {

// Runs the parse phase on fakes whose only set cost is a scripted delay per stage, so the result
// shows how well the stages overlap. The package is written and loaded once; the world, fakes and
// phase are built anew for each iteration, because a run starts from fresh objects. The measured
// mean is then divided by a computed bound.
constexpr int kItems = 200;

void BM_ParsePhasePipelined(benchmark::State& state) {
  const int load_us = static_cast<int>(state.range(0));
  const int parse7_us = static_cast<int>(state.range(1));
  const int parse8_us = static_cast<int>(state.range(2));
  std::vector<SpineItem> items;
  for (int i = 0; i < kItems; ++i)
    items.push_back({"c" + std::to_string(i) + ".html", "application/xhtml+xml"});
  CapturingHandler handler;
  ScratchFolder folder;
  const std::string path = folder.write("book.opf", package_text(items));
  OPFParser package;
  if (!package.load(String(path.c_str(), String::ENC_UTF8))) {
    state.SkipWithError("package not loaded");
    return;
  }
  Script script;
  // The item number is ignored, so a stage costs the same for each item. Delays are in
  // microseconds.
  script.delay = [=](Stage stage, uint32_t) {
    return stage == kLoad ? load_us : stage == kParse7 ? parse7_us : parse8_us;
  };
  double seconds = 0;
  for (auto _ : state) {
    World world(script);
    world.paired = true;
    for (int i = 0; i < kItems; ++i)
      world.add_path(folder.path() + "/c" + std::to_string(i) + ".html", static_cast<uint32_t>(i));
    FakeGenerator gen7(world, 7);
    FakeGenerator gen8(world, 8);
    FakeAssembler asm7(world, 7, gen7);
    FakeAssembler asm8(world, 8, gen8);
    FakeMedia media;
    FakeSpine spine;
    FakeLoader loader(world);
    ParsePhaseSetup setup;
    setup.package = &package;
    setup.generator7 = &gen7;
    setup.generator8 = &gen8;
    setup.assembler7 = &asm7;
    setup.assembler8 = &asm8;
    setup.media = &media;
    setup.spine = &spine;
    setup.loader = &loader;
    ParsePhase phase(setup);
    // The clock starts after the set-up, so over_bound covers run() alone, whereas the benchmark's
    // own reported time includes building the fakes.
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(phase.run());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const int slowest = std::max({load_us, parse7_us, parse8_us});
  // For 300, 600 and 450 this gives 200 × 600 + 750 = 120,750 µs, or 120.75 ms. The three argument
  // sets hold the same values in another order, so they share this bound. With no overlap the
  // stages would take 270 ms, about 2.24 times as long.
  const double bound_ms =
      (static_cast<double>(kItems) * slowest + load_us + parse7_us + parse8_us - slowest) / 1000.0;
  const double measured_ms = seconds * 1000.0 / static_cast<double>(state.iterations());
  state.counters["bound_ms"] = bound_ms;
  state.counters["over_bound"] = measured_ms / bound_ms;
}

}  // namespace

// Each stage the slowest in turn.
BENCHMARK(BM_ParsePhasePipelined)
    ->Args({300, 600, 450})
    ->Args({600, 300, 450})
    ->Args({300, 450, 600})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
