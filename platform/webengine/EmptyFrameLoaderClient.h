// A frame loader client with nothing to add: every load goes ahead, no view
// or child frame of its own, the null error for a cancelled load. The
// client of pages that only show one document (an SVG image's page, tests,
// tools).
#pragma once

#include "platform/webengine/FrameLoader.h"

namespace WebCore {

struct EmptyFrameLoaderClient : FrameLoaderClient {
  void committedLoad(DocumentLoader*, const char*, int) override {}
  void finishedLoading(DocumentLoader*) override {}
  void dispatchDecidePolicyForNavigationAction(const FramePolicyFunction& decide,
                                               const ResourceRequest&) override {
    decide(PolicyUse);
  }
  void dispatchDecidePolicyForNewWindowAction(const FramePolicyFunction& decide,
                                              const ResourceRequest&) override {
    decide(PolicyUse);
  }
  void dispatchDecidePolicyForResponse(const FramePolicyFunction& decide, const ResourceResponse&,
                                       const ResourceRequest&) override {
    decide(PolicyUse);
  }
  RefPtr<DocumentLoader> createDocumentLoader(const ResourceRequest& request,
                                              const SubstituteData& data) override {
    return RefPtr<DocumentLoader>(new DocumentLoader(request, data));
  }
  ResourceError cancelledError(const ResourceRequest&) override { return ResourceError(); }
};

}  // namespace WebCore
