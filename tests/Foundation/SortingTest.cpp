/*
 * Runs binary_search, quick_sort and insert_sort over raw arrays and compares the results with
 * std::lower_bound, std::sort and std::stable_sort. The functions under test see records only
 * through a pointer, a count, a record size and a comparison function, whose context pointer here
 * carries a call counter or a random generator. Random inputs come from fixed seeds, so a failure
 * can be repeated. The last tests inject allocation failures or an inconsistent order and check
 * that the array keeps its contents.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/Sorting.h"

namespace {

// A null context means that calls are not counted. The values are copied out with memcpy, so a
// record need not be aligned for int, and compared rather than subtracted, because a difference
// such as INT_MIN - 1 would overflow.
int compare_ints(const void* first, const void* second, void* context) {
  if (context) ++*static_cast<int*>(context);
  int a;
  int b;
  std::memcpy(&a, first, sizeof a);
  std::memcpy(&b, second, sizeof b);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// A record of an odd size, so that the sorts must move whole records of
// `size` bytes rather than words.
struct SOddRecord {
  unsigned char key;
  unsigned char payload[6];
};
static_assert(sizeof(SOddRecord) == 7);

int compare_odd(const void* first, const void* second, void*) {
  const auto* a = static_cast<const SOddRecord*>(first);
  const auto* b = static_cast<const SOddRecord*>(second);
  // Both keys are widened to int first, so the difference stays within -255 to 255 and keeps its
  // sign: keys 3 and 250 give -247.
  return int(a->key) - int(b->key);
}

// Answers at random: a broken order must not lead the sort outside the
// array (the sanitizer build checks the accesses).
int compare_random(const void*, const void*, void* context) {
  auto* rng = static_cast<std::mt19937*>(context);
  return int((*rng)() % 3) - 1;
}

std::vector<int> random_ints(unsigned n, int range, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<int> v(n);
  // Centres the values around zero: range 10 gives -5 to 4, range 2 only -1 and 0. A range of 0
  // would divide by zero.
  for (int& x : v) x = int(rng() % unsigned(range)) - range / 2;
  return v;
}

bool search(const std::vector<int>& v, int key, unsigned& position, int* calls = nullptr) {
  return binary_search(position, &key, v.data(), unsigned(v.size()), sizeof(int), compare_ints,
                       calls);
}

}  // namespace

TEST(SortingTest, BinarySearchFindsOrGivesInsertionPoint) {
  const std::vector<int> v{10, 20, 30};
  struct {
    int key;
    bool found;
    unsigned position;
  } const cases[] = {{20, true, 1}, {25, false, 2}, {5, false, 0}, {35, false, 3},
                     {10, true, 0}, {30, true, 2},  {15, false, 1}};
  for (const auto& c : cases) {
    // Starting from a value that is no valid result shows that a miss sets position too: 25 must
    // give 2, the index where inserting it keeps the order.
    unsigned position = 99;
    EXPECT_EQ(search(v, c.key, position), c.found) << c.key;
    EXPECT_EQ(position, c.position) << c.key;
  }
}

// With unsigned indexes, "hi = mid - 1" at mid 0 would wrap to the top of
// the range, and an empty array would make hi = count - 1 wrap likewise.
TEST(SortingTest, BinarySearchDoesNotWrapBelowTheFirstRecord) {
  unsigned position = 99;
  int calls = 0;
  EXPECT_FALSE(binary_search(position, &calls, nullptr, 0, sizeof(int), compare_ints, &calls));
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(calls, 0);  // an empty array is never read

  for (unsigned n = 1; n <= 4; ++n) {
    std::vector<int> v;
    for (unsigned i = 0; i < n; ++i) v.push_back(int(10 * (i + 1)));
    position = 99;
    calls = 0;
    EXPECT_FALSE(search(v, -1000, position, &calls)) << n;
    EXPECT_EQ(position, 0u) << n;
    EXPECT_LE(calls, 4) << n;
  }
}

// Every key against arrays of 0 to 40 even numbers: the result agrees with
// std::lower_bound and a found position holds the key.
TEST(SortingTest, BinarySearchAgreesWithLowerBound) {
  for (int n = 0; n <= 40; ++n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(2 * i);
    for (int key = -2; key <= 2 * n + 1; ++key) {
      unsigned position = 99;
      const bool found = search(v, key, position);
      // For n = 3 the array is 0 2 4: key 3 is missing with position 2, and key 6 is missing with
      // position 3, the count.
      const auto expected = unsigned(std::lower_bound(v.begin(), v.end(), key) - v.begin());
      EXPECT_EQ(found, key >= 0 && key % 2 == 0 && key < 2 * n) << n << " " << key;
      EXPECT_EQ(position, expected) << n << " " << key;
    }
  }
}

TEST(SortingTest, BinarySearchWithRepeatedKeysLandsOnOneOfThem) {
  const std::vector<int> v{1, 3, 3, 3, 3, 3, 7};
  unsigned position = 99;
  ASSERT_TRUE(search(v, 3, position));
  // The test leaves open which of the indexes 1 to 5 comes back, so callers can't count on the
  // first one.
  EXPECT_EQ(v[position], 3);
}

TEST(SortingTest, QuickSortMatchesStdSort) {
  for (unsigned n : {2u, 3u, 5u, 16u, 17u, 100u, 1000u, 20000u}) {
    for (int range : {2, 10, 1000000}) {
      std::vector<int> v = random_ints(n, range, n * 31 + unsigned(range));
      std::vector<int> expected = v;
      std::sort(expected.begin(), expected.end());
      ASSERT_TRUE(quick_sort(v.data(), n, sizeof(int), compare_ints, nullptr));
      EXPECT_EQ(v, expected) << n << " " << range;
    }
  }
}

// Ordered and equal inputs are where a quicksort with a poor pivot or partition does quadratic
// work and may recurse about once per record, here 100000 levels deep.
TEST(SortingTest, QuickSortHandlesOrderedReversedAndEqualInput) {
  const unsigned n = 100000;
  std::vector<int> ascending(n), descending(n), equal(n, 7);
  for (unsigned i = 0; i < n; ++i) {
    ascending[i] = int(i);
    descending[i] = int(n - i);
  }
  for (std::vector<int>* v : {&ascending, &descending, &equal}) {
    std::vector<int> expected = *v;
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(quick_sort(v->data(), n, sizeof(int), compare_ints, nullptr));
    EXPECT_EQ(*v, expected);
  }
}

TEST(SortingTest, SortsMoveWholeRecordsOfOddSize) {
  std::vector<SOddRecord> records(300);
  std::mt19937 rng(5);
  for (SOddRecord& r : records) {
    r.key = static_cast<unsigned char>(rng() % 50);
    // The payload follows from the key, so a record torn apart by a move shows up as a mismatch.
    // The largest key, 49, gives 148, which fits a byte.
    for (unsigned char& b : r.payload) b = static_cast<unsigned char>(r.key * 3 + 1);
  }
  for (bool stable : {false, true}) {
    std::vector<SOddRecord> v = records;
    const bool ok = stable ? insert_sort(v.data(), unsigned(v.size()), 7, compare_odd, nullptr)
                           : quick_sort(v.data(), unsigned(v.size()), 7, compare_odd, nullptr);
    ASSERT_TRUE(ok);
    for (size_t i = 0; i < v.size(); ++i) {
      if (i > 0) {
        EXPECT_LE(v[i - 1].key, v[i].key);
      }
      for (unsigned char b : v[i].payload) EXPECT_EQ(b, v[i].key * 3 + 1);
    }
  }
}

TEST(SortingTest, InsertSortIsStable) {
  struct SPair {
    int key;
    int sequence;
  };
  std::vector<SPair> v;
  std::mt19937 rng(9);
  // Eight keys over 500 records force many ties, and sequence holds the order in which tied
  // records must come out.
  for (int i = 0; i < 500; ++i) v.push_back({int(rng() % 8), i});
  std::vector<SPair> expected = v;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const SPair& a, const SPair& b) { return a.key < b.key; });
  // compare_ints reads the first int of each record: the key.
  ASSERT_TRUE(insert_sort(v.data(), unsigned(v.size()), sizeof(SPair), compare_ints, nullptr));
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_EQ(v[i].key, expected[i].key);
    EXPECT_EQ(v[i].sequence, expected[i].sequence);
  }
}

TEST(SortingTest, ShortArraysAreDoneWithoutAllocating) {
  int one = 5;
  for (unsigned count : {0u, 1u}) {
    AllocationFailureScope fail_next(0);
    // The next allocation is set to fail and would be counted, so an unchanged count shows that
    // neither sort asked for memory.
    const long failures = f_injected_failures();
    EXPECT_TRUE(quick_sort(&one, count, sizeof(int), compare_ints, nullptr));
    EXPECT_TRUE(insert_sort(&one, count, sizeof(int), compare_ints, nullptr));
    EXPECT_EQ(f_injected_failures(), failures);
  }
  EXPECT_EQ(one, 5);
}

// Three records are past the short case that needs no memory. Nothing may be moved before the
// spare record is there, or a failure would leave the array half sorted.
TEST(SortingTest, SortsFailWithoutTheSpareRecordAndLeaveTheArray) {
  const std::vector<int> original{3, 1, 2};
  for (bool stable : {false, true}) {
    std::vector<int> v = original;
    AllocationFailureScope fail_next(0);
    const bool ok = stable ? insert_sort(v.data(), 3, sizeof(int), compare_ints, nullptr)
                           : quick_sort(v.data(), 3, sizeof(int), compare_ints, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(v, original);
  }
}

TEST(SortingTest, BrokenOrderStaysInsideTheArray) {
  std::mt19937 rng(3);
  for (unsigned n : {2u, 3u, 10u, 1000u}) {
    std::vector<int> v = random_ints(n, 100, n);
    std::vector<int> before = v;
    ASSERT_TRUE(quick_sort(v.data(), n, sizeof(int), compare_random, &rng));
    ASSERT_TRUE(insert_sort(v.data(), n, sizeof(int), compare_random, &rng));
    // The order after such sorts means nothing, so both arrays are put in order first; a lost or
    // doubled record then makes them differ.
    std::sort(v.begin(), v.end());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(v, before);  // still a permutation of the input
  }
}
