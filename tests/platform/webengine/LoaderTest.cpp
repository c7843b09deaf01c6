// Loads of sub-resources through the host's hook, their sharing by URL, and
// the engine's timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebEngineTestSupport.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/ThreadTimers.h"

namespace {

using namespace WebCore;

// A host that answers "brevel:" loads from a table and records every load
// the engine started.
struct Host {
  struct Seen {
    std::string url, firstParty;
  };
  // The hook is registered without an object, so what it records and serves has to be static. Both
  // tables outlive a test, and SetUp resets them before each one.
  static inline std::vector<Seen> seen;
  static inline std::vector<std::pair<std::string, std::string>> files;

  // Answers while the engine is still in the call: response, data and finish, or the failure,
  // reach the client before the return, so a test can check its resources as soon as book() is
  // back. True means the load was served; a foreign scheme and a missing file both return false.
  static bool hook(ResourceHandle* handle) {
    const ResourceRequest& request = handle->firstRequest();
    // Recorded before the scheme check, so a declined load counts in seen as well.
    seen.push_back({request.url().string(), request.firstPartyForCookies().string()});
    if (!request.url().protocolIs("brevel")) return false;
    for (const auto& [url, bytes] : files) {
      // The whole resolved URL has to match, so a relative href finds its entry only through the
      // document's base URL.
      if (url != request.url().string()) continue;
      ResourceResponse response;
      response.setMimeType(url.find(".css") != std::string::npos ? "text/css" : "image/png");
      handle->client()->didReceiveResponse(handle, response);
      handle->client()->didReceiveData(handle, bytes.data(), static_cast<int>(bytes.size()), 0);
      handle->client()->didFinishLoading(handle, 0);
      return true;
    }
    // The error's domain carries the first-party URL, which lets a test see that the document's
    // value came through to the resource.
    handle->client()->didFail(
        handle, ResourceError(request.firstPartyForCookies().string(), 1, request.url().string(),
                              "Resource not available in the book"));
    return false;
  }
};

class Loading : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::seen.clear();
    // The style sheet has to stay first, as the partition test rewrites files[0]. The image is
    // given with its length, 6, and a test expects that many bytes back.
    Host::files = {{"brevel:/book/style.css", "p { color: red }"},
                   {"brevel:/book/images/cover.png", std::string("\x89PNG\r\n", 6)}};
    ResourceHandleManager::sharedInstance()->setParseCustomUrl(&Host::hook);
    // With the cache off a resource lasts only while something uses it, so a sheet from one test
    // cannot serve the next and upset its count of loads.
    MemoryCache::shared()->setDisabled(true);
  }
  // The handle manager and the cache are shared instances that outlive the test, so both settings
  // are put back.
  void TearDown() override {
    ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
    MemoryCache::shared()->setDisabled(false);
  }

  static RefPtr<Document> book(const std::string& markup) {
    RefPtr<Document> doc = Document::create(nullptr, KURL("brevel:/book/chapter.html"));
    // Set before any markup goes in: the loads start during parsing, and the hook reads this value
    // when they do.
    doc->setFirstPartyForCookies(KURL("resourceprovider://1f"));
    EXPECT_TRUE(doc->writeUTF8(markup));
    doc->finishParsing();
    return doc;
  }
};

TEST_F(Loading, SheetAndImageComeThroughTheHook) {
  auto doc = book(
      "<link rel='Alternate StyleSheet' href='style.css'><p><img src='images/cover.png'>"
      "<img src='../book/images/missing.png'>");
  // Stops the test before seen is indexed. The loads come in the order of the markup, and
  // '../book/images/missing.png' resolves against /book/chapter.html to /book/images/missing.png.
  ASSERT_EQ(Host::seen.size(), 3u);
  EXPECT_EQ(Host::seen[0].url, "brevel:/book/style.css");
  EXPECT_EQ(Host::seen[1].url, "brevel:/book/images/cover.png");
  EXPECT_EQ(Host::seen[2].url, "brevel:/book/images/missing.png");
  for (const auto& s : Host::seen) EXPECT_EQ(s.firstParty, "resourceprovider://1f");
  const auto& all = doc->cachedResourceLoader()->allCachedResources();
  ASSERT_EQ(all.size(), 3u);
  CachedResource* sheet = all.at("brevel:/book/style.css").get();
  EXPECT_EQ(sheet->type(), CachedResource::CSSStyleSheet);
  EXPECT_EQ(sheet->status(), CachedResource::Cached);
  EXPECT_EQ(sheet->data(), "p { color: red }");
  EXPECT_EQ(sheet->response().mimeType(), "text/css");
  CachedResource* image = all.at("brevel:/book/images/cover.png").get();
  EXPECT_EQ(image->type(), CachedResource::ImageResource);
  EXPECT_EQ(image->data().size(), 6u);
  CachedResource* missing = all.at("brevel:/book/images/missing.png").get();
  EXPECT_TRUE(missing->errorOccurred());
  EXPECT_EQ(missing->resourceError().localizedDescription(), "Resource not available in the book");
  EXPECT_EQ(missing->resourceError().domain(), "resourceprovider://1f");
}

