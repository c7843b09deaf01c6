// Insertion and lookup speed of StrBinTree over random byte-string keys.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "Foundation/StrBinTree.h"

namespace {

// count keys of 8 to 16 random letters, back to back in one buffer.
struct SKeys {
  std::vector<unsigned char> text;
  std::vector<uint32_t> starts;  // count + 1 entries

  explicit SKeys(uint32_t count) {
    std::mt19937 rng(12345);
    starts.reserve(count + 1);
    for (uint32_t k = 0; k < count; ++k) {
      starts.push_back(uint32_t(text.size()));
      const uint32_t length = 8 + rng() % 9;
      for (uint32_t i = 0; i < length; ++i)
        text.push_back(static_cast<unsigned char>('a' + rng() % 26));
    }
    starts.push_back(uint32_t(text.size()));
  }
  const unsigned char* key(uint32_t k) const { return text.data() + starts[k]; }
  uint32_t length(uint32_t k) const { return starts[k + 1] - starts[k]; }
};

// The key sets, made once per size (outside the timed loops).
const SKeys& keys(uint32_t count) {
  static std::map<uint32_t, std::unique_ptr<SKeys>> cache;
  std::unique_ptr<SKeys>& entry = cache[count];
  if (!entry) entry = std::make_unique<SKeys>(count);
  return *entry;
}

// Builds a fresh tree of range(0) random keys per iteration (the tree's
// destruction included).
void BM_StrBinTreeInsert(benchmark::State& state) {
  const uint32_t count = uint32_t(state.range(0));
  const SKeys& k = keys(count);
  for (auto _ : state) {
    StrBinTree tree;
    for (uint32_t i = 0; i < count; ++i) {
      benchmark::DoNotOptimize(tree.insert(k.key(i), k.length(i)));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_StrBinTreeInsert)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Looks every key up in a tree that holds them all.
void BM_StrBinTreeFind(benchmark::State& state) {
  const uint32_t count = uint32_t(state.range(0));
  const SKeys& k = keys(count);
  StrBinTree tree;
  for (uint32_t i = 0; i < count; ++i) tree.insert(k.key(i), k.length(i));
  for (auto _ : state) {
    for (uint32_t i = 0; i < count; ++i) {
      benchmark::DoNotOptimize(tree.find_step(k.key(i), k.length(i), tree.get_root()));
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_StrBinTreeFind)->Arg(1000000)->Unit(benchmark::kMillisecond);

// An in-order walk over the whole tree.
void BM_StrBinTreeWalk(benchmark::State& state) {
  const uint32_t count = uint32_t(state.range(0));
  const SKeys& k = keys(count);
  StrBinTree tree;
  for (uint32_t i = 0; i < count; ++i) tree.insert(k.key(i), k.length(i));
  StrBinTreeIterator it;
  for (auto _ : state) {
    it.reset(tree);
    uint32_t walked = 0;
    while (it.next() != StrBinTree::kNoNode) ++walked;
    benchmark::DoNotOptimize(walked);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_StrBinTreeWalk)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
