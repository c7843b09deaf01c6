// Storage, slices, byte reading and byte editing of StrDescriptor. The
// operations that read or write the bytes as UTF-8 text, and so need the
// Unicode framework, are in StrDescriptorText.cpp.
//
// Reference counting: a new reference is taken with a relaxed increment (the
// taker already holds one, so the block cannot vanish); a release decrements
// with acquire-release order, so the thread that frees the block sees every
// write made through other references. A sole owner (count 1, owns flag)
// writes in place; its acquire load of the count pairs with those releases.
#include "Foundation/StrDescriptor.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "Foundation/Memory.h"

namespace {

constexpr uint64_t kMaxLength = 0xFFFFFFFFu;

// A new block record with reference count 1 and no bytes; null when memory
// runs out.
DescriptorBlock* new_block_record() {
  void* raw = f_alloc(sizeof(DescriptorBlock));
  return raw ? new (raw) DescriptorBlock() : nullptr;
}

// A new owned block of exactly n bytes (n > 0); null when memory runs out.
DescriptorBlock* new_owned_block(uint32_t n) {
  unsigned char* bytes = static_cast<unsigned char*>(f_alloc(n));
  if (!bytes) return nullptr;
  DescriptorBlock* block = new_block_record();
  if (!block) {
    f_free(bytes);
    return nullptr;
  }
  block->owns = 1;
  block->data = bytes;
  block->capacity = n;
  return block;
}

void destroy_block(DescriptorBlock* block) {
  if (block->owns) f_free(block->data);
  block->~DescriptorBlock();
  f_free(block);
}

inline uint32_t min_u32(uint32_t a, uint32_t b) {
  return a < b ? a : b;
}

inline bool is_blank(unsigned char c) {
  return c == 9 || c == 10 || c == 13 || c == 32;
}

}  // namespace

// ---- Construction, assignment, release ----------------------------------------

StrDescriptor::StrDescriptor(const StrDescriptor& other)
    : offset_(other.offset_), length_(other.length_), block_(other.block_) {
  if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
}

StrDescriptor& StrDescriptor::operator=(const StrDescriptor& other) {
  if (this == &other) return *this;
  // Take the new reference before dropping the old one: both may be the
  // same block.
  if (other.block_) other.block_->references.fetch_add(1, std::memory_order_relaxed);
  release();
  offset_ = other.offset_;
  length_ = other.length_;
  block_ = other.block_;
  return *this;
}

StrDescriptor::StrDescriptor(StrDescriptor&& other) noexcept
    : offset_(other.offset_), length_(other.length_), block_(other.block_) {
  other.block_ = nullptr;
  other.length_ = 0;
}

StrDescriptor& StrDescriptor::operator=(StrDescriptor&& other) noexcept {
  if (this == &other) return *this;
  release();
  offset_ = other.offset_;
  length_ = other.length_;
  block_ = other.block_;
  other.block_ = nullptr;
  other.length_ = 0;
  return *this;
}

StrDescriptor::StrDescriptor(const unsigned char* text) : StrDescriptor(text, get_length(text)) {}

StrDescriptor::StrDescriptor(const unsigned char* bytes, uint32_t n) {
  if (n == 0 || !bytes) return;
  block_ = new_owned_block(n);
  if (!block_) return;
  std::memcpy(block_->data, bytes, n);
  length_ = n;
}

StrDescriptor::StrDescriptor(const char* bytes, uint32_t n)
    : StrDescriptor(reinterpret_cast<const unsigned char*>(bytes), n) {}

