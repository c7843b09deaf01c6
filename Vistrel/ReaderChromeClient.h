// The chrome client of a reader view's page: immediate repaint requests go
// to the view, which tells its listener; every other request gets the
// engine's empty default. The page hands it chromeDestroyed when it goes,
// and the client deletes itself.
#pragma once

#include "platform/webengine/Page.h"

class ReaderView;

class ReaderChromeClient : public WebCore::EmptyChromeClient {
 public:
  explicit ReaderChromeClient(ReaderView* view) : view_(view) {}

  void invalidateContentsAndWindow(const WebCore::IntRect& rect, bool immediate) override;
  void invalidateContentsForSlowScroll(const WebCore::IntRect& rect, bool immediate) override;
  void chromeDestroyed() override;

 private:
  ReaderView* view_;  // not owned
};

// The plug-in halter client: no plug-in is ever halted.
class ReaderPluginHalterClient : public WebCore::PluginHalterClient {
 public:
  bool shouldHaltPlugin(WebCore::Node*, bool, const std::string&) const override { return false; }
  bool enabled() const override { return false; }
};
