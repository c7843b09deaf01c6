// The registry of resource providers and the "brevel:" load hook over it.
#include <gtest/gtest.h>

#include <cstdio>

#include "Vistrel/ResourceProviderRegistry.h"
#include "VistrelTestSupport.h"

namespace resource_provider_test {
namespace {

using namespace vistrel_test;
using WebCore::KURL;

// Runs one load through the hook as the engine would: a request with its
// first-party URL, answered synchronously.
struct LoadResult {
  bool taken = false;
  RecordingClient client;
};

void load(LoadResult& result, const std::string& url, const std::string& firstParty,
          bool withClient = true) {
  WebCore::ResourceRequest request{KURL(url)};
  request.setFirstPartyForCookies(KURL(firstParty));
  WebCore::ResourceHandleManager::sharedInstance()->setParseCustomUrl(parseResourceTavo8);
  WebCore::RefPtr<WebCore::ResourceHandle> handle =
      WebCore::ResourceHandle::create(request, withClient ? &result.client : nullptr);
  result.taken = handle->answered();
  WebCore::ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
}

TEST(ResourceProviders, IdIsTheAddressInLowerCaseHex) {
  TableProvider provider;
  char expected[64];
  std::snprintf(expected, sizeof expected, "resourceprovider://%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&provider)));
  EXPECT_EQ(getResourceProviderId(provider), expected);
  EXPECT_EQ(getResourceProviderId(provider), getResourceProviderId(provider));
  EXPECT_EQ(getResourceProviderId(provider).find("0x"), std::string::npos);
}

TEST(ResourceProviders, RegistrationsAreCounted) {
  TableProvider provider;
  const WebCore::String id = WebCore::fromUTF8(getResourceProviderId(provider));
  const VLX::Reader::IResourceProvider* found = nullptr;
  EXPECT_FALSE(getResourceProvider(id, found));
  EXPECT_EQ(found, nullptr) << "untouched when not found";

  addResourceProvider(&provider);
  addResourceProvider(&provider);
  EXPECT_TRUE(getResourceProvider(id, found));
  EXPECT_EQ(found, &provider);
  EXPECT_EQ(getResourceProviderMap().at(getResourceProviderId(provider))->useCount, 2);
  removeResourceProvider(&provider);
  EXPECT_TRUE(getResourceProvider(id, found)) << "added twice, removed once";
  removeResourceProvider(&provider);
  found = nullptr;
  EXPECT_FALSE(getResourceProvider(id, found));
  EXPECT_EQ(getResourceProviderMap().count(getResourceProviderId(provider)), 0u);

  const size_t entries = getResourceProviderMap().size();
  addResourceProvider(nullptr);
  removeResourceProvider(nullptr);
  removeResourceProvider(&provider);  // not registered
  EXPECT_EQ(getResourceProviderMap().size(), entries);
}

TEST(ResourceProviders, LoadsTakeTheirTypeFromTheQuery) {
  struct Case {
    const char* url;
    bool hasMime;
    const char* mime;
    const char* encoding;
  };
  const Case cases[] = {
      {"brevel:embed:0001", false, "", ""},
      {"brevel:embed:0002?mime=text/css", true, "text/css", "UTF-8"},
      {"brevel:embed:0003?mime=image/png", true, "image/png", ""},
      {"brevel:embed:0004?mime=text/css&x=1", false, "", ""},
      {"brevel:embed:0005?mime=", false, "", ""},
      {"brevel:embed:0006?Mime=text/css", false, "", ""},
      {"BREVEL:embed:0007?mime=font/ttf", true, "font/ttf", ""},
  };
  TableProvider provider;
  for (const Case& c : cases) provider.resources[c.url] = std::string("bytes of ") + c.url;
  addResourceProvider(&provider);
  const std::string id = getResourceProviderId(provider);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    LoadResult result;
    load(result, c.url, id);
    EXPECT_TRUE(result.taken);
    EXPECT_EQ(result.client.events, (std::vector<std::string>{"response", "data 0", "finish 0"}));
    EXPECT_EQ(result.client.data, std::string("bytes of ") + c.url);
    EXPECT_EQ(result.client.response.hasMimeType(), c.hasMime);
    EXPECT_EQ(result.client.response.mimeType(), c.mime);
    EXPECT_EQ(result.client.response.textEncodingName(), c.encoding);
    EXPECT_TRUE(result.client.response.url().isEmpty()) << "the response carries nothing else";
    ASSERT_FALSE(provider.asked.empty());
    EXPECT_EQ(provider.asked.back(), c.url) << "the provider gets the URL with its query";
  }
  removeResourceProvider(&provider);
}

TEST(ResourceProviders, FailedLoadsNameTheBookAndTheResource) {
  TableProvider provider;
  provider.resources["brevel:embed:0001"] = "x";
  addResourceProvider(&provider);
  const std::string id = getResourceProviderId(provider);
  struct Case {
    const char* what;
    const char* url;
    std::string firstParty;
    bool client;
    const char* description;  // null: the hook leaves the load alone
  };
  const Case cases[] = {
      {"unregistered first-party URL", "brevel:embed:0001", "resourceprovider://1", true,
       "Book not available anymore"},
      {"no such resource", "brevel:embed:0404", id, true, "Resource not available in the book"},
      {"another scheme", "http://example.org/a.css", id, true, nullptr},
      {"no client", "brevel:embed:0001", id, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadResult result;
    load(result, c.url, c.firstParty, c.client);
    EXPECT_FALSE(result.taken);
    if (!c.description) {
      EXPECT_TRUE(result.client.events.empty());
      continue;
    }
    EXPECT_EQ(result.client.events, std::vector<std::string>{"fail"});
    EXPECT_EQ(result.client.error.domain(), c.firstParty);
    EXPECT_EQ(result.client.error.errorCode(), 1);
    EXPECT_EQ(result.client.error.failingURL(), c.url);
    EXPECT_EQ(result.client.error.localizedDescription(), c.description);
  }
  removeResourceProvider(&provider);
  LoadResult gone;
  load(gone, "brevel:embed:0001", id);
  EXPECT_EQ(gone.client.error.localizedDescription(), "Book not available anymore")
      << "a provider already removed";
}

}  // namespace
}  // namespace resource_provider_test
