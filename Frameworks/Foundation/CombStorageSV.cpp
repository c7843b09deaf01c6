#include "Foundation/CombStorageSV.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// ---------------------------------------------------------------------------
// CombTable

bool CombTable::setup_comb(uint32_t n) {
  if (table_size_ >= n) return true;
  // At least doubling: a comb that grows one tooth at a time replaces its
  // table a logarithmic number of times, so appends stay amortised constant.
  uint64_t slots = std::max<uint64_t>(static_cast<uint64_t>(n) + 4, 8);
  slots = std::max<uint64_t>(slots, 2 * static_cast<uint64_t>(table_size_));
  // The table size is 32-bit; n itself always fits.
  slots = std::min<uint64_t>(slots, UINT32_MAX);
  void** table = static_cast<void**>(f_alloc(slots * sizeof(void*)));
  if (!table) return false;
  for (uint32_t k = 0; k < table_size_; ++k) table[k] = table_[k];
  for (uint64_t k = table_size_; k < slots; ++k) table[k] = nullptr;
  f_free(table_);
  table_ = table;
  table_size_ = static_cast<uint32_t>(slots);
  return true;
}

uint8_t CombTable::optimal_shift(uint32_t n) {
  unsigned shift = 2;  // candidate s = 1 << shift
  for (;; ++shift) {
    const uint64_t s = uint64_t{1} << shift;
    const uint64_t waste = (s - 1) & (s - (n & (s - 1)));
    if (waste >= n / 8) break;
  }
  // Larger teeth do not fit the 16-bit tooth size.
  return static_cast<uint8_t>(std::min<unsigned>(shift - 1, kMaxShift));
}

void CombTable::set_geometry(uint8_t shift) {
  shift_ = std::min(shift, kMaxShift);
  tooth_size_ = static_cast<uint16_t>(1u << shift_);
  mask_ = tooth_size_ - 1;
}

void CombTable::take_geometry(const CombTable& other) {
  tooth_size_ = other.tooth_size_;
  shift_ = other.shift_;
  mask_ = other.mask_;
}

void CombTable::take_over(CombTable& other) {
  assert(table_ == nullptr);
  take_geometry(other);
  table_size_ = other.table_size_;
  table_ = other.table_;
  count_ = other.count_;
  capacity_ = other.capacity_;
  other.table_ = nullptr;
  other.table_size_ = 0;
  other.count_ = 0;
  other.capacity_ = 0;
}

void CombTable::release_table() {
  f_free(table_);
  table_ = nullptr;
  table_size_ = 0;
}

// ---------------------------------------------------------------------------
// CombStorageSV

CombStorageSV::CombStorageSV(uint32_t element_size)
    : CombTable(kDefaultShift), element_size_(element_size) {}

CombStorageSV::CombStorageSV(uint32_t element_size, uint8_t shift, uint32_t table_size,
                             uint32_t capacity)
    : CombTable(shift), element_size_(element_size) {
  if (capacity == 0) return;
  // A reservation only: a failed one leaves a smaller capacity, and pushes grow again.
  if (setup_comb(table_size)) (void)extends_to(capacity);
}

CombStorageSV::~CombStorageSV() {
  free_all_teeth();
}

void CombStorageSV::free_all_teeth() {
  free_teeth_from(0, [](void* tooth) { f_free(tooth); });
}

void CombStorageSV::setup(uint32_t element_size, uint8_t shift) {
  assert(capacity_ == 0);
  if (capacity_ != 0) empty();
  element_size_ = element_size;
  set_geometry(shift);
}

bool CombStorageSV::grow(uint64_t n) {
  return grow_for(n, [this] { return f_alloc(tooth_bytes()); });
}

bool CombStorageSV::extends_to(uint32_t n) {
  return grow(n);
}

void* CombStorageSV::operator[](uint32_t i) {
  assert(i < capacity_);
  if (i >= count_) count_ = i + 1;
  return address(i);
}

const void* CombStorageSV::operator[](uint32_t i) const {
  assert(i < capacity_);
  return address(i);
}

void* CombStorageSV::get_contiguous_range(uint32_t i, uint32_t& n) {
  n = 0;
  if (i >= capacity_) return nullptr;
  if (i < count_) n = std::min(tooth_size_ - (i & mask_), count_ - i);
  return address(i);
}

void* CombStorageSV::new_top() {
  if (!grow(static_cast<uint64_t>(count_) + 1)) return nullptr;
  return address(count_++);
}

uint32_t CombStorageSV::push(const void* bytes) {
  void* slot = new_top();
  if (!slot) return kNoIndex;
  std::memcpy(slot, bytes, element_size_);
  return count_ - 1;
}

