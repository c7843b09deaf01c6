// Positions as they cross the previewer's interface: 32-bit signed
// integers, the low 32 bits going out, sign-extended coming in.
#pragma once

#include <cstdint>

#include "VLX/Reader/Position.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"

namespace previewer {

inline int positionToInt(const VLX::Reader::Position& position) {
  return static_cast<int>(static_cast<uint32_t>(position.getData().getInt64()));
}

inline int lowBits(long long id) {
  return static_cast<int>(static_cast<uint32_t>(id));
}

inline VLX::Reader::Position positionFromInt(int position) {
  return VLX::ReaderInternal::PositionUtils::createPosition(static_cast<long long>(position));
}

}  // namespace previewer
