// Comb storages: growable arrays whose elements never move.
//
// A comb keeps its elements in teeth, equal blocks of a power-of-two number
// of elements hung from a table of tooth pointers. Element i lives in tooth
// i >> shift at index i & mask. Growing adds teeth (and, now and then, a
// larger tooth table) but never moves an element, so element addresses stay
// valid until the tooth that holds them is freed.
//
// CombTable holds what every comb shares: the tooth table and its geometry.
// CombStorageSV is the untyped comb of fixed-size raw elements; the typed
// comb is CombStorage<T> (CombStorage.h).
//
// Failure: memory exhaustion is the only failure. Operations that allocate
// report it through their result (false, null or kNoIndex) and keep every
// element and tooth they had; nothing here reports through an Error state.
// Indexes given to element access, set, get, the copies and remove are
// trusted (checked by assertions in debug builds only).
//
// Thread safety: none; a comb is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Foundation/Memory.h"

class CombTable {
 public:
  static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
  // Teeth of 16 elements unless a comb asks otherwise.
  static constexpr uint8_t kDefaultShift = 4;
  // The tooth size is a 16-bit quantity: at most 32768 elements per tooth.
  static constexpr uint8_t kMaxShift = 15;

  CombTable(const CombTable&) = delete;
  CombTable& operator=(const CombTable&) = delete;

  // Makes the tooth table at least n slots long: a shorter table is replaced
  // by one of max(n + 4, 8, twice the old size) slots (old slots kept, new
  // ones null; at most 2^32 - 1). The table never shrinks. False when out of
  // memory (the old table stays).
  [[nodiscard]] bool setup_comb(uint32_t n);

  // Shift of the tooth size suited to n elements, as allocate_optimal of
  // the typed comb picks it: for s = 4, 8, 16, ... the first s whose rounding waste of n,
  // (s - 1) & (s - (n & (s - 1))), is at least n / 8 gives teeth of s / 2,
  // at most 1 << kMaxShift.
  static uint8_t optimal_shift(uint32_t n);

  uint32_t get_count() const { return count_; }
  uint32_t get_capacity() const { return capacity_; }
  uint32_t get_tooth_size() const { return tooth_size_; }
  uint8_t get_shift() const { return shift_; }
  uint32_t get_mask() const { return mask_; }
  uint32_t get_table_size() const { return table_size_; }

 protected:
  CombTable() = default;
  explicit CombTable(uint8_t shift) { set_geometry(shift); }
  // Frees the tooth table only; the derived comb frees its teeth first.
  ~CombTable() { f_free(table_); }

  // Tooth size 1 << shift and mask; a shift above kMaxShift is taken as
  // kMaxShift.
  void set_geometry(uint8_t shift);
  // Takes other's tooth size, shift and mask.
  void take_geometry(const CombTable& other);
  bool has_geometry() const { return tooth_size_ != 0; }
  // Number of teeth needed to hold n elements.
  uint64_t teeth_for(uint64_t n) const { return (n + mask_) >> shift_; }

  // Raises the capacity to at least n elements by allocating teeth with
  // alloc_tooth() (null = out of memory). On failure the teeth added so far
  // stay and false is returned.
  template <typename AllocTooth>
  [[nodiscard]] bool grow_for(uint64_t n, AllocTooth alloc_tooth);

  // Frees the teeth from slot first up to the first null slot, passing each
  // to free_tooth, and lowers the capacity to what is left. Count is the
  // caller's business.
  template <typename FreeTooth>
  void free_teeth_from(uint32_t first, FreeTooth free_tooth);

  // Takes over other's table, counts and geometry; other is left with no
  // table and no elements. This comb must hold no teeth and no table.
  void take_over(CombTable& other);
  // Frees the (tooth-less) table.
  void release_table();

  // Fields in the framework's order (the untyped comb adds its element size
  // after them).
  uint32_t table_size_ = 0;
  uint32_t tooth_size_ = 0;
  uint8_t shift_ = 0;
  uint32_t mask_ = 0;
  void** table_ = nullptr;  // owned; slots 0.. hold teeth without gaps
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;  // (number of teeth) * tooth size
};

template <typename AllocTooth>
bool CombTable::grow_for(uint64_t n, AllocTooth alloc_tooth) {
  if (n <= capacity_) return true;
  if (!has_geometry()) return false;
  const uint64_t teeth = teeth_for(n);
  // The capacity is a 32-bit count of elements.
  if ((teeth << shift_) > UINT32_MAX) return false;
  if (!setup_comb(static_cast<uint32_t>(teeth))) return false;
  for (uint32_t k = capacity_ >> shift_; k < teeth; ++k) {
    void* tooth = alloc_tooth();
    if (!tooth) return false;
    table_[k] = tooth;
    capacity_ += tooth_size_;
  }
  return true;
}

