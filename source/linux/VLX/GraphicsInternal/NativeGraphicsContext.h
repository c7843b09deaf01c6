// The platform's drawing context handle: a cairo context (see
// platform/graphics/Graphics.h). The framework passes it through without
// looking inside.
#pragma once

#include "platform/graphics/Graphics.h"

namespace VLX {
namespace Graphics {

using NativeGraphicsContext = platform::graphics::Context;

}  // namespace Graphics
}  // namespace VLX
