// Frame loader clients of the pages tests and tools make: the engine's empty
// client (every load goes ahead, no view of its own) under its tests' name,
// and one whose iframes load.
#pragma once

#include <string>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EmptyFrameLoaderClient.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"

namespace testsupport {

using QuietLoaderClient = WebCore::EmptyFrameLoaderClient;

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
