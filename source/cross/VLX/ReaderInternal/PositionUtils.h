// Making and offsetting positions.
#pragma once

#include "VLX/Reader/Position.h"

namespace VLX {
namespace ReaderInternal {

class PositionUtils {
 public:
  // A position holding `id`.
  static Reader::Position createPosition(long long id);
  // A position whose id is the given one plus `delta` (64-bit, wrapping; no
  // special case for the invalid position).
  static Reader::Position incrementPosition(const Reader::Position& position, long long delta);
};

}  // namespace ReaderInternal
}  // namespace VLX
