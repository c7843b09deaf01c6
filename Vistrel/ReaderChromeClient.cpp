#include "Vistrel/ReaderChromeClient.h"

#include "Vistrel/ReaderView.h"

void ReaderChromeClient::invalidateContentsAndWindow(const WebCore::IntRect& rect, bool immediate) {
  // Later repaints are the view's own business when it renders a page.
  if (immediate && view_) view_->refresh(rect.x, rect.y, rect.width, rect.height);
}

void ReaderChromeClient::invalidateContentsForSlowScroll(const WebCore::IntRect& rect,
                                                         bool immediate) {
  invalidateContentsAndWindow(rect, immediate);
}

void ReaderChromeClient::chromeDestroyed() {
  delete this;
}
