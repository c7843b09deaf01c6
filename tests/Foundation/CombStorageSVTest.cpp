/*
 * Exercises an array stored in equal blocks, the teeth, which are reached through a table of
 * pointers. Capacity is a whole number of teeth and is kept apart from count, the number of
 * elements in use. Growth adds teeth and at times replaces the table, while existing elements stay
 * where they are. Most tests fill a comb with consecutive numbers, change it and compare it with a
 * vector put through the same change. Others let the n-th allocation fail, for rising n, and check
 * what the comb still holds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Foundation/CombStorageSV.h"
#include "Foundation/Memory.h"

namespace {

// Combs of 32-bit words; element i of a filled comb holds base + i.
constexpr uint32_t kWord = sizeof(uint32_t);

// Appends behind what is already there, and the numbers start again at base: fill(comb, 3)
// followed by fill(comb, 500) puts 1000 at index 0 and again at index 3. A failed ASSERT leaves
// only this helper, not the calling test.
void fill(CombStorageSV& comb, uint32_t n, uint32_t base = 1000) {
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t value = base + i;
    ASSERT_NE(comb.push(&value), CombStorageSV::kNoIndex);
  }
}

std::vector<uint32_t> values(const CombStorageSV& comb) {
  std::vector<uint32_t> out(comb.get_count());
  comb.get(0, out.data(), comb.get_count());
  return out;
}

std::vector<uint32_t> sequence(uint32_t n, uint32_t base = 1000) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < n; ++i) out.push_back(base + i);
  return out;
}

// The const reference selects the const operator[], which leaves count alone; the other one would
// raise it for an index at or past count.
uint32_t at(const CombStorageSV& comb, uint32_t i) {
  return *static_cast<const uint32_t*>(comb[i]);
}

// Every tooth that the capacity claims is really there: writes the last
// element of each tooth past count (AddressSanitizer checks the block; the
// teeth below count are read by values()).
void touch_capacity(CombStorageSV& comb) {
  // Must be read before the loop, since the writes below raise it.
  const uint32_t count = comb.get_count();
  const uint32_t tooth = comb.get_tooth_size();
  for (uint32_t i = tooth - 1; i < comb.get_capacity(); i += tooth) {
    // Elements below count are live and must not be overwritten. With 17 elements in two teeth of
    // 16, index 15 is skipped and 31 is written.
    if (i >= count) *static_cast<uint32_t*>(comb[i]) = 0;
  }
  // operator[] raised the count; put it back for the caller's checks.
  if (comb.get_count() > count) comb.remove(count, comb.get_count() - count);
}

TEST(CombStorageSVTest, ExtendsToLeavesEnoughCapacityAlone) {
  CombStorageSV comb(kWord);
  EXPECT_EQ(comb.get_tooth_size(), 16u);
  EXPECT_EQ(comb.get_mask(), 15u);
  {
    AllocationFailureScope fail(0);  // any allocation would fail
    EXPECT_TRUE(comb.extends_to(0));
  }
  EXPECT_EQ(comb.get_capacity(), 0u);
  EXPECT_EQ(comb.get_table_size(), 0u);

  ASSERT_TRUE(comb.extends_to(17));
  // Stays in force to the end of the test: 17 elements already brought two teeth, so 32 must fit
  // without an allocation.
  AllocationFailureScope fail(0);
  EXPECT_TRUE(comb.extends_to(32));
  EXPECT_TRUE(comb.extends_to(5));
  EXPECT_EQ(comb.get_capacity(), 32u);
}

TEST(CombStorageSVTest, ExtendsToGrowsTeethAndTable) {
  CombStorageSV comb(kWord);
  ASSERT_TRUE(comb.extends_to(17));
  EXPECT_EQ(comb.get_capacity(), 32u);  // two teeth
  // Two teeth plus 4 spare slots would be 6; the first table has at least 8.
  EXPECT_EQ(comb.get_table_size(), 8u);
  EXPECT_EQ(comb.get_count(), 0u);

  ASSERT_TRUE(comb.extends_to(200));
  // 200 / 16 is 12.5, rounded up to 13 teeth. Their table of 13 + 4 slots is longer than twice the
  // old one, 16, so doubling does not decide here.
  EXPECT_EQ(comb.get_capacity(), 208u);   // 13 teeth
  EXPECT_EQ(comb.get_table_size(), 17u);  // 13 + 4
  touch_capacity(comb);
}

TEST(CombStorageSVTest, SetupCombNeverShrinks) {
  CombStorageSV comb(kWord);
  ASSERT_TRUE(comb.setup_comb(3));
  EXPECT_EQ(comb.get_table_size(), 8u);
  ASSERT_TRUE(comb.setup_comb(20));
  EXPECT_EQ(comb.get_table_size(), 24u);
  ASSERT_TRUE(comb.setup_comb(10));
  EXPECT_EQ(comb.get_table_size(), 24u);
}

TEST(CombStorageSVTest, ExtendsToKeepsWhatItHadWhenAnAllocationFails) {
  // 20 elements in two teeth with a table of 8; growing to 200 needs a new
  // table and 11 teeth.
  long n = 1;
  for (; n < 50; ++n) {
    CombStorageSV comb(kWord);
    fill(comb, 20);
    bool ok;
    {
      // Lets n - 1 allocations succeed and the n-th fail. The first is the table, the others are
      // the 11 new teeth.
      AllocationFailureScope fail(n - 1);
      ok = comb.extends_to(200);
    }
    EXPECT_EQ(values(comb), sequence(20)) << "n=" << n;
    EXPECT_EQ(comb.get_capacity() % 16, 0u);
    EXPECT_GE(comb.get_capacity(), 32u);
    touch_capacity(comb);
    if (ok) {
      EXPECT_EQ(comb.get_capacity(), 208u);
      break;
    }
    // Teeth made before the failure stay.
    EXPECT_EQ(comb.get_capacity(), n == 1 ? 32u : 32u + 16u * (n - 2));
    // The longer table stays even if a tooth then fails. For n = 4 the table and two teeth were
    // made, which gives a capacity of 32 + 16 × 2 = 64.
    EXPECT_EQ(comb.get_table_size(), n == 1 ? 8u : 17u);
  }
  EXPECT_EQ(n, 13);  // table + 11 teeth, then success
}

TEST(CombStorageSVTest, ExtendsToRefusesACapacityBeyond32Bits) {
  CombStorageSV comb(1);
  // Rounding up to whole teeth would give 2^32, which no longer fits in 32 bits and would wrap to
  // 0. The request must be refused before anything is allocated.
  EXPECT_FALSE(comb.extends_to(0xFFFFFFFFu));
  EXPECT_EQ(comb.get_capacity(), 0u);
  EXPECT_EQ(comb.get_table_size(), 0u);
}

TEST(CombStorageSVTest, PushOnAFullCombAddsExactlyOneTooth) {
  CombStorageSV comb(kWord);
  fill(comb, 16);
  EXPECT_EQ(comb.get_capacity(), 16u);
  const uint32_t value = 7;
  EXPECT_EQ(comb.push(&value), 16u);
  EXPECT_EQ(comb.get_capacity(), 32u);
  EXPECT_EQ(comb.get_count(), 17u);
  EXPECT_EQ(at(comb, 16), 7u);
}

// Growing one tooth at a time replaces the tooth table a logarithmic
// number of times (each new table at least twice the old one), so that a
// comb of a million elements is built in linear time.
TEST(CombStorageSVTest, TableGrowsGeometricallyUnderPushes) {
  CombStorageSV comb(kWord);
  std::vector<uint32_t> sizes;
  const uint32_t value = 7;
  // 16000 pushes make 1000 teeth, so the table ends at 1024 slots, the first power of two that
  // holds them.
  for (uint32_t i = 0; i < 16 * 1000; ++i) {
    ASSERT_EQ(comb.push(&value), i);
    if (sizes.empty() || sizes.back() != comb.get_table_size())
      sizes.push_back(comb.get_table_size());
  }
  const std::vector<uint32_t> expected = {8, 16, 32, 64, 128, 256, 512, 1024};
  EXPECT_EQ(sizes, expected);
  // An explicit size well beyond the doubling is still taken plus 4.
  ASSERT_TRUE(comb.setup_comb(5000));
  // Twice 1024 is 2048, less than the 5000 + 4 slots asked for, so the explicit size decides.
  EXPECT_EQ(comb.get_table_size(), 5004u);
}

TEST(CombStorageSVTest, PushAndNewTopFailCleanly) {
  CombStorageSV comb(kWord);
  fill(comb, 16);
  const uint32_t value = 7;
  {
    // The comb is exactly full, so the next element needs a new tooth and meets the failure at
    // once. Each call gets a scope of its own.
    AllocationFailureScope fail(0);
    EXPECT_EQ(comb.push(&value), CombStorageSV::kNoIndex);
  }
  {
    AllocationFailureScope fail(0);
    EXPECT_EQ(comb.new_top(), nullptr);
  }
  EXPECT_EQ(comb.get_capacity(), 16u);
  EXPECT_EQ(values(comb), sequence(16));

  void* top = comb.new_top();
  ASSERT_NE(top, nullptr);
  // Index 16 is already below the raised count, so this operator[] changes nothing.
  EXPECT_EQ(top, comb[16]);
  EXPECT_EQ(comb.get_count(), 17u);
}

TEST(CombStorageSVTest, ElementAddressesSurviveGrowth) {
  CombStorageSV comb(kWord);
  fill(comb, 3);
  const void* first = comb[0];
  // 503 elements need 32 teeth, more than the first table of 8 slots can hold. The table is
  // replaced on the way, but the teeth it points to are not moved.
  fill(comb, 500);
  EXPECT_EQ(comb[0], first);
  EXPECT_EQ(at(comb, 0), 1000u);
}

TEST(CombStorageSVTest, IndexOperatorRaisesCount) {
  CombStorageSV comb(kWord);
  // Teeth must exist before operator[] is used to write past count; 40 elements give a capacity of
  // 48, which covers index 39 below.
  ASSERT_TRUE(comb.extends_to(40));
  *static_cast<uint32_t*>(comb[33]) = 5;
  EXPECT_EQ(comb.get_count(), 34u);
  *static_cast<uint32_t*>(comb[2]) = 6;
  EXPECT_EQ(comb.get_count(), 34u);
  const CombStorageSV& view = comb;
  (void)view[39];
  EXPECT_EQ(comb.get_count(), 34u);
}

TEST(CombStorageSVTest, ContiguousRangeStopsAtToothEndAndCount) {
  CombStorageSV comb(kWord);
  fill(comb, 20);
  struct Case {
    uint32_t index, expected;
  };
  for (const Case& c :
       {Case{14, 2}, Case{16, 4}, Case{0, 16}, Case{19, 1}, Case{20, 0}, Case{31, 0}}) {
    // A value no case expects, so a call that left n unset would show.
    uint32_t n = 99;
    // The 20 elements fill tooth 0 and four slots of tooth 1. From 14 the tooth ends after two;
    // from 16 count ends after four; at 31 nothing is in use, but the tooth exists, so the pointer
    // is still valid.
    void* p = comb.get_contiguous_range(c.index, n);
    EXPECT_EQ(n, c.expected) << "index " << c.index;
    EXPECT_EQ(p, static_cast<const CombStorageSV&>(comb)[c.index]);
  }
  uint32_t n = 99;
  EXPECT_EQ(comb.get_contiguous_range(32, n), nullptr);  // no tooth there
  EXPECT_EQ(n, 0u);
}

TEST(CombStorageSVTest, RemoveAtTheEndOnlyLowersCount) {
  CombStorageSV comb(kWord);
  fill(comb, 40);
  // Nothing lies behind the removed elements, so nothing moves, and the third tooth stays
  // allocated.
  comb.remove(38, 2);
  EXPECT_EQ(values(comb), sequence(38));
  EXPECT_EQ(comb.get_capacity(), 48u);
}

TEST(CombStorageSVTest, RemoveMovesTheRestDownAcrossTeeth) {
  struct Case {
    uint32_t pos, n;
  };
  // The cases move by different offsets within a tooth: {5, 20} takes index 25, slot 9, to slot 5,
  // while {17, 16} shifts by one whole tooth. {15, 2} removes the last slot of one tooth and the
  // first of the next.
  for (const Case& c : {Case{0, 1}, Case{5, 20}, Case{15, 2}, Case{0, 39}, Case{17, 16}}) {
    CombStorageSV comb(kWord);
    fill(comb, 40);
    std::vector<uint32_t> expected = sequence(40);
    expected.erase(expected.begin() + c.pos, expected.begin() + c.pos + c.n);
    comb.remove(c.pos, c.n);
    EXPECT_EQ(values(comb), expected) << "remove(" << c.pos << ", " << c.n << ")";
  }
}

TEST(CombStorageSVTest, InsertMovesTheRestUpAcrossTeeth) {
  const uint32_t extra[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  struct Case {
    uint32_t pos, n;
  };
  // {15, 18} starts in the last slot of tooth 0, fills tooth 1 and ends in the first slot of tooth
  // 2. {30, 2} appends at count, and {30, 0} must change nothing.
  for (const Case& c : {Case{0, 1}, Case{5, 3}, Case{15, 18}, Case{30, 2}, Case{30, 0}}) {
    CombStorageSV comb(kWord);
    fill(comb, 30);
    std::vector<uint32_t> expected = sequence(30);
    expected.insert(expected.begin() + c.pos, extra, extra + c.n);
    ASSERT_TRUE(comb.insert(c.pos, extra, c.n));
    EXPECT_EQ(values(comb), expected) << "insert(" << c.pos << ", " << c.n << ")";
  }
}

TEST(CombStorageSVTest, InsertPastCountMakesRoomUpToTheInsertedElements) {
  CombStorageSV comb(kWord);
  fill(comb, 10);
  const uint32_t extra[] = {1, 2, 3};
  // Position 30 lies beyond every tooth: room is needed for 33 elements, not
  // only for count + 3.
  ASSERT_TRUE(comb.insert(30, extra, 3));
  // Count jumps from 10 to 33. Elements 10 to 29 were never given a value, so the test does not
  // compare them.
  EXPECT_EQ(comb.get_count(), 33u);
  EXPECT_GE(comb.get_capacity(), 33u);
  EXPECT_EQ(at(comb, 30), 1u);
  EXPECT_EQ(at(comb, 32), 3u);
  EXPECT_EQ(at(comb, 9), 1009u);
}

TEST(CombStorageSVTest, InsertFailureChangesNothing) {
  CombStorageSV comb(kWord);
  fill(comb, 16);
  const uint32_t extra[] = {1, 2};
  {
    AllocationFailureScope fail(0);
    // Count 16 plus 2 needs a second tooth. Room has to be made before any element moves up, or a
    // failure would leave the contents shifted.
    EXPECT_FALSE(comb.insert(3, extra, 2));
  }
  EXPECT_EQ(values(comb), sequence(16));
}

TEST(CombStorageSVTest, SetAndGetCrossTeeth) {
  CombStorageSV comb(kWord, 2, 0, 0);  // teeth of 4
  ASSERT_TRUE(comb.extends_to(20));
  const std::vector<uint32_t> data = sequence(11, 50);
  // Indices 3 to 13 touch four teeth: one element in the first, all of the next two and two in the
  // last. Count rises to 3 + 11 = 14.
  comb.set(3, data.data(), 11);
  EXPECT_EQ(comb.get_count(), 14u);
  std::vector<uint32_t> back(11);
  comb.get(3, back.data(), 11);
  EXPECT_EQ(back, data);
  comb.set(0, data.data(), 2);  // below count: count stays
  EXPECT_EQ(comb.get_count(), 14u);
}

TEST(CombStorageSVTest, SetFromAnotherComb) {
  CombStorageSV source(kWord, 2, 0, 0);  // teeth of 4
  fill(source, 20);
  // Equal and different tooth sizes are both tried. Source index 6 and target index 5 lie at
  // different slots, so the two sides reach a tooth end at different times and each run must stop
  // at the nearer one.
  for (uint8_t shift : {2, 3}) {
    CombStorageSV target(kWord, shift, 0, 0);
    ASSERT_TRUE(target.extends_to(30));
    target.set(5, 13, source, 6);
    EXPECT_EQ(target.get_count(), 18u);
    for (uint32_t i = 0; i < 13; ++i)
      EXPECT_EQ(at(target, 5 + i), 1006 + i) << "shift " << int(shift);
  }
}

TEST(CombStorageSVTest, BackwardCopyMovesTowardsTheEndWithOverlap) {
  CombStorageSV comb(kWord, 2, 0, 0);  // teeth of 4
  fill(comb, 20);
  // Elements 1 to 13 go to 4 to 16. The copy has to start from the end: going upwards, element 1
  // would overwrite element 4 before that was copied to 7.
  comb.backward_copy(1, 4, 13);  // overlapping, across several teeth
  std::vector<uint32_t> expected = sequence(20);
  for (uint32_t i = 0; i < 13; ++i) expected[4 + i] = 1001 + i;
  EXPECT_EQ(values(comb), expected);
}

TEST(CombStorageSVTest, ForwardCopyMovesTowardsTheStartWithOverlap) {
  CombStorageSV comb(kWord, 2, 0, 0);
  fill(comb, 20);
  // Elements 5 to 17 go to 2 to 14. Here the lowest must be copied first, since element 8 lands on
  // 5, which has to be read before.
  comb.forward_copy(comb, 5, 2, 13);
  std::vector<uint32_t> expected = sequence(20);
  for (uint32_t i = 0; i < 13; ++i) expected[2 + i] = 1005 + i;
  EXPECT_EQ(values(comb), expected);
}

TEST(CombStorageSVTest, CopyTakesTheOthersToothSize) {
  CombStorageSV source(kWord, 5, 0, 0);  // teeth of 32
  fill(source, 70);
  CombStorageSV target(kWord);
  fill(target, 3, 7);
  ASSERT_TRUE(target.copy(source));
  EXPECT_EQ(target.get_tooth_size(), 32u);
  EXPECT_EQ(target.get_shift(), 5);
  EXPECT_EQ(target.get_mask(), 31u);
  // 70 elements need three teeth of 32. The target's old teeth of 16 do not fit the new geometry.
  EXPECT_EQ(target.get_capacity(), 96u);
  EXPECT_EQ(values(target), sequence(70));
}

TEST(CombStorageSVTest, CopyOverALargerCombOfTheSameGeometry) {
  CombStorageSV source(kWord);
  fill(source, 5);
  CombStorageSV target(kWord);
  fill(target, 40, 7);
  ASSERT_TRUE(target.copy(source));
  EXPECT_EQ(values(target), sequence(5));
  EXPECT_EQ(target.get_capacity(), 48u);  // teeth kept
  // Copying a comb onto itself must not give up its teeth first, or the elements would be lost.
  EXPECT_TRUE(target.copy(target));
  EXPECT_EQ(values(target), sequence(5));
}

TEST(CombStorageSVTest, CopyTakesTheOthersElementSize) {
  CombStorageSV source(8);
  const uint64_t wide = 0x1122334455667788ull;
  ASSERT_EQ(source.push(&wide), 0u);
  // Its teeth were made for 4-byte elements, so a tooth of 16 holds only eight of the wider ones.
  CombStorageSV target(kWord);
  fill(target, 20);
  ASSERT_TRUE(target.copy(source));
  EXPECT_EQ(target.get_element_size(), 8u);
  EXPECT_EQ(*static_cast<const uint64_t*>(static_cast<const CombStorageSV&>(target)[0]), wide);
}

TEST(CombStorageSVTest, CopyFailsCleanlyOnEachAllocation) {
  CombStorageSV source(kWord, 5, 0, 0);
  fill(source, 100);  // 4 teeth of 32
  long n = 1;
  for (; n < 20; ++n) {
    CombStorageSV target(kWord);
    fill(target, 3, 7);
    bool ok;
    {
      AllocationFailureScope fail(n - 1);
      ok = target.copy(source);
    }
    touch_capacity(target);
    if (ok) {
      EXPECT_EQ(values(target), sequence(100));
      break;
    }
    // Unlike a failed extends_to() or insert(), a failed copy() loses the old contents.
    // touch_capacity() has shown that whatever capacity is still claimed is real.
    EXPECT_EQ(target.get_count(), 0u);  // its teeth were given up first
  }
  EXPECT_EQ(n, 5);  // 4 teeth of 32; the target's table is long enough
}

TEST(CombStorageSVTest, MoveFromTakesEverything) {
  CombStorageSV source(kWord, 3, 0, 0);
  fill(source, 20);
  const void* first = source[0];
  CombStorageSV target(8);
  ASSERT_TRUE(target.extends_to(50));
  target.move_from(source);
  EXPECT_EQ(target.get_tooth_size(), 8u);
  EXPECT_EQ(target.get_element_size(), kWord);
  // The same address shows that the teeth changed hands and were not copied.
  EXPECT_EQ(target[0], first);
  EXPECT_EQ(values(target), sequence(20));
  EXPECT_EQ(source.get_count(), 0u);
  EXPECT_EQ(source.get_capacity(), 0u);
  // Even the table is gone from the source, but its geometry must remain, as the refill below
  // works without a setup().
  EXPECT_EQ(source.get_table_size(), 0u);
  // The emptied storage can be used again.
  fill(source, 3);
  EXPECT_EQ(values(source), sequence(3));

  target.move_from(target);
  EXPECT_EQ(values(target), sequence(20));
}

TEST(CombStorageSVTest, EmptyKeepsTableAndGeometry) {
  CombStorageSV comb(kWord, 3, 0, 0);
  fill(comb, 100);
  const uint32_t table = comb.get_table_size();
  comb.empty();
  EXPECT_EQ(comb.get_count(), 0u);
  EXPECT_EQ(comb.get_capacity(), 0u);
  // Only the teeth are given up; the refill finds the table already long enough.
  EXPECT_EQ(comb.get_table_size(), table);
  EXPECT_EQ(comb.get_tooth_size(), 8u);
  fill(comb, 10);
  EXPECT_EQ(values(comb), sequence(10));
}

TEST(CombStorageSVTest, MinimizeKeepsTheTeethInUse) {
  CombStorageSV comb(kWord);
  ASSERT_TRUE(comb.extends_to(100));
  fill(comb, 17);
  comb.minimize();
  // extends_to(100) made seven teeth; 17 elements need only two of them.
  EXPECT_EQ(comb.get_capacity(), 32u);
  EXPECT_EQ(values(comb), sequence(17));
  touch_capacity(comb);

  fill(comb, 15);  // 32 elements: exactly two teeth
  // On an exact multiple, count / 16 + 1 would come to a third tooth that does not exist.
  comb.minimize();
  EXPECT_EQ(comb.get_capacity(), 32u);

  CombStorageSV none(kWord);
  ASSERT_TRUE(none.extends_to(40));
  none.minimize();
  EXPECT_EQ(none.get_capacity(), 0u);
  fill(none, 2);  // grows again from slot 0
  EXPECT_EQ(values(none), sequence(2));
}

TEST(CombStorageSVTest, FourArgumentConstructorPreallocates) {
  // The arguments are element size, shift, teeth to plan the table for and elements to make room
  // for: 10 + 4 slots, and 20 elements in three teeth of 8.
  CombStorageSV comb(kWord, 3, 10, 20);
  EXPECT_EQ(comb.get_tooth_size(), 8u);
  EXPECT_EQ(comb.get_table_size(), 14u);
  EXPECT_EQ(comb.get_capacity(), 24u);
  EXPECT_EQ(comb.get_count(), 0u);

  CombStorageSV lazy(kWord, 3, 10, 0);
  // With no elements to make room for, the planned table is not allocated either.
  EXPECT_EQ(lazy.get_table_size(), 0u);
  EXPECT_EQ(lazy.get_capacity(), 0u);
}

TEST(CombStorageSVTest, FourArgumentConstructorKeepsWhatItGot) {
  // Allocations: table, then teeth of 8 for 20 elements (3).
  const uint32_t expected[] = {0, 0, 8, 16, 24};
  for (long n = 1; n <= 5; ++n) {
    AllocationFailureScope fail(n - 1);
    CombStorageSV comb(kWord, 3, 10, 20);
    // A constructor returns no result, so capacity is the only sign of a failure. n = 1 loses the
    // table and n = 2 the first tooth, both giving 0; at n = 5 all four allocations succeed.
    EXPECT_EQ(comb.get_capacity(), expected[n - 1]) << "n=" << n;
  }
}

TEST(CombStorageSVTest, StorageWithoutGeometryAllocatesNothingUntilSetup) {
  CombStorageSV comb;
  const uint32_t value = 1;
  // Without an element size and shift, growing fails as if memory had run out, instead of making
  // teeth of no size.
  EXPECT_FALSE(comb.extends_to(1));
  EXPECT_EQ(comb.new_top(), nullptr);
  EXPECT_EQ(comb.push(&value), CombStorageSV::kNoIndex);
  comb.setup(kWord, 2);
  EXPECT_EQ(comb.get_tooth_size(), 4u);
  fill(comb, 9);
  EXPECT_EQ(comb.get_capacity(), 12u);
  EXPECT_EQ(values(comb), sequence(9));
}

TEST(CombStorageSVTest, ToothSizeIsAtMost32768) {
  // The shift of 20 is cut to 15, and tooth size and mask must follow the reduced value. 40000
  // elements then take two teeth, 65536 in all.
  CombStorageSV comb(1, 20, 0, 0);
  EXPECT_EQ(comb.get_shift(), 15);
  EXPECT_EQ(comb.get_tooth_size(), 32768u);
  EXPECT_EQ(comb.get_mask(), 32767u);
  ASSERT_TRUE(comb.extends_to(40000));
  EXPECT_EQ(comb.get_capacity(), 65536u);
}

}  // namespace
