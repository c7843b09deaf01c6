// A place in a book's content, named by a signed 64-bit position id.
//
// What the id counts is up to the kind of book that made it; the framework
// only creates, copies, compares, offsets and serialises positions. The id
// -1 stands for no position (kInvalidPositionId) and sorts before every
// valid id. Each Position owns its own PositionData: copies never share.
//
// Byte form: 8 bytes, the id in two's complement, least significant byte
// first. Text form: the id in decimal ("-1", "0", "1234").
#pragma once

#include "ZTM/Foundation/IBuffer.h"

namespace VLX {
namespace ReaderInternal {
class PositionData;
}

namespace Reader {

class Position {
 public:
  Position();
  Position(const Position& other);
  Position& operator=(const Position& other);
  ~Position();

  ReaderInternal::PositionData& getData() { return *data_; }
  const ReaderInternal::PositionData& getData() const { return *data_; }

  bool operator==(const Position& other) const;
  bool operator!=(const Position& other) const;
  bool operator<(const Position& other) const;
  bool operator<=(const Position& other) const;
  bool operator>(const Position& other) const;
  bool operator>=(const Position& other) const;

  // A new buffer holding the byte form; the caller deletes it. Null only
  // when no memory is left.
  ZTM::Foundation::IBuffer* serializeToBuffer() const;
  // Reads the byte form: the bytes, least significant first, are added
  // together shifted by 8 × (index mod 8) bits, so 1 to 8 bytes read as a
  // zero-extended number. False and id -1 for an empty buffer.
  bool deserializeFromBuffer(const ZTM::Foundation::IBuffer& buffer);
  // A new NUL-terminated text holding the decimal form; the caller frees
  // it with delete[]. Null only when no memory is left.
  char* serializeToString() const;
  // Reads the decimal form (leading white space and one sign allowed; the
  // whole text must be a number in the 64-bit range). False and id -1
  // otherwise, and for null.
  bool deserializeFromString(const char* text);

 private:
  ReaderInternal::PositionData* data_;
};

// The position that stands for none (id -1). One constant for the whole
// program; compare against it by value, never by address.
inline const Position kInvalidPositionId;

}  // namespace Reader
}  // namespace VLX
