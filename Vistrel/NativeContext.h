// The drawing context callers hand the viewer library: a cairo context
// (the rendering framework's native context), named without cairo.
#pragma once

struct _cairo;

namespace VLX {
namespace Graphics {
using NativeGraphicsContext = _cairo*;
}  // namespace Graphics
}  // namespace VLX
