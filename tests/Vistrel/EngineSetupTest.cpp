// The engine set-up of the viewer library and its timer flush.
#include <gtest/gtest.h>

#include "Vistrel/ResourceProviderRegistry.h"
#include "Vistrel/TimerFlush.h"
#include "Vistrel/WebCoreInit.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/ResourceHandle.h"
#include "platform/webengine/ThreadTimers.h"
#include "platform/webengine/WebKitExtension.h"

namespace engine_setup_test {
namespace {

using WebCore::WebKitExtensionRegistry;

TEST(EngineSetup, HooksAreRegisteredOncePerProcess) {
  initWebCore();
  WebKitExtensionRegistry* registry = WebKitExtensionRegistry::Instance();
  WebCore::WebKitExtensionProviderBase* first[3] = {registry->GetProvider("DocumentHelper"),
                                                    registry->GetProvider("RenderHelper"),
                                                    registry->GetProvider("FontHelper")};
  for (auto* provider : first) EXPECT_NE(provider, nullptr);
  EXPECT_EQ(WebCore::ResourceHandleManager::sharedInstance()->parseCustomUrl(),
            &parseResourceTavo8);
  EXPECT_TRUE(WebCore::MemoryCache::shared()->disabled());

  // A second viewer's set-up installs the hook and the cache switch again,
  // but the registry keeps its one provider per name.
  WebCore::ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
  WebCore::MemoryCache::shared()->setDisabled(false);
  initWebCore();
  EXPECT_EQ(registry->GetProvider("DocumentHelper"), first[0]);
  EXPECT_EQ(registry->GetProvider("RenderHelper"), first[1]);
  EXPECT_EQ(registry->GetProvider("FontHelper"), first[2]);
  EXPECT_EQ(WebCore::ResourceHandleManager::sharedInstance()->parseCustomUrl(),
            &parseResourceTavo8);
  EXPECT_TRUE(WebCore::MemoryCache::shared()->disabled());
  // Each request of the render and document hooks is a new object.
  WebCore::RenderHelper* a = registry->GetExtension<WebCore::RenderHelper>("RenderHelper");
  WebCore::RenderHelper* b = registry->GetExtension<WebCore::RenderHelper>("RenderHelper");
  EXPECT_NE(a, b);
  delete a;
  delete b;
}

TEST(EngineSetup, FlushDrainsTimersWithinItsCap) {
  // A chain of timers that each schedule the next ends with none left.
  int chained = 0;
  WebCore::Timer second([&] { ++chained; });
  WebCore::Timer first([&] {
    ++chained;
    second.startOneShot(0);
  });
  first.startOneShot(0);
  flushTimers();
  EXPECT_EQ(chained, 2);
  EXPECT_TRUE(WebCore::ThreadTimers::current().empty());

  // A timer that always reschedules itself is fired at most the cap's
  // number of times; it stays queued for a later flush.
  int firings = 0;
  WebCore::Timer* self = nullptr;
  WebCore::Timer forever([&] {
    ++firings;
    self->startOneShot(0);
  });
  self = &forever;
  forever.startOneShot(0);
  flushTimers();
  EXPECT_EQ(firings, kMaxTimerFlushRounds);
  EXPECT_TRUE(forever.isActive());
  forever.stop();
  EXPECT_TRUE(WebCore::ThreadTimers::current().empty());
}

}  // namespace
}  // namespace engine_setup_test
