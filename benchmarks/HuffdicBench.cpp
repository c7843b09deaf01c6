// The Huffdic compressor over 8 MB of text: the time of one whole run and
// its output (text, CDIC and HUFF records) as a share of the text, "T/n%",
// beside PalmDOC's share of the same text, "palmdoc%". "xz -9" runs on the
// same text as the yardstick of time (BM_XzNine, one thread, its output
// share as "xz%"). Targets: smaller than PalmDOC's output, time within 20
// times that of xz -9.
//
// Texts:
// - Corpus8MB: the content documents of the sample books (shared/corpus/
//   epub beside the checkout, or BOOK_CORPUS_DIR), unpacked at set-up and
//   laid end to end, repeated up to 8 MB (the corpus holds less than 1 MB
//   of markup, so the repeats flatter both compressors);
// - CorpusOnce: the same documents once;
// - Zipf8MB: made-up words with Zipf frequencies, 8 MB;
// - File: the first 8 MB of the file that HUFFDIC_BENCH_TEXT names (only
//   when it is set);
// - Run32K and Period3_32K: a run of 32,000 "=" (a ruled line in a pre
//   block), or "ab " repeated to 32,000 bytes, between two short
//   paragraphs: the tree's paths grow as deep as the record size.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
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
#include "support/BookCorpus.h"

namespace {

constexpr uint32_t kTextBytes = 8u << 20;
constexpr uint32_t kRecord = 4096;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The content documents of the sample books, end to end (empty when the
// corpus cannot be had; the reason goes to standard error).
const std::string& corpus_once() {
  static const std::string s = [] {
    std::string t;
    char name[] = "/tmp/huffdic-bench-XXXXXX";
    if (!mkdtemp(name)) return t;
    std::vector<std::string> documents;
    std::string why;
    if (testsupport::unpack_book_documents(testsupport::book_corpus_dir(), name, documents, why)) {
      for (const std::string& d : documents) t += read_file(d);
    } else {
      std::fprintf(stderr, "%s\n", why.c_str());
    }
    testsupport::run_command("rm -rf " + testsupport::quoted(name));
    return t;
  }();
  return s;
}

const std::string& corpus_8mb() {
  static const std::string s = [] {
    const std::string& once = corpus_once();
    std::string t;
    if (once.empty()) return t;
    t.reserve(kTextBytes + once.size());
    while (t.size() < kTextBytes) t += once;
    t.resize(kTextBytes);
    return t;
  }();
  return s;
}

const std::string& zipf_8mb() {
  static const std::string s = [] {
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
    std::string t;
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

const std::string& named_file() {
  static const std::string s = [] {
    const char* path = std::getenv("HUFFDIC_BENCH_TEXT");
    std::string t = path ? read_file(path) : std::string();
    if (t.size() > kTextBytes) t.resize(kTextBytes);
    return t;
  }();
  return s;
}

// A run of n bytes of unit repeated, between two short paragraphs.
std::string run_text(const std::string& unit, uint32_t n) {
  std::string t = "<p>The lantern keeper of the light house watched the storm.</p>\n<pre>";
  for (uint32_t i = 0; i < n; ++i) t += unit[i % unit.size()];
  return t + "</pre>\n<p>And the sea, and the light of the house.</p>\n";
}

const std::string& run_32k() {
  static const std::string s = run_text("=", 32000);
  return s;
}

const std::string& period3_32k() {
  static const std::string s = run_text("ab ", 32000);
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

void BM_HuffdicCompress(benchmark::State& state, const std::string& (*source)()) {
  const std::string& t = source();
  if (t.empty()) {
    state.SkipWithError("no text (see standard error, or set HUFFDIC_BENCH_TEXT)");
    return;
  }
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
  state.counters["n"] = double(n);
  state.counters["T/n%"] = 100.0 * double(output) / double(n);
  state.counters["palmdoc%"] = 100.0 * double(palmdoc) / double(n);
}

double seconds(const timeval& t) {
  return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// "xz -9" on one thread over the same text, timed from its start to the
// end of its output (manual time).
void BM_XzNine(benchmark::State& state, const std::string& (*source)()) {
  const std::string& t = source();
  if (t.empty()) {
    state.SkipWithError("no text");
    return;
  }
  char path[] = "/tmp/huffdic-bench-xz-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no scratch file");
    return;
  }
  std::FILE* f = fdopen(fd, "wb");
  const bool wrote = f && std::fwrite(t.data(), 1, t.size(), f) == t.size();
  if (f) std::fclose(f);
  if (!wrote) {
    std::remove(path);
    state.SkipWithError("scratch file not written");
    return;
  }
  uint64_t output = 0;
  double cpu = 0;
  for (auto _ : state) {
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    const auto begin = std::chrono::steady_clock::now();
    const testsupport::CommandRun run =
        testsupport::run_command("xz -9 -T1 -c " + testsupport::quoted(path) + " | wc -c");
    const auto end = std::chrono::steady_clock::now();
    if (run.status != 0) {
      state.SkipWithError("xz did not run");
      break;
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    cpu += seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
           seconds(before.ru_stime);
    output = std::strtoull(run.out.c_str(), nullptr, 10);
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  }
  std::remove(path);
  state.counters["n"] = double(t.size());
  state.counters["xz%"] = 100.0 * double(output) / double(t.size());
  // Processor time of xz (and wc) per run: on a busy machine the wall time
  // above counts waiting too.
  state.counters["cpu_s"] = state.iterations() ? cpu / double(state.iterations()) : 0.0;
}

BENCHMARK_CAPTURE(BM_HuffdicCompress, Corpus8MB, corpus_8mb)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_XzNine, Corpus8MB, corpus_8mb)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_HuffdicCompress, CorpusOnce, corpus_once)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_XzNine, CorpusOnce, corpus_once)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_HuffdicCompress, Zipf8MB, zipf_8mb)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_XzNine, Zipf8MB, zipf_8mb)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_HuffdicCompress, Run32K, run_32k)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_HuffdicCompress, Period3_32K, period3_32k)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("HUFFDIC_BENCH_TEXT")) {
    benchmark::RegisterBenchmark("BM_HuffdicCompress/File", BM_HuffdicCompress, named_file)
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_XzNine/File", BM_XzNine, named_file)
        ->Unit(benchmark::kSecond)
        ->UseManualTime()
        ->Iterations(3);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
