#include "Vistrel/ReaderFrame.h"

#include "Vistrel/ReaderChromeClient.h"
#include "Vistrel/ReaderView.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"

ReaderFrame::ReaderFrame() = default;

ReaderFrame::~ReaderFrame() {
  destroyPage();
}

void ReaderFrame::createFrame(ReaderView* view, WebCore::Element* ownerElement) {
  view_ = view;
  WebCore::PageClients clients;
  clients.chromeClient = new ReaderChromeClient(view);
  clients.contextMenuClient = new WebCore::EmptyContextMenuClient;
  clients.editorClient = new WebCore::EmptyEditorClient;
  clients.dragClient = new WebCore::EmptyDragClient;
  clients.inspectorClient = new WebCore::EmptyInspectorClient;
  clients.pluginHalterClient = new ReaderPluginHalterClient;
  page_ = new WebCore::Page(clients);
  // The page keeps its main frame; this object holds no reference of its own.
  (void)WebCore::Frame::create(page_, ownerElement, this);
}

WebCore::Frame* ReaderFrame::frame() const {
  return page_ ? page_->mainFrame() : nullptr;
}

void ReaderFrame::destroyPage() {
  delete page_;
  page_ = nullptr;
}

bool ReaderFrame::isReady() const {
  WebCore::Frame* main = frame();
  if (!main) return false;
  WebCore::Document* document = main->document();
  return !document || !document->cachedResourceLoader() ||
         document->cachedResourceLoader()->requestCount() == 0;
}

void ReaderFrame::transitionToCommittedForNewPage() {
  WebCore::Frame* main = frame();
  if (!main || !view_) return;
  const WebCoreRenderingSettings* settings = view_->getSettings();
  main->createView(settings->width, settings->height, WebCore::Color(0xFFFFFFFF), false,
                   WebCore::ScrollbarAlwaysOff, true, WebCore::ScrollbarAuto, false);
}

void ReaderFrame::committedLoad(WebCore::DocumentLoader* loader, const char* data, int length) {
  if (!loader || !loader->writer()) return;
  WebCore::DocumentWriter* writer = loader->writer();
  if (!loader->overrideEncoding().empty())
    writer->setEncoding(loader->overrideEncoding(), true);
  else
    writer->setEncoding(loader->response().textEncodingName(), false);
  if (data && length > 0) writer->addData(data, static_cast<size_t>(length));
}

void ReaderFrame::finishedLoading(WebCore::DocumentLoader* loader) {
  committedLoad(loader, nullptr, 0);
}

void ReaderFrame::allow(const WebCore::FramePolicyFunction& decide) const {
  if (frame() && decide) decide(WebCore::PolicyUse);
}

void ReaderFrame::dispatchDecidePolicyForNavigationAction(
    const WebCore::FramePolicyFunction& decide, const WebCore::ResourceRequest&) {
  allow(decide);
}

void ReaderFrame::dispatchDecidePolicyForNewWindowAction(const WebCore::FramePolicyFunction& decide,
                                                         const WebCore::ResourceRequest&) {
  allow(decide);
}

void ReaderFrame::dispatchDecidePolicyForResponse(const WebCore::FramePolicyFunction& decide,
                                                  const WebCore::ResourceResponse&,
                                                  const WebCore::ResourceRequest&) {
  allow(decide);
}

WebCore::RefPtr<WebCore::DocumentLoader> ReaderFrame::createDocumentLoader(
    const WebCore::ResourceRequest& request, const WebCore::SubstituteData& data) {
  WebCore::RefPtr<WebCore::DocumentLoader> loader(new WebCore::DocumentLoader(request, data));
  if (data.isValid()) loader->setDeferMainResourceDataLoad(false);
  return loader;
}

std::string ReaderFrame::userAgent(const WebCore::KURL&) {
  return "Brevel";
}

WebCore::ResourceError ReaderFrame::cancelledError(const WebCore::ResourceRequest& request) {
  WebCore::ResourceError error("Network", 1, request.url().prettyURL(), "Request cancelled");
  error.setIsCancellation(true);
  return error;
}

WebCore::ResourceError ReaderFrame::blockedError(const WebCore::ResourceRequest&) {
  return WebCore::ResourceError();
}
WebCore::ResourceError ReaderFrame::cannotShowURLError(const WebCore::ResourceRequest&) {
  return WebCore::ResourceError();
}
WebCore::ResourceError ReaderFrame::interruptForPolicyChangeError(const WebCore::ResourceRequest&) {
  return WebCore::ResourceError();
}
WebCore::ResourceError ReaderFrame::cannotShowMIMETypeError(const WebCore::ResourceResponse&) {
  return WebCore::ResourceError();
}
WebCore::ResourceError ReaderFrame::fileDoesNotExistError(const WebCore::ResourceResponse&) {
  return WebCore::ResourceError();
}
WebCore::ResourceError ReaderFrame::pluginWillHandleLoadError(const WebCore::ResourceResponse&) {
  return WebCore::ResourceError();
}

void ReaderFrame::dispatchPagination() {
  if (view_) view_->onLoaded();
}
