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
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// Allocates size bytes (at least 1), or returns null when memory runs out
// or a test has asked for a failure.
[[nodiscard]] void* f_alloc(std::size_t size);
// Frees what f_alloc returned; null is ignored.
void f_free(void* block);

// Has the heap backed by transparent huge pages where the system grants
// them on request: the heap grows in large steps, and each new stretch, and
// each block of 2 MiB or more, is advised to use huge pages; the threads
// share a few arenas rather than one each. Large trees
// are then built and walked with far fewer page faults and TLB misses; a
// process may hold up to a few huge pages more. Meant for the system's own
// executables, called once at start: the libraries never call it, so a
// host process keeps its allocator as it set it. The setting is process-
// wide and stays. Returns false where it is not available (sanitizer
// builds, an allocator that refuses the settings); allocation works the
// same either way.
bool f_advise_huge_heap();
// Once the heap advice is on (f_advise_huge_heap), advises the heap of the
// arena the calling thread allocates from, so that its fresh memory comes in
// huge pages too; each heap is advised once. f_alloc does it on a thread's
// first call; a worker thread whose large blocks come from elsewhere (image
// buffers, libraries) calls it when it starts. Does nothing otherwise.
void f_advise_thread_heap();

// Test hook: the allocation after the next n succeeds no longer (n = 0:
// the very next one fails). A negative n switches failure injection off.
void f_fail_allocation_after(long n);
// Number of allocations that were refused by the hook since start.
long f_injected_failures();
// Number of allocations refused to the calling thread since it started
// (injected or real): a reader that fails can tell running out of memory
// from damaged input by comparing it before and after.
long f_refused_allocations();

// Tells whether an allocation was refused to the calling thread since the
// watch was made. Strings and lists that cannot grow keep their old content
// and go on, so an operation that met a refusal may have left a part of its
// work out without a word: its owner records the memory error when the
// watch saw one.
class RefusedAllocationWatch {
 public:
  RefusedAllocationWatch() : before_(f_refused_allocations()) {}
  bool any_refused() const { return f_refused_allocations() != before_; }

 private:
  long before_;
};

// Allocates and default-constructs an array of n elements of T through
// f_alloc; null when out of memory. The array is destroyed with
// f_delete_array(p, n).
template <typename T>
[[nodiscard]] T* f_new_array(std::size_t n) {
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

// Destroys an object made by f_make and gives its block back to f_free.
// A pointer to a base class is fine as long as the base's destructor is
// virtual: the block is found from the most derived object.
struct FDelete {
  template <typename T>
  void operator()(T* object) const {
    if (!object) return;
    void* block = object;
    if constexpr (std::is_polymorphic_v<T>) block = dynamic_cast<void*>(object);
    object->~T();
    f_free(block);
  }
};

// An object owned through f_alloc.
template <typename T>
using FOwned = std::unique_ptr<T, FDelete>;

// Makes a T from args in a block from f_alloc: the owning pointer, or null
// when memory runs out (the constructor has then not run). Callers record
// the failure in their Error state. The constructor must not throw.
template <typename T, typename... Args>
FOwned<T> f_make(Args&&... args) {
  static_assert(alignof(T) <= alignof(std::max_align_t), "blocks come from f_alloc");
  void* block = f_alloc(sizeof(T));
  if (!block) return FOwned<T>();
  return FOwned<T>(::new (block) T(std::forward<Args>(args)...));
}

// Base of classes whose objects are made by f_make and destroyed by delete
// somewhere (reference counts, lists that delete their entries): the
// class's new and delete go through f_alloc and f_free, so both ways agree
// and allocation failure can be injected. The plain new throws
// std::bad_alloc when f_alloc fails (tests only; the framework uses f_make).
struct FAllocated {
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return f_alloc(size);
  }
  static void* operator new(std::size_t, void* block) noexcept { return block; }
  static void operator delete(void* block) noexcept { f_free(block); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { f_free(block); }
  static void operator delete(void*, void*) noexcept {}
};

// Drops the one reference of a reference-counted object (its release()
// deletes it at zero) that f_make_counted made.
struct FRelease {
  template <typename T>
  void operator()(T* object) const {
    if (object) object->release();
  }
};

// A reference-counted object while its maker holds the first reference:
// release() hands that reference on to a list or a caller.
template <typename T>
using FCounted = std::unique_ptr<T, FRelease>;

// f_make for reference-counted classes derived from FAllocated (count 1
// after construction, deleted by their release()): the first reference, or
// null when memory runs out. A class whose constructor is not public
// befriends this template.
template <typename T, typename... Args>
FCounted<T> f_make_counted(Args&&... args) {
  static_assert(std::is_base_of_v<FAllocated, T>, "release must free through f_free");
  static_assert(alignof(T) <= alignof(std::max_align_t), "blocks come from f_alloc");
  void* block = f_alloc(sizeof(T));
  if (!block) return FCounted<T>();
  return FCounted<T>(::new (block) T(std::forward<Args>(args)...));
}

// Frees a block of f_alloc held by an FBuffer.
struct FFree {
  void operator()(void* block) const { f_free(block); }
};

// An owned block of f_alloc holding Ts that need no destruction (bytes,
// numbers).
template <typename T>
using FBuffer = std::unique_ptr<T[], FFree>;

// Destroys what f_make made when the owner is a raw pointer (lists of the
// framework's containers); null is ignored.
template <typename T>
void f_destroy(T* object) {
  FDelete()(object);
}

// f_make for classes derived from FAllocated, whose delete frees through
// f_free: the owner as a std::unique_ptr, for the interfaces that take one.
template <typename T, typename... Args>
std::unique_ptr<T> f_make_unique(Args&&... args) {
  static_assert(std::is_base_of_v<FAllocated, T>, "delete must free through f_free");
  return std::unique_ptr<T>(f_make<T>(std::forward<Args>(args)...).release());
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
