/*
 * Gives the setup call an empty body that touches no state.
 */
#include "platform/webengine/WebCoreSystemInterface.h"

namespace WebCore {

void InitWebCoreSystemInterface() {}

}  // namespace WebCore
