/*
 * Ties a frame to its page, document, view and script controller, and keeps a process-wide table
 * from serial to live frame. A frame enters the table when constructed and leaves it first thing
 * in its destructor, so a holder of a bare serial gets null once teardown has begun. Page loss and
 * text zoom are passed down the frame tree by recursion. The view stays null until createView
 * runs.
 */
#include "platform/webengine/Frame.h"

#include <unordered_map>

#include "platform/webengine/Document.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/ScriptController.h"

namespace WebCore {

LanguageOptions* Frame::languageOptions = nullptr;
std::string Frame::language;
float Frame::lineHeightLevel = 1.0f;

namespace {

// Every live frame by its serial; the engine's thread only.
std::unordered_map<uint64_t, Frame*>& liveFrames() {
  static std::unordered_map<uint64_t, Frame*> frames;
  return frames;
}

uint64_t nextSerial() {
  static uint64_t serial = 0;
  // Counting starts at 1, so 0 is never a frame's serial.
  return ++serial;
}

}  // namespace

Frame::Frame(Page* page, Element* ownerElement, FrameLoaderClient* client)
    : page_(page),
      ownerElement_(ownerElement),
      loader_(std::make_unique<FrameLoader>(this, client)),
      serial_(nextSerial()) {
  liveFrames()[serial_] = this;
}

Frame::~Frame() {
  liveFrames().erase(serial_);
  // Other references may keep the document alive after the frame, so it is told to let go.
  if (document_) document_->detachFrame();
}

Frame* Frame::liveFrame(uint64_t serial) {
  auto it = liveFrames().find(serial);
  return it == liveFrames().end() ? nullptr : it->second;
}

void Frame::pageDestroyed() {
  // From here on settings() returns null too.
  page_ = nullptr;
  for (size_t i = 0; i < tree_.childCount(); ++i) tree_.child(i)->pageDestroyed();
}

RefPtr<Frame> Frame::create(Page* page, Element* ownerElement, FrameLoaderClient* client) {
  // The count starts at 0 and this RefPtr takes the first reference, before the page sees the
  // frame.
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
  // The render tree points into the old document: it goes first.
  if (view_) view_->clearRenderTree();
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
  // Written as a negation so that NaN is rejected along with zero and negative factors. An
  // unchanged factor returns before any restyling or recursion.
  if (!(factor > 0) || factor == textZoomFactor_) return;
  textZoomFactor_ = factor;
  if (Document* d = document()) d->styleChanged();
  // Child frames show their text at the zoom of the page.
  for (size_t i = 0; i < tree_.childCount(); ++i) tree_.child(i)->setTextZoomFactor(factor);
}

}  // namespace WebCore
