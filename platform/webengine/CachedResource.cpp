/*
 * Carries a document's request for a URL through to a finished load and decides when the result is
 * deleted. The loader looks in its own map, then in the shared cache, and only then files a new
 * resource, takes a handle on it and starts the load. Host callbacks fill the resource until
 * finish() settles its status and tells the clients. Handles and clients both count as use; when
 * the last one goes, the cache is told and may delete the resource, so nothing may touch it after
 * such a call.
 */
#include "platform/webengine/CachedResource.h"

#include <algorithm>

#include "platform/webengine/Document.h"
#include "platform/webengine/EngineLimits.h"

namespace WebCore {

CachedResource::~CachedResource() = default;

void CachedResource::addClient(CachedResourceClient* client) {
  // A client is listed once, so adding it again brings no second notifyFinished.
  if (!client || std::find(clients_.begin(), clients_.end(), client) != clients_.end()) return;
  clients_.push_back(client);
  // Comes last because the client may remove itself in the call, which can delete this.
  if (isLoaded()) client->notifyFinished(this);
}

void CachedResource::removeClient(CachedResourceClient* client) {
  auto found = std::find(clients_.begin(), clients_.end(), client);
  if (found == clients_.end()) return;
  clients_.erase(found);
  releaseIfUnused();
}

void CachedResource::unregisterHandle() {
  if (handleCount_ > 0) --handleCount_;
  releaseIfUnused();
}

void CachedResource::releaseIfUnused() {
  if (!inUse()) MemoryCache::shared()->resourceUnused(this);  // may delete this
}

void CachedResource::load(const ResourceRequest& request) {
  // Set before the handle is created, since the callbacks may run inside create() and act only on
  // a Pending resource.
  status_ = Pending;
  RefPtr<ResourceHandle> handle = ResourceHandle::create(request, this);
  // The engine fetches nothing itself: a load the host did not answer ends
  // here as an error.
  if (status_ == Pending) {
    error_ = ResourceError("WebCore", 2, url_.string(), "The engine does not fetch this URL");
    finish(LoadError);
  }
}

void CachedResource::didReceiveResponse(ResourceHandle*, const ResourceResponse& response) {
  response_ = response;
}

void CachedResource::didReceiveData(ResourceHandle*, const char* data, int length, int) {
  if (!data || length <= 0) return;
  // Checked before appending, so data_ never exceeds the limit; a body of exactly
  // kMaxResourceBytes is still accepted.
  if (data_.size() + static_cast<size_t>(length) > kMaxResourceBytes) {
    error_ = ResourceError("WebCore", 3, url_.string(), "The resource is too large");
    finish(LoadError);
    return;
  }
  if (status_ == Pending) data_.append(data, static_cast<size_t>(length));
}

void CachedResource::didFinishLoading(ResourceHandle*, double) {
  // After an oversized body has ended the load as LoadError, a later finish must not turn it into
  // Cached.
  if (status_ == Pending) finish(Cached);
}

void CachedResource::didFail(ResourceHandle*, const ResourceError& error) {
  if (status_ != Pending) return;
  error_ = error;
  finish(LoadError);
}

void CachedResource::finish(Status status) {
  // Set before the clients are told: one added during the notifications is missing from the copy
  // below, but addClient sees a loaded resource and notifies it at once.
  status_ = status;
  if (status == LoadError) data_.clear();
  // A client may remove itself while hearing the news: the resource stays
  // alive until all have heard it.
  registerHandle();
  const std::vector<CachedResourceClient*> clients = clients_;
  for (CachedResourceClient* client : clients)
    if (std::find(clients_.begin(), clients_.end(), client) != clients_.end())
      client->notifyFinished(this);
  unregisterHandle();  // may delete this
}

MemoryCache* MemoryCache::shared() {
  static MemoryCache cache;
  return &cache;
}

void MemoryCache::setDisabled(bool disabled) {
  disabled_ = disabled;
  prune();
}

std::string MemoryCache::keyFor(const std::string& url) const {
  // Partition "p" and URL "u" give the key "p\nu"; with no partition the key is the bare URL.
  return partition_.empty() ? url : partition_ + '\n' + url;
}

CachedResource* MemoryCache::resourceForURL(const std::string& url) const {
  auto found = resources_.find(keyFor(url));
  return found == resources_.end() ? nullptr : found->second.get();
}

std::vector<CachedResource*> MemoryCache::resourcesWithURLPrefix(const std::string& prefix) const {
  const std::string key = keyFor(prefix);
  std::vector<CachedResource*> found;
  // The map is sorted, so the matching keys stand together: start at the first and stop at the
  // first mismatch.
  for (auto it = resources_.lower_bound(key);
       it != resources_.end() && it->first.compare(0, key.size(), key) == 0; ++it)
    found.push_back(it->second.get());
  return found;
}

CachedResource* MemoryCache::add(std::unique_ptr<CachedResource> resource) {
  CachedResource* added = resource.get();
  auto& slot = resources_[keyFor(resource->url().string())];
  // Overwriting the slot would delete a resource that handles or clients still point to, so one in
  // use moves to detached_ first.
  if (slot && slot->inUse()) detached_.push_back(std::move(slot));
  slot = std::move(resource);
  return added;
}

void MemoryCache::resourceUnused(CachedResource* resource) {
  // A detached resource can no longer be found by URL, so it is deleted even while the cache is
  // enabled.
  for (auto it = detached_.begin(); it != detached_.end(); ++it) {
    if (it->get() == resource) {
      detached_.erase(it);
      return;
    }
  }
  if (disabled_) {
    // Filed under the partition of its time, which may not be today's.
    for (auto it = resources_.begin(); it != resources_.end(); ++it) {
      if (it->second.get() == resource) {
        resources_.erase(it);
        break;
      }
    }
    return;
  }
  prune();
}

void MemoryCache::setCapacity(size_t bytes) {
  capacity_ = bytes;
  prune();
}

void MemoryCache::prune() {
  size_t bytes = 0;
  // Resources in use count towards the total although they cannot be dropped; detached ones do not
  // count.
  for (const auto& [url, resource] : resources_) bytes += resource->data().size();
  for (auto it = resources_.begin(); it != resources_.end();) {
    const CachedResource& r = *it->second;
    // Goes in key order, not by age, and stops dropping once the total fits: with capacity 100 and
    // unused sizes 60, 50 and 30, the first goes and the remaining 80 stay.
    bool drop = !r.inUse() && (disabled_ || bytes > capacity_);
    if (drop && !disabled_ && r.type() == CachedResource::ImageResource && pruneQuestion_)
      drop = pruneQuestion_(r.url().string());
    if (drop) {
      bytes -= it->second->data().size();
      it = resources_.erase(it);
    } else {
      ++it;
    }
  }
}

CachedResource* CachedResourceLoader::request(const KURL& url, CachedResource::Type type) {
  if (!url.isValid()) return nullptr;
  auto known = resources_.find(url.string());
  // A failed load is returned here too, so the same document does not ask the host again.
  if (known != resources_.end() && known->second.get()->type() == type) return known->second.get();
  MemoryCache* cache = MemoryCache::shared();
  CachedResource* resource = cache->resourceForURL(url.string());
  // A load that failed for an earlier document is not this one's answer:
  // the host is asked again, as for a URL never seen (the earlier document
  // keeps its own failed resource).
  if (!resource || resource->type() != type || resource->errorOccurred()) {
    resource = cache->add(std::make_unique<CachedResource>(url, type));
    // The loader's use keeps the resource alive while it loads.
    resources_[url.string()] = CachedResourceHandle(resource);
    ResourceRequest request(url);
    if (document_) request.setFirstPartyForCookies(document_->firstPartyForCookies());
    resource->load(request);
    return resource;
  }
  resources_[url.string()] = CachedResourceHandle(resource);
  return resource;
}

}  // namespace WebCore
