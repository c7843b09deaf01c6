// An integer extent of the engine's coordinates (an offset between two
// points, as the layout hooks exchange them).
#pragma once

namespace WebCore {

struct IntSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const IntSize&, const IntSize&) = default;
};

}  // namespace WebCore
