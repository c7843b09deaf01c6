/*
 * Keeps a use-counted map from a provider's textual id to its entry, and serves "brevel" loads out
 * of it. Registering and removing a provider both rebuild the id from its address, so the same
 * object always reaches the same entry. A load takes the id from its request's first-party URL,
 * asks the provider found there for the resource, and passes the bytes to the load's client before
 * returning. A provider must therefore be registered before a document that depends on it starts
 * loading.
 */
#include "Vistrel/ResourceProviderRegistry.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "ZTM/Foundation/IBuffer.h"
#include "platform/webengine/ResourceHandle.h"

namespace {

// Owns the entries; destroyed with the process's other statics.
struct RegistryHolder {
  ResourceProviderMap map;
  ~RegistryHolder() {
    for (auto& entry : map) delete entry.second;
  }
};

// The query's pieces between "=" signs, empty ones dropped.
std::vector<std::string> splitAtEquals(const std::string& query) {
  // "mime=text/css" gives "mime" and "text/css". "mime=a=b" gives three pieces, which the caller
  // does not accept as a MIME type.
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('=', start);
    if (end == std::string::npos) end = query.size();
    if (end > start) pieces.push_back(query.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// The handle must have a client; parseResourceTavo8 checks that before its first call here.
void failLoad(WebCore::ResourceHandle* handle, const std::string& domain, const char* description) {
  handle->client()->didFail(
      handle,
      WebCore::ResourceError(domain, 1, handle->firstRequest().url().string(), description));
}

}  // namespace

ResourceProviderMap& getResourceProviderMap() {
  static RegistryHolder holder;
  return holder.map;
}

std::string getResourceProviderId(const VLX::Reader::IResourceProvider& provider) {
  char digits[2 * sizeof(void*) + 1];
  std::snprintf(digits, sizeof digits, "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&provider)));
  return std::string("resourceprovider://") + digits;
}

void addResourceProvider(const VLX::Reader::IResourceProvider* provider) {
  if (!provider) return;
  ResourceProviderMap& map = getResourceProviderMap();
  const std::string id = getResourceProviderId(*provider);
  auto found = map.find(id);
  if (found != map.end() && found->second && found->second->provider) {
    ++found->second->useCount;
    return;
  }
  // The id is present but its entry is null or has no provider, so a new entry with a count of one
  // takes its place.
  if (found != map.end()) {
    delete found->second;
    found->second = new ResourceProviderInfo(provider);
    return;
  }
  map.emplace(id, new ResourceProviderInfo(provider));
}

void removeResourceProvider(const VLX::Reader::IResourceProvider* provider) {
  if (!provider) return;
  ResourceProviderMap& map = getResourceProviderMap();
  auto found = map.find(getResourceProviderId(*provider));
  if (found == map.end()) return;
  // After two registrations the first removal leaves a count of 1 and returns here; the second
  // reaches 0 and deletes the entry, but not the provider.
  if (--found->second->useCount > 0) return;
  delete found->second;
  map.erase(found);
}

bool getResourceProvider(const WebCore::String& id, const VLX::Reader::IResourceProvider*& out) {
  const ResourceProviderMap& map = getResourceProviderMap();
  auto found = map.find(WebCore::toUTF8(id));
  if (found == map.end() || !found->second || !found->second->provider) return false;
  out = found->second->provider;
  return true;
}

bool parseResourceTavo8(WebCore::ResourceHandle* handle) {
  if (!handle) return false;
  const WebCore::ResourceRequest& request = handle->firstRequest();
  const WebCore::KURL& url = request.url();
  // Refusals up to the client check report nothing to the client; the failures after it go through
  // failLoad.
  if (!url.isValid() || !url.protocolIs("brevel")) return false;
  WebCore::ResourceHandleClient* client = handle->client();
  if (!client) return false;

  const std::string& firstParty = request.firstPartyForCookies().string();
  const VLX::Reader::IResourceProvider* provider = nullptr;
  if (!getResourceProvider(WebCore::fromUTF8(firstParty), provider)) {
    failLoad(handle, firstParty, "Book not available anymore");
    return false;
  }
  // The buffer is owned here and freed on return, so its bytes are valid only during the client
  // calls below.
  std::unique_ptr<ZTM::Foundation::IBuffer> buffer(provider->createResource(url.string().c_str()));
  // The engine takes a block's length as an int.
  if (!buffer || buffer->getLength() > static_cast<unsigned long>(INT_MAX)) {
    failLoad(handle, firstParty, "Resource not available in the book");
    return false;
  }

  WebCore::ResourceResponse response;
  const std::vector<std::string> pieces = splitAtEquals(url.query());
  if (pieces.size() == 2 && pieces[0] == "mime") {
    response.setMimeType(pieces[1]);
    if (pieces[1] == "text/css") response.setTextEncodingName("UTF-8");
  }
  // The client hears of the response first, then the data, then the end. A resource with null data
  // is still answered, as zero bytes.
  client->didReceiveResponse(handle, response);
  const unsigned long length = buffer->getLength();
  const unsigned char* data = buffer->getData();
  client->didReceiveData(handle, reinterpret_cast<const char*>(data),
                         data ? static_cast<int>(length) : 0, 0);
  client->didFinishLoading(handle, 0);
  return true;
}
