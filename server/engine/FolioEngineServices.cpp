// Engine-wide additions of the server's web view: cache limits, grey image
// decoding, the resource base URI and GUID, and the memory predicates.
#include <glib.h>
#include <libsoup/soup.h>

#include <string>

#include "platform/webengine/CachedResource.h"
#include "platform/webengine/ImageDecoder.h"
#include "server/engine/FolioWebView.h"

namespace {

struct EngineServices {
  unsigned cacheTotal = 0, cacheMinDead = 0, cacheMaxDead = 0;
  double deadDecodedDataDeletionInterval = 0;
  int grayscaleMode = 0;
  std::string resourceBaseUri;
  std::string resourceGuid;
  WebKitMemoryPredicate canAllocateMoreMemory = nullptr;
  WebKitImagePrunePredicate shouldPruneLiveImages = nullptr;
};

EngineServices& services() {
  static EngineServices instance;
  return instance;
}

// An embedded image is named by its first 17 characters ("brevel:embed:"
// and its four-character id), as the reader lists it; others by their URL.
std::string imageIdOf(const std::string& url) {
  constexpr char kEmbed[] = "brevel:embed:";
  constexpr size_t kIdLength = 17;
  if (url.compare(0, sizeof kEmbed - 1, kEmbed) == 0 && url.size() > kIdLength)
    return url.substr(0, kIdLength);
  return url;
}

bool askPruneImage(const std::string& url) {
  const WebKitImagePrunePredicate predicate = services().shouldPruneLiveImages;
  return !predicate || predicate(imageIdOf(url).c_str());
}

}  // namespace

void webkit_set_cache_property(unsigned total, unsigned minDead, unsigned maxDead,
                               double deadDecodedDataDeletionInterval, int) {
  EngineServices& s = services();
  s.cacheTotal = total, s.cacheMinDead = minDead, s.cacheMaxDead = maxDead;
  s.deadDecodedDataDeletionInterval = deadDecodedDataDeletionInterval;
  // The engine keeps no decoded frames apart from the encoded bytes, so only
  // the total capacity bounds what it holds.
  WebCore::MemoryCache::shared()->setCapacity(total);
}

void webkit_set_image_decoder_grayscale_mode(int mode) {
  services().grayscaleMode = mode;
  WebCore::setImageDecoderGrayscale(mode != 0);
}
int webkit_get_image_decoder_grayscale_mode(void) {
  return services().grayscaleMode;
}

void webkit_set_brevel_resource_base_uri(const char* uri) {
  services().resourceBaseUri = uri ? uri : "";
}

const char* webkit_get_brevel_resource_base_uri(void) {
  return services().resourceBaseUri.c_str();
}

void webkit_set_brevel_resource_guid(const char* guid) {
  services().resourceGuid = guid ? guid : "";
  // Resources are cached by their "brevel:" names, which repeat from book
  // to book: each book's resources are filed apart.
  WebCore::MemoryCache::shared()->setPartition(services().resourceGuid);
}

const char* webkit_get_brevel_resource_guid(void) {
  return services().resourceGuid.c_str();
}

void webkit_set_image_frame_can_allocate_more_memory_func(WebKitMemoryPredicate predicate) {
  services().canAllocateMoreMemory = predicate;
}

void webkit_set_live_image_resource_should_prune_func(WebKitImagePrunePredicate predicate) {
  services().shouldPruneLiveImages = predicate;
  WebCore::MemoryCache::shared()->setImagePruneQuestion(predicate ? askPruneImage : nullptr);
}

bool webkit_decode_bitmap_image_with_id(const char* imageId) {
  if (!imageId || !*imageId) return false;
  bool decoded = false;
  for (WebCore::CachedResource* r :
       WebCore::MemoryCache::shared()->resourcesWithURLPrefix(imageId)) {
    if (r->type() != WebCore::CachedResource::ImageResource ||
        r->status() != WebCore::CachedResource::Cached)
      continue;
    const WebKitMemoryPredicate canAllocate = services().canAllocateMoreMemory;
    if (canAllocate && !canAllocate()) break;
    if (cairo_surface_t* surface = WebCore::decodeImageSurface(r->data())) {
      cairo_surface_destroy(surface);
      decoded = true;
    }
  }
  return decoded;
}

std::string webkit_brevel_resource_uri(const char* name) {
  std::string uri = services().resourceBaseUri;
  if (!name) return uri;
  gchar* escaped = g_uri_escape_string(name, "?=", TRUE);
  uri += escaped;
  g_free(escaped);
  return uri;
}

bool webkit_uri_is_brevel_resource(const char* uri, std::string* normalized) {
  const std::string& base = services().resourceBaseUri;
  if (!uri || base.empty()) return false;
  SoupURI* parsed = soup_uri_new(uri);
  if (!parsed) return false;
  char* text = soup_uri_to_string(parsed, FALSE);
  const std::string form = text ? text : "";
  g_free(text);
  soup_uri_free(parsed);
  // The path must stay under the base: no dot segment may climb out of it.
  const bool under = form.compare(0, base.size(), base) == 0 &&
                     form.find("/../", base.size() - 1) == std::string::npos &&
                     form.find("%2e", base.size()) == std::string::npos &&
                     form.find("%2E", base.size()) == std::string::npos;
  if (under && normalized) *normalized = form;
  return under;
}
