// Grey image decoding, the memory cache's lookup by URL prefix, its
// capacity and the host's say over which unused images it drops.
#include <gtest/gtest.h>

#include <string>

#include "platform/webengine/CachedResource.h"
#include "platform/webengine/ImageDecoder.h"
#include "platform/webengine/ResourceHandle.h"

namespace {

using WebCore::CachedResource;
using WebCore::MemoryCache;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A 1x1 opaque PNG of the colour.
std::string onePixelPng(uint32_t rgb) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_surface_flush(s);
  *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)) = rgb;
  cairo_surface_mark_dirty(s);
  std::string bytes;
  cairo_surface_write_to_png_stream(s, appendBytes, &bytes);
  cairo_surface_destroy(s);
  return bytes;
}

uint32_t decodedPixel(const std::string& png) {
  cairo_surface_t* s = WebCore::decodeImageSurface(png);
  if (!s) return 0xDEADBEEF;
  const uint32_t pixel = *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  cairo_surface_destroy(s);
  return pixel;
}

TEST(ImageDecoderGrey, LuminanceInEveryChannelOnlyInGreyMode) {
  struct Case {
    uint32_t rgb, grey;
  } cases[] = {
      {0xFF0000, 0xFF4C4C4C}, {0x00FF00, 0xFF969696}, {0x0000FF, 0xFF1D1D1D},
      {0xFFFFFF, 0xFFFFFFFF}, {0x000000, 0xFF000000}, {0x808080, 0xFF808080},
  };
  for (const Case& c : cases) {
    const std::string png = onePixelPng(c.rgb);
    WebCore::setImageDecoderGrayscale(false);
    EXPECT_EQ(decodedPixel(png), 0xFF000000u | c.rgb) << std::hex << c.rgb;
    WebCore::setImageDecoderGrayscale(true);
    EXPECT_EQ(decodedPixel(png), c.grey) << std::hex << c.rgb;
  }
  WebCore::setImageDecoderGrayscale(false);
  EXPECT_FALSE(WebCore::imageDecoderGrayscale());
}

TEST(MemoryCachePrefix, FindsOnlyTheCurrentPartitionsMatches) {
  MemoryCache* cache = MemoryCache::shared();
  const std::string saved = cache->partition();
  cache->setPartition("book-a");
  auto* a1 = cache->add(std::make_unique<CachedResource>(WebCore::KURL("brevel:embed:0001?a"),
                                                         CachedResource::ImageResource));
  a1->registerHandle();
  cache->setPartition("book-b");
  auto* b1 = cache->add(std::make_unique<CachedResource>(WebCore::KURL("brevel:embed:0001?b"),
                                                         CachedResource::ImageResource));
  b1->registerHandle();
  EXPECT_EQ(cache->resourcesWithURLPrefix("brevel:embed:0001"), std::vector<CachedResource*>{b1});
  EXPECT_TRUE(cache->resourcesWithURLPrefix("brevel:embed:0002").empty());
  cache->setPartition("book-a");
  EXPECT_EQ(cache->resourcesWithURLPrefix("brevel:embed:"), std::vector<CachedResource*>{a1});
  a1->unregisterHandle();
  cache->setPartition("book-b");
  b1->unregisterHandle();
  cache->setPartition(saved);
}

// Every load answers 100 bytes.
bool hundredBytes(WebCore::ResourceHandle* handle) {
  const std::string bytes(100, 'x');
  handle->client()->didReceiveData(handle, bytes.data(), 100, 0);
  handle->client()->didFinishLoading(handle, 0);
  return true;
}

std::string keptUrl;
bool keepOne(const std::string& url) {
  return url != keptUrl;
}

TEST(MemoryCacheCapacity, UnusedResourcesBeyondItGoUnlessTheHostKeepsAnImage) {
  MemoryCache* cache = MemoryCache::shared();
  const size_t savedCapacity = cache->capacity();
  WebCore::ResourceHandleManager::sharedInstance()->setParseCustomUrl(hundredBytes);
  cache->setPartition("capacity");
  struct Case {
    const char* name;
    size_t capacity;
    MemoryCache::ImagePruneQuestion question;
    const char* kept;
    std::vector<std::string> left;
  } cases[] = {
      {"room for all", 1000, nullptr, "", {"brevel:a", "brevel:b", "brevel:c"}},
      {"room for none", 50, nullptr, "", {}},
      {"the host keeps an image", 50, keepOne, "brevel:b", {"brevel:b"}},
      {"the host cannot keep a sheet", 50, keepOne, "brevel:c", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cache->setCapacity(1000);
    cache->setImagePruneQuestion(c.question);
    keptUrl = c.kept;
    std::vector<CachedResource*> held;
    for (const char* url : {"brevel:a", "brevel:b", "brevel:c"}) {
      const auto type =
          url[7] == 'c' ? CachedResource::CSSStyleSheet : CachedResource::ImageResource;
      CachedResource* r = cache->add(std::make_unique<CachedResource>(WebCore::KURL(url), type));
      r->registerHandle();
      r->load(WebCore::ResourceRequest(WebCore::KURL(url)));
      ASSERT_EQ(r->status(), CachedResource::Cached);
      held.push_back(r);
    }
    for (CachedResource* r : held) r->unregisterHandle();
    cache->setCapacity(c.capacity);
    std::vector<std::string> left;
    for (CachedResource* r : cache->resourcesWithURLPrefix("brevel:"))
      left.push_back(r->url().string());
    EXPECT_EQ(left, c.left);
    // Empty the partition for the next case.
    cache->setImagePruneQuestion(nullptr);
    cache->setCapacity(0);
  }
  cache->setCapacity(savedCapacity);
  cache->setPartition("");
  WebCore::ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
}

}  // namespace
