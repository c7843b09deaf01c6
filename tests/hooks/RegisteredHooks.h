// A test whose layout hooks are registered in the engine for its duration
// (the registry and the static font hook dropped after it, the font cache
// invalidated around it). The published language options are process-wide:
// a test that publishes its own must take them back, or the tests after it
// lay out with them.
#pragma once

#include <gtest/gtest.h>

#include "hooks/FontHelperImpl.h"
#include "hooks/LayoutHookRegistration.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/WebKitExtension.h"

namespace hooks_test {

class RegisteredHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    publishedBefore_ = WebCore::Frame::languageOptions;
    WebCore::WebKitExtensionRegistry::Release();
    ASSERT_TRUE(WebCore::registerLayoutHooks());
    WebCore::FontCache::singleton().invalidate();
  }
  void TearDown() override {
    WebCore::WebKitExtensionRegistry::Release();
    WebCore::WebKitExtensionProvider<WebCore::FontHelper, WebCore::FontHelperImpl>::Instance()
        ->SetStaticExtensionImpl(nullptr);
    WebCore::FontCache::singleton().invalidate();
    EXPECT_EQ(WebCore::Frame::languageOptions, publishedBefore_)
        << "the test left its language options published";
  }

 private:
  LanguageOptions* publishedBefore_ = nullptr;
};

// Publishes options for the scope's duration, then puts back what the slot
// held. The options stay the caller's.
class PublishedOptionsScope {
 public:
  explicit PublishedOptionsScope(LanguageOptions* options)
      : previous_(WebCore::Frame::languageOptions) {
    WebCore::Frame::languageOptions = options;
  }
  ~PublishedOptionsScope() { WebCore::Frame::languageOptions = previous_; }
  PublishedOptionsScope(const PublishedOptionsScope&) = delete;
  PublishedOptionsScope& operator=(const PublishedOptionsScope&) = delete;

 private:
  LanguageOptions* previous_;
};

}  // namespace hooks_test
