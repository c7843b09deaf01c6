// PalmDOC speed over book-like text cut into 4096-byte records, the unit
// the converter compresses; the plain window search for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Foundation/PalmDocCompression.h"

namespace {

// Measures compression and decompression of generated text, one record at a time. The text is
// built once, on first use, and shared by the benchmarks. Both compressors run through one
// template, so they differ only in the function called; the decompression benchmark first packs
// the whole text with the regular compressor, outside its timed loop.
constexpr uint32_t kRecord = 4096;

// About 1 MB of text with skewed word frequencies.
const std::vector<unsigned char>& text() {
  static const std::vector<unsigned char> bytes = [] {
    static const char* const kWords[] = {
        "the",  "of",    "and",      "a",        "to",      "in",    "is",    "was",
        "he",   "for",   "it",       "with",     "as",      "his",   "on",    "be",
        "at",   "by",    "this",     "had",      "not",     "are",   "but",   "from",
        "or",   "have",  "an",       "they",     "which",   "one",   "you",   "were",
        "her",  "all",   "she",      "there",    "would",   "their", "we",    "him",
        "been", "has",   "when",     "who",      "will",    "more",  "no",    "if",
        "out",  "so",    "said",     "what",     "up",      "its",   "about", "into",
        "than", "them",  "can",      "only",     "other",   "new",   "some",  "could",
        "time", "these", "two",      "may",      "then",    "do",    "first", "any",
        "my",   "now",   "such",     "like",     "our",     "over",  "man",   "caf\xC3\xA9",
        "<i>",  "</i>",  "quixotic", "whizzing", "jukebox", "Zephyr"};
    constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
    std::mt19937 rng(2024);
    std::string s;
    while (s.size() < (1u << 20)) {
      // The inner draw picks a bound from 1 to kCount, the outer an index below it, so early words
      // come up most: a bound of 10 allows only the first ten. Index 0 is possible under every
      // bound.
      s += kWords[rng() % (rng() % kCount + 1)];
      const uint32_t r = rng() % 100;
      s += r < 80 ? " " : r < 90 ? ", " : r < 97 ? ". " : "\n";
    }
    // The last word and separator may overshoot; the cut leaves exactly 1,048,576 bytes, or 256
    // whole records.
    s.resize(1u << 20);
    return std::vector<unsigned char>(s.begin(), s.end());
  }();
  return bytes;
}

// The record count comes from the benchmark's argument and must not exceed 256, or the reads run
// past the end of the text.
template <uint32_t (*Compress)(const unsigned char*, unsigned char*, uint32_t)>
void compress_records(benchmark::State& state) {
  const std::vector<unsigned char>& in = text();
  const uint32_t records = static_cast<uint32_t>(state.range(0));
  // PalmDOC puts a count byte before literals of 0x80 and above, so output can outgrow its input,
  // at worst to double.
  std::vector<unsigned char> out(2 * kRecord);
  uint64_t packed = 0;
  for (auto _ : state) {
    // Reset per iteration, so that the ratio below describes one pass over the records and not the
    // sum of all passes.
    packed = 0;
    for (uint32_t r = 0; r < records; ++r) {
      packed += Compress(in.data() + r * kRecord, out.data(), kRecord);
    }
    benchmark::DoNotOptimize(packed);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * records * kRecord);
  state.counters["ratio%"] = 100.0 * double(packed) / (double(records) * kRecord);
}

void BM_PalmDocCompress(benchmark::State& state) {
  compress_records<compress>(state);
}
void BM_PalmDocCompressPlainSearch(benchmark::State& state) {
  compress_records<compress_reference>(state);
}

void BM_PalmDocDecompress(benchmark::State& state) {
  const std::vector<unsigned char>& in = text();
  const uint32_t records = static_cast<uint32_t>(in.size() / kRecord);
  std::vector<std::vector<unsigned char>> packed(records);
  for (uint32_t r = 0; r < records; ++r) {
    packed[r].resize(2 * kRecord);
    // The buffer first gets worst-case room, then shrinks to the length the compressor returns,
    // which is the length the decompressor is given.
    packed[r].resize(compress(in.data() + r * kRecord, packed[r].data(), kRecord));
  }
  std::vector<unsigned char> out(kRecord);
  for (auto _ : state) {
    for (const auto& record : packed) {
      uint32_t length = 0;
      if (f_palmdoc_decompress(record.data(), uint32_t(record.size()), out.data(), kRecord,
                               length) != PALMDOC_OK)
        state.SkipWithError("not decompressed");
      benchmark::DoNotOptimize(length);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * records * kRecord);
}

}  // namespace

BENCHMARK(BM_PalmDocCompress)->Arg(256);
// Only 16 records, or 65,536 bytes, for the plain search. Bytes per second still compare with the
// run above, but the ratio covers a shorter stretch of text.
BENCHMARK(BM_PalmDocCompressPlainSearch)->Arg(16);
BENCHMARK(BM_PalmDocDecompress);

BENCHMARK_MAIN();
