// Sub-resources of documents (style sheets, images, fonts), shared by URL.
//
// A resource lives while something uses it: a document's resource loader
// (which keeps every resource its document asked for) or a client. The
// memory cache maps URLs to the live resources, so two documents asking for
// one URL share one load. With the cache disabled a resource nobody uses is
// deleted at once; enabled, unused resources stay until the cache holds
// more than its capacity (kMaxCachedBytes unless the host sets another).
//
// Threads: the engine's thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/ResourceHandle.h"

namespace WebCore {

class CachedResource;
class Document;

// Tells a user of a resource how its load went; every notification does
// nothing unless overridden.
class CachedResourceClient {
 public:
  virtual ~CachedResourceClient() = default;
  virtual void imageChanged(CachedResource*) {}
  virtual void willRenderImage(CachedResource*) {}
  virtual void setCSSStyleSheet(const std::string& href, const KURL& baseURL,
                                const std::string& charset, const CachedResource*) {
    (void)href, (void)baseURL, (void)charset;
  }
  virtual void setXSLStyleSheet(const std::string& href, const KURL& baseURL,
                                const std::string& sheet) {
    (void)href, (void)baseURL, (void)sheet;
  }
  virtual void fontLoaded(CachedResource*) {}
  // The load ended, with data or with an error.
  virtual void notifyFinished(CachedResource*) {}
};

class CachedResource : public ResourceHandleClient {
 public:
  enum Type { ImageResource, CSSStyleSheet, FontResource };
  enum Status { Unknown, Pending, Cached, LoadError };

  CachedResource(KURL url, Type type) : url_(std::move(url)), type_(type) {}
  ~CachedResource() override;

  const KURL& url() const { return url_; }
  Type type() const { return type_; }
  Status status() const { return status_; }
  bool errorOccurred() const { return status_ == LoadError; }
  bool isLoaded() const { return status_ == Cached || status_ == LoadError; }
  const std::string& data() const { return data_; }
  const ResourceResponse& response() const { return response_; }
  const ResourceError& resourceError() const { return error_; }

  // Adds a client; one added after the load ended hears notifyFinished at
  // once. A client stays until removeClient.
  void addClient(CachedResourceClient* client);
  void removeClient(CachedResourceClient* client);
  bool hasClients() const { return !clients_.empty(); }

  // Starts the load of this resource for request.
  void load(const ResourceRequest& request);

  // Users that are not clients (a document's resource loader).
  void registerHandle() { ++handleCount_; }
  void unregisterHandle();
  bool inUse() const { return handleCount_ > 0 || !clients_.empty(); }

 private:
  void didReceiveResponse(ResourceHandle*, const ResourceResponse& response) override;
  void didReceiveData(ResourceHandle*, const char* data, int length, int encodedLength) override;
  void didFinishLoading(ResourceHandle*, double finishTime) override;
  void didFail(ResourceHandle*, const ResourceError& error) override;
  void finish(Status status);
  void releaseIfUnused();

  KURL url_;
  Type type_;
  Status status_ = Unknown;
  std::string data_;
  ResourceResponse response_;
  ResourceError error_;
  std::vector<CachedResourceClient*> clients_;
  int handleCount_ = 0;
};

// A counted use of a resource, as a document's loader holds it.
class CachedResourceHandle {
 public:
  CachedResourceHandle() = default;
  explicit CachedResourceHandle(CachedResource* resource) : resource_(resource) {
    if (resource_) resource_->registerHandle();
  }
  CachedResourceHandle(const CachedResourceHandle& other) : CachedResourceHandle(other.resource_) {}
  CachedResourceHandle& operator=(const CachedResourceHandle& other) {
    CachedResourceHandle copy(other);
    std::swap(resource_, copy.resource_);
    return *this;
  }
  ~CachedResourceHandle() {
    if (resource_) resource_->unregisterHandle();
  }
  CachedResource* get() const { return resource_; }

 private:
  CachedResource* resource_ = nullptr;
};

class MemoryCache {
 public:
  static MemoryCache* shared();
  // Disabled: a resource that nobody uses any more is deleted at once.
  void setDisabled(bool disabled);
  bool disabled() const { return disabled_; }

  // The partition resources are filed under from now on: the same URL in
  // two partitions names two resources (hosts whose URLs repeat from one
  // source to the next keep them apart). Empty at start.
  void setPartition(std::string partition) { partition_ = std::move(partition); }
  const std::string& partition() const { return partition_; }

  // The bytes unused resources may hold before they are dropped.
  void setCapacity(size_t bytes);
  size_t capacity() const { return capacity_; }
  // Asked before an unused image is dropped to make room (not when the
  // cache is disabled): false keeps it. None drops every such image.
  using ImagePruneQuestion = bool (*)(const std::string& url);
  void setImagePruneQuestion(ImagePruneQuestion question) { pruneQuestion_ = question; }

  // The live resource of that URL in the current partition, or null.
  CachedResource* resourceForURL(const std::string& url) const;
  // The live resources of the current partition whose URL starts with
  // prefix, in URL order.
  std::vector<CachedResource*> resourcesWithURLPrefix(const std::string& prefix) const;
  // Takes ownership of a resource and files it under its URL (replacing the
  // resource filed there, of another type or failed, which stays alive for
  // its users).
  CachedResource* add(std::unique_ptr<CachedResource> resource);
  // A resource lost its last user.
  void resourceUnused(CachedResource* resource);
  size_t liveResourceCount() const { return resources_.size() + detached_.size(); }

 private:
  void prune();
  std::string keyFor(const std::string& url) const;
  bool disabled_ = false;
  size_t capacity_ = kMaxCachedBytes;
  ImagePruneQuestion pruneQuestion_ = nullptr;
  std::string partition_;
  std::map<std::string, std::unique_ptr<CachedResource>> resources_;
  // Resources replaced under their URL while still in use.
  std::vector<std::unique_ptr<CachedResource>> detached_;
};

// The resources one document asked for.
class CachedResourceLoader {
 public:
  explicit CachedResourceLoader(Document* document) : document_(document) {}

  // The resource of the URL, shared with other documents while it lives;
  // loaded through the host's hook when new, or when another document's
  // load of it failed. Null for an invalid URL.
  CachedResource* requestImage(const KURL& url) {
    return request(url, CachedResource::ImageResource);
  }
  CachedResource* requestCSSStyleSheet(const KURL& url) {
    return request(url, CachedResource::CSSStyleSheet);
  }
  CachedResource* requestFont(const KURL& url) {
    return request(url, CachedResource::FontResource);
  }

  // Every resource asked for, by URL.
  const std::map<std::string, CachedResourceHandle>& allCachedResources() const {
    return resources_;
  }
  // Loads not yet ended: loads end inside the call that starts them.
  int requestCount() const { return 0; }

 private:
  CachedResource* request(const KURL& url, CachedResource::Type type);
  Document* document_;
  std::map<std::string, CachedResourceHandle> resources_;
};

}  // namespace WebCore
