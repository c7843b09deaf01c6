// Contiguous growable arrays with an Error state: Storage_s<T> for plain
// elements copied as bytes, Storage_d<T> for elements with constructors and
// destructors.
//
// Slot 0 is a spare slot: element i lives in slot i + 1, and an access that
// cannot be served lands in slot 0, so that a caller's write there harms
// nothing. Count is the number of slots in use, slot 0 included (a new
// storage has count 1 and no element). The cursor is a slot index kept for
// the callers (it starts at 1); insert_before, delete_elem and
// sort_and_clean keep it on the same element.
//
// Growth: accessing element i at or past capacity - 1 reallocates the array
// to i + i / 2 + 2 slots and moves every element, so element references and
// addresses are invalid after any access that grows. Nothing shrinks the
// array except Storage_d::reset.
//
// Failure: memory exhaustion is the only failure. It records
// Error::kErrContainerMemory with the three values "none" in the storage's
// Error state and keeps the old array and elements; the failed access
// returns slot 0. Callers test the Error state after a series of accesses.
// (A storage whose very first array could not be allocated has no slot 0;
// its accesses then land in a spare element kept in the object.)
//
// Requirements on T: default construction. Storage_s: trivially copyable.
// Storage_d: move assignment that takes over the owned storage (growth);
// copy assignment for delete_elem.
//
// Thread safety: none; a storage is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Foundation/Error.h"
#include "Foundation/Memory.h"

// What Storage_s and Storage_d share: the slot array and its growth.
template <typename T>
class StorageSlots : public Error {
  static_assert(alignof(T) <= alignof(std::max_align_t), "slots come from f_alloc");

 public:
  // Default number of slots: room for 5 elements before the first growth.
  static constexpr uint32_t kDefaultSlots = 6;

  StorageSlots(const StorageSlots&) = delete;
  StorageSlots& operator=(const StorageSlots&) = delete;

  // Element i, growing the array when slot i + 1 is not allocated; raises
  // count to i + 2 when larger. On growth failure: error, slot 0.
  T& operator[](uint32_t i) {
    if (static_cast<uint64_t>(i) + 1 >= capacity_ && !grow(i)) return spare_slot();
    if (i + 2 > count_) count_ = i + 2;
    return data_[i + 1];
  }
  // Element i when it is in use, else slot 0.
  const T& operator[](uint32_t i) const {
    if (static_cast<uint64_t>(i) + 1 < count_) return data_[i + 1];
    return data_ ? data_[0] : spare_;
  }

  // Number of elements (count - 1).
  uint32_t nb_elem() const { return count_ - 1; }
  // Number of slots allocated, slot 0 included.
  uint32_t get_capacity() const { return capacity_; }
  uint32_t get_cursor() const { return cursor_; }
  void set_cursor(uint32_t slot) { cursor_ = slot; }

 protected:
  explicit StorageSlots(uint64_t slots) { allocate(slots); }
  // Without an array: count 1, cursor 1, capacity 0 (slot 0 is the spare
  // element until an access grows the array).
  struct NoArray {};
  explicit StorageSlots(NoArray) {}
  ~StorageSlots() override { f_delete_array(data_, capacity_); }

  // A fresh array of that many default-constructed slots, count 1 and
  // cursor 1; the memory error (and no array) when it cannot be allocated. The
  // storage must hold no array.
  void allocate(uint64_t slots) {
    count_ = 1;
    cursor_ = 1;
    data_ = slots <= UINT32_MAX ? f_new_array<T>(slots) : nullptr;
    capacity_ = data_ ? static_cast<uint32_t>(slots) : 0;
    if (!data_) set_memory_error();
  }
  void release() {
    f_delete_array(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
  }

  // Reallocates to i + i / 2 + 2 slots, relocating every old slot: byte
  // copies for plain elements, moves for the others (the moved-from old
  // slots are then destroyed, so owned storage is neither copied nor freed
  // twice). False, with the memory error and the old array kept, when out of memory.
  [[nodiscard]] bool grow(uint32_t i) {
    const uint64_t slots = static_cast<uint64_t>(i) + i / 2 + 2;
    T* data = slots <= UINT32_MAX ? f_new_array<T>(slots) : nullptr;
    if (!data) {
      set_memory_error();
      return false;
    }
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (capacity_) std::memcpy(static_cast<void*>(data), data_, capacity_ * sizeof(T));
    } else {
      for (uint32_t k = 0; k < capacity_; ++k) data[k] = std::move(data_[k]);
    }
    f_delete_array(data_, capacity_);
    data_ = data;
    capacity_ = static_cast<uint32_t>(slots);
    return true;
  }

