// f_alloc with the heap's huge-page advice on: blocks of every size class
// keep what is written into them while the heap grows over several steps,
// and allocation failures are still injected where asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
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

  // Another thread's blocks come from the same heap, below its break (an
  // arena of the thread's own would be mapped far above it).
  if (on) {
    void* from_thread = nullptr;
    std::thread([&from_thread] { from_thread = f_alloc(64); }).join();
    ASSERT_NE(from_thread, nullptr);
    EXPECT_LT(reinterpret_cast<uintptr_t>(from_thread), reinterpret_cast<uintptr_t>(sbrk(0)));
    f_free(from_thread);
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

}  // namespace
