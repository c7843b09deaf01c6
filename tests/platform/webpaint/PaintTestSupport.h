// Shared helpers of the paint tests: bitmaps and their pixels, a page
// whose frame loads an SVG picture, and a host that answers image loads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/ImageBuffer.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/ResourceHandle.h"
#include "platform/webengine/ScriptController.h"
#include "support/QuietLoaderClient.h"

namespace paint_test {

using namespace WebCore;

namespace colors {
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00,
                   kBlue = 0xFF0000FF;
}  // namespace colors

inline std::unique_ptr<ImageBuffer> whiteBitmap(int width, int height) {
  std::unique_ptr<ImageBuffer> bitmap = ImageBuffer::create(width, height);
  if (bitmap) bitmap->clear(Color(0xFFFFFFFF));
  return bitmap;
}

// Pixels of the rectangle that equal the colour (unpremultiplied ARGB).
inline int countPixels(ImageBuffer& bitmap, uint32_t argb, const IntRect& rect) {
  int n = 0;
  for (int y = rect.y; y < rect.y + rect.height; ++y)
    for (int x = rect.x; x < rect.x + rect.width; ++x) n += bitmap.pixelAt(x, y) == argb;
  return n;
}

inline int countPixels(ImageBuffer& bitmap, uint32_t argb) {
  return countPixels(bitmap, argb, IntRect{0, 0, bitmap.width(), bitmap.height()});
}

using testsupport::QuietLoaderClient;

// A page of its own whose main frame holds one document written through
// the frame's writer as the given MIME type; with a view of the size
// given (none when 0).
class PicturePage {
 public:
  // loaderClient: the frame's (it must outlive the page); a quiet one of
  // the page's own when null.
  PicturePage(const std::string& bytes, const std::string& mimeType = "image/svg+xml",
              int viewWidth = 0, int viewHeight = 0,
              const std::string& url = "brevel:/book/images/picture.svg",
              FrameLoaderClient* loaderClient = nullptr) {
    clients_.chromeClient = &chrome_;
    page_ = std::make_unique<Page>(clients_);
    frame_ = Frame::create(page_.get(), nullptr, loaderClient ? loaderClient : &client_).get();
    frame_->loader()->init();
    if (viewWidth > 0)
      frame_->createView(viewWidth, viewHeight, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true,
                         ScrollbarAlwaysOff, true);
    DocumentWriter* writer = frame_->loader()->writer();
    writer->setMIMEType(mimeType);
    writer->begin(KURL(url));
    frame_->document()->setFirstPartyForCookies(KURL("resourceprovider://7e"));
    writer->addData(bytes.data(), bytes.size());
    writer->end();
  }
  ~PicturePage() {
    frame_->loader()->detachFromParent();
    page_.reset();
  }
  Document* document() const { return frame_->document(); }
  Frame* frame() const { return frame_; }
  // The view's width x height from its origin painted over white.
  std::unique_ptr<ImageBuffer> paintView(int width, int height) const {
    std::unique_ptr<ImageBuffer> bitmap = whiteBitmap(width, height);
    if (bitmap) frame_->view()->paint(bitmap->context(), {0, 0, width, height});
    return bitmap;
  }
  // Runs the script in the page's frame; its result as text.
  std::string runScript(const std::string& script) const {
    return toUTF8(frame_->script()->executeScript(fromUTF8(script)).toString());
  }

 private:
  EmptyChromeClient chrome_;
  PageClients clients_;
  QuietLoaderClient client_;
  std::unique_ptr<Page> page_;
  Frame* frame_ = nullptr;
};

// An HTML page laid out and painted at width x height (on white).
inline std::unique_ptr<ImageBuffer> paintHtml(const std::string& html, int width, int height) {
  PicturePage page(html, "text/html", width, height, "brevel:/book/text/page.html");
  page.frame()->view()->layout();
  return page.paintView(width, height);
}

// Answers "brevel:" loads from a table of URL and bytes (with a MIME type
// or none) and records every URL asked for; installed while it lives.
class ImageHost {
 public:
  struct File {
    std::string url, bytes, mimeType;
  };
  explicit ImageHost(std::vector<File> files) {
    files_ = std::move(files);
    seen_.clear();
    ResourceHandleManager::sharedInstance()->setParseCustomUrl(&hook);
    MemoryCache::shared()->setDisabled(true);
  }
  ~ImageHost() {
    ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
    MemoryCache::shared()->setDisabled(false);
  }
  static const std::vector<std::string>& seen() { return seen_; }

 private:
  static bool hook(ResourceHandle* handle) {
    const std::string url = handle->firstRequest().url().string();
    seen_.push_back(url);
    for (const File& file : files_) {
      if (file.url != url) continue;
      ResourceResponse response;
      if (!file.mimeType.empty()) response.setMimeType(file.mimeType);
      handle->client()->didReceiveResponse(handle, response);
      handle->client()->didReceiveData(handle, file.bytes.data(),
                                       static_cast<int>(file.bytes.size()), 0);
      handle->client()->didFinishLoading(handle, 0);
      return true;
    }
    handle->client()->didFail(handle, ResourceError("brevel", 1, url, "not in the book"));
    return false;
  }
  static inline std::vector<File> files_;
  static inline std::vector<std::string> seen_;
};

// A PNG of width x height pixels in one opaque colour.
inline std::string solidPNG(int width, int height, uint32_t rgb) {
  std::unique_ptr<ImageBuffer> bitmap = ImageBuffer::create(width, height);
  bitmap->clear(Color(0xFF000000 | rgb));
  return bitmap->toPNG();
}

}  // namespace paint_test