TEST_F(Loading, NoOtherSchemeIsFetched) {
  auto doc = book(
      "<link rel=stylesheet href='http://example.invalid/a.css'>"
      "<img src='file:///etc/passwd'><img src='data:image/png;base64,AAAA'>"
      "<link rel=icon href='brevel:/book/style.css'>");
  // The hook saw the three loads and declined the foreign schemes; nothing
  // else fetched them, and the icon link asked for nothing.
  ASSERT_EQ(Host::seen.size(), 3u);
  for (const auto& [url, handle] : doc->cachedResourceLoader()->allCachedResources()) {
    EXPECT_TRUE(handle.get()->errorOccurred()) << url;
    EXPECT_TRUE(handle.get()->data().empty()) << url;
  }
  // Without a hook no load delivers anything.
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
  auto bare = book("<link rel=stylesheet href='style.css'>");
  EXPECT_TRUE(bare->cachedResourceLoader()
                  ->allCachedResources()
                  .at("brevel:/book/style.css")
                  .get()
                  ->errorOccurred());
}

struct Listener : CachedResourceClient {
  int finished = 0;
  void notifyFinished(CachedResource*) override { ++finished; }
};

TEST_F(Loading, LiveResourcesAreSharedByUrl) {
  // Taken first, so that the check at the end holds whatever else is alive in the cache.
  const size_t before = MemoryCache::shared()->liveResourceCount();
  Listener listener;
  CachedResource* kept;
  {
    // Both documents go at the closing brace, which leaves the listener as the sheet's only user.
    auto first = book("<link rel=stylesheet href='style.css'>");
    auto second = book("<link rel=stylesheet href='style.css'>");
    EXPECT_EQ(Host::seen.size(), 1u);  // one load serves both documents
    kept = first->cachedResourceLoader()->allCachedResources().begin()->second.get();
    EXPECT_EQ(kept, second->cachedResourceLoader()->allCachedResources().begin()->second.get());
    kept->addClient(&listener);  // an ended load tells a new client at once
    EXPECT_EQ(listener.finished, 1);
  }
  // A client keeps it through the change of document.
  auto third = book("<link rel=stylesheet href='style.css'>");
  EXPECT_EQ(Host::seen.size(), 1u);
  EXPECT_EQ(third->cachedResourceLoader()->allCachedResources().begin()->second.get(), kept);
  // The order matters: the document lets go first, so that removing the listener takes away the
  // last user. After that kept must not be read through, and it is not used again.
  third = RefPtr<Document>();
  kept->removeClient(&listener);
  // Nobody uses it: with the cache disabled it is gone, and loads again.
  EXPECT_EQ(MemoryCache::shared()->liveResourceCount(), before);
  auto fourth = book("<link rel=stylesheet href='style.css'>");
  EXPECT_EQ(Host::seen.size(), 2u);
}

TEST(Timers, FireInOrderAndOnlyThoseDueWhenTheRoundBegan) {
  std::vector<std::string> fired;
  // Started before early but due half a second later, so the expected order shows that timers fire
  // by due time and not by the order of their starts.
  Timer late([&] { fired.push_back("late"); });
  Timer again([&] { fired.push_back("again"); });
  Timer early([&] {
    fired.push_back("early");
    again.startOneShot(0);  // waits for the next round
  });
  Timer stopped([&] { fired.push_back("stopped"); });
  late.startOneShot(0.5);
  early.startOneShot(0);
  stopped.startOneShot(0);
  stopped.stop();
  // Three timers were started and one stopped, which leaves two; again is not started until early
  // fires.
  EXPECT_EQ(ThreadTimers::current().size(), 2u);
  ThreadTimers::sharedTimerFired();
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "late"}));
  EXPECT_TRUE(again.isActive());
  while (!ThreadTimers::current().empty()) ThreadTimers::sharedTimerFired();
  EXPECT_EQ(fired.back(), "again");
  {
    Timer gone([&] { fired.push_back("gone"); });
    gone.startOneShot(0);
  }
  EXPECT_TRUE(ThreadTimers::current().empty());  // a destroyed timer is unscheduled
}

}  // namespace

namespace {

// With the cache on, one URL is one resource per partition: a document of
// another partition loads it afresh, and each partition keeps its own.
TEST_F(Loading, PartitionsKeepTheSameUrlApart) {
  MemoryCache* cache = MemoryCache::shared();
  cache->setDisabled(false);
  cache->setPartition("bookA");
  auto a = book("<link rel=stylesheet href='style.css'>");
  // Changes what the host serves after the first load: a document that shares the resource still
  // shows red, and one that loads afresh gets blue.
  Host::files[0].second = "p { color: blue }";
  auto sameA = book("<link rel=stylesheet href='style.css'>");
  cache->setPartition("bookB");
  auto b = book("<link rel=stylesheet href='style.css'>");
  cache->setPartition("");
  // One load serves a and sameA together, the other is for b.
  EXPECT_EQ(Host::seen.size(), 2u);
  const auto sheetOf = [](const RefPtr<Document>& d) {
    return d->cachedResourceLoader()->allCachedResources().at("brevel:/book/style.css").get();
  };
  EXPECT_EQ(sheetOf(a), sheetOf(sameA));
  EXPECT_NE(sheetOf(a), sheetOf(b));
  EXPECT_EQ(sheetOf(a)->data(), "p { color: red }");
  EXPECT_EQ(sheetOf(b)->data(), "p { color: blue }");
}

}  // namespace
