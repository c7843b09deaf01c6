// Loads of sub-resources (style sheets, images, fonts). The engine reads no
// file and opens no connection: a load is answered only by the host's custom
// URL hook (ResourceHandleManager::setParseCustomUrl), synchronously, inside
// the call that starts it. Without a hook, or when the hook declines, the
// load delivers nothing.
#pragma once

#include <cstddef>
#include <string>

#include "platform/webengine/KURL.h"
#include "platform/webengine/RefPtr.h"

namespace WebCore {

class ResourceRequest {
 public:
  ResourceRequest() = default;
  explicit ResourceRequest(KURL url) : url_(std::move(url)) {}
  const KURL& url() const { return url_; }
  void setURL(KURL url) { url_ = std::move(url); }
  // The first-party URL of the document that asks: the host finds the
  // book a request belongs to by it.
  const KURL& firstPartyForCookies() const { return firstParty_; }
  void setFirstPartyForCookies(KURL url) { firstParty_ = std::move(url); }

 private:
  KURL url_;
  KURL firstParty_;
};

class ResourceResponse {
 public:
  // A null MIME type (isNull) differs from an empty one.
  bool hasMimeType() const { return hasMimeType_; }
  const std::string& mimeType() const { return mimeType_; }
  void setMimeType(std::string type) {
    mimeType_ = std::move(type);
    hasMimeType_ = true;
  }
  const std::string& textEncodingName() const { return textEncodingName_; }
  void setTextEncodingName(std::string name) { textEncodingName_ = std::move(name); }
  const KURL& url() const { return url_; }
  void setURL(KURL url) { url_ = std::move(url); }

 private:
  std::string mimeType_;
  bool hasMimeType_ = false;
  std::string textEncodingName_;
  KURL url_;
};

class ResourceError {
 public:
  // The null error: no error at all.
  ResourceError() = default;
  ResourceError(std::string domain, int errorCode, std::string failingURL,
                std::string localizedDescription)
      : domain_(std::move(domain)),
        errorCode_(errorCode),
        failingURL_(std::move(failingURL)),
        localizedDescription_(std::move(localizedDescription)),
        isNull_(false) {}

  bool isNull() const { return isNull_; }
  const std::string& domain() const { return domain_; }
  int errorCode() const { return errorCode_; }
  const std::string& failingURL() const { return failingURL_; }
  const std::string& localizedDescription() const { return localizedDescription_; }
  bool isCancellation() const { return isCancellation_; }
  void setIsCancellation(bool cancellation) { isCancellation_ = cancellation; }

 private:
  std::string domain_;
  int errorCode_ = 0;
  std::string failingURL_;
  std::string localizedDescription_;
  bool isNull_ = true;
  bool isCancellation_ = false;
};

class ResourceHandle;

// Receives what a load delivers, in this order: the response, the data (in
// one or more blocks), then either the end of the load or a failure.
class ResourceHandleClient {
 public:
  virtual ~ResourceHandleClient() = default;
  virtual void didReceiveResponse(ResourceHandle*, const ResourceResponse&) {}
  virtual void didReceiveData(ResourceHandle*, const char* data, int length, int encodedLength) {
    (void)data, (void)length, (void)encodedLength;
  }
  virtual void didFinishLoading(ResourceHandle*, double finishTime) { (void)finishTime; }
  virtual void didFail(ResourceHandle*, const ResourceError&) {}
};

class ResourceHandle {
 public:
  // Makes the handle and starts the load at once: the hook answers before
  // create returns. The client is not owned and must outlive the call.
  static RefPtr<ResourceHandle> create(const ResourceRequest& request,
                                       ResourceHandleClient* client);

  void ref() { ++refCount_; }
  void deref() {
    if (--refCount_ == 0) delete this;
  }
  const ResourceRequest& firstRequest() const { return request_; }
  ResourceHandleClient* client() const { return client_; }
  // Whether the host's hook took the load.
  bool answered() const { return answered_; }

 private:
  ResourceHandle(const ResourceRequest& request, ResourceHandleClient* client)
      : request_(request), client_(client) {}
  int refCount_ = 0;
  ResourceRequest request_;
  ResourceHandleClient* client_;
  bool answered_ = false;
};

// The host's hook for loads: true when it answered the load with data
// (through the handle's client).
using ParseCustomUrlFunction = bool (*)(ResourceHandle*);

class ResourceHandleManager {
 public:
  static ResourceHandleManager* sharedInstance();
  // Sets (or, with null, clears) the hook every load goes to.
  void setParseCustomUrl(ParseCustomUrlFunction hook) { hook_ = hook; }
  ParseCustomUrlFunction parseCustomUrl() const { return hook_; }

 private:
  ParseCustomUrlFunction hook_ = nullptr;
};

}  // namespace WebCore
