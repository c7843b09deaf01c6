#include "Foundation/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

// Sanitizer builds keep their own allocator as it is.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FRAMEWORK_HEAP_ADVICE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define FRAMEWORK_HEAP_ADVICE 0
#endif
#endif
#ifndef FRAMEWORK_HEAP_ADVICE
#define FRAMEWORK_HEAP_ADVICE 1
#endif

namespace {
// Allocations left before the injected failure; negative = no injection.
std::atomic<long> allocations_before_failure{-1};
std::atomic<long> injected_failures{0};
// Allocations refused to this thread (injected or real).
thread_local long refused_here = 0;

// Huge pages for the heap (see f_advise_huge_heap).
//
// Parsing a large document fills tens of megabytes of fresh heap with small
// blocks (node records, texts, child lists). On 4 KiB pages every first
// touch is a page fault and later walks miss the TLB often; on a virtual
// machine that costs more than the parse itself. Once asked, the heap is
// backed by transparent huge pages where the system grants them on request:
//   - the program break grows by at least kHeapStep at a time, so that a
//     new stretch holds whole 2 MiB pages before any of it is touched;
//   - after an allocation that moved the break, the new stretch is advised
//     (MADV_HUGEPAGE), from the first whole page the previous advice left
//     out; the advice changes how pages are backed, nothing else;
//   - a block of kHugePage bytes or more is advised as well (it may have a
//     mapping of its own).
// Fixing the top pad stops the allocator from moving its thresholds, so
// both are fixed at the values they would move to.
// The threads share a few arenas: worker threads come and go, and each
// would otherwise be handed an arena of its own, mapped anew, on small
// pages, whose memory the next worker's images and trees fault in again.
// One arena for all makes many threads that allocate at once wait on its
// lock (a book of many small chapters); four, the number of image workers,
// keep both costs low.
#if FRAMEWORK_HEAP_ADVICE
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr int kHeapStep = 16 << 20;
constexpr int kMapAbove = 32 << 20;
constexpr int kTrimAbove = 2 * kMapAbove;
constexpr int kArenas = 4;

std::atomic<bool> heap_advice{false};
// Start of the first whole huge page of the heap not advised yet.
std::atomic<uintptr_t> advised_break{0};

// Advises the whole huge pages inside [from, to).
void advise_huge(uintptr_t from, uintptr_t to) {
  from = (from + kHugePage - 1) & ~(kHugePage - 1);
  to &= ~(kHugePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// After an allocation: advises what the heap grew by, and a large block.
void advise_after(void* block, std::size_t size) {
  const auto brk = reinterpret_cast<uintptr_t>(sbrk(0));
  const uintptr_t brk_page = brk & ~(kHugePage - 1);
  uintptr_t advised = advised_break.load(std::memory_order_relaxed);
  if (brk_page > advised && advised_break.compare_exchange_strong(advised, brk_page))
    advise_huge(advised, brk);
  if (size >= kHugePage) {
    const auto from = reinterpret_cast<uintptr_t>(block);
    advise_huge(from, from + size);
  }
}
#endif
}  // namespace

bool f_advise_huge_heap() {
#if FRAMEWORK_HEAP_ADVICE
  static const bool done = [] {
    if (mallopt(M_MMAP_THRESHOLD, kMapAbove) == 0 || mallopt(M_TRIM_THRESHOLD, kTrimAbove) == 0 ||
        mallopt(M_TOP_PAD, kHeapStep) == 0 || mallopt(M_ARENA_MAX, kArenas) == 0)
      return false;
    advised_break.store(reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHugePage - 1));
    heap_advice.store(true);
    return true;
  }();
  return done;
#else
  return false;
#endif
}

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
  if (block == nullptr) {
    ++refused_here;
    return nullptr;
  }
#if FRAMEWORK_HEAP_ADVICE
  if (heap_advice.load(std::memory_order_relaxed)) advise_after(block, size);
#endif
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
