// A test whose layout hooks are registered in the engine for its duration
// (the registry and the static font hook dropped after it, the font cache
// invalidated around it).
#pragma once

#include <gtest/gtest.h>

#include "hooks/FontHelperImpl.h"
#include "hooks/LayoutHookRegistration.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/WebKitExtension.h"

namespace hooks_test {

class RegisteredHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    WebCore::WebKitExtensionRegistry::Release();
    ASSERT_TRUE(WebCore::registerLayoutHooks());
    WebCore::FontCache::singleton().invalidate();
  }
  void TearDown() override {
    WebCore::WebKitExtensionRegistry::Release();
    WebCore::WebKitExtensionProvider<WebCore::FontHelper, WebCore::FontHelperImpl>::Instance()
        ->SetStaticExtensionImpl(nullptr);
    WebCore::FontCache::singleton().invalidate();
  }
};

}  // namespace hooks_test