template <typename F>
void CombStorageSV::for_each_run(uint32_t pos, uint32_t n, F f) const {
  uint32_t done = 0;
  while (done < n) {
    const uint32_t i = pos + done;
    const uint32_t run = std::min(n - done, tooth_size_ - (i & mask_));
    f(address(i), run, done);
    done += run;
  }
}

bool CombStorageSV::insert(uint32_t pos, const void* bytes, uint32_t n) {
  // Room is needed up to pos + n even when pos lies past count.
  const uint64_t end = static_cast<uint64_t>(std::max(count_, pos)) + n;
  if (end > UINT32_MAX || !grow(end)) return false;
  if (pos < count_) backward_copy(pos, pos + n, count_ - pos);
  count_ = static_cast<uint32_t>(end);
  set(pos, bytes, n);
  return true;
}

void CombStorageSV::remove(uint32_t pos, uint32_t n) {
  assert(pos <= count_ && n <= count_ - pos);
  if (pos >= count_) return;
  n = std::min(n, count_ - pos);
  const uint32_t old_count = count_;
  count_ -= n;
  if (pos != count_) forward_copy(*this, pos + n, pos, old_count - pos - n);
}

void CombStorageSV::get(uint32_t pos, void* out, uint32_t n) const {
  assert(static_cast<uint64_t>(pos) + n <= capacity_);
  uint8_t* to = static_cast<uint8_t*>(out);
  for_each_run(pos, n, [&](const uint8_t* from, uint32_t run, uint32_t done) {
    std::memcpy(to + static_cast<size_t>(done) * element_size_, from,
                static_cast<size_t>(run) * element_size_);
  });
}

void CombStorageSV::set(uint32_t pos, const void* bytes, uint32_t n) {
  assert(static_cast<uint64_t>(pos) + n <= capacity_);
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  for_each_run(pos, n, [&](uint8_t* to, uint32_t run, uint32_t done) {
    std::memcpy(to, from + static_cast<size_t>(done) * element_size_,
                static_cast<size_t>(run) * element_size_);
  });
  if (pos + n > count_) count_ = pos + n;
}

void CombStorageSV::set(uint32_t pos, uint32_t n, const CombStorageSV& other, uint32_t from) {
  forward_copy(other, from, pos, n);
  if (pos + n > count_) count_ = pos + n;
}

void CombStorageSV::forward_copy(const CombStorageSV& other, uint32_t from, uint32_t to,
                                 uint32_t n) {
  assert(other.element_size_ == element_size_);
  assert(static_cast<uint64_t>(to) + n <= capacity_ &&
         static_cast<uint64_t>(from) + n <= other.capacity_);
  // Runs end at a tooth boundary of either side, so the two storages may
  // have different tooth sizes. memmove: inside one storage a run may
  // overlap itself.
  while (n > 0) {
    const uint32_t run =
        std::min({n, other.tooth_size_ - (from & other.mask_), tooth_size_ - (to & mask_)});
    std::memmove(address(to), other.address(from), static_cast<size_t>(run) * element_size_);
    from += run;
    to += run;
    n -= run;
  }
}

void CombStorageSV::backward_copy(uint32_t from, uint32_t to, uint32_t n) {
  assert(static_cast<uint64_t>(std::max(from, to)) + n <= capacity_);
  // Walk from the last element down, one run per tooth segment.
  while (n > 0) {
    const uint32_t last_from = from + n - 1;
    const uint32_t last_to = to + n - 1;
    const uint32_t run = std::min({n, (last_from & mask_) + 1, (last_to & mask_) + 1});
    std::memmove(address(last_to - run + 1), address(last_from - run + 1),
                 static_cast<size_t>(run) * element_size_);
    n -= run;
  }
}

bool CombStorageSV::copy(const CombStorageSV& other) {
  if (&other == this) return true;
  if (other.tooth_size_ != tooth_size_ || other.element_size_ != element_size_) {
    empty();
    element_size_ = other.element_size_;
    take_geometry(other);
  }
  if (!grow(other.count_)) return false;
  count_ = other.count_;
  for (uint32_t k = 0; static_cast<uint64_t>(k) << shift_ < count_; ++k) {
    const uint32_t run = std::min(tooth_size_, count_ - (k << shift_));
    std::memcpy(table_[k], other.table_[k], static_cast<size_t>(run) * element_size_);
  }
  return true;
}

void CombStorageSV::move_from(CombStorageSV& other) {
  if (&other == this) return;
  free_all_teeth();
  release_table();
  take_over(other);
  element_size_ = other.element_size_;
}

void CombStorageSV::empty() {
  free_all_teeth();
  count_ = 0;
  capacity_ = 0;
}

void CombStorageSV::minimize() {
  const uint64_t keep = teeth_for(count_);
  free_teeth_from(static_cast<uint32_t>(keep), [](void* tooth) { f_free(tooth); });
}
