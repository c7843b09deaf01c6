#include "ZTM/Foundation/Serializer.h"

#include <cstring>
#include <new>

#include "ZTM/FoundationInternal/Endianness.h"

namespace ZTM {
namespace Foundation {

using FoundationInternal::Endianness;

namespace {

// Room for n bytes at `position`: the vector grows by n, and further when
// `position` lies beyond its old end.
unsigned char* reserve(ByteVector& bytes, unsigned int position, size_t n) {
  size_t size = bytes.size() + n;
  if (size < static_cast<size_t>(position) + n) size = static_cast<size_t>(position) + n;
  bytes.resize(size);
  return bytes.data() + position;
}

// Whether n bytes remain at `position`; if not, `position` goes to the end.
bool available(const ByteVector& bytes, unsigned int& position, size_t n) {
  if (position <= bytes.size() && bytes.size() - position >= n) return true;
  position = static_cast<unsigned int>(bytes.size());
  return false;
}

bool serializeText(char*& value, ByteVector& bytes, unsigned int& position, bool write) {
  if (write) {
    const size_t n = value ? std::strlen(value) : 0;
    unsigned int length = static_cast<unsigned int>(n);
    serializeUInt32(length, bytes, position, true);
    serializeBytes(value, n, bytes, position);
    return true;
  }
  unsigned int start = position;
  const unsigned char* data = nullptr;
  unsigned long n = 0;
  if (!readLengthPrefixed(data, n, bytes, position)) return false;
  char* text = new (std::nothrow) char[n + 1];
  if (!text) {
    position = start;
    return false;
  }
  if (n > 0) std::memcpy(text, data, n);
  text[n] = 0;
  delete[] value;
  value = text;
  return true;
}

}  // namespace

void serializeBytes(const void* data, unsigned long n, ByteVector& bytes, unsigned int& position) {
  if (n == 0) return;
  std::memcpy(reserve(bytes, position, n), data, n);
  position += static_cast<unsigned int>(n);
}

bool readLengthPrefixed(const unsigned char*& data, unsigned long& n, const ByteVector& bytes,
                        unsigned int& position) {
  unsigned int at = position;
  if (!available(bytes, at, 4)) {
    position = at;
    return false;
  }
  const unsigned int length = Endianness::getLUnaligned32(bytes.data() + at);
  at += 4;
  if (!available(bytes, at, length)) {
    position = at;
    return false;
  }
  data = bytes.data() + at;
  n = length;
  position = at + length;
  return true;
}

bool serializeUInt32(unsigned int& value, ByteVector& bytes, unsigned int& position, bool write) {
  if (write) {
    Endianness::storeLUnaligned32(reserve(bytes, position, 4), value);
  } else {
    if (!available(bytes, position, 4)) return false;
    value = Endianness::getLUnaligned32(bytes.data() + position);
  }
  position += 4;
  return true;
}

bool serializeInt32(int& value, ByteVector& bytes, unsigned int& position, bool write) {
  unsigned int bits = static_cast<unsigned int>(value);
  if (!serializeUInt32(bits, bytes, position, write)) return false;
  value = static_cast<int>(bits);
  return true;
}

bool serializeInt64(long long& value, ByteVector& bytes, unsigned int& position, bool write) {
  if (write) {
    Endianness::storeLUnaligned64(reserve(bytes, position, 8), value);
  } else {
    if (!available(bytes, position, 8)) return false;
    value = Endianness::getLUnaligned64(bytes.data() + position);
  }
  position += 8;
  return true;
}

bool serializeBool(bool& value, ByteVector& bytes, unsigned int& position, bool write) {
  if (write) {
    *reserve(bytes, position, 1) = value ? 1 : 0;
  } else {
    if (!available(bytes, position, 1)) return false;
    value = bytes[position] != 0;
  }
  position += 1;
  return true;
}

bool serializeUString(UString& value, ByteVector& bytes, unsigned int& position, bool write) {
  if (write) {
    unsigned int length = static_cast<unsigned int>(value.getLength());
    serializeUInt32(length, bytes, position, true);
    serializeBytes(value.getData(), length, bytes, position);
    return true;
  }
  const unsigned char* data = nullptr;
  unsigned long n = 0;
  if (!readLengthPrefixed(data, n, bytes, position)) return false;
  value.copyFrom(reinterpret_cast<const char*>(data), n);
  return true;
}

bool serializeCString(char*& value, ByteVector& bytes, unsigned int& position, bool write) {
  return serializeText(value, bytes, position, write);
}

bool serializeUtfChar(char*& value, ByteVector& bytes, unsigned int& position, bool write) {
  return serializeText(value, bytes, position, write);
}

}  // namespace Foundation
}  // namespace ZTM
