// Sorting and searching arrays of fixed-size records.
//
// A record array is `count` records of `size` bytes each, stored back to
// back from `base`. The order is given by the caller's compare function:
// compare(first record, second record, context) returns a negative number,
// 0 or a positive number when the first orders before, with or after the
// second. The function must be a consistent order; an inconsistent one
// gives an unspecified order but never a read or write outside the array.
//
// Failure: the sorts allocate one spare record through f_alloc; when that
// fails they return false and leave the array untouched. Nothing reports
// through an Error state.
//
// Thread safety: none; an array is sorted or searched by one thread at a
// time.
#pragma once

using SortCompareFunction = int (*)(const void* first, const void* second, void* context);

// Sorts the records in place, ascending; not stable. Iterative, with an
// explicit stack whose depth stays below log2(count). True on success;
// count below 2 returns true at once without allocating.
[[nodiscard]] bool quick_sort(void* base, unsigned count, unsigned size,
                              SortCompareFunction compare, void* context);

// Stable insertion sort in place. True on success; count 0 or 1 returns
// true at once without allocating.
[[nodiscard]] bool insert_sort(void* base, unsigned count, unsigned size,
                               SortCompareFunction compare, void* context);

// Searches an ascending array; compare is called as compare(record, key,
// context). True with position = the index of a matching record (the first
// one the search meets, not necessarily the first of equal ones); false
// with position = the index at which the key would be inserted (0 for an
// empty array, count when the key orders after every record).
bool binary_search(unsigned& position, const void* key, const void* base, unsigned count,
                   unsigned size, SortCompareFunction compare, void* context);
