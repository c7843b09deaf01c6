// The frame-loader client of a reader view's off-screen page. It owns the
// engine page, builds it with the view's clients and its main frame,
// answers the engine's loading questions with fixed answers (every load
// goes ahead; no child frames, plug-ins, applets, page cache, history,
// authentication or downloads), feeds received document bytes to the
// document writer, and passes the engine's pagination signal to the view.
//
// Lifecycle: createFrame is called only while there is no page; the view
// calls destroyPage before making another and deletes this object last.
// Engine thread only.
#pragma once

#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/Page.h"

class ReaderView;

class ReaderFrame : public virtual WebCore::FrameLoaderClient {
 public:
  ReaderFrame();
  ~ReaderFrame() override;
  ReaderFrame(const ReaderFrame&) = delete;
  ReaderFrame& operator=(const ReaderFrame&) = delete;

  // Builds the page for view (not owned): its chrome and plug-in halter
  // clients, the engine's empty other clients, and the main frame with
  // this object as its loader client.
  void createFrame(ReaderView* view, WebCore::Element* ownerElement);
  WebCore::Page* page() const { return page_; }
  // The page's main frame, or null without a page.
  WebCore::Frame* frame() const;
  // Deletes the page, when there is one.
  void destroyPage();
  // The page and its main frame exist and no resource request is in flight.
  bool isReady() const;

  void transitionToCommittedForNewPage() override;
  void committedLoad(WebCore::DocumentLoader* loader, const char* data, int length) override;
  void finishedLoading(WebCore::DocumentLoader* loader) override;
  void dispatchDecidePolicyForNavigationAction(const WebCore::FramePolicyFunction& decide,
                                               const WebCore::ResourceRequest&) override;
  void dispatchDecidePolicyForNewWindowAction(const WebCore::FramePolicyFunction& decide,
                                              const WebCore::ResourceRequest&) override;
  void dispatchDecidePolicyForResponse(const WebCore::FramePolicyFunction& decide,
                                       const WebCore::ResourceResponse&,
                                       const WebCore::ResourceRequest&) override;
  WebCore::RefPtr<WebCore::DocumentLoader> createDocumentLoader(
      const WebCore::ResourceRequest& request, const WebCore::SubstituteData& data) override;
  // "Brevel", whatever the URL.
  std::string userAgent(const WebCore::KURL&) override;
  // "Request cancelled" in domain "Network", code 1, marked as a
  // cancellation; the other errors are the null error.
  WebCore::ResourceError cancelledError(const WebCore::ResourceRequest& request) override;
  WebCore::ResourceError blockedError(const WebCore::ResourceRequest&) override;
  WebCore::ResourceError cannotShowURLError(const WebCore::ResourceRequest&) override;
  WebCore::ResourceError interruptForPolicyChangeError(const WebCore::ResourceRequest&) override;
  WebCore::ResourceError cannotShowMIMETypeError(const WebCore::ResourceResponse&) override;
  WebCore::ResourceError fileDoesNotExistError(const WebCore::ResourceResponse&) override;
  WebCore::ResourceError pluginWillHandleLoadError(const WebCore::ResourceResponse&) override;
  void dispatchPagination() override;

  bool hasWebView() const override { return true; }
  bool canHandleRequest(const WebCore::ResourceRequest&) const override { return true; }
  bool canShowMIMEType(const std::string&) const override { return true; }
  bool canShowMIMETypeAsHTML(const std::string&) const override { return true; }
  bool shouldUseCredentialStorage(WebCore::DocumentLoader*, unsigned long) override {
    return false;
  }
  bool canAuthenticateAgainstProtectionSpace(WebCore::DocumentLoader*, unsigned long) override {
    return false;
  }
  bool dispatchDidLoadResourceFromMemoryCache(WebCore::DocumentLoader*,
                                              const WebCore::ResourceRequest&,
                                              const WebCore::ResourceResponse&, int) override {
    return false;
  }
  bool dispatchWillSendResourceLocalOverride(WebCore::DocumentLoader*,
                                             const WebCore::ResourceRequest&) override {
    return false;
  }
  bool shouldGoToHistoryItem() const override { return false; }
  bool shouldStopLoadingForHistoryItem() const override { return false; }
  bool shouldFallBack(const WebCore::ResourceError&) override { return false; }
  bool representationExistsForURLScheme(const std::string&) const override { return false; }
  bool canCachePage() const override { return false; }
  WebCore::Page* dispatchCreatePage() override { return nullptr; }
  WebCore::ObjectContentType objectContentType(const WebCore::KURL&, const std::string&) override {
    return WebCore::ObjectContentNone;
  }
  std::string overrideMediaType() const override { return std::string(); }
  std::string generatedMIMETypeForURLScheme(const std::string&) const override {
    return std::string();
  }
  WebCore::Frame* createFrame(const WebCore::KURL&, const std::string&,
                              WebCore::Element*) override {
    return nullptr;
  }
  WebCore::Widget* createPlugin(WebCore::Element*, const WebCore::KURL&,
                                const std::string&) override {
    return nullptr;
  }
  WebCore::Widget* createJavaAppletWidget(WebCore::Element*, const WebCore::KURL&) override {
    return nullptr;
  }
  WebCore::FrameNetworkingContext* createNetworkingContext() override { return nullptr; }
  void frameLoaderDestroyed() override {}
  void dispatchDidFinishLoad() override {}
  void dispatchDidFirstLayout() override {}

 private:
  // Calls decide with the go-ahead when the page and its main frame exist.
  void allow(const WebCore::FramePolicyFunction& decide) const;

  ReaderView* view_ = nullptr;     // not owned
  WebCore::Page* page_ = nullptr;  // owned
};
