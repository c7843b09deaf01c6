#include "ZTM/FoundationInternal/Endianness.h"

#include <cstdint>
#include <cstring>

namespace ZTM {
namespace FoundationInternal {

namespace {

// Value from `width` bytes, least significant first (or most significant
// first with bigEndian).
uint64_t load(const void* address, int width, bool bigEndian) {
  unsigned char bytes[8];
  std::memcpy(bytes, address, static_cast<size_t>(width));
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) {
    const int index = bigEndian ? i : width - 1 - i;
    value = (value << 8) | bytes[index];
  }
  return value;
}

void store(void* address, uint64_t value, int width, bool bigEndian) {
  unsigned char bytes[8];
  for (int i = 0; i < width; ++i) {
    const int index = bigEndian ? width - 1 - i : i;
    bytes[index] = static_cast<unsigned char>(value >> (8 * i));
  }
  std::memcpy(address, bytes, static_cast<size_t>(width));
}

}  // namespace

void Endianness::storeLUnaligned64(long long* address, long long value) {
  store(address, static_cast<uint64_t>(value), 8, false);
}
long long Endianness::getLUnaligned64(const long long* address) {
  return static_cast<long long>(load(address, 8, false));
}
long long Endianness::getBUnaligned64(const long long* address) {
  return static_cast<long long>(load(address, 8, true));
}

void Endianness::storeLUnaligned32(unsigned int* address, unsigned int value) {
  store(address, value, 4, false);
}
void Endianness::storeLUnaligned32(int* address, int value) {
  store(address, static_cast<uint32_t>(value), 4, false);
}
unsigned int Endianness::getLUnaligned32(const unsigned int* address) {
  return static_cast<unsigned int>(load(address, 4, false));
}
int Endianness::getLUnaligned32(const int* address) {
  return static_cast<int>(static_cast<uint32_t>(load(address, 4, false)));
}
unsigned int Endianness::getBUnaligned32(const unsigned int* address) {
  return static_cast<unsigned int>(load(address, 4, true));
}

void Endianness::storeFloat(unsigned int* address, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  store(address, bits, 4, false);
}
float Endianness::getFloat(const unsigned int* address) {
  const auto bits = static_cast<uint32_t>(load(address, 4, false));
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

void Endianness::storeLUnaligned16(unsigned short* address, unsigned short value) {
  store(address, value, 2, false);
}
unsigned short Endianness::getLUnaligned16(const unsigned short* address) {
  return static_cast<unsigned short>(load(address, 2, false));
}
void Endianness::storeBUnaligned16(unsigned short* address, unsigned short value) {
  store(address, value, 2, true);
}
unsigned short Endianness::getBUnaligned16(const unsigned short* address) {
  return static_cast<unsigned short>(load(address, 2, true));
}

}  // namespace FoundationInternal
}  // namespace ZTM
