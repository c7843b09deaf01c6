/*
 * Loads SVG bytes into a private web page with scripts and plugins off, and paints the result into
 * a caller's pixel buffer or cairo context. The constructor parses the document and records the
 * root's intrinsic size. Each render then resizes the page's view to the wanted scale, updates
 * layout, paints the whole view into a temporary bitmap and transfers the requested window from
 * it. View size and zoom belong to the SVGImageInfo, which several SVGView objects may share by
 * counted reference, so every render sets them again. The resource provider stays registered for
 * as long as the page exists.
 */
#include "Vistrel/SVGImageInfo.h"

#include <cairo.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "Vistrel/PixelRows.h"
#include "Vistrel/ResourceProviderRegistry.h"
#include "Vistrel/TimerFlush.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/EmptyFrameLoaderClient.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/KURL.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/SVGSVGElement.h"
#include "platform/webengine/Settings.h"
#include "platform/webengine/WebCoreSystemInterface.h"

namespace {

// The view's first size: the default size of a replaced element, which a
// percentage root is measured against.
constexpr int kSVGFirstViewWidth = 300;
constexpr int kSVGFirstViewHeight = 150;

// libxml2 reports to standard error unless told otherwise; the check is
// silent.
void quietXmlReaderError(void*, const char*, xmlParserSeverities, xmlTextReaderLocatorPtr) {}

// Lets the smart pointer drop the surface on every return path, including the failed ones.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The whole view painted into a fresh W x H native bitmap; null when the
// size is empty, too large or cannot be allocated.
SurfacePtr paintSVGViewBitmap(WebCore::FrameView& view) {
  const int width = view.width(), height = view.height();
  // The product is taken in 64 bits: 50000 x 50000 is 2.5 billion, which would overflow an int
  // before the limit could be tested.
  if (width <= 0 || height <= 0 ||
      static_cast<long long>(width) * height > WebCore::kMaxBitmapPixels)
    return nullptr;
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  // cairo reports a failed creation through the surface's status, not by returning null, so the
  // status has to be checked.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_t* cr = cairo_create(surface.get());
  {
    // The inner scope ends the GraphicsContext before the cairo context it draws through is
    // released.
    WebCore::GraphicsContext context(cr);
    view.paint(&context, WebCore::IntRect{0, 0, width, height});
  }
  cairo_destroy(cr);
  // Pending drawing must reach the memory before render reads the pixels directly.
  cairo_surface_flush(surface.get());
  return surface;
}

// value x zoom rounded half away from zero, kept inside the int range.
long long scaledOffset(int value, float zoom) {
  // 25 at zoom 0.5 is 12.5 and gives 13; -25 gives -13. Clamping to the int range also keeps the
  // 64-bit sums in clipWindow from overflowing.
  const double scaled = std::round(static_cast<double>(value) * zoom);
  return static_cast<long long>(std::clamp(scaled, double(INT_MIN), double(INT_MAX)));
}

// The part of a window of `count` destination pixels starting at dest,
// read from source position `from`, that lies both inside [destLow, destLimit)
// and inside the painted [0, sourceLimit).
struct WindowSpan {
  long long dest;    // first destination index
  long long source;  // its source index
  long long length;  // 0 when nothing is covered
};
// Destination index d reads source index d - dest + from, so the source bounds can be moved into
// destination terms and all limits intersected there. With dest 10, from 5, count 100, destLimit
// 80 and sourceLimit 50, begin is 10 and end is min(110, 80, 55) = 55, giving {10, 5, 45}. A
// negative from moves the start forward: with from -4, begin is 14 and the source index is 0.
WindowSpan clipWindow(long long dest, long long from, long long count, long long destLimit,
                      long long sourceLimit, long long destLow = 0) {
  long long begin = std::max({destLow, dest, dest - from});
  long long end = std::min({dest + count, destLimit, dest - from + sourceLimit});
  if (end <= begin) return {0, 0, 0};
  return {begin, begin - dest + from, end - begin};
}

}  // namespace

// Reads just the first node, so true says nothing about the rest of the data. Null or fewer than
// five bytes is refused without starting a parser.
bool beginsAsValidXML(const unsigned char* bytes, int length) {
  if (!bytes || length < 5) return false;
  xmlTextReaderPtr reader =
      xmlReaderForMemory(reinterpret_cast<const char*>(bytes), length, nullptr, nullptr, 0);
  if (!reader) return false;
  xmlTextReaderSetErrorHandler(reader, quietXmlReaderError, nullptr);
  const bool ok = xmlTextReaderRead(reader) == 1;
  xmlFreeTextReader(reader);
  return ok;
}

// The page and its frame loader hold plain pointers to these two, so they must outlive the page.
// As a member of SVGImageInfo they are destroyed after the destructor's body, which deletes the
// page.
struct SVGImageInfo::Clients {
  WebCore::EmptyChromeClient chrome;
  WebCore::EmptyFrameLoaderClient loader;
};

