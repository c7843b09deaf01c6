// Book text search speed: a 10 MB markup book (4096-byte text records)
// searched for a word it does not hold, by the markup searcher, forwards
// and backwards; for comparison `grep -c -F` on the same bytes (when
// installed), which the forward search should stay within 3 times of.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "Foundation/CombStorage.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/EBookSearcher.h"

namespace {

// Times full-text searches for a word that the generated book does not contain, so a search cannot
// end early at a match. book_text() and book() each build their object once, and the three
// searcher benchmarks share that book through search(), which differs between them only in
// direction and matching flags. The grep benchmark writes the same text to a temporary file and
// scans that. The rates are given over the full size of the text, markup included, so they can be
// compared.
constexpr size_t kTextBytes = 10u << 20;
constexpr uint32_t kRecordBytes = 4096;
// This must not occur in kWords or in the markup below. Otherwise a search could stop at the first
// hit and the rate would be far too high.
const char kAbsent[] = "xylophonist";

const std::string& book_text() {
  static const std::string text = [] {
    static const char* const kWords[] = {"the",      "of",          "and",          "a",
                                         "to",       "in",          "river",        "voyage",
                                         "&amp;",    "caf&eacute;", "na\xC3\xAFve", "\xE6\x97\xA5",
                                         "whizzing", "Zephyr"};
    constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
    std::mt19937 rng(7);
    std::string s = "<html><head><title>Benchmark</title></head><body>\n";
    while (s.size() < kTextBytes - 256) {
      s += "<p align=\"justify\">";
      const int words = 20 + static_cast<int>(rng() % 80);
      for (int w = 0; w < words; ++w) {
        // About one word in 25 is put in italics, so the searcher meets tags inside the paragraphs
        // as well as around them.
        if (rng() % 25 == 0) {
          s += "<i>";
          s += kWords[rng() % kCount];
          s += "</i>";
        } else {
          s += kWords[rng() % kCount];
        }
        s += ' ';
      }
      s += "</p>\n";
    }
    s += "</body></html>\n";
    return s;
  }();
  return text;
}

EBookInMemory& book() {
  // The book is created on the first call and kept through a static pointer until the program
  // ends, so the searchers attached to it can rely on it.
  static EBookInMemory* made = [] {
    const std::string& text = book_text();
    CombStorage<StrDescriptor> pieces;
    for (size_t at = 0; at < text.size(); at += kRecordBytes) {
      const size_t n = std::min<size_t>(kRecordBytes, text.size() - at);
      pieces.push(StrDescriptor(text.data() + at, static_cast<uint32_t>(n)));
    }
    auto* b = new EBookInMemory();
    b->open(pieces);
    return b;
  }();
  return *made;
}

void search(benchmark::State& state, int32_t first_kind, bool word, bool nocase) {
  HTMLEBookSearcher searcher;
  // The first call of book() generates the text and opens the book. It happens here, ahead of the
  // loop, so it is not timed.
  searcher.attach(&book());
  // sizeof counts the closing zero, so 12 less 1 gives the 11 letters of the pattern.
  const StrDescriptor pattern(kAbsent, sizeof kAbsent - 1);
  for (auto _ : state) {
    // These are set again in each iteration, so each search starts from the same state and covers
    // the range from 0 to kEnd.
    int32_t kind = first_kind;
    uint32_t a = 0, b = EBookSearcher::kEnd, start = 0;
    benchmark::DoNotOptimize(searcher.full_search(pattern, a, b, start, word, nocase, kind));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(book_text().size()));
}

void BM_SearchForward(benchmark::State& state) {
  search(state, EBookSearcher::SEARCH_FIRST, false, false);
}
BENCHMARK(BM_SearchForward)->Unit(benchmark::kMillisecond);

void BM_SearchForwardWordsNoCase(benchmark::State& state) {
  search(state, EBookSearcher::SEARCH_FIRST, true, true);
}
BENCHMARK(BM_SearchForwardWordsNoCase)->Unit(benchmark::kMillisecond);

void BM_SearchBackward(benchmark::State& state) {
  // The start kind is the sole difference from BM_SearchForward, so a gap between the two times
  // comes from the direction.
  search(state, EBookSearcher::SEARCH_LAST, false, false);
}
BENCHMARK(BM_SearchBackward)->Unit(benchmark::kMillisecond);

// The reference (process start included, a few milliseconds).
void BM_GrepCount(benchmark::State& state) {
  if (std::system("command -v grep >/dev/null 2>&1") != 0) {
    state.SkipWithError("grep is not installed");
    return;
  }
  const std::string& text = book_text();
  char path[] = "/tmp/v7searchbenchXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    state.SkipWithError("cannot write the text file");
    if (fd >= 0) close(fd);
    return;
  }
  close(fd);
  const std::string command = std::string("grep -c -F ") + kAbsent + " " + path + " >/dev/null";
  // grep exits with 1 when it finds nothing, which is the expected outcome here, so the status is
  // not taken as a failure.
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  unlink(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
