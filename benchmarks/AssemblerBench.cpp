// The record assembler over 50 MB of book-like text with 100,000 page
// breaks and 100,000 index positions, PalmDOC compressed, against the
// PalmDOC compression of the same text alone. The counter "x_palmdoc" is
// the assembly's time over the compression's (target: at most 1.5).
// Work databases and the book go to the converter's temporary folder
// (TMPDIR, else /tmp).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Foundation/PalmDocCompression.h"
#include "converter/generator/TavoAssembler.h"

namespace {

constexpr uint32_t kRecord = 4096;
constexpr uint32_t kTextBytes = 50u << 20;
constexpr uint32_t kMarks = 100000;

const std::string& text() {
  static const std::string s = [] {
    static const char* const kWords[] = {
        "the",         "of",    "and",  "a",        "to",       "in",      "is",    "was",  "he",
        "for",         "it",    "with", "as",       "his",      "on",      "be",    "at",   "by",
        "this",        "had",   "not",  "are",      "but",      "from",    "or",    "have", "an",
        "they",        "which", "one",  "you",      "were",     "her",     "all",   "she",  "there",
        "caf\xC3\xA9", "<i>",   "</i>", "quixotic", "whizzing", "jukebox", "Zephyr"};
    constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
    std::mt19937 rng(2024);
    std::string t;
    t.reserve(kTextBytes + 16);
    while (t.size() < kTextBytes) {
      t += kWords[rng() % (rng() % kCount + 1)];
      t += rng() % 10 ? " " : ". ";
    }
    t.resize(kTextBytes);
    return t;
  }();
  return s;
}

double palmdoc_seconds() {
  static const double seconds = [] {
    const std::string& t = text();
    std::vector<unsigned char> out(2 * kRecord);
    const auto start = std::chrono::steady_clock::now();
    uint64_t packed = 0;
    for (uint32_t at = 0; at < t.size(); at += kRecord)
      packed +=
          compress(reinterpret_cast<const unsigned char*>(t.data()) + at, out.data(), kRecord);
    benchmark::DoNotOptimize(packed);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }();
  return seconds;
}

void BM_PalmDocOnly(benchmark::State& state) {
  const std::string& t = text();
  std::vector<unsigned char> out(2 * kRecord);
  for (auto _ : state) {
    uint64_t packed = 0;
    for (uint32_t at = 0; at < t.size(); at += kRecord)
      packed +=
          compress(reinterpret_cast<const unsigned char*>(t.data()) + at, out.data(), kRecord);
    benchmark::DoNotOptimize(packed);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}

void BM_AssembleBook(benchmark::State& state) {
  const std::string& t = text();
  const auto* bytes = reinterpret_cast<const uint8_t*>(t.data());
  std::mt19937 rng(7);
  CombStorage<uint32_t> breaks;
  CombStorage<bool> round_up;
  CombStorage<SIndexPosInfo> positions;
  for (uint32_t i = 0; i < kMarks; ++i) {
    breaks.push(static_cast<uint32_t>(rng() % t.size()));
    round_up.push((rng() & 1) != 0);
    SIndexPosInfo p;
    p.start = static_cast<int32_t>(rng() % t.size());
    p.length = static_cast<int32_t>(rng() % 2000);
    p.owner = static_cast<int32_t>(rng() % 4);
    p.entry = static_cast<int32_t>(i);
    positions.push(p);
  }
  const char* folder = std::getenv("TMPDIR");
  const std::string path = std::string(folder ? folder : "/tmp") + "/assembler-bench.book";
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    {
      TavoAssembler a;
      // A step that fails makes assemble or save fail below.
      (void)a.open(String(path.c_str(), String::ENC_UTF8), TavoAssembler::kCompressionPalmDoc);
      a.set_book_format(2, 65001, 9);
      a.set_text_length(static_cast<uint32_t>(t.size()));
      (void)a.set_page_breaks(breaks, round_up);
      (void)a.set_index_positions(positions);
      a.write_text_records(bytes, static_cast<uint32_t>(t.size()));
      if (!a.assemble(bytes, static_cast<uint32_t>(t.size())) || !a.save())
        state.SkipWithError("the assembly failed");
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  unlink(path.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
  state.counters["x_palmdoc"] = seconds / double(state.iterations()) / palmdoc_seconds();
}

BENCHMARK(BM_PalmDocOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleBook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
