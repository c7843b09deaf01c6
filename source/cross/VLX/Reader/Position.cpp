/*
 * A value type that keeps its state in a heap-allocated PositionData, which it alone owns.
 * Comparison and serialization are forwarded to that object, so ordering and formats are decided
 * there.
 */
#include "VLX/Reader/Position.h"

#include "VLX/ReaderInternal/PositionData.h"

namespace VLX {
namespace Reader {

using ReaderInternal::PositionData;

Position::Position() : data_(new PositionData()) {}

// Copies the data, not the pointer; sharing it would make both destructors delete the same object.
Position::Position(const Position& other) : data_(new PositionData(*other.data_)) {}

Position& Position::operator=(const Position& other) {
  // Assigns into the existing PositionData, so data_ keeps its address and nothing is allocated
  // here.
  if (this != &other) *data_ = *other.data_;
  return *this;
}

Position::~Position() {
  // Needs the full PositionData definition, included above, for its destructor to run.
  delete data_;
}

bool Position::operator==(const Position& other) const {
  return *data_ == *other.data_;
}
bool Position::operator!=(const Position& other) const {
  return *data_ != *other.data_;
}
bool Position::operator<(const Position& other) const {
  return *data_ < *other.data_;
}
bool Position::operator<=(const Position& other) const {
  return *data_ <= *other.data_;
}
bool Position::operator>(const Position& other) const {
  return *data_ > *other.data_;
}
bool Position::operator>=(const Position& other) const {
  return *data_ >= *other.data_;
}

ZTM::Foundation::IBuffer* Position::serializeToBuffer() const {
  return data_->serializeToBuffer();
}

bool Position::deserializeFromBuffer(const ZTM::Foundation::IBuffer& buffer) {
  return data_->deserializeFromBuffer(buffer);
}

char* Position::serializeToString() const {
  return data_->serializeToString();
}

bool Position::deserializeFromString(const char* text) {
  return data_->deserializeFromString(text);
}

}  // namespace Reader
}  // namespace VLX
