#include "Foundation/Sorting.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "Foundation/Memory.h"

namespace {

// Addresses of records; indexes are widened before the multiplication so
// that arrays of more than 4 GiB are addressed correctly.
inline unsigned char* record_at(void* base, unsigned index, unsigned size) {
  return static_cast<unsigned char*>(base) + static_cast<std::size_t>(index) * size;
}

inline const unsigned char* record_at(const void* base, unsigned index, unsigned size) {
  return static_cast<const unsigned char*>(base) + static_cast<std::size_t>(index) * size;
}

class RecordArray {
 public:
  RecordArray(void* base, unsigned size, SortCompareFunction compare, void* context,
              unsigned char* spare)
      : base_(base), size_(size), compare_(compare), context_(context), spare_(spare) {}

  unsigned char* at(unsigned index) const { return record_at(base_, index, size_); }
  int compare(unsigned a, unsigned b) const { return compare_(at(a), at(b), context_); }

  void swap(unsigned a, unsigned b) const {
    if (a == b) return;
    std::memcpy(spare_, at(a), size_);
    std::memcpy(at(a), at(b), size_);
    std::memcpy(at(b), spare_, size_);
  }

  // Partitions [lo, hi] (lo < hi) around its middle record and returns the
  // pivot's final index: records before it order at or before the pivot,
  // records after it at or after. Both scans are bounded by the range so
  // that an inconsistent compare function cannot lead them outside it.
  unsigned partition(unsigned lo, unsigned hi) const {
    swap(lo + (hi - lo) / 2, lo);
    unsigned i = lo + 1;
    unsigned j = hi;
    for (;;) {
      while (i <= hi && compare(i, lo) < 0) ++i;
      while (j > lo && compare(j, lo) > 0) --j;
      if (i >= j) break;
      swap(i, j);
      ++i;
      --j;
    }
    swap(lo, j);
    return j;
  }

 private:
  void* base_;
  unsigned size_;
  SortCompareFunction compare_;
  void* context_;
  unsigned char* spare_;
};

// A range of records still to sort: the first index and the number of
// records.
struct SSortRange {
  unsigned first;
  unsigned count;
};

// Deferring the larger part halves the current range at every push, so the
// stack holds at most log2(2^32) ranges.
constexpr unsigned kSortStackSize = 32;

}  // namespace

bool quick_sort(void* base, unsigned count, unsigned size, SortCompareFunction compare,
                void* context) {
  if (count < 2 || size == 0) return true;
  auto* spare = static_cast<unsigned char*>(f_alloc(size));
  if (!spare) return false;
  const RecordArray records(base, size, compare, context, spare);

  SSortRange stack[kSortStackSize];
  unsigned depth = 0;
  SSortRange current{0, count};
  for (;;) {
    while (current.count > 1) {
      const unsigned last = current.first + current.count - 1;
      const unsigned pivot = records.partition(current.first, last);
      const SSortRange left{current.first, pivot - current.first};
      const SSortRange right{pivot + 1, last - pivot};
      const bool left_larger = left.count >= right.count;
      const SSortRange& larger = left_larger ? left : right;
      if (larger.count > 1) {
        assert(depth < kSortStackSize);
        if (depth == kSortStackSize) break;  // cannot happen; see kSortStackSize
        stack[depth++] = larger;
      }
      current = left_larger ? right : left;
    }
    if (depth == 0) break;
    current = stack[--depth];
  }
  f_free(spare);
  return true;
}

bool insert_sort(void* base, unsigned count, unsigned size, SortCompareFunction compare,
                 void* context) {
  if (count < 2 || size == 0) return true;
  auto* spare = static_cast<unsigned char*>(f_alloc(size));
  if (!spare) return false;
  for (unsigned k = 1; k < count; ++k) {
    std::memcpy(spare, record_at(base, k, size), size);
    // Only records that order strictly after the moving one are passed,
    // which keeps equal records in their order.
    unsigned gap = k;
    while (gap > 0 && compare(record_at(base, gap - 1, size), spare, context) > 0) --gap;
    if (gap == k) continue;
    std::memmove(record_at(base, gap + 1, size), record_at(base, gap, size),
                 static_cast<std::size_t>(k - gap) * size);
    std::memcpy(record_at(base, gap, size), spare, size);
  }
  f_free(spare);
  return true;
}

bool binary_search(unsigned& position, const void* key, const void* base, unsigned count,
                   unsigned size, SortCompareFunction compare, void* context) {
  position = 0;
  if (count == 0) return false;  // no record to compare with
  unsigned lo = 0;
  unsigned hi = count - 1;
  while (lo < hi) {
    const unsigned mid = lo + (hi - lo) / 2;
    const int order = compare(record_at(base, mid, size), key, context);
    if (order == 0) {
      position = mid;
      return true;
    }
    if (order < 0) {
      lo = mid + 1;
    } else {
      // The record at mid orders after the key. When mid is lo, hi would
      // fall below lo (and wrap below 0); the final test at lo decides.
      if (mid == lo) break;
      hi = mid - 1;
    }
  }
  position = lo;
  const int order = compare(record_at(base, lo, size), key, context);
  if (order < 0) {
    position = lo + 1;
    return false;
  }
  return order == 0;
}
