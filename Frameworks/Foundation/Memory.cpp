#include "Foundation/Memory.h"

#include <atomic>
#include <cstdlib>

namespace {
// Allocations left before the injected failure; negative = no injection.
std::atomic<long> allocations_before_failure{-1};
std::atomic<long> injected_failures{0};
// Allocations refused to this thread (injected or real).
thread_local long refused_here = 0;
}  // namespace

void* f_alloc(std::size_t size) {
  long left = allocations_before_failure.load(std::memory_order_relaxed);
  if (left >= 0) {
    allocations_before_failure.store(left - 1, std::memory_order_relaxed);
    if (left == 0) {
      injected_failures.fetch_add(1, std::memory_order_relaxed);
      ++refused_here;
      return nullptr;
    }
  }
  void* block = std::malloc(size ? size : 1);
  if (block == nullptr) ++refused_here;
  return block;
}

void f_free(void* block) {
  std::free(block);
}

void* FAllocated::operator new(std::size_t size) {
  void* block = f_alloc(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void f_fail_allocation_after(long n) {
  allocations_before_failure.store(n < 0 ? -1 : n, std::memory_order_relaxed);
}

long f_injected_failures() {
  return injected_failures.load(std::memory_order_relaxed);
}

long f_refused_allocations() {
  return refused_here;
}
