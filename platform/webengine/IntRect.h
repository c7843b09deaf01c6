// An integer rectangle of the engine's coordinates (origin top left).
#pragma once

namespace WebCore {

struct IntRect {
  int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace WebCore
