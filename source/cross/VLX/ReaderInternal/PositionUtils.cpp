/*
 * Builds positions from raw ids, and offsets them by way of the same builder.
 */
#include "VLX/ReaderInternal/PositionUtils.h"

#include <cstdint>

#include "VLX/ReaderInternal/PositionData.h"

namespace VLX {
namespace ReaderInternal {

using Reader::Position;

Position PositionUtils::createPosition(long long id) {
  Position position;
  position.getData().setInt64(id);
  return position;
}

Position PositionUtils::incrementPosition(const Position& position, long long delta) {
  // Added unsigned so that overflow wraps instead of being undefined: -1 plus 5 gives 4.
  const uint64_t sum =
      static_cast<uint64_t>(position.getData().getInt64()) + static_cast<uint64_t>(delta);
  return createPosition(static_cast<long long>(sum));
}

}  // namespace ReaderInternal
}  // namespace VLX
