/*
 * Keeps one registry behind a file-level pointer and looks hook providers up in it by name.
 * Instance makes the registry when the pointer is null, and Release nulls the pointer again, so a
 * later Instance starts with no registrations.
 */
#include "platform/webengine/WebKitExtension.h"

namespace WebCore {

namespace {
WebKitExtensionRegistry* g_registry = nullptr;
}  // namespace

WebKitExtensionRegistry* WebKitExtensionRegistry::Instance() {
  if (!g_registry) g_registry = new WebKitExtensionRegistry;
  return g_registry;
}

void WebKitExtensionRegistry::Release() {
  delete g_registry;
  g_registry = nullptr;
}

bool WebKitExtensionRegistry::add(WebKitExtensionProviderBase* provider, const std::string& name) {
  if (!provider) return false;
  return providers_.emplace(name, provider).second;
}

WebKitExtensionProviderBase* WebKitExtensionRegistry::GetProvider(const std::string& name) const {
  auto found = providers_.find(name);
  return found == providers_.end() ? nullptr : found->second;
}

FontHelper* staticFontHelper() {
  // The lookup is repeated on each call, so a provider registered or dropped since the last one is
  // noticed.
  WebKitExtensionProviderBase* provider =
      WebKitExtensionRegistry::Instance()->GetProvider("FontHelper");
  return provider ? static_cast<FontHelper*>(provider->EnsureStaticExtension()) : nullptr;
}

}  // namespace WebCore
