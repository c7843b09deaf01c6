// Fixed-width little-endian fields on standard streams, for the records
// and files the reader writes with streams (settings records, page-index
// files). Readers answer false, and leave the value untouched, when the
// stream cannot give the whole field.
#pragma once

#include <istream>
#include <ostream>

#include "ZTM/FoundationInternal/Endianness.h"

namespace VLX {
namespace ReaderInternal {

inline void putU8(std::ostream& out, unsigned value) {
  out.put(static_cast<char>(value & 0xFF));
}

inline void putU32(std::ostream& out, unsigned value) {
  unsigned char bytes[4];
  ZTM::FoundationInternal::Endianness::storeLUnaligned32(bytes, value);
  out.write(reinterpret_cast<const char*>(bytes), 4);
}

inline void putI64(std::ostream& out, long long value) {
  unsigned char bytes[8];
  ZTM::FoundationInternal::Endianness::storeLUnaligned64(bytes, value);
  out.write(reinterpret_cast<const char*>(bytes), 8);
}

inline void putF32(std::ostream& out, float value) {
  unsigned int bits;
  ZTM::FoundationInternal::Endianness::storeFloat(&bits, value);
  out.write(reinterpret_cast<const char*>(&bits), 4);
}

inline bool getU8(std::istream& in, unsigned char& value) {
  const int c = in.get();
  if (!in) return false;
  value = static_cast<unsigned char>(c);
  return true;
}

inline bool getU32(std::istream& in, unsigned int& value) {
  unsigned char bytes[4];
  if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
  value = ZTM::FoundationInternal::Endianness::getLUnaligned32(bytes);
  return true;
}

inline bool getI64(std::istream& in, long long& value) {
  unsigned char bytes[8];
  if (!in.read(reinterpret_cast<char*>(bytes), 8)) return false;
  value = ZTM::FoundationInternal::Endianness::getLUnaligned64(bytes);
  return true;
}

inline bool getF32(std::istream& in, float& value) {
  unsigned int bits;
  if (!in.read(reinterpret_cast<char*>(&bits), 4)) return false;
  value = ZTM::FoundationInternal::Endianness::getFloat(&bits);
  return true;
}

}  // namespace ReaderInternal
}  // namespace VLX
