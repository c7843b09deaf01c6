// Installs the layout hooks in the engine's extension registry: the font
// hook under "FontHelper", the render hook under "RenderHelper" and the
// document hook under "DocumentHelper". A name
// that already has a provider keeps it (the registry's rule).
#pragma once

namespace WebCore {

// True when all three providers were registered by this call.
bool registerLayoutHooks();

}  // namespace WebCore
