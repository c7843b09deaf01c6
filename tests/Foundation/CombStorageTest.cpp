#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Memory.h"
#include "TrackedValue.h"
#include "Unicode/String.h"

namespace {

std::vector<unsigned> values(const CombStorage<unsigned>& comb) {
  std::vector<unsigned> out;
  for (uint32_t i = 0; i < comb.get_count(); ++i) out.push_back(comb[i]);
  return out;
}

std::vector<unsigned> sequence(uint32_t n, unsigned base = 1000) {
  std::vector<unsigned> out;
  for (uint32_t i = 0; i < n; ++i) out.push_back(base + i);
  return out;
}

void fill(CombStorage<unsigned>& comb, uint32_t n, unsigned base = 1000) {
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t count = comb.get_count();
    ASSERT_EQ(comb.push(base + i), count);
  }
}

std::vector<int> values(const CombStorage<TrackedValue>& comb) {
  std::vector<int> out;
  for (uint32_t i = 0; i < comb.get_count(); ++i) out.push_back(comb[i].get());
  return out;
}

void fill(CombStorage<TrackedValue>& comb, uint32_t n, int base = 0) {
  for (uint32_t i = 0; i < n; ++i)
    ASSERT_NE(comb.push(TrackedValue(base + static_cast<int>(i))), CombTable::kNoIndex);
}

std::vector<int> ints(uint32_t n, int base = 0) {
  std::vector<int> out;
  for (uint32_t i = 0; i < n; ++i) out.push_back(base + static_cast<int>(i));
  return out;
}

// Each test leaves no TrackedValue block behind.
class CombStorageTest : public ::testing::Test {
 protected:
  void SetUp() override { live_at_start_ = TrackedValue::live(); }
  void TearDown() override { EXPECT_EQ(TrackedValue::live(), live_at_start_); }

 private:
  long live_at_start_ = 0;
};

TEST_F(CombStorageTest, PushReturnsTheIndexAndGrowsByOneTooth) {
  CombStorage<unsigned> comb;
  EXPECT_EQ(comb.get_tooth_size(), 16u);
  fill(comb, 16);
  EXPECT_EQ(comb.get_capacity(), 16u);
  EXPECT_EQ(comb.push(7), 16u);
  EXPECT_EQ(comb.get_capacity(), 32u);
  EXPECT_EQ(comb[16], 7u);
}

TEST_F(CombStorageTest, PushFailureStoresNothing) {
  // A full comb with a full table of 8 teeth: the next push needs a new
  // table and a new tooth.
  long n = 1;
  for (; n < 10; ++n) {
    CombStorage<unsigned> comb;
    fill(comb, 128);
    ASSERT_EQ(comb.get_table_size(), 8u);
    uint32_t index;
    {
      AllocationFailureScope fail(n - 1);
      index = comb.push(7);
    }
    if (index != CombTable::kNoIndex) {
      EXPECT_EQ(index, 128u);
      EXPECT_EQ(comb[128], 7u);
      EXPECT_EQ(comb.get_count(), 129u);
      break;
    }
    EXPECT_EQ(comb.get_count(), 128u) << "n=" << n;
    EXPECT_EQ(comb.get_capacity(), 128u);
    EXPECT_EQ(values(comb), sequence(128));
  }
  EXPECT_EQ(n, 3);
}

TEST_F(CombStorageTest, PushOfOwnElementWhileGrowing) {
  CombStorage<unsigned> comb;
  fill(comb, 16);
  EXPECT_EQ(comb.push(comb[3]), 16u);  // elements do not move on growth
  EXPECT_EQ(comb[16], 1003u);
}

TEST_F(CombStorageTest, ConstructorWithShiftAndCapacity) {
  CombStorage<unsigned> comb(5, 2, 40);
  EXPECT_EQ(comb.get_tooth_size(), 32u);
  EXPECT_EQ(comb.get_mask(), 31u);
  EXPECT_EQ(comb.get_table_size(), 8u);
  EXPECT_EQ(comb.get_capacity(), 64u);
  EXPECT_EQ(comb.get_count(), 0u);
  // Teeth hold default-constructed elements.
  EXPECT_EQ(static_cast<const CombStorage<unsigned>&>(comb)[63], 0u);
}

