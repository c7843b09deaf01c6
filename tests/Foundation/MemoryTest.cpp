// f_alloc with the heap's huge-page advice on: blocks of every size class
// keep what is written into them while the heap grows over several steps,
// and allocation failures are still injected where asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/Memory.h"

namespace {

TEST(MemoryTest, HugeHeapAdviceKeepsBlocksIntactAndFailuresInjectable) {
  const bool on = f_advise_huge_heap();
  EXPECT_EQ(on, f_advise_huge_heap()) << "set once per process";

  // Small, one huge page and just past it, past the heap step, past the
  // size that gets a mapping of its own.
  for (const size_t size : {size_t{1}, size_t{4096}, size_t{2} << 20, (size_t{2} << 20) + 1,
                            size_t{17} << 20, size_t{33} << 20}) {
    SCOPED_TRACE(size);
    auto* block = static_cast<unsigned char*>(f_alloc(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xA5, size);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(block[size - 1], 0xA5);
    f_free(block);
  }

  // Threads allocating at once (they share the few arenas) get sound
  // blocks that they free on the main thread.
  std::vector<void*> from_threads(8, nullptr);
  std::vector<std::thread> threads;
  for (void*& block : from_threads)
    threads.emplace_back([&block] {
      block = f_alloc(4096);
      if (block) std::memset(block, 0x5A, 4096);
    });
  for (std::thread& t : threads) t.join();
  for (void* block : from_threads) {
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(block)[4095], 0x5A);
    f_free(block);
  }

  // Many small blocks, alive together: the heap grows past several steps
  // and every block keeps its own bytes.
  std::vector<uint32_t*> blocks;
  for (uint32_t i = 0; i < 300000; ++i) {
    auto* block = static_cast<uint32_t*>(f_alloc(25 * sizeof(uint32_t)));
    ASSERT_NE(block, nullptr);
    for (uint32_t k = 0; k < 25; ++k) block[k] = i ^ k;
    blocks.push_back(block);
  }
  for (uint32_t i = 0; i < blocks.size(); ++i) {
    bool intact = true;
    for (uint32_t k = 0; k < 25; ++k) intact = intact && blocks[i][k] == (i ^ k);
    ASSERT_TRUE(intact) << "block " << i;
    f_free(blocks[i]);
  }

  AllocationFailureScope fail(2);
  void* first = f_alloc(8);
  void* second = f_alloc(8);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(f_alloc(8), nullptr);
  f_free(first);
  f_free(second);
}

// The VmFlags of the mapping that holds address, from /proc/self/smaps;
// empty when none does.
std::string mapping_flags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  std::string line;
  while (std::getline(smaps, line)) {
    unsigned long start = 0;
    unsigned long end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2)
      inside = at >= start && at < end;
    else if (inside && line.rfind("VmFlags:", 0) == 0)
      return line;
  }
  return std::string();
}

// A worker thread's arena heap is advised once asked (where the build has
// the advice), and its blocks stay sound; a second call and other threads
// on the same heap change nothing.
TEST(MemoryTest, ThreadHeapAdviceCoversTheThreadsArena) {
  const bool on = f_advise_huge_heap();
  // Several threads alive at once: some of them get an arena of their own.
  constexpr int kThreads = 6;
  std::vector<std::string> flags(kThreads);
  std::vector<char> sound(kThreads, 0);
  std::vector<std::thread> threads;
  std::atomic<int> started{0};
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      started.fetch_add(1);
      while (started.load() < kThreads) std::this_thread::yield();
      f_advise_thread_heap();
      f_advise_thread_heap();
      std::vector<unsigned char> image(size_t{3} << 20, 0x3C);
      sound[i] = image.front() == 0x3C && image.back() == 0x3C;
      void* small = std::malloc(64);
      const bool in_break_heap =
          reinterpret_cast<uintptr_t>(small) < reinterpret_cast<uintptr_t>(sbrk(0));
      flags[i] = in_break_heap ? "break" : mapping_flags(small);
      std::free(small);
    });
  for (std::thread& t : threads) t.join();
  // The threads' allocator gives the first ones started at once arenas of
  // their own (four in all with the advice).
  if (on) {
    EXPECT_GT(std::count_if(flags.begin(), flags.end(),
                            [](const std::string& f) { return f != "break"; }),
              0);
  }
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(sound[i]);
    // The program break's heap has its own advice; every other is advised.
    if (on && flags[i] != "break") {
      EXPECT_NE(flags[i].find(" hg"), std::string::npos) << flags[i];
    }
  }
}

}  // namespace
