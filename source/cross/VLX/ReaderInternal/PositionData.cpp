/*
 * Moves and converts a 64-bit id: stepping, an eight-byte binary form and a decimal text form.
 * Both readers replace the id even on failure, setting it to -1, so the earlier value is lost.
 */
#include "VLX/ReaderInternal/PositionData.h"

#include <cstdint>
#include <new>

#include "ZTM/Foundation/Buffer.h"
#include "ZTM/Foundation/UString.h"
#include "ZTM/FoundationInternal/Endianness.h"
#include "ZTM/FoundationInternal/StringConversion.h"
#include "ZTM/FoundationInternal/StringUtilsInternal.h"

namespace VLX {
namespace ReaderInternal {

using ZTM::Foundation::Buffer;
using ZTM::Foundation::IBuffer;

PositionData& PositionData::operator++() {
  // The step is taken unsigned because signed overflow is undefined in C++. From -1 it gives 0.
  id_ = static_cast<long long>(static_cast<uint64_t>(id_) + 1);
  return *this;
}

PositionData& PositionData::operator--() {
  id_ = static_cast<long long>(static_cast<uint64_t>(id_) - 1);
  return *this;
}

PositionData PositionData::operator++(int) {
  PositionData before = *this;
  ++*this;
  return before;
}

PositionData PositionData::operator--(int) {
  PositionData before = *this;
  --*this;
  return before;
}

// The caller owns the result, which is null when either allocation fails.
IBuffer* PositionData::serializeToBuffer() const {
  auto* bytes = new (std::nothrow) unsigned char[8];
  if (!bytes) return nullptr;
  ZTM::FoundationInternal::Endianness::storeLUnaligned64(bytes, id_);
  auto* buffer = new (std::nothrow) Buffer();
  if (!buffer) {
    // No buffer exists yet to hand the bytes to, so they are freed here.
    delete[] bytes;
    return nullptr;
  }
  buffer->attach(bytes, 8);
  return buffer;
}

bool PositionData::deserializeFromBuffer(const IBuffer& buffer) {
  const unsigned char* bytes = buffer.getData();
  const unsigned long length = buffer.getLength();
  if (length == 0 || !bytes) {
    id_ = -1;
    return false;
  }
  uint64_t value = 0;
  // The lowest byte comes first: 02 01 reads as 2 + 256 = 258. Shorter input leaves the high bytes
  // zero. From the ninth byte the shift starts again at 0, so longer input is added in, with
  // carries.
  for (unsigned long i = 0; i < length; ++i) value += uint64_t{bytes[i]} << (8 * (i % 8));
  id_ = static_cast<long long>(value);
  return true;
}

char* PositionData::serializeToString() const {
  ZTM::Foundation::UString text;
  ZTM::FoundationInternal::int64ToUString(id_, text);
  return ZTM::FoundationInternal::strDuplicate(text.getData());
}

bool PositionData::deserializeFromString(const char* text) {
  long long value = 0;
  if (!ZTM::FoundationInternal::utfCharToInt64(text, value)) {
    id_ = -1;
    return false;
  }
  id_ = value;
  return true;
}

}  // namespace ReaderInternal
}  // namespace VLX
