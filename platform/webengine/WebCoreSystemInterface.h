// The engine's platform interface. Our engine reaches its platform services
// (fonts, images, drawing) through the libraries it links, so there is
// nothing to set up: the call is kept because hosts make it before building
// a page, and may make it any number of times.
#pragma once

namespace WebCore {

void InitWebCoreSystemInterface();

}  // namespace WebCore
