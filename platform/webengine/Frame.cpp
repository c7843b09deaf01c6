#include "platform/webengine/Frame.h"

#include "platform/webengine/Document.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/ScriptController.h"

namespace WebCore {

LanguageOptions* Frame::languageOptions = nullptr;
std::string Frame::language;
float Frame::lineHeightLevel = 1.0f;

Frame::Frame(Page* page, Element* ownerElement, FrameLoaderClient* client)
    : page_(page),
      ownerElement_(ownerElement),
      loader_(std::make_unique<FrameLoader>(this, client)) {}

Frame::~Frame() {
  if (document_) document_->detachFrame();
}

RefPtr<Frame> Frame::create(Page* page, Element* ownerElement, FrameLoaderClient* client) {
  RefPtr<Frame> frame(new Frame(page, ownerElement, client));
  if (page && !page->mainFrame()) page->setMainFrame(frame.get());
  return frame;
}

Settings* Frame::settings() const {
  return page_ ? page_->settings() : nullptr;
}

Document* Frame::document() const {
  return document_.get();
}

void Frame::setDocument(RefPtr<Document> document) {
  if (document_) document_->detachFrame();
  document_ = std::move(document);
}

void Frame::createView(int width, int height, Color background, bool transparent,
                       ScrollbarMode horizontal, bool horizontalLock, ScrollbarMode vertical,
                       bool verticalLock) {
  view_ = std::make_unique<FrameView>(width, height);
  view_->setFrame(this);
  view_->setBaseBackgroundColor(background);
  view_->setTransparent(transparent);
  view_->setScrollbarModes(horizontal, vertical, horizontalLock, verticalLock);
}

}  // namespace WebCore

namespace WebCore {

ScriptController* Frame::script() {
  if (!script_) script_ = std::make_unique<ScriptController>(this);
  return script_.get();
}

void Frame::setTextZoomFactor(float factor) {
  if (!(factor > 0) || factor == textZoomFactor_) return;
  textZoomFactor_ = factor;
  if (Document* d = document()) d->styleChanged();
}

}  // namespace WebCore
