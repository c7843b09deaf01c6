// BookBytes: a bounds-checked view of the bytes of one record (pointer and
// size). Every field of a file format is read through it: a field that does
// not lie wholly inside the bytes is absent, never read.
//
// Numbers in book records are big-endian unless a caller says otherwise.
// Offsets and lengths are checked in 64 bits without adding them, so no
// value can wrap around.
//
// The view does not own the bytes; it is valid while they are.
#pragma once

#include <cstdint>
#include <cstring>

class BookBytes {
 public:
  BookBytes() = default;
  BookBytes(const uint8_t* data, uint32_t size) : data_(data), size_(data ? size : 0) {}

  const uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }

  // Whether [offset, offset + n) lies inside the bytes.
  bool has(uint64_t offset, uint64_t n) const { return n <= size_ && offset <= size_ - n; }

  // Big-endian numbers; fallback when the field is not inside the bytes.
  uint32_t u32(uint64_t offset, uint32_t fallback = 0) const {
    if (!has(offset, 4)) return fallback;
    const uint8_t* p = data_ + offset;
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
  }
  uint16_t u16(uint64_t offset, uint16_t fallback = 0) const {
    if (!has(offset, 2)) return fallback;
    return static_cast<uint16_t>(data_[offset] << 8 | data_[offset + 1]);
  }
  uint8_t u8(uint64_t offset, uint8_t fallback = 0) const {
    return has(offset, 1) ? data_[offset] : fallback;
  }
  // Bytes 2-3 of the 32-bit field at offset: a record number.
  uint16_t low16(uint64_t offset, uint16_t fallback = 0xFFFF) const {
    return has(offset, 4) ? u16(offset + 2) : fallback;
  }
  // Whether the n bytes of text stand at offset.
  bool matches(uint64_t offset, const char* text, uint32_t n) const {
    return has(offset, n) && std::memcmp(data_ + offset, text, n) == 0;
  }
  // The bytes at offset when n of them are inside, else null.
  const uint8_t* at(uint64_t offset, uint64_t n) const {
    return has(offset, n) ? data_ + offset : nullptr;
  }

  static void put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
  }
  static void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
  }
  // Unchecked reads at a pointer the caller has checked against its bytes.
  static uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
  }
  static uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
  // Little-endian, for the few tables and records stored in that order.
  static uint32_t get32le(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  static void put32le(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
  }
  // Either order, chosen by the caller.
  static uint32_t get32(const uint8_t* p, bool big_endian) {
    return big_endian ? get32(p) : get32le(p);
  }
  static void put32(uint8_t* p, uint32_t v, bool big_endian) {
    if (big_endian)
      put32(p, v);
    else
      put32le(p, v);
  }

 private:
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};