// The whole document is parsed here. If no frame can be made or there is no SVG root, the root and
// size fields are not assigned.
SVGImageInfo::SVGImageInfo(const unsigned char* bytes, int length,
                           const VLX::Reader::IResourceProvider* resources)
    : clients(std::make_unique<Clients>()) {
  WebCore::InitWebCoreSystemInterface();
  WebCore::PageClients pageClients;
  pageClients.chromeClient = &clients->chrome;
  // The page owns and deletes these four.
  pageClients.contextMenuClient = new WebCore::EmptyContextMenuClient;
  pageClients.editorClient = new WebCore::EmptyEditorClient;
  pageClients.dragClient = new WebCore::EmptyDragClient;
  pageClients.inspectorClient = new WebCore::EmptyInspectorClient;
  page = new WebCore::Page(pageClients);
  WebCore::Settings* settings = page->settings();
  settings->setJavaScriptEnabled(false);
  settings->setPluginsEnabled(false);
  settings->setLoadsImagesAutomatically(true);

  const std::string data = bytes && length > 0 ? std::string(reinterpret_cast<const char*>(bytes),
                                                             static_cast<size_t>(length))
                                               : std::string();
  WebCore::KURL url;
  if (resources) {
    url = WebCore::KURL(getResourceProviderId(*resources));
    // Registered before any bytes are parsed, because a load started by the parser looks the
    // provider up at once. The member is set only here, so the destructor removes exactly the
    // registration made here.
    addResourceProvider(resources);
    provider = resources;
  }
  WebCore::Frame* frame = WebCore::Frame::create(page, nullptr, &clients->loader).get();
  if (!frame) return;
  frame->createView(kSVGFirstViewWidth, kSVGFirstViewHeight, WebCore::Color(0xFFFFFFFF), false,
                    WebCore::ScrollbarAlwaysOff, true, WebCore::ScrollbarAlwaysOff, true);
  frame->loader()->init();
  WebCore::DocumentWriter* writer = frame->loader()->writer();
  // The type must be known before begin, which creates the document; it makes the bytes parse as
  // SVG and not as HTML.
  writer->setMIMEType("image/svg+xml");
  writer->begin(url);
  // Sub-resource loads find the provider by the document's first party.
  if (WebCore::Document* document = frame->document()) document->setFirstPartyForCookies(url);
  writer->addData(data.data(), data.size());
  writer->end();
  if (const std::optional<WebCore::SVGSVGElement> root =
          WebCore::SVGSVGElement::rootOf(frame->document())) {
    rootElement = root->element();
    width = root->intrinsicWidth();
    height = root->intrinsicHeight();
    flushTimers();
  }
}

// The order matters: the frame is detached and the page deleted while the provider is still
// registered, so a load made during teardown can still find it.
SVGImageInfo::~SVGImageInfo() {
  if (page) {
    if (WebCore::Frame* frame = page->mainFrame()) frame->loader()->detachFromParent();
    delete page;
  }
  if (provider) removeResourceProvider(provider);
}

WebCore::Frame* SVGImageInfo::mainFrame() const {
  return page ? page->mainFrame() : nullptr;
}

WebCore::FrameView* SVGImageInfo::frameView() const {
  WebCore::Frame* frame = mainFrame();
  return frame ? frame->view() : nullptr;
}

// The counted reference keeps the image and its page alive while this view exists. A null image is
// allowed, and both render methods then return false.
SVGView::SVGView(SVGImageInfo* imageInfo) : info(imageInfo) {
  if (info) info->ref();
}

SVGView::~SVGView() {
  if (info) info->deref();
}

// The reference size is the part of the image, in its own units, that is to fill the target size.
// For a 600 x 400 image with reference 200 x 100 and target 400 x 200, both ratios are 2, the view
// becomes 1200 x 800 and the zoom is 2.
bool SVGView::resizeView(int referenceWidth, int referenceHeight, int targetWidth,
                         int targetHeight) {
  if (referenceWidth < 1 || referenceHeight < 1 || !info) return false;
  WebCore::FrameView* view = info->frameView();
  if (!view) return false;
  const float sx = static_cast<float>(targetWidth) / static_cast<float>(referenceWidth);
  const float sy = static_cast<float>(targetHeight) / static_cast<float>(referenceHeight);
  const double width = std::round(static_cast<float>(info->getWidth()) * sx);
  const double height = std::round(static_cast<float>(info->getHeight()) * sy);
  // A size no view can take (negative, or past the int range) is refused.
  if (!(width >= 0 && width <= INT_MAX && height >= 0 && height <= INT_MAX)) return false;
  view->resize(static_cast<int>(width), static_cast<int>(height));
  // With uneven ratios the smaller one becomes the zoom. The render methods read it back to scale
  // their source offsets, so it must be set before they do.
  info->mainFrame()->setTextZoomFactor(std::min(sy, sx));
  if (view->layoutPending()) view->layout();
  return true;
}

