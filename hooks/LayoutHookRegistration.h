// Installs the layout hooks in the engine's extension registry: the font
// hook under "FontHelper" and the render hook under "RenderHelper". A name
// that already has a provider keeps it (the registry's rule).
#pragma once

namespace WebCore {

// True when both providers were registered by this call.
bool registerLayoutHooks();

}  // namespace WebCore
