#include "Vistrel/WebCoreInit.h"

#include "Vistrel/DocumentHelperImplVLX.h"
#include "Vistrel/ResourceProviderRegistry.h"
#include "hooks/FontHelperImpl.h"
#include "hooks/RenderHelperImpl.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/ResourceHandle.h"
#include "platform/webengine/ScriptController.h"
#include "platform/webengine/WebKitExtension.h"

namespace {

using DocumentHookProvider =
    WebCore::WebKitExtensionProvider<WebCore::DocumentHelper, WebCore::DocumentHelperImplVLX>;
using RenderHookProvider =
    WebCore::WebKitExtensionProvider<WebCore::RenderHelper, WebCore::RenderHelperImpl>;
using FontHookProvider =
    WebCore::WebKitExtensionProvider<WebCore::FontHelper, WebCore::FontHelperImpl>;

}  // namespace

StaticExtensionRegistryInitializer::StaticExtensionRegistryInitializer() {
  WebCore::WebKitExtensionRegistry* registry = WebCore::WebKitExtensionRegistry::Instance();
  (void)registry->RegisterExtensionProvider(DocumentHookProvider::Instance(), "DocumentHelper");
  (void)registry->RegisterExtensionProvider(RenderHookProvider::Instance(), "RenderHelper");
  (void)registry->RegisterExtensionProvider(FontHookProvider::Instance(), "FontHelper");
}

StaticExtensionRegistryInitializer::~StaticExtensionRegistryInitializer() {
  WebCore::WebKitExtensionRegistry::Release();
}

void initWebCore() {
  WebCore::ResourceHandleManager::sharedInstance()->setParseCustomUrl(parseResourceTavo8);
  // A function-local static: made once even when threads race, destroyed
  // at exit.
  static StaticExtensionRegistryInitializer registration;
  WebCore::ScriptController::initializeThreading();
  WebCore::MemoryCache::shared()->setDisabled(true);
}