TEST_F(CombStorageTest, CopyTakesTheOthersToothSize) {
  CombStorage<unsigned> source(5);
  fill(source, 70);
  CombStorage<unsigned> target;
  fill(target, 3, 7);
  ASSERT_TRUE(target.copy(source));
  EXPECT_EQ(target.get_tooth_size(), 32u);
  EXPECT_EQ(target.get_shift(), 5);
  EXPECT_EQ(target.get_mask(), 31u);
  EXPECT_EQ(values(target), sequence(70));

  // Back to teeth of 16 from a smaller comb.
  CombStorage<unsigned> small;
  fill(small, 17, 1);
  ASSERT_TRUE(target.copy(small));
  EXPECT_EQ(target.get_tooth_size(), 16u);
  EXPECT_EQ(target.get_capacity(), 32u);
  EXPECT_EQ(values(target), sequence(17, 1));
  EXPECT_TRUE(target.copy(target));
  EXPECT_EQ(values(target), sequence(17, 1));
}

TEST_F(CombStorageTest, CopyFailsCleanlyOnEachAllocation) {
  CombStorage<unsigned> source;
  fill(source, 150);  // 10 teeth: the target needs a table of 14 slots
  long n = 1;
  for (; n < 20; ++n) {
    CombStorage<unsigned> target;
    fill(target, 20, 7);
    bool ok;
    {
      AllocationFailureScope fail(n - 1);
      ok = target.copy(source);
    }
    if (ok) {
      EXPECT_EQ(values(target), sequence(150));
      break;
    }
    // Same tooth size: the target keeps its own elements.
    EXPECT_EQ(values(target), sequence(20, 7)) << "n=" << n;
    EXPECT_EQ(target.get_capacity() % 16, 0u);
  }
  EXPECT_EQ(n, 10);  // table + 8 teeth
}

TEST_F(CombStorageTest, ElementsOfATypeThatOwnsMemory) {
  CombStorage<TrackedValue> comb(2);  // teeth of 4
  const CombStorage<TrackedValue>& view = comb;
  fill(comb, 10);
  EXPECT_EQ(values(comb), ints(10));
  // Every element of the allocated teeth is constructed.
  EXPECT_EQ(comb.get_capacity(), 12u);
  EXPECT_EQ(view[11].get(), -1);

  TrackedValue* top = comb.new_top();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(comb.get_count(), 11u);
  EXPECT_EQ(top, &view[10]);
  *top = TrackedValue(99);

  CombStorage<TrackedValue> copy;
  ASSERT_TRUE(copy.copy(comb));
  EXPECT_EQ(values(copy), values(comb));
  copy[0] = TrackedValue(-5);
  EXPECT_EQ(view[0].get(), 0);  // an independent copy

  ASSERT_TRUE(comb.extends_to(40));
  comb.minimize();
  EXPECT_EQ(comb.get_capacity(), 12u);
  EXPECT_EQ(values(comb).back(), 99);
  comb.empty();
  EXPECT_EQ(comb.get_capacity(), 0u);
  EXPECT_EQ(comb.get_count(), 0u);
  fill(comb, 2, 40);
  EXPECT_EQ(values(comb), ints(2, 40));
}

TEST_F(CombStorageTest, MoveFromDestroysOwnElementsAndTakesTheOthers) {
  CombStorage<TrackedValue> source(3);
  fill(source, 20);
  const TrackedValue* first = &source[0];
  CombStorage<TrackedValue> target;
  fill(target, 5, 100);
  const long copies = TrackedValue::copies();
  target.move_from(source);
  EXPECT_EQ(TrackedValue::copies(), copies);
  EXPECT_EQ(&target[0], first);
  EXPECT_EQ(target.get_tooth_size(), 8u);
  EXPECT_EQ(values(target), ints(20));
  EXPECT_EQ(source.get_count(), 0u);
  EXPECT_EQ(source.get_capacity(), 0u);
  EXPECT_EQ(source.get_table_size(), 0u);
  fill(source, 1, 5);
  EXPECT_EQ(values(source), ints(1, 5));
  target.move_from(target);
  EXPECT_EQ(values(target), ints(20));
}

TEST_F(CombStorageTest, ExtendsToFailureKeepsTheElementsMadeSoFar) {
  long n = 1;
  for (; n < 20; ++n) {
    CombStorage<TrackedValue> comb(2);  // teeth of 4
    fill(comb, 3);
    bool ok;
    {
      AllocationFailureScope fail(n - 1);
      ok = comb.extends_to(30);
    }
    EXPECT_EQ(values(comb), ints(3)) << "n=" << n;
    for (uint32_t i = 3; i < comb.get_capacity(); ++i)
      EXPECT_EQ(static_cast<const CombStorage<TrackedValue>&>(comb)[i].get(), -1);
    if (ok) {
      EXPECT_EQ(comb.get_capacity(), 32u);
      break;
    }
    EXPECT_EQ(comb.get_capacity(), 4u * n);
  }
  EXPECT_EQ(n, 8);  // 7 teeth; the table of 8 slots is long enough
}

