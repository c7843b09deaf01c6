// Allocation entry points of the framework's containers and strings.
//
// Everything the framework allocates for its own storage goes through
// f_alloc / f_free, so that running out of memory, a documented outcome
// (error 14 in containers, error 3 in strings), can be produced on demand
// in tests: f_fail_allocation_after(n) makes the (n+1)-th following call
// of f_alloc fail, and every call after it succeed again.
//
// Thread safety: f_alloc and f_free may be called from any thread; the
// failure countdown is process-wide and meant for single-threaded tests.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

// Allocates size bytes (at least 1), or returns null when memory runs out
// or a test has asked for a failure.
void* f_alloc(std::size_t size);
// Frees what f_alloc returned; null is ignored.
void f_free(void* block);

// Test hook: the allocation after the next n succeeds no longer (n = 0:
// the very next one fails). A negative n switches failure injection off.
void f_fail_allocation_after(long n);
// Number of allocations that were refused by the hook since start.
long f_injected_failures();

// Allocates and default-constructs an array of n elements of T through
// f_alloc; null when out of memory. The array is destroyed with
// f_delete_array(p, n).
template <typename T>
T* f_new_array(std::size_t n) {
  if (n > static_cast<std::size_t>(-1) / sizeof(T)) return nullptr;
  void* block = f_alloc(n * sizeof(T));
  if (!block) return nullptr;
  T* items = static_cast<T*>(block);
  for (std::size_t i = 0; i < n; ++i) new (items + i) T();
  return items;
}

template <typename T>
void f_delete_array(T* items, std::size_t n) {
  if (!items) return;
  for (std::size_t i = n; i > 0; --i) items[i - 1].~T();
  f_free(items);
}

// Test helper: while alive, the allocation after the next n fails (n = 0:
// the very next one; see f_fail_allocation_after); restores normal
// allocation when destroyed.
class AllocationFailureScope {
public:
  explicit AllocationFailureScope(long n) { f_fail_allocation_after(n); }
  ~AllocationFailureScope() { f_fail_allocation_after(-1); }
  AllocationFailureScope(const AllocationFailureScope&) = delete;
  AllocationFailureScope& operator=(const AllocationFailureScope&) = delete;
};
