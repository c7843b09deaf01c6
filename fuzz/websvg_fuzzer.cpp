// libFuzzer target for SVG pictures: the input is loaded as an
// image/svg+xml document (its root sizes read, the picture painted at two
// zooms into a small bitmap), as an img's picture (the size it gives the
// img, the picture painted into two boxes) and as HTML whose svg elements
// are painted into boxes. Every image a picture names is answered by the
// host with a one-pixel PNG. Any crash or sanitizer report is a fault, and
// so is a root whose sizes disagree with its lengths, or an img's picture
// with an empty length or a ratio that is not positive and finite.
//
// Run with a memory cap, e.g.
//   websvg_fuzzer -malloc_limit_mb=1024 -rss_limit_mb=2048 -timeout=10 fuzz/corpus/websvg
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/ImageBuffer.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/SVGPainter.h"
#include "platform/webengine/SVGSVGElement.h"
#include "support/QuietLoaderClient.h"

namespace {

using namespace WebCore;

std::string& pixel() {
  static std::string png = [] {
    std::unique_ptr<ImageBuffer> one = ImageBuffer::create(1, 1);
    one->clear(Color(0xFF808080));
    return one->toPNG();
  }();
  return png;
}

bool answer(ResourceHandle* handle) {
  ResourceResponse response;
  response.setMimeType("image/png");
  handle->client()->didReceiveResponse(handle, response);
  handle->client()->didReceiveData(handle, pixel().data(), static_cast<int>(pixel().size()), 0);
  handle->client()->didFinishLoading(handle, 0);
  return true;
}

using Client = testsupport::QuietLoaderClient;

void paintPicture(const uint8_t* data, size_t size) {
  EmptyChromeClient chrome;
  PageClients clients;
  clients.chromeClient = &chrome;
  Client client;
  auto page = std::make_unique<Page>(clients);
  Frame* frame = Frame::create(page.get(), nullptr, &client).get();
  frame->loader()->init();
  frame->createView(48, 64, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true, ScrollbarAlwaysOff,
                    true);
  DocumentWriter* writer = frame->loader()->writer();
  writer->setMIMEType("image/svg+xml");
  writer->begin(KURL("brevel:/book/images/fuzz.svg"));
  writer->addData(reinterpret_cast<const char*>(data), size);
  writer->end();
  if (const std::optional<SVGSVGElement> root = SVGSVGElement::rootOf(frame->document())) {
    if (root->width().unitType() == SVGLength::Percentage &&
        root->intrinsicWidth() != root->relativeWidthValue())
      __builtin_trap();
    std::unique_ptr<ImageBuffer> bitmap = ImageBuffer::create(48, 64);
    for (float zoom : {1.0f, 0.25f})
      (void)paintSVGDocument(*bitmap->context(), *root->element(), zoom);
  }
  frame->loader()->detachFromParent();
}

void paintAsImage(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  NaturalSize natural;
  if (!svgImageNaturalSize(bytes, natural)) return;
  if ((natural.hasWidth && !(natural.width > 0)) || (natural.hasHeight && !(natural.height > 0)) ||
      natural.ratio < 0 || !std::isfinite(natural.ratio))
    __builtin_trap();
  std::unique_ptr<ImageBuffer> bitmap = ImageBuffer::create(32, 32);
  for (const RectD& box : {RectD{2, 2, 28, 20}, RectD{-4, 3, 9, 40}})
    (void)paintSVGImage(*bitmap->context(), bytes, box);
}

void paintInline(const uint8_t* data, size_t size) {
  RefPtr<Document> document = Document::create(nullptr, KURL("brevel:/book/fuzz.html"));
  if (!document->writeUTF8(std::string_view(reinterpret_cast<const char*>(data), size))) return;
  document->finishParsing();
  std::unique_ptr<ImageBuffer> bitmap = ImageBuffer::create(32, 32);
  int painted = 0;
  for (Element* svg : document->getElementsByTagName(u"svg")) {
    if (++painted > 4) break;
    (void)paintSVG(*bitmap->context(), *svg, RectD{2, 2, 28, 20});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(&answer);
  MemoryCache::shared()->setDisabled(true);
  paintPicture(data, size);
  paintAsImage(data, size);
  paintInline(data, size);
  return 0;
}
