// A frame: its document, its loader, its view and the page (column) box it
// lays out. The engine's one process-wide slot for the book's language
// options lives here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/webengine/Color.h"
#include "platform/webengine/FrameTree.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RefPtr.h"

class LanguageOptions;

namespace WebCore {

class Document;
class Element;
class FrameLoader;
class FrameLoaderClient;
class Page;
class ScriptController;
class Settings;

class Frame {
 public:
  // A frame of page served by client; the first frame of a page becomes its
  // main frame (the page holds it).
  static RefPtr<Frame> create(Page* page, Element* ownerElement, FrameLoaderClient* client);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  void ref() { ++refCount_; }
  void deref() {
    if (--refCount_ == 0) delete this;
  }

  Page* page() const { return page_; }
  Settings* settings() const;
  FrameLoader* loader() const { return loader_.get(); }
  Document* document() const;
  void setDocument(RefPtr<Document> document);
  // The frame element that shows this frame (null for a main frame, or
  // once the frame was detached from its parent).
  Element* ownerElement() const { return ownerElement_; }
  void disconnectOwnerElement() { ownerElement_ = nullptr; }
  // The frame's place among the page's frames.
  FrameTree* tree() { return &tree_; }
  const FrameTree* tree() const { return &tree_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Makes the frame's view; a view made before is replaced.
  void createView(int width, int height, Color background, bool transparent,
                  ScrollbarMode horizontal, bool horizontalLock, ScrollbarMode vertical,
                  bool verticalLock);
  FrameView* view() const { return view_.get(); }

  // The page box the frame lays out, in pixels.
  int pageWidth() const { return pageWidth_; }
  int pageHeight() const { return pageHeight_; }
  void setPageWidth(int width) { pageWidth_ = width; }
  void setPageHeight(int height) { pageHeight_ = height; }

  // The frame's script controller, made on first use.
  ScriptController* script();
  ScriptController* scriptIfExists() const { return script_.get(); }

  // Text zoom: every font size is multiplied by it, in this frame and the
  // frames below it.
  float textZoomFactor() const { return textZoomFactor_; }
  void setTextZoomFactor(float factor);

  // The book's language options, published by the host for every frame;
  // not owned by the engine.
  static LanguageOptions* languageOptions;
  // The book's language (ISO 639 code, empty when unknown) and the line
  // height level of the reader's settings, published the same way.
  static std::string language;
  static float lineHeightLevel;

  // The page is going away (for this frame and the frames below it).
  void pageDestroyed();

  // A number no other frame of this process had or will have, and whether
  // the frame that had it still lives: what holders that keep no reference
  // (a script's window of another frame) check before each use.
  uint64_t serial() const { return serial_; }
  static Frame* liveFrame(uint64_t serial);

 private:
  Frame(Page* page, Element* ownerElement, FrameLoaderClient* client);
  int refCount_ = 0;
  Page* page_;
  Element* ownerElement_;
  std::unique_ptr<FrameLoader> loader_;
  RefPtr<Document> document_;
  std::unique_ptr<FrameView> view_;
  std::string name_;
  int pageWidth_ = 0;
  int pageHeight_ = 0;
  float textZoomFactor_ = 1;
  uint64_t serial_;
  std::unique_ptr<ScriptController> script_;
  // Last, so that child frames go before everything else of this frame.
  FrameTree tree_{this};
};

}  // namespace WebCore