  T& spare_slot() { return data_ ? data_[0] : spare_; }
  void set_memory_error() { set_error(kErrContainerMemory, kNoValue, kNoValue, kNoValue); }

  uint32_t capacity_ = 0;  // slots allocated, slot 0 included
  uint32_t cursor_ = 1;    // a slot index
  uint32_t count_ = 1;     // slots in use, slot 0 included
  T* data_ = nullptr;      // owned, capacity_ constructed slots
  T spare_{};              // slot 0 while there is no array
};

template <typename T>
class Storage_s : public StorageSlots<T> {
  static_assert(std::is_trivially_copyable_v<T>, "Storage_s elements are copied as bytes");
  using Base = StorageSlots<T>;

 public:
  // 6 slots (5 elements before growth); the memory error when they cannot be had.
  Storage_s() : Base(Base::kDefaultSlots) {}
  // n + 1 slots; the memory error when they cannot be had.
  explicit Storage_s(uint32_t n) : Base(static_cast<uint64_t>(n) + 1) {}

 protected:
  // Without an array until the first access that grows it.
  explicit Storage_s(typename Base::NoArray none) : Base(none) {}

 public:
  // When element i exists: grows by one element, then moves the elements
  // from i on up by one slot and stores value as element i; the cursor moves
  // up when it was above slot i + 1. When the growth fails (the memory error)
  // nothing changes. When element i does not exist, value is simply stored
  // as element i (operator[]).
  void insert_before(uint32_t i, const T& value);

  // Sorts the elements ascending (stable merge sort) and removes repeated
  // values; the cursor goes down by the removed slots that lay before it.
  // False, with the memory error and nothing changed, when the scratch memory cannot
  // be had.
  [[nodiscard]] bool sort_and_clean() requires std::is_same_v<T, unsigned int>;

 private:
  // Top-down merge sort of a[0..n) through scratch (n words at least); of
  // two equal values the one from the first half goes first.
  static void merge_sort(T* a, T* scratch, uint32_t n);
};

template <typename T>
class Storage_d : public StorageSlots<T> {
  using Base = StorageSlots<T>;

 public:
  // 6 default-constructed slots; the memory error when they cannot be had.
  Storage_d() : Base(Base::kDefaultSlots) {}
  // n + 1 default-constructed slots; the memory error when they cannot be had.
  explicit Storage_d(uint32_t n) : Base(static_cast<uint64_t>(n) + 1) {}

  // When element i exists: the following elements move down one slot by
  // assignment, count goes down by 1 and the cursor goes down by 1 when it
  // was above slot i + 1. The last slot in use keeps its old value.
  void delete_elem(uint32_t i);

  // Destroys every slot and frees the array, then allocates n + 1 default-
  // constructed slots with count 1 and cursor 1; the memory error (and no array)
  // when that fails.
  void reset(uint32_t n) {
    this->release();
    this->allocate(static_cast<uint64_t>(n) + 1);
  }
};

template <typename T>
void Storage_s<T>::insert_before(uint32_t i, const T& value) {
  // value may be an element of this array, which growth moves.
  const T copy = value;
  if (static_cast<uint64_t>(i) + 1 >= this->count_) {
    (*this)[i] = copy;
    return;
  }
  const uint32_t last = this->count_;  // slot of the element to be added
  if (last >= this->capacity_ && !this->grow(last - 1)) return;
  this->count_ = last + 1;
  std::memmove(static_cast<void*>(this->data_ + i + 2), this->data_ + i + 1,
               (last - i - 1) * sizeof(T));
  this->data_[i + 1] = copy;
  if (this->cursor_ > i + 1) ++this->cursor_;
}

