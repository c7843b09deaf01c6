/*
 * Builds a small engine page around one document, lays it out at construction and can paint the
 * view into a PNG through cairo. The constructor wires clients, page, frame and view in that
 * order, then writes the markup to a document already set on the frame. The accessors read through
 * the frame, so what they return is tied to the life of this object.
 */
#include "support/hookpage/HookPage.h"

#include <cairo.h>

#include "hooks/DocumentHelperImpl.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/Settings.h"
#include "support/QuietLoaderClient.h"

using namespace WebCore;

struct HookPage::Clients {
  EmptyChromeClient chrome;
  testsupport::QuietLoaderClient loader;
  PageClients page;
};

HookPage::HookPage(const std::string& markup, int width, int height, const std::string& url,
                   int startCount)
    : clients_(std::make_unique<Clients>()) {
  // The page and the loader get plain pointers into clients_, which is declared before page_ and
  // so outlives it.
  clients_->page.chromeClient = &clients_->chrome;
  page_ = std::make_unique<Page>(clients_->page);
  frame_ = Frame::create(page_.get(), nullptr, &clients_->loader).get();
  frame_->loader()->init();
  // A reader's page: the engine asks the document hook what to paint.
  frame_->settings()->setReaderMode(true);
  frame_->createView(width, height, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true,
                     ScrollbarAlwaysOff, true);
  frame_->setPageWidth(width);
  frame_->setPageHeight(height);
  RefPtr<Document> document = Document::create(frame_, KURL(url));
  frame_->setDocument(document);
  // Set before any markup is written, since byte locations are counted from it while parsing.
  document->setStartCount(startCount);
  (void)document->writeUTF8(markup);
  document->finishParsing();
  frame_->view()->layout();
}

HookPage::~HookPage() {
  // The frame is detached while the page that owns it still exists.
  frame_->loader()->detachFromParent();
  page_.reset();
}

Document* HookPage::document() const {
  return frame_->document();
}
FrameView* HookPage::view() const {
  return frame_->view();
}

DocumentHelperImpl* HookPage::hook() const {
  DocumentHelper* helper = document() ? document()->documentHelper() : nullptr;
  return dynamic_cast<DocumentHelperImpl*>(helper);
}

bool HookPage::writePNG(const std::string& path) const {
  FrameView* v = view();
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, v->width(), v->height()),
      cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
  // A failed surface gives a context in an error state, so this one check covers both.
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
  {
    // The inner scope ends the context before the surface is flushed and written.
    GraphicsContext context(cr.get());
    v->paint(&context, {0, 0, v->width(), v->height()});
  }
  cairo_surface_flush(surface.get());
  return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}
