// A frame loader client that lets every load go ahead and makes no view of
// its own: the client of the pages tests and tools make for a document.
#pragma once

#include <string>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"

namespace testsupport {

struct QuietLoaderClient : WebCore::FrameLoaderClient {
  void committedLoad(WebCore::DocumentLoader*, const char*, int) override {}
  void finishedLoading(WebCore::DocumentLoader*) override {}
  void dispatchDecidePolicyForNavigationAction(const WebCore::FramePolicyFunction& decide,
                                               const WebCore::ResourceRequest&) override {
    decide(WebCore::PolicyUse);
  }
  void dispatchDecidePolicyForNewWindowAction(const WebCore::FramePolicyFunction& decide,
                                              const WebCore::ResourceRequest&) override {
    decide(WebCore::PolicyUse);
  }
  void dispatchDecidePolicyForResponse(const WebCore::FramePolicyFunction& decide,
                                       const WebCore::ResourceResponse&,
                                       const WebCore::ResourceRequest&) override {
    decide(WebCore::PolicyUse);
  }
  WebCore::RefPtr<WebCore::DocumentLoader> createDocumentLoader(
      const WebCore::ResourceRequest& request, const WebCore::SubstituteData& data) override {
    return WebCore::RefPtr<WebCore::DocumentLoader>(new WebCore::DocumentLoader(request, data));
  }
  WebCore::ResourceError cancelledError(const WebCore::ResourceRequest&) override {
    return WebCore::ResourceError();
  }
};

// A client that writes what it receives into the frame's document and gives
// each frame element a child frame of its own: the client of pages whose
// iframes load (fuzz targets, benchmarks).
struct FramingLoaderClient : QuietLoaderClient {
  void committedLoad(WebCore::DocumentLoader* loader, const char* data, int length) override {
    loader->writer()->addData(data, static_cast<size_t>(length));
  }
  WebCore::Frame* createFrame(const WebCore::KURL&, const std::string&,
                              WebCore::Element* owner) override {
    return WebCore::Frame::create(owner->document()->frame()->page(), owner, this).leakRef();
  }
};

}  // namespace testsupport
