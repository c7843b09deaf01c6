#include "Foundation/CrcComputer.h"

#include "Foundation/Memory.h"

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

// One byte's worth of the reflected shift register.
uint32_t shift_byte(uint32_t value) {
  for (int k = 0; k < 8; ++k) value = (value >> 1) ^ ((value & 1) ? kPolynomial : 0);
  return value;
}

}  // namespace

CrcComputer::CrcComputer() {
  (void)initialize();  // without memory the table stays null; crc32 then works bit by bit
}

CrcComputer::~CrcComputer() {
  f_free(table_);
}

bool CrcComputer::initialize() {
  if (!table_) table_ = static_cast<uint32_t*>(f_alloc(256 * sizeof(uint32_t)));
  if (!table_) return false;
  make_crc_table();
  return true;
}

void CrcComputer::make_crc_table() {
  if (!table_) return;
  for (uint32_t i = 0; i < 256; ++i) table_[i] = shift_byte(i);
}

bool CrcComputer::compute_checksum_num32(const unsigned char* data, uint32_t n,
                                         uint32_t& crc) const {
  if (!table_) return false;
  crc = crc32(0, data, n);
  return true;
}

uint32_t CrcComputer::crc32(uint32_t crc, const unsigned char* data, uint32_t n) const {
  if (!table_) {
    for (uint32_t i = 0; i < n; ++i) crc = (crc >> 8) ^ shift_byte((crc ^ data[i]) & 0xFF);
    return crc;
  }
  for (uint32_t i = 0; i < n; ++i) crc = (crc >> 8) ^ table_[(crc ^ data[i]) & 0xFF];
  return crc;
}
