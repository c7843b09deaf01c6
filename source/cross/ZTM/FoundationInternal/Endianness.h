// Loads and stores of fixed-width integers in a fixed byte order, whatever
// the host's. Every address may be unaligned: the bytes are copied, never
// read through the typed pointer.
#pragma once

namespace ZTM {
namespace FoundationInternal {

class Endianness {
 public:
  static void storeLUnaligned64(long long* address, long long value);
  static long long getLUnaligned64(const long long* address);
  static long long getBUnaligned64(const long long* address);

  static void storeLUnaligned32(unsigned int* address, unsigned int value);
  static void storeLUnaligned32(int* address, int value);
  static unsigned int getLUnaligned32(const unsigned int* address);
  static int getLUnaligned32(const int* address);
  static unsigned int getBUnaligned32(const unsigned int* address);

  // The IEEE-754 single-precision bits, little-endian.
  static void storeFloat(unsigned int* address, float value);
  static float getFloat(const unsigned int* address);

  static void storeLUnaligned16(unsigned short* address, unsigned short value);
  static unsigned short getLUnaligned16(const unsigned short* address);
  static void storeBUnaligned16(unsigned short* address, unsigned short value);
  static unsigned short getBUnaligned16(const unsigned short* address);

  // The same over plain byte addresses, for readers of byte vectors.
  static void storeLUnaligned32(unsigned char* address, unsigned int value) {
    storeLUnaligned32(static_cast<unsigned int*>(static_cast<void*>(address)), value);
  }
  static unsigned int getLUnaligned32(const unsigned char* address) {
    return getLUnaligned32(static_cast<const unsigned int*>(static_cast<const void*>(address)));
  }
  static void storeLUnaligned64(unsigned char* address, long long value) {
    storeLUnaligned64(static_cast<long long*>(static_cast<void*>(address)), value);
  }
  static long long getLUnaligned64(const unsigned char* address) {
    return getLUnaligned64(static_cast<const long long*>(static_cast<const void*>(address)));
  }
};

}  // namespace FoundationInternal
}  // namespace ZTM