// The buffer must hold bufferHeight rows of bufferWidth four-byte pixels with no padding. Pixels
// outside the copied window are left as they were.
bool SVGView::render(unsigned char* buffer, int bufferWidth, int bufferHeight, int sourceX,
                     int sourceY, int referenceWidth, int referenceHeight, int destX, int destY,
                     int targetWidth, int targetHeight, VLX::Graphics::EColorByteOrder& order) {
  if (!buffer || !info || !resizeView(referenceWidth, referenceHeight, targetWidth, targetHeight))
    return false;
  WebCore::FrameView* view = info->frameView();
  view->updateLayoutAndStyleIfNeededRecursive();
  order = VLX::Graphics::eColorByteOrderRGBX;
  // An empty buffer or target is a success with nothing drawn; order has already been set by then.
  if (bufferWidth <= 0 || bufferHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return true;
  SurfacePtr bitmap = paintSVGViewBitmap(*view);
  if (!bitmap) return false;
  const float zoom = info->mainFrame()->textZoomFactor();
  // A negative destination skips the start of the window: with destY -10 and sourceY 0, buffer row
  // 0 reads bitmap row 10.
  const WindowSpan rows =
      clipWindow(destY, scaledOffset(sourceY, zoom), targetHeight, bufferHeight, view->height());
  const WindowSpan cols =
      clipWindow(destX, scaledOffset(sourceX, zoom), targetWidth, bufferWidth, view->width());
  const unsigned char* pixels = cairo_image_surface_get_data(bitmap.get());
  // Bitmap rows advance by cairo's own stride and buffer rows by rowBytes, since the two may have
  // different widths.
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(bitmap.get()));
  const size_t rowBytes = 4 * static_cast<size_t>(bufferWidth);
  for (long long r = 0; cols.length > 0 && r < rows.length; ++r) {
    copyNativeRowToRGBX(
        pixels + stride * static_cast<size_t>(rows.source + r) +
            4 * static_cast<size_t>(cols.source),
        buffer + rowBytes * static_cast<size_t>(rows.dest + r) + 4 * static_cast<size_t>(cols.dest),
        static_cast<int>(cols.length));
  }
  return true;
}

bool SVGView::render(VLX::Graphics::NativeGraphicsContext context, int sourceX, int sourceY,
                     int referenceWidth, int referenceHeight, int destX, int destY, int targetWidth,
                     int targetHeight) {
  if (!info || !resizeView(referenceWidth, referenceHeight, targetWidth, targetHeight))
    return false;
  // Unlike the buffer version, which checks its buffer first, this one has already resized the
  // view when it refuses a null context.
  if (!context) return false;
  WebCore::FrameView* view = info->frameView();
  view->updateLayoutAndStyleIfNeededRecursive();
  if (targetWidth <= 0 || targetHeight <= 0) return true;
  SurfacePtr bitmap = paintSVGViewBitmap(*view);
  if (!bitmap) return false;
  const float zoom = info->mainFrame()->textZoomFactor();
  const long long row0 = scaledOffset(sourceY, zoom), column0 = scaledOffset(sourceX, zoom);
  // The window, cut to the part the painted bitmap covers; the context's
  // own clip does the rest.
  constexpr long long kAnywhere = LLONG_MAX / 4;
  // The context's size is not known here, so the destination limits are made huge both ways, and
  // negative positions are kept. A quarter of the 64-bit range leaves room for the sums in
  // clipWindow.
  const WindowSpan rows =
      clipWindow(destY, row0, targetHeight, kAnywhere, view->height(), -kAnywhere);
  const WindowSpan cols =
      clipWindow(destX, column0, targetWidth, kAnywhere, view->width(), -kAnywhere);
  if (rows.length <= 0 || cols.length <= 0) return true;
  // Save and restore keep the clip and the source set below from leaking into the caller's
  // context.
  cairo_save(context);
  cairo_rectangle(context, double(cols.dest), double(rows.dest), double(cols.length),
                  double(rows.length));
  cairo_clip(context);
  // The bitmap's origin is placed so that the window's first pixel lands on the destination: with
  // destX 20 and column0 50 it sits at -30, and bitmap column 50 falls on 20.
  cairo_set_source_surface(context, bitmap.get(), double(destX - column0), double(destY - row0));
  // The filter belongs to the current source pattern, so it must be set after the source. Nearest
  // copies pixels without blending neighbours.
  cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_NEAREST);
  cairo_paint(context);
  cairo_restore(context);
  return true;
}