template <typename T>
bool Storage_s<T>::sort_and_clean() requires std::is_same_v<T, unsigned int> {
  const uint32_t count = this->count_;
  if (count < 3) return true;
  // Both scratch areas are obtained first so that a failure changes nothing.
  T* scratch = static_cast<T*>(f_alloc(static_cast<size_t>(count) * sizeof(T)));
  uint8_t* repeated = static_cast<uint8_t*>(f_alloc(count));
  if (!scratch || !repeated) {
    f_free(scratch);
    f_free(repeated);
    this->set_memory_error();
    return false;
  }
  T* data = this->data_;
  merge_sort(data + 1, scratch, count - 1);
  repeated[1] = 0;
  for (uint32_t k = 2; k < count; ++k) repeated[k] = data[k] == data[k - 1];
  uint32_t kept = 1;
  uint32_t before_cursor = 0;
  for (uint32_t k = 1; k < count; ++k) {
    if (!repeated[k])
      data[kept++] = data[k];
    else if (k < this->cursor_)
      ++before_cursor;
  }
  this->count_ = kept;
  this->cursor_ -= before_cursor;
  f_free(scratch);
  f_free(repeated);
  return true;
}

template <typename T>
void Storage_s<T>::merge_sort(T* a, T* scratch, uint32_t n) {
  if (n < 2) return;
  const uint32_t half = n / 2;
  merge_sort(a, scratch, half);
  merge_sort(a + half, scratch, n - half);
  uint32_t i = 0;
  uint32_t j = half;
  uint32_t k = 0;
  while (i < half && j < n) scratch[k++] = a[j] < a[i] ? a[j++] : a[i++];
  while (i < half) scratch[k++] = a[i++];
  while (j < n) scratch[k++] = a[j++];
  std::memcpy(static_cast<void*>(a), scratch, static_cast<size_t>(n) * sizeof(T));
}

template <typename T>
void Storage_d<T>::delete_elem(uint32_t i) {
  if (static_cast<uint64_t>(i) + 1 >= this->count_) return;
  for (uint32_t k = i + 1; k + 1 < this->count_; ++k) this->data_[k] = this->data_[k + 1];
  --this->count_;
  if (this->cursor_ > i + 1) --this->cursor_;
}

// A list that owns objects made by f_make: Storage_s of pointers whose
// destructor destroys every element. Elements enter only through adopt, so
// an element is owned by the list or by nobody's raw pointer.
template <typename T>
class OwnedList : public Storage_s<T*> {
 public:
  OwnedList() = default;
  ~OwnedList() { destroy_all(); }

  // Appends object; the pointer now owned by the list, or null (object
  // destroyed, the memory error in the list's Error state) when the list
  // cannot grow or object is null (the memory error too: f_make failed).
  [[nodiscard]] T* adopt(FOwned<T> object) {
    if (!object) {
      this->set_error(Error::kErrContainerMemory, Error::kNoValue, Error::kNoValue,
                      Error::kNoValue);
      return nullptr;
    }
    const uint32_t before = this->nb_elem();
    (*this)[before] = object.get();
    if (this->nb_elem() == before) return nullptr;
    return object.release();
  }
  // Takes ownership of object (made by f_make or by an operator new over
  // f_alloc); false when the list cannot grow: object stays the caller's.
  [[nodiscard]] bool keep(T* object) {
    const uint32_t before = this->nb_elem();
    (*this)[before] = object;
    return this->nb_elem() != before;
  }

 private:
  void destroy_all() {
    for (uint32_t i = 0; i < this->nb_elem(); ++i) f_destroy((*this)[i]);
    this->count_ = 1;
  }
};
