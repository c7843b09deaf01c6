// The id behind a Position: a signed 64-bit number, -1 by default (no
// position). Arithmetic wraps in 64 bits.
#pragma once

#include "ZTM/Foundation/IBuffer.h"

namespace VLX {
namespace ReaderInternal {

class PositionData {
 public:
  PositionData() : id_(-1) {}
  explicit PositionData(long long id) : id_(id) {}

  long long getInt64() const { return id_; }
  void setInt64(long long id) { id_ = id; }

  bool operator==(const PositionData& o) const { return id_ == o.id_; }
  bool operator!=(const PositionData& o) const { return id_ != o.id_; }
  bool operator<(const PositionData& o) const { return id_ < o.id_; }
  bool operator<=(const PositionData& o) const { return id_ <= o.id_; }
  bool operator>(const PositionData& o) const { return id_ > o.id_; }
  bool operator>=(const PositionData& o) const { return id_ >= o.id_; }

  PositionData& operator++();
  PositionData& operator--();
  PositionData operator++(int);
  PositionData operator--(int);

  // The work behind the Position operations of the same names.
  ZTM::Foundation::IBuffer* serializeToBuffer() const;
  bool deserializeFromBuffer(const ZTM::Foundation::IBuffer& buffer);
  char* serializeToString() const;
  bool deserializeFromString(const char* text);

 private:
  long long id_;
};

}  // namespace ReaderInternal
}  // namespace VLX
