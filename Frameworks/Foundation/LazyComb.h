// LazyComb<T>: a typed comb (CombStorageSV.h) whose element slots are
// constructed when they are first appended, not when their tooth is
// allocated.
//
// Teeth are raw blocks of tooth-size slots. Slots [0, constructed) hold
// constructed elements; count <= constructed <= capacity. Appending past
// the constructed slots constructs one more; appending below them (after
// the count was lowered) hands out the old element as it stands, for the
// caller to renew. So a large store touches only the memory of the records
// it uses, and a store emptied and refilled reuses its records.
//
// Elements never move; their addresses stay valid until their tooth is
// freed (minimize, destruction). Growth of the tooth table is geometric, so
// appends are amortised constant time.
//
// Failure: memory exhaustion is the only failure; new_top returns null and
// keeps everything it had. Indexes are trusted (asserted in debug builds).
// Thread safety: none; a comb is used by one thread at a time.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>

#include "Foundation/CombStorageSV.h"
#include "Foundation/Memory.h"

template <typename T>
class LazyComb : public CombTable {
  static_assert(alignof(T) <= alignof(std::max_align_t), "teeth come from f_alloc");

 public:
  explicit LazyComb(uint8_t shift) : CombTable(shift) {}
  // Destroys the constructed elements and frees the teeth and the table.
  ~LazyComb() { free_teeth(0); }

  // Element i (below the constructed slots; normally below the count).
  T& operator[](uint32_t i) {
    assert(i < constructed_);
    return element(i);
  }
  const T& operator[](uint32_t i) const {
    assert(i < constructed_);
    return element(i);
  }

  // Appends the next element and returns its address: a new default-
  // constructed element, or the one an earlier use left in that slot. Null
  // when out of memory (nothing changes).
  T* new_top() {
    if (count_ == constructed_) {
      if (!grow_for(static_cast<uint64_t>(count_) + 1,
                    [this] { return f_alloc(sizeof(T) * static_cast<size_t>(tooth_size_)); }))
        return nullptr;
      new (&element(constructed_)) T();
      ++constructed_;
    }
    return &element(count_++);
  }

  // Count n (not above the constructed slots); the elements past it stay
  // constructed and keep their values for reuse.
  void set_count(uint32_t n) {
    assert(n <= constructed_);
    count_ = n <= constructed_ ? n : constructed_;
  }

  // Destroys the elements of, and frees, the teeth behind the one holding
  // the last element in use.
  void minimize() { free_teeth(static_cast<uint32_t>(teeth_for(count_))); }

  uint32_t get_constructed() const { return constructed_; }

 private:
  T& element(uint32_t i) const { return static_cast<T*>(table_[i >> shift_])[i & mask_]; }

  // Frees the teeth from slot first on, destroying their constructed
  // elements (last first).
  void free_teeth(uint32_t first) {
    const uint64_t kept = static_cast<uint64_t>(first) << shift_;
    while (constructed_ > kept) element(--constructed_).~T();
    free_teeth_from(first, [](void* tooth) { f_free(tooth); });
  }

  uint32_t constructed_ = 0;
};
