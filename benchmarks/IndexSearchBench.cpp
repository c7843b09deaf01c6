// Index key search over a dictionary-sized index: 100,000 words in
// Windows-1252 with a case-folding weight table, 200 entries per data
// record (500 data records), each entry with two tags. Exact searches of
// keys that exist, searches of keys that do not, and reading every entry's
// tagged values in order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TavoFormat/Index.h"
#include "TavoFormat/IndexEntryControl.h"
#include "support/IndexWriter.h"

namespace {

using namespace indextest;

// Upper bound on the index size: after duplicates are removed, the fixture keeps at most this many
// words.
constexpr uint32_t kWords = 100000;

// Holds the index database together with the words stored in it, so that the benchmarks can pick
// keys known to exist. The seed is fixed, so runs with the same standard library search the same
// words.
struct Fixture {
  std::vector<std::string> words;
  std::unique_ptr<PalmDatabase> db;
  uint16_t header = 0;

  Fixture() {
    std::vector<std::string> raw;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> length(3, 12), letter(0, 25);
    // Draws 110,000 words for 100,000 places, because short words repeat: there are only 17,576 of
    // three letters, and about a tenth of the draws have that length.
    while (raw.size() < kWords * 11 / 10) {
      std::string w;
      for (int i = length(rng); i > 0; --i) w += static_cast<char>('a' + letter(rng));
      raw.push_back(w);
    }
    // unique drops only neighbouring duplicates, hence the sort. It also sets the entry order: all
    // words are lowercase, and the weights below shift each letter by the same 32, so byte order
    // and weight order agree.
    std::sort(raw.begin(), raw.end());
    raw.erase(std::unique(raw.begin(), raw.end()), raw.end());
    // min stops resize from padding a short list with empty keys.
    raw.resize(std::min<size_t>(raw.size(), kWords));
    words = raw;
    IndexLayout layout;
    layout.tagx = {TagDef{1, 1, 0x01, 0}, TagDef{2, 2, 0x02, 0}, separator()};
    layout.ordt.resize(256);
    // Lowercase letters take the weight of their capitals, so 'a' (97) weighs 65 like 'A'; other
    // bytes weigh their own value.
    for (int c = 0; c < 256; ++c)
      layout.ordt[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    layout.entries_per_record = 200;
    for (uint32_t i = 0; i < words.size(); ++i) {
      Entry e;
      e.key = words[i];
      // Word 5 gets 5 under tag 1, and 15 and 22 under tag 2.
      e.tags = {TagValues{1, {i}}, TagValues{2, {i * 3, i + 17}}};
      layout.entries.push_back(e);
    }
    db = index_db(layout, header);
  }
};

// Built on the first call, which each benchmark makes before its timed loop, then shared by all
// three.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_SearchExisting(benchmark::State& state) {
  Fixture& f = fixture();
  Index index;
  if (index.open(f.db.get(), f.header).failed()) state.SkipWithError("index did not open");
  std::mt19937 rng(11);
  std::uniform_int_distribution<size_t> pick(0, f.words.size() - 1);
  int64_t found = 0;
  for (auto _ : state) {
    const std::string& w = f.words[pick(rng)];
    IndexState at;
    found += index.search(StrDescriptor(w.data(), static_cast<uint32_t>(w.size())), at, true);
  }
  // Checked once after the loop, to keep the test out of the timing. The sum matches when each
  // search returns 1.
  if (found != state.iterations()) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchExisting);

void BM_SearchMissing(benchmark::State& state) {
  Fixture& f = fixture();
  Index index;
  if (index.open(f.db.get(), f.header).failed()) state.SkipWithError("index did not open");
  std::mt19937 rng(13);
  std::uniform_int_distribution<size_t> pick(0, f.words.size() - 1);
  for (auto _ : state) {
    // Words hold only a to z, so a key ending in a digit cannot exist, yet it shares its whole
    // prefix with a real word. Building the string is part of the measured time.
    const std::string w = f.words[pick(rng)] + "0";
    IndexState at;
    benchmark::DoNotOptimize(
        index.search(StrDescriptor(w.data(), static_cast<uint32_t>(w.size())), at, true));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchMissing);

void BM_ReadEveryEntry(benchmark::State& state) {
  Fixture& f = fixture();
  Index index;
  if (index.open(f.db.get(), f.header).failed()) state.SkipWithError("index did not open");
  IndexEntryControl control(index);
  for (auto _ : state) {
    uint64_t sum = 0;
    IndexState at{1, 0};
    do {
      // The three calls depend on each other in this order, and a failure skips the entry's
      // addition. values has room for the two values of tag 2; word 5 adds 15 + 22 = 37.
      uint32_t length = 0, per = 0, values[2] = {};
      if (control.set_entry(at).ok() && control.get_tagged_subgroup(2, length, per).ok() &&
          control.get_next_sub(values, 2).ok())
        sum += values[0] + values[1];
    } while (index.canonize(at, 1) == 0);
    benchmark::DoNotOptimize(sum);
  }
  // One item is one entry, so the rate compares with the searches per second above.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.words.size()));
}
BENCHMARK(BM_ReadEveryEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