void StrDescriptor::release() {
  if (block_) {
    if (block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy_block(block_);
    block_ = nullptr;
  }
  length_ = 0;
}

uint32_t StrDescriptor::get_length(const unsigned char* text) {
  if (!text) return 0;
  uint32_t n = 0;
  while (text[n]) ++n;
  return n;
}

uint32_t StrDescriptor::get_length(const unsigned short* units) {
  if (!units) return 0;
  uint32_t n = 0;
  while (units[n]) ++n;
  return n;
}

int32_t StrDescriptor::get_reference_count() const {
  return block_ ? block_->references.load(std::memory_order_acquire) : 0;
}

uint32_t StrDescriptor::get_capacity() const {
  return block_ && block_->owns ? block_->capacity : 0;
}

bool StrDescriptor::is_sole_owner() const {
  return block_ && block_->owns && block_->references.load(std::memory_order_acquire) == 1;
}

// ---- Storage control -------------------------------------------------------------

bool StrDescriptor::reallocate_alone(uint32_t n) {
  DescriptorBlock* fresh = new_owned_block(n);
  if (!fresh) return false;
  uint32_t keep = min_u32(n, length_);
  if (keep) std::memcpy(fresh->data, get_data(), keep);
  release();
  block_ = fresh;
  offset_ = 0;
  length_ = keep;
  return true;
}

bool StrDescriptor::insure_allocatable(uint32_t n) {
  uint32_t size = n > length_ ? n : length_;
  if (is_sole_owner()) {
    if (uint64_t(offset_) + size <= block_->capacity) return true;
    unsigned char* bytes = static_cast<unsigned char*>(f_alloc(size));
    if (!bytes) return false;
    if (length_) std::memcpy(bytes, block_->data + offset_, length_);
    f_free(block_->data);
    block_->data = bytes;
    block_->capacity = size;
    offset_ = 0;
    return true;
  }
  if (size == 0) return true;
  return reallocate_alone(size);
}

bool StrDescriptor::make_alone_or_empty() {
  if (insure_allocatable(0)) return true;
  release();
  return false;
}

bool StrDescriptor::attach(const unsigned char* bytes, uint32_t n) {
  release();
  if (!bytes || n == 0) return true;
  DescriptorBlock* block = new_block_record();
  if (!block) return false;
  block->owns = 0;
  // The bytes stay the caller's; they are only written after a copy.
  block->data = const_cast<unsigned char*>(bytes);
  block_ = block;
  offset_ = 0;
  length_ = n;
  return true;
}

bool StrDescriptor::get_range(unsigned char*& out, uint32_t pos, uint32_t n) {
  out = nullptr;
  if (n == 0) return true;
  uint64_t end = uint64_t(pos) + n;
  if (end > kMaxLength || !insure_allocatable(static_cast<uint32_t>(end))) return false;
  out = writable() + pos;
  if (length_ < end) length_ = static_cast<uint32_t>(end);
  return true;
}

bool StrDescriptor::get_range_fast(unsigned char*& out, uint32_t pos, uint32_t n) {
  uint64_t end = uint64_t(pos) + n;
  if (n == 0 || !is_sole_owner() || uint64_t(offset_) + end > block_->capacity)
    return get_range(out, pos, n);
  out = writable() + pos;
  if (length_ < end) length_ = static_cast<uint32_t>(end);
  return true;
}

bool StrDescriptor::aliases(const unsigned char* p, uint32_t n) const {
  if (!block_ || !p || n == 0) return false;
  uintptr_t start = reinterpret_cast<uintptr_t>(block_->data);
  uintptr_t extent = block_->owns ? block_->capacity : uint64_t(offset_) + length_;
  uintptr_t at = reinterpret_cast<uintptr_t>(p);
  return at >= start && at < start + extent;
}

// ---- Slices ------------------------------------------------------------------------

void StrDescriptor::mid_of(const StrDescriptor& other, uint32_t pos, uint32_t n) {
  uint32_t other_length = other.length_;
  if (pos > other_length) pos = other_length;
  n = min_u32(n, other_length - pos);
  if (n == 0) {
    release();
    return;
  }
  uint32_t offset = other.offset_ + pos;
  if (block_ != other.block_) {
    DescriptorBlock* block = other.block_;
    block->references.fetch_add(1, std::memory_order_relaxed);
    release();
    block_ = block;
  }
  offset_ = offset;
  length_ = n;
}

void StrDescriptor::mid_of(const StrDescriptor& other, uint32_t pos) {
  mid_of(other, pos, other.length_ - min_u32(pos, other.length_));
}

void StrDescriptor::right_of(const StrDescriptor& other, uint32_t n) {
  n = min_u32(n, other.length_);
  mid_of(other, other.length_ - n, n);
}

void StrDescriptor::slice_of(const StrDescriptor& other, uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  mid_of(other, a, b - a);
}

void StrDescriptor::trim(bool left, bool right) {
  const unsigned char* d = get_data();
  uint32_t start = 0, end = length_;
  if (left)
    while (start < end && is_blank(d[start])) ++start;
  if (right)
    while (end > start && is_blank(d[end - 1])) --end;
  if (start != 0 || end != length_) mid_of(*this, start, end - start);
}

// ---- Reading -------------------------------------------------------------------------

int StrDescriptor::compare(const unsigned char* bytes, uint32_t n, bool prefix) const {
  const unsigned char* mine = get_data();
  uint32_t common = min_u32(length_, n);
  if (common && mine != bytes) {
    int c = std::memcmp(mine, bytes, common);
    if (c) return c > 0 ? 1 : -1;
  }
  if (length_ < n) return -1;
  if (prefix) return 0;
  return length_ > n ? 1 : 0;
}

int StrDescriptor::compare(const StrDescriptor& other, bool prefix) const {
  return compare(other.get_data(), other.length_, prefix);
}

bool StrDescriptor::locate(unsigned char c, uint32_t& pos, uint32_t from, uint32_t to) const {
  uint32_t end = min_u32(to, length_);
  if (from >= end) return false;
  const unsigned char* d = get_data();
  const void* hit = std::memchr(d + from, c, end - from);
  if (!hit) return false;
  pos = static_cast<uint32_t>(static_cast<const unsigned char*>(hit) - d);
  return true;
}

uint32_t StrDescriptor::locate_or_end(unsigned char c, uint32_t from, uint32_t to) const {
  uint32_t pos = min_u32(to, length_);
  locate(c, pos, from, to);
  return pos;
}

uint32_t StrDescriptor::count_character(unsigned char c, uint32_t from, uint32_t to) const {
  uint32_t end = min_u32(to, length_);
  const unsigned char* d = get_data();
  uint32_t count = 0;
  for (uint32_t i = from; i < end; ++i) count += d[i] == c;
  return count;
}

uint32_t StrDescriptor::find_substring(const StrDescriptor& needle, uint32_t from) const {
  if (!block_ || !needle.block_) return 0;
  uint32_t n = needle.length_;
  if (from > length_ || n > length_ - from) return length_;
  if (n == 0) return from;
  const unsigned char* d = get_data();
  const unsigned char* pattern = needle.get_data();
  uint32_t last = length_ - n;  // last position where the needle fits
  for (uint32_t i = from; i <= last;) {
    const void* hit = std::memchr(d + i, pattern[0], last - i + 1);
    if (!hit) break;
    i = static_cast<uint32_t>(static_cast<const unsigned char*>(hit) - d);
    if (std::memcmp(d + i, pattern, n) == 0) return i;
    ++i;
  }
  return length_;
}

namespace {

// Digit value of a byte: 0-9, then 10-35 for letters of either case;
// 0xFFFFFFFF for any other byte, so that no base accepts it.
inline uint32_t digit_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 0xFFFFFFFFu;
}

// Reads bytes[0..n) as an unsigned number in base (n > 0, base > 0); false
// on a byte that is not a digit below base, or past 32 bits.
bool read_unsigned(const unsigned char* bytes, uint32_t n, uint32_t base, uint32_t& value) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t digit = digit_value(bytes[i]);
    if (digit >= base) return false;
    // v < 2^32 and base < 2^32, so this cannot wrap 64 bits.
    v = v * base + digit;
    if (v > kMaxLength) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

bool StrDescriptor::to_integer(uint32_t base, uint32_t& value) const {
  if (base == 0) return false;
  if (length_ == 0) {
    value = 0;
    return false;
  }
  return read_unsigned(get_data(), length_, base, value);
}

bool StrDescriptor::to_integer(uint32_t base, int& value) const {
  if (base == 0) return false;
  if (length_ == 0) {
    value = 0;
    return false;
  }
  const unsigned char* d = get_data();
  uint32_t start = 0;
  bool negative = false;
  if (d[0] == '-' || d[0] == '+') {
    negative = d[0] == '-';
    start = 1;
    while (start < length_ && is_blank(d[start])) ++start;
    if (start == length_) return false;
  }
  uint32_t magnitude;
  if (!read_unsigned(d + start, length_ - start, base, magnitude)) return false;
  if (magnitude >= 0x80000000u) return false;
  value = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
  return true;
}

bool StrDescriptor::store_to(unsigned char* out, uint32_t size, bool terminate) const {
  uint64_t needed = uint64_t(length_) + (terminate ? 1 : 0);
  bool fits = needed <= size;
  if (!fits && size == 0) return false;
  uint32_t n = fits ? length_ : (terminate ? size - 1 : size);
  if (n) std::memcpy(out, get_data(), n);
  if (terminate) out[n] = 0;
  return fits;
}

bool StrDescriptor::store_to(unsigned short* out, uint32_t size, bool terminate) const {
  uint64_t needed = uint64_t(length_) + (terminate ? 1 : 0);
  bool fits = needed <= size;
  if (!fits && size == 0) return false;
  uint32_t n = fits ? length_ : (terminate ? size - 1 : size);
  const unsigned char* d = get_data();
  for (uint32_t i = 0; i < n; ++i) out[i] = d[i];
  if (terminate) out[n] = 0;
  return fits;
}

FBuffer<char> StrDescriptor::copy_to_new_tchar(bool terminate) const {
  const std::size_t size = std::size_t(length_) + (terminate ? 1 : 0);
  FBuffer<char> out(static_cast<char*>(f_alloc(size)));
  if (!out) return out;
  if (length_) std::memcpy(out.get(), get_data(), length_);
  if (terminate) out[length_] = 0;
  return out;
}

// ---- Modifying --------------------------------------------------------------------------

bool StrDescriptor::concat(const unsigned char* bytes, uint32_t n) {
  if (n == 0) return true;
  if (uint64_t(length_) + n > kMaxLength) return false;
  // Appending bytes of our own block: hold a reference so that a copy (not
  // an in-place reallocation) is made and the source stays valid.
  StrDescriptor keep_alive;
  if (aliases(bytes, n)) keep_alive = *this;
  if (!insure_allocatable(length_ + n)) return false;
  std::memmove(writable() + length_, bytes, n);
  length_ += n;
  return true;
}

bool StrDescriptor::concat(const StrDescriptor& other) {
  return concat(other.get_data(), other.length_);
}

bool StrDescriptor::concat(const StrDescriptor& other, uint32_t pos, uint32_t n) {
  if (pos >= other.length_) return true;
  return concat(other.get_data() + pos, min_u32(n, other.length_ - pos));
}

bool StrDescriptor::concat(unsigned char c, uint32_t n) {
  if (n == 0) return true;
  if (uint64_t(length_) + n > kMaxLength || !insure_allocatable(length_ + n)) return false;
  std::memset(writable() + length_, c, n);
  length_ += n;
  return true;
}

bool StrDescriptor::append_growing(const unsigned char* bytes, uint32_t n) {
  if (n == 0) return true;
  uint64_t needed = uint64_t(length_) + n;
  if (needed > kMaxLength) return false;
  if (!is_sole_owner() || uint64_t(offset_) + needed > block_->capacity) {
    uint64_t grown = needed + needed / 2;
    if (grown > kMaxLength) grown = kMaxLength;
    if (!insure_allocatable(static_cast<uint32_t>(grown))) return false;
  }
  return concat(bytes, n);
}

bool StrDescriptor::insert(const unsigned char* bytes, uint32_t n, uint32_t pos) {
  if (n == 0) return true;
  if (uint64_t(length_) + n > kMaxLength) return false;
  if (pos > length_) pos = length_;
  StrDescriptor keep_alive;
  if (aliases(bytes, n)) keep_alive = *this;
  if (!insure_allocatable(length_ + n)) return false;
  unsigned char* d = writable();
  std::memmove(d + pos + n, d + pos, length_ - pos);
  std::memcpy(d + pos, bytes, n);
  length_ += n;
  return true;
}

bool StrDescriptor::remove(uint32_t pos, uint32_t n) {
  if (pos >= length_ || n == 0) return true;
  n = min_u32(n, length_ - pos);
  uint32_t tail = length_ - pos - n;
  if (tail == 0) {
    mid_of(*this, 0, pos);
    return true;
  }
  if (pos == 0) {
    mid_of(*this, n, tail);
    return true;
  }
  if (is_sole_owner()) {
    unsigned char* d = writable();
    std::memmove(d + pos, d + pos + n, tail);
    length_ -= n;
    return true;
  }
  DescriptorBlock* fresh = new_owned_block(length_ - n);
  if (!fresh) return false;
  const unsigned char* d = get_data();
  std::memcpy(fresh->data, d, pos);
  std::memcpy(fresh->data + pos, d + pos + n, tail);
  uint32_t new_length = length_ - n;
  release();
  block_ = fresh;
  offset_ = 0;
  length_ = new_length;
  return true;
}

bool StrDescriptor::remove_chars(unsigned char c) {
  uint32_t count = count_character(c, 0, kToEnd);
  if (count == 0) return true;
  uint32_t remaining = length_ - count;
  if (remaining == 0) {
    release();
    return true;
  }
  const unsigned char* src = get_data();
  if (is_sole_owner()) {
    unsigned char* dst = writable();
    uint32_t j = 0;
    for (uint32_t i = 0; i < length_; ++i)
      if (src[i] != c) dst[j++] = src[i];
    length_ = remaining;
    return true;
  }
  DescriptorBlock* fresh = new_owned_block(remaining);
  if (!fresh) return false;
  uint32_t j = 0;
  for (uint32_t i = 0; i < length_; ++i)
    if (src[i] != c) fresh->data[j++] = src[i];
  release();
  block_ = fresh;
  offset_ = 0;
  length_ = remaining;
  return true;
}

bool StrDescriptor::replace_chars(unsigned char from, unsigned char to, uint32_t n) {
  if (n == 0 || from == to) return true;
  uint32_t pos;
  if (!locate(from, pos, 0, kToEnd)) return true;
  if (!insure_allocatable(0)) return false;
  unsigned char* d = writable();
  for (uint32_t i = pos; i < length_ && n; ++i)
    if (d[i] == from) {
      d[i] = to;
      --n;
    }
  return true;
}

namespace {

// Writes value in base 2..36 (digits 0-9, A-Z) so that it ends just before
// end; returns the number of digits. 32 bytes always suffice.
uint32_t format_unsigned(uint32_t value, uint32_t base, unsigned char* end) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint32_t n = 0;
  do {
    *--end = static_cast<unsigned char>(kDigits[value % base]);
    ++n;
    value /= base;
  } while (value);
  return n;
}

}  // namespace

bool StrDescriptor::cat_num(uint32_t value, uint32_t base) {
  if (base < 2 || base > 36) return false;
  unsigned char text[32];
  uint32_t n = format_unsigned(value, base, text + sizeof text);
  return concat(text + sizeof text - n, n);
}

bool StrDescriptor::cat_signed_num(int value) {
  // The magnitude of the most negative value only fits unsigned.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  unsigned char text[33];
  uint32_t n = format_unsigned(magnitude, 10, text + sizeof text);
  if (value < 0) text[sizeof text - ++n] = '-';
  return concat(text + sizeof text - n, n);
}

bool StrDescriptor::md5_cat_num(uint32_t value) {
  if (value > 255) return false;
  static const char kHex[] = "0123456789ABCDEF";
  const unsigned char digits[2] = {static_cast<unsigned char>(kHex[value >> 4]),
                                   static_cast<unsigned char>(kHex[value & 15])};
  return concat(digits, 2);
}
