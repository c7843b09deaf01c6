// CrcComputer: table-driven CRC-32 with the reflected polynomial
// 0xEDB88320 (IEEE 802.3, zlib), used for checksums and for deriving
// file names.
//
// The step for each byte x is crc = (crc >> 8) ^ table[(crc ^ x) & 0xFF].
// Unlike zlib's crc32 there is no inversion before or after: the checksum
// of "abc" from 0 is 0xCA6598D0, and zlib's value of some bytes is
// ~crc32(0xFFFFFFFF, bytes, n).
//
// Ownership: the object owns its 256-entry table (f_alloc).
// Failure: the table may be missing when memory ran out; then
// compute_checksum_num32 reports false, and crc32 computes bit by bit.
// Thread safety: once the table is built the object may be shared
// read-only between threads.
#pragma once

#include <cstdint>

class CrcComputer {
 public:
  // Allocates and fills the table; without memory the table is null.
  CrcComputer();
  ~CrcComputer();
  CrcComputer(const CrcComputer&) = delete;
  CrcComputer& operator=(const CrcComputer&) = delete;

  // Allocates the table when there is none and fills it. False when out
  // of memory.
  [[nodiscard]] bool initialize();
  // Refills an allocated table; nothing without one.
  void make_crc_table();
  bool has_table() const { return table_ != nullptr; }

  // CRC of n bytes from initial value 0, no final inversion, into crc.
  // False, crc untouched, when the object has no table.
  [[nodiscard]] bool compute_checksum_num32(const unsigned char* data, uint32_t n,
                                            uint32_t& crc) const;
  // Continues crc over n more bytes with the same step (n = 0 returns crc).
  uint32_t crc32(uint32_t crc, const unsigned char* data, uint32_t n) const;

 private:
  uint32_t* table_ = nullptr;
};
