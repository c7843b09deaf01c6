// An integer point of the engine's coordinates (and of byte locations:
// x start, y end).
#pragma once

namespace WebCore {

struct IntPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

}  // namespace WebCore
