#include "Foundation/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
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

// The heaps of the arenas past the first. The allocator maps each as a
// region of kArenaHeap bytes aligned to its size (twice the largest mapping
// threshold) and makes its start writable as the arena grows; a thread's
// blocks then lie in the region its arena's heap starts at. Advising the
// whole region once lets the arena's fresh memory, whole decoded images
// included, come in huge pages from then on.
constexpr uintptr_t kArenaHeap = uintptr_t{64} << 20;
constexpr int kAdvisedHeaps = 16;
// Regions advised so far; 0 = a free entry.
std::atomic<uintptr_t> advised_heaps[kAdvisedHeaps];
thread_local bool thread_heap_checked = false;

// True when [from, from + kArenaHeap) is covered by anonymous private
// mappings only (a heap region, never a file or a stack of another kind).
bool is_anonymous_region(uintptr_t from) {
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (maps == nullptr) return false;
  const uintptr_t to = from + kArenaHeap;
  uintptr_t covered = from;
  bool sound = true;
  char line[512];
  while (sound && covered < to && std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long start = 0;
    unsigned long end = 0;
    char flags[8] = {};
    unsigned long offset = 0;
    char device[16] = {};
    unsigned long inode = 0;
    int path_at = 0;
    if (std::sscanf(line, "%lx-%lx %7s %lx %15s %lu %n", &start, &end, flags, &offset, device,
                    &inode, &path_at) < 6)
      continue;
    if (end <= covered || start >= to) continue;
    // A gap, a shared or file mapping, or a named one ([stack], ...).
    const char* path = line + path_at;
    sound = start <= covered && flags[3] == 'p' && inode == 0 && (*path == '\n' || *path == '\0');
    covered = end;
  }
  std::fclose(maps);
  return sound && covered >= to;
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

void f_advise_thread_heap() {
#if FRAMEWORK_HEAP_ADVICE
  if (thread_heap_checked || !heap_advice.load(std::memory_order_relaxed)) return;
  thread_heap_checked = true;
  void* probe = std::malloc(1);
  if (probe == nullptr) return;
  const auto at = reinterpret_cast<uintptr_t>(probe);
  std::free(probe);
  // The first arena's heap is the program break's, advised as it grows.
  if (at < reinterpret_cast<uintptr_t>(sbrk(0))) return;
  const uintptr_t region = at & ~(kArenaHeap - 1);
  for (std::atomic<uintptr_t>& entry : advised_heaps) {
    uintptr_t seen = entry.load();
    if (seen == 0 && entry.compare_exchange_strong(seen, region)) {
      if (is_anonymous_region(region))
        madvise(reinterpret_cast<void*>(region), kArenaHeap, MADV_HUGEPAGE);
      return;
    }
    if (seen == region) return;
  }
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
  if (heap_advice.load(std::memory_order_relaxed)) {
    advise_after(block, size);
    if (!thread_heap_checked) f_advise_thread_heap();
  }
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
