// Shared pieces of the viewer library's tests: a resource provider over a
// table of names, a load client that records what it hears, and a pixel of
// a cairo surface.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "VLX/Reader/IResourceProvider.h"
#include "ZTM/Foundation/IBuffer.h"
#include "platform/webengine/ResourceHandle.h"

namespace vistrel_test {

class TestBuffer : public ZTM::Foundation::IBuffer {
 public:
  explicit TestBuffer(std::string bytes) : bytes_(std::move(bytes)) {}
  const unsigned char* getData() const override {
    return reinterpret_cast<const unsigned char*>(bytes_.data());
  }
  unsigned long getLength() const override { return bytes_.size(); }

 private:
  std::string bytes_;
};

// Answers the names of its table (whole URLs, query included) and records
// every name it was asked for.
class TableProvider : public VLX::Reader::IResourceProvider {
 public:
  std::map<std::string, std::string> resources;
  mutable std::vector<std::string> asked;
  ZTM::Foundation::IBuffer* createResource(const char* name) const override {
    asked.push_back(name);
    auto found = resources.find(name);
    return found == resources.end() ? nullptr : new TestBuffer(found->second);
  }
};

struct RecordingClient : WebCore::ResourceHandleClient {
  std::vector<std::string> events;
  WebCore::ResourceResponse response;
  WebCore::ResourceError error;
  std::string data;
  void didReceiveResponse(WebCore::ResourceHandle*, const WebCore::ResourceResponse& r) override {
    events.push_back("response");
    response = r;
  }
  void didReceiveData(WebCore::ResourceHandle*, const char* bytes, int length,
                      int encodedLength) override {
    events.push_back("data " + std::to_string(encodedLength));
    data.append(bytes, static_cast<size_t>(length));
  }
  void didFinishLoading(WebCore::ResourceHandle*, double time) override {
    events.push_back("finish " + std::to_string(static_cast<int>(time)));
  }
  void didFail(WebCore::ResourceHandle*, const WebCore::ResourceError& e) override {
    events.push_back("fail");
    error = e;
  }
};

// The pixel at (x, y) of a cairo image surface as 0xRRGGBB.
inline uint32_t surfacePixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  uint32_t word;
  std::memcpy(&word,
              cairo_image_surface_get_data(surface) +
                  size_t(y) * size_t(cairo_image_surface_get_stride(surface)) + size_t(x) * 4,
              4);
  return word & 0xFFFFFF;
}

}  // namespace vistrel_test
