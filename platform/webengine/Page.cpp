/*
 * Ties a main frame to its host clients; destruction drops the frame before deleting any client.
 */
#include "platform/webengine/Page.h"

#include "platform/webengine/Frame.h"

namespace WebCore {

Page::Page(const PageClients& clients) : clients_(clients) {}

Page::~Page() {
  // Told before the reference goes, since another holder may keep the frame alive past this page.
  if (mainFrame_) mainFrame_->pageDestroyed();
  mainFrame_ = RefPtr<Frame>();
  delete clients_.contextMenuClient;
  delete clients_.editorClient;
  delete clients_.dragClient;
  delete clients_.inspectorClient;
  delete clients_.pluginHalterClient;
  if (clients_.chromeClient) clients_.chromeClient->chromeDestroyed();
}

void Page::setMainFrame(Frame* frame) {
  mainFrame_ = RefPtr<Frame>(frame);
}

}  // namespace WebCore
