// The hook points of the engine: the hook interfaces the layout hooks
// implement, and the registry through which the host installs them.
//
// The host registers one provider per hook name ("DocumentHelper",
// "RenderHelper", "FontHelper"); the first provider registered under a name
// is kept. A provider makes a new hook object on every GetExtension call (the
// engine asks once per document for the document and render hooks) and holds
// one static object (the font hook) that SetStaticExtensionImpl replaces,
// deleting the one before.
//
// Threads: the registry and the providers are used on the engine's thread.
// The providers are owned by whoever made them and must outlive their
// registration; Release drops the registry, not the providers.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/webengine/HookInterfaces.h"

namespace WebCore {

// What the registry knows of a provider, whatever its hook type.
class WebKitExtensionProviderBase {
 public:
  virtual ~WebKitExtensionProviderBase() = default;
  // A new hook object, owned by the caller.
  virtual WebKitExtInf* GetVoidExtension() = 0;
  // The static hook object (owned by the provider), or null.
  virtual WebKitExtInf* GetVoidStaticExtension() = 0;
  // The static hook object, made with GetVoidExtension when there is none.
  virtual WebKitExtInf* EnsureStaticExtension() = 0;
};

template <class Helper, class Impl>
class WebKitExtensionProvider : public WebKitExtensionProviderBase {
 public:
  WebKitExtensionProvider() = default;
  ~WebKitExtensionProvider() override { delete static_; }
  WebKitExtensionProvider(const WebKitExtensionProvider&) = delete;
  WebKitExtensionProvider& operator=(const WebKitExtensionProvider&) = delete;

  // The provider of this pair for the process, made on first use.
  static WebKitExtensionProvider* Instance() {
    static WebKitExtensionProvider provider;
    return &provider;
  }

  Helper* GetExtension() { return new Impl; }
  // Replaces the static object (taking ownership), deleting the old one.
  void SetStaticExtensionImpl(Impl* impl) {
    if (impl == static_) return;
    Impl* old = static_;
    static_ = impl;
    delete old;
  }
  Impl* GetStaticExtension() const { return static_; }

  WebKitExtInf* GetVoidExtension() override { return GetExtension(); }
  WebKitExtInf* GetVoidStaticExtension() override { return static_; }
  WebKitExtInf* EnsureStaticExtension() override {
    if (!static_) static_ = new Impl;
    return static_;
  }

 private:
  Impl* static_ = nullptr;
};

class WebKitExtensionRegistry {
 public:
  // The registry of the process, made on first use (again after Release).
  static WebKitExtensionRegistry* Instance();
  // Deletes the registry and forgets every registration.
  static void Release();

  // Registers provider under name; false (nothing changes) when the name
  // already has a provider or provider is null.
  template <class Helper, class Impl>
  bool RegisterExtensionProvider(WebKitExtensionProvider<Helper, Impl>* provider,
                                 const std::string& name) {
    return add(provider, name);
  }

  // The provider registered under name, or null.
  WebKitExtensionProviderBase* GetProvider(const std::string& name) const;

  // A new hook object of the provider under name (owned by the caller), or
  // null without a provider.
  template <class Helper>
  Helper* GetExtension(const std::string& name) const {
    WebKitExtensionProviderBase* provider = GetProvider(name);
    return provider ? static_cast<Helper*>(provider->GetVoidExtension()) : nullptr;
  }

 private:
  bool add(WebKitExtensionProviderBase* provider, const std::string& name);
  std::map<std::string, WebKitExtensionProviderBase*> providers_;
};

// The static font hook: the "FontHelper" provider's static object, made on
// first use; null without a provider.
FontHelper* staticFontHelper();

}  // namespace WebCore
