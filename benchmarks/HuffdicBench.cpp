// The Huffdic compressor over 8 MB of text: the time of one whole run and
// its output (text, CDIC and HUFF records) as a share of the text, "T/n%",
// beside PalmDOC's share of the same text, "palmdoc%". Targets: smaller
// than PalmDOC's output, time within 20 times that of "xz -9" on the same
// text (compare by hand: xz -9 -c FILE > /dev/null).
//
// The text is the file named by HUFFDIC_BENCH_TEXT (its first 8 MB, e.g.
// book text taken from the sample corpus), else generated text: made-up
// words with Zipf frequencies.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/PalmDocCompression.h"
#include "Unicode/String.h"
#include "converter/generator/HuffdicCompressor.h"

namespace {

constexpr uint32_t kTextBytes = 8u << 20;
constexpr uint32_t kRecord = 4096;

const std::string& text() {
  static const std::string s = [] {
    std::string t;
    if (const char* path = std::getenv("HUFFDIC_BENCH_TEXT")) {
      std::ifstream in(path, std::ios::binary);
      t.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (t.size() > kTextBytes) t.resize(kTextBytes);
      return t;
    }
    // 20,000 made-up words of one to four syllables, drawn with Zipf
    // frequencies into sentences, some of them marked up as paragraphs.
    static const char* const kSyllables[] = {
        "ka", "lo", "mi", "ne", "ra", "to", "su", "vi", "de", "an", "el", "or", "is", "um", "et",
        "ba", "fi", "go", "hu", "je", "ly", "po", "qu", "wi", "ze", "ch", "th", "sh", "st", "br"};
    std::mt19937 rng(2024);
    std::vector<std::string> words;
    for (uint32_t i = 0; i < 20000; ++i) {
      std::string w;
      for (uint32_t k = 0, n = 1 + rng() % 4; k < n; ++k) w += kSyllables[rng() % 30];
      words.push_back(w);
    }
    std::vector<double> weights(words.size());
    for (size_t i = 0; i < words.size(); ++i) weights[i] = 1.0 / double(i + 1);
    std::discrete_distribution<size_t> zipf(weights.begin(), weights.end());
    static const char* const kEnds[] = {". ", ". ", "! ", "? ", "; "};
    t.reserve(kTextBytes + 256);
    while (t.size() < kTextBytes) {
      const bool paragraph = rng() % 10 == 0;
      if (paragraph) t += "<p>";
      for (uint32_t k = 0, n = 5 + rng() % 16; k < n; ++k) {
        if (k) t += ' ';
        t += words[zipf(rng)];
      }
      t += kEnds[rng() % 5];
      if (paragraph) t += "</p>\n";
    }
    t.resize(kTextBytes);
    return t;
  }();
  return s;
}

std::unique_ptr<PalmDatabase> scratch() {
  return PalmDatabase::access_database(nullptr, OPEN_SCRATCH_WRITABLE, f_four_char_code("TAVO"),
                                       f_four_char_code("TEMP"), nullptr);
}

uint64_t bytes_of(PalmDatabase& db) {
  uint64_t total = 0;
  for (uint32_t i = 0; i < db.RecordsCount(); ++i) {
    uint32_t size = 0;
    if (db.RecordSize(static_cast<uint16_t>(i), size)) total += size;
  }
  return total;
}

void BM_HuffdicCompress(benchmark::State& state) {
  const std::string& t = text();
  const auto* bytes = reinterpret_cast<const uint8_t*>(t.data());
  const uint32_t n = static_cast<uint32_t>(t.size());
  uint64_t output = 0;
  for (auto _ : state) {
    std::unique_ptr<PalmDatabase> records = scratch();
    std::unique_ptr<PalmDatabase> dictionary = scratch();
    std::unique_ptr<PalmDatabase> huff = scratch();
    CombStorage<uint32_t> lengths;
    Error reporter;
    if (f_compress_huffdic(bytes, n, kRecord, String(), records.get(), dictionary.get(), huff.get(),
                           lengths, reporter)) {
      state.SkipWithError("the Huffdic run failed");
      break;
    }
    output = bytes_of(*records) + bytes_of(*dictionary) + bytes_of(*huff);
  }
  std::vector<unsigned char> out(2 * kRecord);
  uint64_t palmdoc = 0;
  for (uint32_t at = 0; at < n; at += kRecord)
    palmdoc += compress(bytes + at, out.data(), n - at < kRecord ? n - at : kRecord);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
  state.counters["T/n%"] = 100.0 * double(output) / double(n);
  state.counters["palmdoc%"] = 100.0 * double(palmdoc) / double(n);
}

BENCHMARK(BM_HuffdicCompress)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