template <typename FreeTooth>
void CombTable::free_teeth_from(uint32_t first, FreeTooth free_tooth) {
  for (uint32_t k = first; k < table_size_ && table_[k]; ++k) {
    free_tooth(table_[k]);
    table_[k] = nullptr;
  }
  const uint64_t kept = static_cast<uint64_t>(first) << shift_;
  if (kept < capacity_) capacity_ = static_cast<uint32_t>(kept);
}

// Untyped comb of element-size-byte elements. Teeth are raw byte blocks of
// element size * tooth size bytes, not initialised. Copies between combs
// are byte copies.
class CombStorageSV : public CombTable {
 public:
  // Empty, without geometry: call setup before anything that allocates
  // (until then those operations fail).
  CombStorageSV() = default;
  // Empty, teeth of 16 elements.
  explicit CombStorageSV(uint32_t element_size);
  // Teeth of 1 << shift elements; when capacity is non-zero, grows the table
  // to table_size (setup_comb) and allocates teeth for capacity elements.
  // Allocation failures leave a smaller capacity (possibly 0).
  CombStorageSV(uint32_t element_size, uint8_t shift, uint32_t table_size, uint32_t capacity);
  // Frees every tooth and the table.
  ~CombStorageSV();

  // Sets the element size and the geometry. Meant for a storage without
  // teeth; one that has teeth is emptied first.
  void setup(uint32_t element_size, uint8_t shift);

  // Makes the capacity at least n elements, adding teeth from the current
  // last one on. False when out of memory (teeth added so far stay).
  [[nodiscard]] bool extends_to(uint32_t n);

  // Address of element i; raises count to i + 1 when i is not below it.
  // Allocates nothing: i must be below the capacity.
  void* operator[](uint32_t i);
  // Address of element i (count unchanged).
  const void* operator[](uint32_t i) const;

  // Address of element i, and in n the number of elements from i on that
  // are contiguous in memory: the rest of i's tooth, but not past count.
  // For i at or past count n is 0; past the capacity the address is null.
  void* get_contiguous_range(uint32_t i, uint32_t& n);

  // Appends one uninitialised element, growing by a tooth when full.
  // Returns its address, or null when out of memory.
  [[nodiscard]] void* new_top();
  // Appends one element copied from bytes (element size of them). Returns
  // its index, or kNoIndex when out of memory (nothing stored).
  uint32_t push(const void* bytes);
  // Inserts n elements copied from bytes at pos: the elements from pos on
  // move up by n; count becomes max(count, pos) + n. A pos past count
  // leaves the elements between the old count and pos uninitialised. False
  // when out of memory (nothing moved or stored).
  [[nodiscard]] bool insert(uint32_t pos, const void* bytes, uint32_t n);
  // Removes n elements at pos; the elements behind them move down. A range
  // reaching past count is cut at count.
  void remove(uint32_t pos, uint32_t n);

  // Copies n elements from pos on into out.
  void get(uint32_t pos, void* out, uint32_t n) const;
  // Copies n elements from bytes to pos on; raises count to pos + n when
  // larger. Allocates nothing (extend first).
  void set(uint32_t pos, const void* bytes, uint32_t n);
  // Copies n elements of other (same element size), from its element from
  // on, to pos on; raises count like the other set.
  void set(uint32_t pos, uint32_t n, const CombStorageSV& other, uint32_t from);
  // Copies n elements of other (same element size) from index from to this
  // storage at index to, front to back. Count is unchanged.
  void forward_copy(const CombStorageSV& other, uint32_t from, uint32_t to, uint32_t n);
  // Moves n elements inside this storage from index from to index to, back
  // to front (for moves towards the end). Count is unchanged.
  void backward_copy(uint32_t from, uint32_t to, uint32_t n);

  // Makes this storage an equal copy of other. When the geometries (tooth
  // or element size) differ, this storage first frees its teeth and takes
  // other's. False when out of memory (count then unchanged, the copy
  // incomplete).
  [[nodiscard]] bool copy(const CombStorageSV& other);
  // Frees this storage's teeth and table and takes over other's table,
  // counts, element size and geometry; other is left empty with no table.
  // Moving a storage into itself does nothing.
  void move_from(CombStorageSV& other);
  // Frees every tooth; count and capacity 0. The table and geometry stay.
  void empty();
  // Frees the teeth behind the one holding the last element; capacity
  // becomes the number of teeth kept times the tooth size.
  void minimize();

  uint32_t get_element_size() const { return element_size_; }

 private:
  uint8_t* address(uint32_t i) const {
    return static_cast<uint8_t*>(table_[i >> shift_]) +
           static_cast<size_t>(i & mask_) * element_size_;
  }
  size_t tooth_bytes() const { return static_cast<size_t>(element_size_) * tooth_size_; }
  [[nodiscard]] bool grow(uint64_t n);
  void free_all_teeth();
  // Calls f(address, elements, offset) for each contiguous run of the n
  // elements from pos on; offset counts elements from pos.
  template <typename F>
  void for_each_run(uint32_t pos, uint32_t n, F f) const;

  uint32_t element_size_ = 0;
};
