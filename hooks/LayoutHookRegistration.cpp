/*
 * Hands the engine's extension registry one provider for each of the three layout hooks and
 * reports whether all were accepted.
 */
#include "hooks/LayoutHookRegistration.h"

#include "hooks/DocumentHelperImpl.h"
#include "hooks/FontHelperImpl.h"
#include "hooks/RenderHelperImpl.h"
#include "platform/webengine/WebKitExtension.h"

namespace WebCore {

bool registerLayoutHooks() {
  WebKitExtensionRegistry* registry = WebKitExtensionRegistry::Instance();
  const bool font = registry->RegisterExtensionProvider(
      WebKitExtensionProvider<FontHelper, FontHelperImpl>::Instance(), "FontHelper");
  const bool render = registry->RegisterExtensionProvider(
      WebKitExtensionProvider<RenderHelper, RenderHelperImpl>::Instance(), "RenderHelper");
  const bool document = registry->RegisterExtensionProvider(
      WebKitExtensionProvider<DocumentHelper, DocumentHelperImpl>::Instance(), "DocumentHelper");
  // All three registrations have run by this point; joining the calls themselves with && would
  // skip the later ones after a refusal.
  return font && render && document;
}

}  // namespace WebCore
