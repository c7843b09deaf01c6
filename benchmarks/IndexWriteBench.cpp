// Writing an index of 200,000 UTF-8 labels (MemBuildIndex: labels added,
// records written into a memory database) beside LC_ALL=C sort over the
// same lines (process start and file reading included). The index should
// take at most about three times as long as the sort.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/InflectionsBuilder.h"
#include "converter/generator/MemBuildIndex.h"

namespace {

constexpr uint32_t kLabels = 200000;

// Labels of two to four words of random letters, some accented.
const std::vector<std::string>& labels() {
  static const std::vector<std::string> all = [] {
    static const char* const kAccents[] = {"é", "ü", "ø", "ñ", "ç"};
    std::mt19937 rng(2024);
    std::vector<std::string> out;
    out.reserve(kLabels);
    for (uint32_t i = 0; i < kLabels; ++i) {
      std::string label;
      const uint32_t words = 2 + rng() % 3;
      for (uint32_t w = 0; w < words; ++w) {
        if (w) label += ' ';
        const uint32_t letters = 3 + rng() % 8;
        for (uint32_t l = 0; l < letters; ++l) {
          if (rng() % 20 == 0)
            label += kAccents[rng() % 5];
          else
            label += static_cast<char>('a' + rng() % 26);
        }
      }
      out.push_back(label);
    }
    return out;
  }();
  return all;
}

void BM_IndexWrite(benchmark::State& state) {
  const std::vector<std::string>& all = labels();
  for (auto _ : state) {
    MemBuildIndex index(65001, 1033);
    index.disable_errors();
    for (uint32_t i = 0; i < all.size(); ++i) {
      int32_t node = -1;
      index.add_label(reinterpret_cast<const uint8_t*>(all[i].data()),
                      static_cast<uint32_t>(all[i].size()), node, false);
      (void)index.set_tag_value(node, &i, 257);  // the write below counts what was kept
    }
    std::unique_ptr<PalmDatabase> db =
        PalmDatabase::access_database(nullptr, OPEN_SCRATCH_WRITABLE, f_four_char_code("TAVO"),
                                      f_four_char_code("BOOK"), nullptr);
    benchmark::DoNotOptimize(index.write_index(db.get()));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLabels);
}
BENCHMARK(BM_IndexWrite)->Unit(benchmark::kMillisecond);

// The labels alone, added to the label tree (no values, nothing written).
void BM_IndexAddLabels(benchmark::State& state) {
  const std::vector<std::string>& all = labels();
  for (auto _ : state) {
    MemBuildIndex index(65001, 1033);
    index.disable_errors();
    for (const std::string& label : all) {
      int32_t node = -1;
      index.add_label(reinterpret_cast<const uint8_t*>(label.data()),
                      static_cast<uint32_t>(label.size()), node, false);
    }
    benchmark::DoNotOptimize(index.get_count());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLabels);
}
BENCHMARK(BM_IndexAddLabels)->Unit(benchmark::kMillisecond);

// A dictionary of 100,000 headwords, each with five inflected forms in its
// rule group, written by the index collection; beside it the same
// headwords alone. The forms should cost at most about as much again.
constexpr uint32_t kHeadwords = 100000;

void write_dictionary(bool forms) {
  static const char* const kSuffixes[5] = {"s", "ed", "ing", "er", "est"};
  const std::vector<std::string>& all = labels();
  IndexCollection collection(65001, 9);
  collection.disable_errors();
  const int32_t dict = collection.get_index(reinterpret_cast<const uint8_t*>("dict"), 4);
  MemBuildIndex& index = *collection.get_named_index(dict);
  InflectionsBuilder& inflections = collection.get_inflections();
  const int32_t names[5] = {inflections.add_cncx_text(reinterpret_cast<const uint8_t*>("a"), 1),
                            inflections.add_cncx_text(reinterpret_cast<const uint8_t*>("b"), 1),
                            inflections.add_cncx_text(reinterpret_cast<const uint8_t*>("c"), 1),
                            inflections.add_cncx_text(reinterpret_cast<const uint8_t*>("d"), 1),
                            inflections.add_cncx_text(reinterpret_cast<const uint8_t*>("e"), 1)};
  for (uint32_t i = 0; i < kHeadwords; ++i) {
    const std::string& head = all[i];
    int32_t entry = -1;
    index.add_label(reinterpret_cast<const uint8_t*>(head.data()),
                    static_cast<uint32_t>(head.size()), entry, false);
    if (!forms || entry < 0) continue;
    uint32_t rules[5], strings[5];
    for (int f = 0; f < 5; ++f) {
      const std::string form = head + kSuffixes[f];
      rules[f] = static_cast<uint32_t>(inflections.add_rule(
          reinterpret_cast<const uint8_t*>(head.data()), static_cast<uint32_t>(head.size()),
          reinterpret_cast<const uint8_t*>(form.data()), static_cast<uint32_t>(form.size())));
      strings[f] = static_cast<uint32_t>(names[f]);
    }
    (void)inflections.add_group(rules, 5, strings, 5, dict, entry);
  }
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      nullptr, OPEN_SCRATCH_WRITABLE, f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
  SIndexRecords records;
  benchmark::DoNotOptimize(collection.write_indexes(db.get(), String(), String(), records));
}

// The labels are made before the timing, as in the benchmarks above.
void BM_DictionaryWithForms(benchmark::State& state) {
  benchmark::DoNotOptimize(labels().size());
  for (auto _ : state) write_dictionary(true);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kHeadwords);
}
BENCHMARK(BM_DictionaryWithForms)->Unit(benchmark::kMillisecond);

void BM_DictionaryLabelsAlone(benchmark::State& state) {
  benchmark::DoNotOptimize(labels().size());
  for (auto _ : state) write_dictionary(false);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kHeadwords);
}
BENCHMARK(BM_DictionaryLabelsAlone)->Unit(benchmark::kMillisecond);

// The reference: the same lines through LC_ALL=C sort.
void BM_CSort(benchmark::State& state) {
  char path[] = "/tmp/indexwritebenchXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("cannot write the label file");
    return;
  }
  std::string text;
  for (const std::string& label : labels()) text += label + "\n";
  const bool wrote = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!wrote) {
    state.SkipWithError("cannot write the label file");
    unlink(path);
    return;
  }
  const std::string command = std::string("LC_ALL=C sort ") + path + " >/dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  unlink(path);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLabels);
}
BENCHMARK(BM_CSort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
