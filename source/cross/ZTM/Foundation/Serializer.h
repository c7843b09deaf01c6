// Values packed into a byte vector at a running position, and read back
// from the same vector and position.
//
// Every function has the form (value, bytes, position, write):
// - write: grows `bytes` by the item's size, stores the item at `position`
//   and advances `position` past it. Writers keep `position` equal to the
//   vector's size, so that items follow each other.
// - read: reads the item at `position` and advances `position` past it.
//   Reading is bounded by the vector: an item that ends before its fields
//   is refused with false, the value is left untouched and `position` is
//   set to the vector's end (so that every later read fails too). Nothing
//   is read past the vector.
//
// Forms: integers little-endian (u32, i32, i64), booleans one byte (0 or
// 1; any other byte reads as true), texts a u32 byte length n and n bytes
// of UTF-8 without a terminator.
#pragma once

#include <vector>

#include "ZTM/Foundation/UString.h"

namespace ZTM {
namespace Foundation {

using ByteVector = std::vector<unsigned char>;

// A UString: read back with copyFrom(bytes, n).
bool serializeUString(UString& value, ByteVector& bytes, unsigned int& position, bool write);
// A C text owned by the caller (a null text is written as length 0). When
// read, the old array is freed with delete[] and a new terminated one of
// n + 1 bytes takes its place.
bool serializeCString(char*& value, ByteVector& bytes, unsigned int& position, bool write);
// A native (UTF-8) text owned by the caller: the same form and rules as
// serializeCString.
bool serializeUtfChar(char*& value, ByteVector& bytes, unsigned int& position, bool write);

bool serializeUInt32(unsigned int& value, ByteVector& bytes, unsigned int& position, bool write);
bool serializeInt32(int& value, ByteVector& bytes, unsigned int& position, bool write);
bool serializeInt64(long long& value, ByteVector& bytes, unsigned int& position, bool write);
bool serializeBool(bool& value, ByteVector& bytes, unsigned int& position, bool write);

// Writes n raw bytes (nothing when n is 0).
void serializeBytes(const void* data, unsigned long n, ByteVector& bytes, unsigned int& position);
// Reads a u32 length n and checks that n bytes follow; on success `data`
// points at them inside the vector and `position` is past them. On failure
// false, `data` and `n` untouched, `position` at the vector's end.
bool readLengthPrefixed(const unsigned char*& data, unsigned long& n, const ByteVector& bytes,
                        unsigned int& position);

}  // namespace Foundation
}  // namespace ZTM