TEST_F(CombStorageTest, ResetKeepsTableAndAllocatesForN) {
  CombStorage<TrackedValue> comb(5);  // teeth of 32
  fill(comb, 100);
  const uint32_t table = comb.get_table_size();
  ASSERT_TRUE(comb.reset(5));
  EXPECT_EQ(comb.get_count(), 0u);
  EXPECT_EQ(comb.get_capacity(), 32u);
  EXPECT_EQ(comb.get_table_size(), table);
  // The elements of the new tooth are freshly constructed.
  EXPECT_EQ(static_cast<const CombStorage<TrackedValue>&>(comb)[0].get(), -1);
  {
    AllocationFailureScope fail(0);
    EXPECT_FALSE(comb.reset(1));
  }
  EXPECT_EQ(comb.get_capacity(), 0u);
}

TEST_F(CombStorageTest, AllocateOptimalPicksTheToothSize) {
  struct Case {
    uint32_t n, tooth;
  };
  const Case cases[] = {{0, 2},
                        {1, 2},
                        {7, 2},
                        {8, 8},
                        {9, 2},
                        {16, 16},
                        {100, 8},
                        {1000, 1024},
                        {1024, 1024},
                        {1500, 512},
                        {4096, 4096},
                        // The 16-bit tooth size caps the teeth at 32768.
                        {65536, 32768},
                        {0xFFFFFFFFu, 32768}};
  for (const Case& c : cases) {
    EXPECT_EQ(1u << CombTable::optimal_shift(c.n), c.tooth) << "n=" << c.n;
  }
  CombStorage<unsigned> comb;
  fill(comb, 40);
  for (const Case& c : cases) {
    if (c.n > 70000) continue;
    ASSERT_TRUE(comb.allocate_optimal(c.n)) << "n=" << c.n;
    EXPECT_EQ(comb.get_tooth_size(), c.tooth);
    EXPECT_EQ(comb.get_mask(), c.tooth - 1);
    EXPECT_EQ(comb.get_count(), 0u);
    EXPECT_EQ(comb.get_capacity(), (c.n + c.tooth - 1) / c.tooth * c.tooth) << "n=" << c.n;
  }
}

TEST_F(CombStorageTest, AllocateOptimalFailure) {
  CombStorage<TrackedValue> comb;
  fill(comb, 20);
  AllocationFailureScope fail(0);
  EXPECT_FALSE(comb.allocate_optimal(100));
  EXPECT_EQ(comb.get_count(), 0u);
  EXPECT_EQ(comb.get_capacity(), 0u);
  EXPECT_EQ(comb.get_tooth_size(), 8u);
}

// A record that default-constructs with values of its own, as records with
// "none" markers do.
struct Marked {
  TrackedValue id;
  uint32_t numbers[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

TEST_F(CombStorageTest, NewElementsAreDefaultConstructedRecords) {
  CombStorage<Marked> comb;
  ASSERT_TRUE(comb.extends_to(1));
  comb[0].id = TrackedValue(3);
  comb[0].numbers[0] = 1;
  ASSERT_TRUE(comb.extends_to(20));
  EXPECT_EQ(comb.get_count(), 1u);
  const Marked& fresh = comb[19];
  EXPECT_EQ(fresh.id.get(), -1);
  for (uint32_t v : fresh.numbers) EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_EQ(comb[0].numbers[0], 1u);
}

TEST_F(CombStorageTest, StringElements) {
  CombStorage<String> texts;
  for (int i = 0; i < 40; ++i) ASSERT_EQ(texts.push(String(i % 2 ? "odd" : "even")), uint32_t(i));
  CombStorage<String> copy(5);
  ASSERT_TRUE(copy.copy(texts));
  EXPECT_EQ(copy.get_tooth_size(), 16u);
  for (uint32_t i = 0; i < 40; ++i) EXPECT_TRUE(copy[i] == (i % 2 ? "odd" : "even")) << i;
  texts.empty();
  EXPECT_TRUE(copy[39] == "odd");
}

}  // namespace
