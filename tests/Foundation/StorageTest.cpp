/*
 * Exercises the growable arrays Storage_s and Storage_d through access, growth, insertion,
 * deletion, sorting and failed allocations. Element i lives in slot i + 1; slot 0 is a spare that
 * takes accesses which cannot reach an element. Capacity includes that spare, and the cursor is a
 * slot number that starts at 1. A non-const access past the last element grows the array if needed
 * and raises the count, while a const one does neither. A failure is kept in the storage as an
 * error, which the tests read along with the elements and cursor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/Memory.h"
#include "Foundation/Storage.h"
#include "TrackedValue.h"
#include "Unicode/String.h"

namespace {

static_assert(Error::kErrContainerMemory.reader == 14);
static_assert(Error::kErrContainerMemory.converter == 2001);

using Words = Storage_s<unsigned>;
using Values = Storage_d<TrackedValue>;

std::vector<unsigned> elements(const Words& s) {
  std::vector<unsigned> out;
  for (uint32_t i = 0; i < s.nb_elem(); ++i) out.push_back(s[i]);
  return out;
}

std::vector<int> elements(const Values& s) {
  std::vector<int> out;
  for (uint32_t i = 0; i < s.nb_elem(); ++i) out.push_back(s[i].get());
  return out;
}

void fill(Words& s, const std::vector<unsigned>& v) {
  // Writing at index nb_elem() appends, because the access itself raises the count; the index is
  // read before that access.
  for (unsigned x : v) s[s.nb_elem()] = x;
}

void fill(Values& s, uint32_t n, int base = 0) {
  for (uint32_t i = 0; i < n; ++i) s[s.nb_elem()] = TrackedValue(base + static_cast<int>(i));
}

std::vector<int> ints(uint32_t n, int base = 0) {
  std::vector<int> out;
  for (uint32_t i = 0; i < n; ++i) out.push_back(base + static_cast<int>(i));
  return out;
}

// Slot 0 as the const access past the end shows it.
template <typename S>
const auto& slot0(const S& s) {
  return s[0xFFFFFFFFu];
}

// Each test leaves no TrackedValue block behind.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override { live_at_start_ = TrackedValue::live(); }
  // Runs after the locals of the test body are destroyed, so a higher count means a leaked block.
  // Comparing with the count at the start keeps one test's leak from failing the next here.
  void TearDown() override { EXPECT_EQ(TrackedValue::live(), live_at_start_); }

 private:
  long live_at_start_ = 0;
};

TEST_F(StorageTest, NewStorageHoldsFiveElementsBeforeGrowing) {
  Words s;
  EXPECT_TRUE(s.is_ok());
  EXPECT_EQ(s.nb_elem(), 0u);
  EXPECT_EQ(s.get_capacity(), 6u);
  EXPECT_EQ(s.get_cursor(), 1u);
  fill(s, {10, 11, 12, 13, 14});
  EXPECT_EQ(s.get_capacity(), 6u);
  s[5] = 15;
  EXPECT_EQ(s.get_capacity(), 9u);  // 5 + 5 / 2 + 2
  EXPECT_EQ(elements(s), (std::vector<unsigned>{10, 11, 12, 13, 14, 15}));
}

TEST_F(StorageTest, GrowthIsIndexPlusHalfPlusTwo) {
  struct Case {
    uint32_t index, capacity, nb_elem;
  };
  // Index 4 still fits the first six slots; 1001 gives 1001 + 500 + 2 = 1503, with the half
  // rounded down. The count becomes index + 1, so skipped elements count as well.
  for (const Case& c : {Case{4, 6, 5}, Case{5, 9, 6}, Case{6, 11, 7}, Case{100, 152, 101},
                        Case{1001, 1503, 1002}}) {
    Words words;
    words[c.index] = 1;
    EXPECT_EQ(words.get_capacity(), c.capacity) << "index " << c.index;
    EXPECT_EQ(words.nb_elem(), c.nb_elem);
    Values values;
    values[c.index] = TrackedValue(1);
    EXPECT_EQ(values.get_capacity(), c.capacity) << "index " << c.index;
    EXPECT_EQ(values.nb_elem(), c.nb_elem);
    EXPECT_TRUE(words.is_ok() && values.is_ok());
  }
}

TEST_F(StorageTest, ConstAccessPastTheEndIsSlotZero) {
  Words s;
  fill(s, {1, 2, 3});
  const Words& view = s;
  // Slot 4 exists, as the capacity is 6, but the count of 3 decides what is past the end.
  EXPECT_EQ(&view[3], &view[100]);
  EXPECT_EQ(&view[3], &slot0(view));
  EXPECT_NE(&view[2], &view[3]);
  EXPECT_EQ(view[2], 3u);
  // The const access never grows or counts.
  EXPECT_EQ(s.get_capacity(), 6u);
  EXPECT_EQ(s.nb_elem(), 3u);
}

TEST_F(StorageTest, FailedGrowthWritesIntoSlotZeroAndKeepsTheElements) {
  Words s;
  fill(s, {1, 2, 3, 4, 5});
  {
    // The access must return a reference even when it cannot grow, so the 99 goes to slot 0 and
    // the count stays 5. The braces end the injected failure before the later access that has to
    // grow.
    AllocationFailureScope fail(0);
    s[5] = 99;
  }
  EXPECT_EQ(s.get_error(), Error::kErrContainerMemory);
  EXPECT_EQ(s.get_capacity(), 6u);
  EXPECT_EQ(elements(s), (std::vector<unsigned>{1, 2, 3, 4, 5}));
  EXPECT_EQ(slot0(s), 99u);
  // The next access grows normally; the error stays until reset.
  s[5] = 6;
  EXPECT_EQ(s.nb_elem(), 6u);
  EXPECT_EQ(s.get_error(), Error::kErrContainerMemory);
}

TEST_F(StorageTest, FailedGrowthOfOwningElementsKeepsThem) {
  Values s;
  fill(s, 5);
  {
    AllocationFailureScope fail(0);
    s[40] = TrackedValue(77);
  }
  EXPECT_EQ(s.get_error(), Error::kErrContainerMemory);
  EXPECT_EQ(elements(s), ints(5));
  EXPECT_EQ(slot0(s).get(), 77);
}

TEST_F(StorageTest, IndexesBeyond32BitCapacityFailWithoutAllocating) {
  Words s;
  fill(s, {1});
  // No failure is injected here: 4294967294 + 2147483647 + 2 does not fit in 32 bits, and a
  // wrapped sum would give an array too small for the index.
  s[0xFFFFFFFEu] = 5;
  EXPECT_EQ(s.get_error(), Error::kErrContainerMemory);
  s.reset_ok();
  s[0xFFFFFFFFu] = 6;
  EXPECT_EQ(s.get_error(), Error::kErrContainerMemory);
  EXPECT_EQ(elements(s), std::vector<unsigned>{1});
  EXPECT_EQ(slot0(s), 6u);
}

TEST_F(StorageTest, SizedConstructors) {
  Values values(10);
  EXPECT_EQ(values.get_capacity(), 11u);
  EXPECT_EQ(values.nb_elem(), 0u);
  Words words(30);
  EXPECT_EQ(words.get_capacity(), 31u);
  Words none(0);
  EXPECT_EQ(none.get_capacity(), 1u);
  none[0] = 4;  // grows to 0 + 0 + 2 slots
  EXPECT_EQ(none.get_capacity(), 2u);
  EXPECT_EQ(elements(none), std::vector<unsigned>{4});
}

TEST_F(StorageTest, StorageWithoutArrayStillServesAccesses) {
  AllocationFailureScope fail(0);
  // The constructor's own allocation fails, which leaves no slots at all, yet the accesses below
  // still need somewhere to write.
  Values values;
  EXPECT_EQ(values.get_error(), Error::kErrContainerMemory);
  EXPECT_EQ(values.get_capacity(), 0u);
  EXPECT_EQ(values.nb_elem(), 0u);
  f_fail_allocation_after(0);
  values[2] = TrackedValue(8);  // fails again: lands in the spare slot
  EXPECT_EQ(values.nb_elem(), 0u);
  EXPECT_EQ(slot0(values).get(), 8);
  f_fail_allocation_after(-1);
  values[2] = TrackedValue(9);
  EXPECT_EQ(values.get_capacity(), 5u);
  EXPECT_EQ(values.nb_elem(), 3u);
  EXPECT_EQ(values[2].get(), 9);
}

TEST_F(StorageTest, GrowthMovesOwningElementsWithoutCopying) {
  TrackedValue::reset_counts();
  {
    Values s;
    fill(s, 2000);  // many growths
    EXPECT_EQ(TrackedValue::copies(), 0);
    // One live block per element: slots that are unused or moved from hold none. The exact figure
    // relies on no block being alive when the test begins.
    EXPECT_EQ(TrackedValue::live(), 2000);
    EXPECT_EQ(elements(s), ints(2000));
    EXPECT_TRUE(s.is_ok());
  }
  EXPECT_EQ(TrackedValue::live(), 0);
}

TEST_F(StorageTest, InsertBeforeShiftsElementsAndCursor) {
  struct Case {
    uint32_t index, cursor_before, cursor_after;
  };
  // Cursor above slot index + 1 moves up; at or below it stays.
  for (const Case& c :
       {Case{1, 4, 5}, Case{1, 3, 4}, Case{1, 2, 2}, Case{1, 1, 1}, Case{0, 4, 5}, Case{3, 4, 4}}) {
    // Index 1 is slot 2. A cursor at 3 follows its element 12 to slot 4, while a cursor at 2 stays
    // and so ends up on the new 50.
    Words s;
    fill(s, {10, 11, 12, 13});
    s.set_cursor(c.cursor_before);
    s.insert_before(c.index, 50);
    std::vector<unsigned> expected{10, 11, 12, 13};
    expected.insert(expected.begin() + c.index, 50);
    EXPECT_EQ(elements(s), expected) << "index " << c.index;
    EXPECT_EQ(s.get_cursor(), c.cursor_after)
        << "index " << c.index << " cursor " << c.cursor_before;
  }
}

TEST_F(StorageTest, InsertBeforeAMissingElementStoresIt) {
  Words s;
  fill(s, {10, 11});
  s.insert_before(2, 12);
  EXPECT_EQ(elements(s), (std::vector<unsigned>{10, 11, 12}));
  s.insert_before(9, 19);
  EXPECT_EQ(s.nb_elem(), 10u);
  EXPECT_EQ(s[9], 19u);
}

// The 14 must outlive both the change of array and the shift, or the inserted value would be lost.
// Growth starts from the count: 5 + 2 + 2 = 9.
TEST_F(StorageTest, InsertBeforeGrowsAFullStorage) {
  Words s;
  fill(s, {10, 11, 12, 13, 14});
  s.insert_before(0, s[4]);  // the value lives in the array that moves
  EXPECT_EQ(s.get_capacity(), 9u);
  EXPECT_EQ(elements(s), (std::vector<unsigned>{14, 10, 11, 12, 13, 14}));
}

// Five elements fill the storage, so the insertion has to grow first. When that fails, the cursor
// must stay at 4, though a success would move it to 5.
TEST_F(StorageTest, InsertBeforeFailureChangesNothing) {
  Words s;
  fill(s, {10, 11, 12, 13, 14});
  s.set_cursor(4);
  {
    AllocationFailureScope fail(0);
    s.insert_before(1, 50);
  }
  EXPECT_EQ(s.get_error(), Error::kErrContainerMemory);
  EXPECT_EQ(elements(s), (std::vector<unsigned>{10, 11, 12, 13, 14}));
  EXPECT_EQ(s.get_cursor(), 4u);
  // An earlier error does not stop a later insertion that can be made.
  s.insert_before(1, 50);
  EXPECT_EQ(elements(s), (std::vector<unsigned>{10, 50, 11, 12, 13, 14}));
}

TEST_F(StorageTest, DeleteElemShiftsElementsAndCursor) {
  struct Case {
    uint32_t index, cursor_before, cursor_after;
  };
  // A cursor above slot index + 1 moves down with its element; one on the deleted slot stays and
  // meets the next element. In the case 4, 5, 5 no element follows, so it is left one past the
  // remaining four.
  for (const Case& c :
       {Case{1, 4, 3}, Case{1, 2, 2}, Case{0, 5, 4}, Case{4, 5, 5}, Case{4, 6, 5}}) {
    Values s;
    fill(s, 5);
    s.set_cursor(c.cursor_before);
    s.delete_elem(c.index);
    std::vector<int> expected = ints(5);
    expected.erase(expected.begin() + c.index);
    EXPECT_EQ(elements(s), expected) << "index " << c.index;
    EXPECT_EQ(s.get_cursor(), c.cursor_after)
        << "index " << c.index << " cursor " << c.cursor_before;
  }
}

TEST_F(StorageTest, DeleteElemKeepsTheLastSlotAndIgnoresMissingElements) {
  Values s;
  fill(s, 3);
  s.delete_elem(3);
  EXPECT_EQ(elements(s), ints(3));
  // The shift leaves 2 at index 1 and also in the freed slot, which keeps its value until it is
  // written again.
  s.delete_elem(0);
  EXPECT_EQ(elements(s), (std::vector<int>{1, 2}));
  EXPECT_EQ(s[2].get(), 2);  // the old last slot, taken back into use
}

TEST_F(StorageTest, ResetReplacesTheArray) {
  Values s;
  fill(s, 20);
  s.set_cursor(7);
  s.reset(5);
  EXPECT_TRUE(s.is_ok());
  EXPECT_EQ(s.get_capacity(), 6u);
  EXPECT_EQ(s.nb_elem(), 0u);
  EXPECT_EQ(s.get_cursor(), 1u);
  EXPECT_EQ(TrackedValue::live(), 0);
  {
    // Unlike a failed growth, a failed reset loses the old array. The storage stays usable, as the
    // next write grows it from nothing.
    AllocationFailureScope fail(0);
    s.reset(3);
  }
  EXPECT_EQ(s.get_error(), Error::kErrContainerMemory);
  EXPECT_EQ(s.get_capacity(), 0u);
  fill(s, 2, 30);
  EXPECT_EQ(elements(s), ints(2, 30));
}

TEST_F(StorageTest, SortAndCleanSortsAndRemovesRepeats) {
  struct Case {
    std::vector<unsigned> in, out;
  };
  // The last case would come out as 0xFFFFFFFF, 0, 8 if the values were compared as signed ints.
  const Case cases[] = {
      {{5, 3, 5, 1, 3}, {1, 3, 5}},
      {{}, {}},
      {{7}, {7}},
      {{4, 4}, {4}},
      {{9, 9, 9, 9, 9, 9}, {9}},
      {{1, 2, 3}, {1, 2, 3}},
      {{0xFFFFFFFFu, 0, 8, 0}, {0, 8, 0xFFFFFFFFu}},
  };
  for (const Case& c : cases) {
    Words s;
    fill(s, c.in);
    EXPECT_TRUE(s.sort_and_clean());
    EXPECT_EQ(elements(s), c.out);
    EXPECT_TRUE(s.is_ok());
  }
}

TEST_F(StorageTest, SortAndCleanMatchesAReferenceOnRandomInput) {
  std::mt19937 random(12345);
  std::vector<unsigned> in(3000);
  for (unsigned& x : in) x = random() % 1000;
  Words s;
  fill(s, in);
  ASSERT_TRUE(s.sort_and_clean());
  std::sort(in.begin(), in.end());
  in.erase(std::unique(in.begin(), in.end()), in.end());
  EXPECT_EQ(elements(s), in);
}

TEST_F(StorageTest, SortAndCleanLowersTheCursorByRepeatsBeforeIt) {
  // Sorted: 1 3 3 5 5 5 7 in slots 1..7; repeats in slots 3, 5 and 6.
  struct Case {
    uint32_t before, after;
  };
  // Cursor 6 has the repeats in slots 3 and 5 below it and drops to 4. Cursor 3 sits on a repeat,
  // which is not before it, so it stays. Cursor 8, one past the end, drops by three to 5.
  for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{4, 3}, Case{6, 4}, Case{7, 4}, Case{8, 5}}) {
    Words s;
    fill(s, {5, 3, 7, 5, 1, 5, 3});
    s.set_cursor(c.before);
    ASSERT_TRUE(s.sort_and_clean());
    EXPECT_EQ(elements(s), (std::vector<unsigned>{1, 3, 5, 7}));
    EXPECT_EQ(s.get_cursor(), c.after) << "cursor " << c.before;
  }
}

TEST_F(StorageTest, SortAndCleanFailsCleanlyOnEachAllocation) {
  // Round n lets n - 1 allocations pass and fails the next, so a first success at n = 3 proves
  // that the sort makes two. In the failed rounds the elements must keep their unsorted order.
  long n = 1;
  for (; n < 10; ++n) {
    Words s;
    fill(s, {5, 3, 5, 1, 3});
    bool ok;
    {
      AllocationFailureScope fail(n - 1);
      ok = s.sort_and_clean();
    }
    if (ok) {
      EXPECT_EQ(elements(s), (std::vector<unsigned>{1, 3, 5}));
      break;
    }
    EXPECT_EQ(s.get_error(), Error::kErrContainerMemory);
    EXPECT_EQ(elements(s), (std::vector<unsigned>{5, 3, 5, 1, 3}));
  }
  EXPECT_EQ(n, 3);  // two scratch areas
}

TEST_F(StorageTest, StringElementsSurviveGrowthAndDeletion) {
  Storage_d<String> texts;
  EXPECT_TRUE(texts.is_ok());
  EXPECT_EQ(texts.get_capacity(), 6u);
  const char* const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"};
  // Seventy strings force several growths, so each text has to survive the change from array to
  // array.
  for (int round = 0; round < 10; ++round)
    for (const char* w : words) texts[texts.nb_elem()] = String(w);
  ASSERT_EQ(texts.nb_elem(), 70u);
  for (uint32_t i = 0; i < 70; ++i) EXPECT_TRUE(texts[i] == words[i % 7]) << i;
  texts.delete_elem(0);
  EXPECT_TRUE(texts[0] == "beta");
  texts.reset(5);
  EXPECT_EQ(texts.nb_elem(), 0u);
  EXPECT_EQ(texts.get_capacity(), 6u);
}

}  // namespace
