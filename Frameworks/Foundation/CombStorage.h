// Typed comb: CombStorage<T>, the comb of CombStorageSV.h for elements of
// type T.
//
// Each tooth is an array of tooth-size elements of T, all default-constructed
// when the tooth is allocated and all destroyed when it is freed (used or
// not). Elements past count keep whatever value they last had until reused.
// Elements never move while the comb grows; their addresses stay valid until
// their tooth is freed (empty, minimize, reset, allocate_optimal, copy
// between different tooth sizes, move_from, destruction).
//
// Requirements on T: default construction and copy assignment.
//
// Failure: memory exhaustion is the only failure; allocating operations
// return false, null or kNoIndex and keep what they had. Element indexes
// are trusted (asserted in debug builds only).
//
// Thread safety: none; a comb is used by one thread at a time.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "Foundation/CombStorageSV.h"
#include "Foundation/Memory.h"

template <typename T>
class CombStorage : public CombTable {
  static_assert(alignof(T) <= alignof(std::max_align_t), "teeth come from f_alloc");

 public:
  // Empty comb with teeth of 16 elements.
  CombStorage() : CombTable(kDefaultShift) {}
  // Teeth of 1 << shift elements; when capacity is non-zero, grows the table
  // to table_size (setup_comb) and allocates teeth for capacity elements.
  // Allocation failures leave a smaller capacity (possibly 0).
  explicit CombStorage(uint8_t shift, uint32_t table_size = 0, uint32_t capacity = 0);
  // Destroys every element of every tooth, frees the teeth and the table.
  ~CombStorage();

  // Makes the capacity at least n elements; new teeth hold default-
  // constructed elements. False when out of memory (teeth added so far
  // stay).
  [[nodiscard]] bool extends_to(uint32_t n) { return grow(n); }

  // Element i; raises count to i + 1 when i is not below it. Allocates
  // nothing: i must be below the capacity.
  T& operator[](uint32_t i) {
    assert(i < capacity_);
    if (i >= count_) count_ = i + 1;
    return element(i);
  }
  const T& operator[](uint32_t i) const {
    assert(i < capacity_);
    return element(i);
  }

  // Appends the next element (already constructed, holding whatever value
  // it last had) and returns its address; null when out of memory.
  [[nodiscard]] T* new_top();
  // Assigns value to the next element and returns its index; kNoIndex when
  // out of memory (nothing stored, old elements and count kept).
  uint32_t push(const T& value);

  // Makes this comb an equal copy of other with T's assignment. When the
  // tooth sizes differ, this comb first frees its teeth and takes other's
  // geometry. False when out of memory (count unchanged, copy incomplete).
  [[nodiscard]] bool copy(const CombStorage& other);
  // Destroys this comb's elements and teeth, frees its table, then takes
  // over other's teeth, table, counts and geometry; other is left empty
  // with no table. Moving a comb into itself does nothing.
  void move_from(CombStorage& other);
  // Destroys and frees every tooth; count and capacity 0. The table and the
  // geometry stay.
  void empty();
  // Destroys and frees the teeth behind the one holding the last element.
  void minimize();
  // Drops the elements from n on (count becomes min(count, n)); they keep
  // their values until reused.
  void truncate(uint32_t n) {
    if (n < count_) count_ = n;
  }
  // empty() and then extends_to(n).
  [[nodiscard]] bool reset(uint32_t n) {
    empty();
    return grow(n);
  }
  // empty(), picks the tooth size suited to n elements (optimal_shift), then
  // allocates the teeth for n elements. False when out of memory.
  [[nodiscard]] bool allocate_optimal(uint32_t n);

 private:
  T& element(uint32_t i) const { return tooth(i >> shift_)[i & mask_]; }
  T* tooth(uint32_t k) const { return static_cast<T*>(table_[k]); }
  [[nodiscard]] bool grow(uint64_t n) {
    return grow_for(n, [this] { return static_cast<void*>(f_new_array<T>(tooth_size_)); });
  }
  void free_teeth(uint32_t first) {
    const uint32_t size = tooth_size_;
    free_teeth_from(first, [size](void* t) { f_delete_array(static_cast<T*>(t), size); });
  }
};

template <typename T>
CombStorage<T>::CombStorage(uint8_t shift, uint32_t table_size, uint32_t capacity)
    : CombTable(shift) {
  if (capacity == 0) return;
  // A reservation only: a failed one leaves a smaller capacity, and pushes grow again.
  if (setup_comb(table_size)) (void)grow(capacity);
}

template <typename T>
CombStorage<T>::~CombStorage() {
  free_teeth(0);
}

template <typename T>
T* CombStorage<T>::new_top() {
  if (!grow(static_cast<uint64_t>(count_) + 1)) return nullptr;
  return &element(count_++);
}

template <typename T>
uint32_t CombStorage<T>::push(const T& value) {
  // Growth never moves elements, so value may be an element of this comb.
  if (!grow(static_cast<uint64_t>(count_) + 1)) return kNoIndex;
  element(count_) = value;
  return count_++;
}

template <typename T>
bool CombStorage<T>::copy(const CombStorage& other) {
  if (&other == this) return true;
  if (other.tooth_size_ != tooth_size_) {
    empty();
    take_geometry(other);
  }
  if (!grow(other.count_)) return false;
  count_ = other.count_;
  for (uint32_t k = 0; static_cast<uint64_t>(k) << shift_ < count_; ++k) {
    const uint32_t run = std::min(tooth_size_, count_ - (k << shift_));
    T* to = tooth(k);
    const T* from = other.tooth(k);
    for (uint32_t j = 0; j < run; ++j) to[j] = from[j];
  }
  return true;
}

template <typename T>
void CombStorage<T>::move_from(CombStorage& other) {
  if (&other == this) return;
  free_teeth(0);
  release_table();
  take_over(other);
}

template <typename T>
void CombStorage<T>::empty() {
  free_teeth(0);
  count_ = 0;
  capacity_ = 0;
}

template <typename T>
void CombStorage<T>::minimize() {
  free_teeth(static_cast<uint32_t>(teeth_for(count_)));
}

template <typename T>
bool CombStorage<T>::allocate_optimal(uint32_t n) {
  empty();
  set_geometry(optimal_shift(n));
  return grow(n);
}
