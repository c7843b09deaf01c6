// The frame's view: its size, how it is shown, and the layout of its
// document. The view lays the document out in the frame's page box (one
// column as wide as the page; the document grows downwards as one long
// column) and keeps the render tree until the document or its styles
// change.
//
// Ownership: the view owns the render tree. It points at its frame (or, for
// a document shown without a frame, at that document, which must outlive
// the view). Threads: the engine's thread.
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/webengine/Color.h"
#include "platform/webengine/IntPoint.h"

namespace WebCore {

class Document;
class GraphicsContext;
struct IntRect;
class Frame;
class Node;
class RenderObject;
class RenderView;

enum ScrollbarMode { ScrollbarAuto, ScrollbarAlwaysOff, ScrollbarAlwaysOn };

class FrameView {
 public:
  FrameView(int width, int height);
  ~FrameView();
  FrameView(const FrameView&) = delete;
  FrameView& operator=(const FrameView&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  void setBaseBackgroundColor(Color color) { background_ = color; }
  Color baseBackgroundColor() const { return background_; }
  void setTransparent(bool transparent) { transparent_ = transparent; }
  bool isTransparent() const { return transparent_; }
  void setScrollbarModes(ScrollbarMode horizontal, ScrollbarMode vertical, bool horizontalLock,
                         bool verticalLock) {
    horizontal_ = horizontal, vertical_ = vertical;
    horizontalLock_ = horizontalLock, verticalLock_ = verticalLock;
  }
  ScrollbarMode horizontalScrollbarMode() const { return horizontal_; }
  ScrollbarMode verticalScrollbarMode() const { return vertical_; }

  void setFrame(Frame* frame) { frame_ = frame; }
  Frame* frame() const { return frame_; }
  // The document shown (the frame's, or the one set here).
  Document* document() const;
  void setDocument(Document* document) {
    if (document != document_) clearRenderTree();
    document_ = document;
  }
  // Drops the render tree (the document shown is changing): the next
  // layout builds one for the document shown then.
  void clearRenderTree();

  // The page box laid out: the frame's page size when set, else the view.
  int pageWidth() const;
  int pageHeight() const;

  // Lays the document out now: builds the render tree when the document or
  // its styles changed, then lays out what needs it. In reader mode the
  // document hook then hears of it (PreProcess; Process too when the page
  // size or the text zoom changed) and the frame loader reports the layout
  // complete; a layout run while the hook is being told is not told again.
  void layout();
  // Whether the next layout would do something.
  bool layoutPending() const;
  void setNeedsLayout() { forced_ = true; }
  // Lays out this view and the views of the frames inside it.
  void updateLayoutAndStyleIfNeededRecursive();
  // A new view size; the next layout uses it.
  void resize(int width, int height);
  // A new scroll position; a change invalidates the view through the
  // chrome client at once.
  void setScrollPosition(const IntPoint& position);
  IntPoint scrollPosition() const { return scroll_; }
  // The text zoom (every font size is multiplied by it).
  void setTextZoomFactor(float factor);

  // Paints the rectangle of the view (view coordinates) at the scroll
  // position: the base background (unless transparent), the root's
  // background over the whole canvas, then the render tree. Lays out first
  // when a layout is pending.
  void paint(GraphicsContext* context, const IntRect& rect);
  // Asks the chrome client to paint the rectangle (view coordinates)
  // again: immediately for a repaint of the render view, later for the
  // damage of a layout.
  void repaintContentRectangle(const IntRect& rect, bool immediate);

  RenderView* renderView() const { return renderView_.get(); }
  // Moves each time the render tree is built anew (renderers of the tree
  // before are gone).
  unsigned treeGeneration() const { return treeGeneration_; }
  // The node's first renderer in pre-order in the current tree, or null;
  // the tree is indexed once after each layout that ran, so that scripts
  // reading many boxes between layouts do not walk it for each.
  RenderObject* firstRendererOf(const Node* node);
  // The laid-out document's physical extent: in vertical-rl text it
  // reaches from the page box's right edge leftwards (into negative x, the
  // scroll positions that show it).
  int contentsHeight() const;
  int contentsWidth() const;

 private:
  void registerFontFaces(Document& document);
  // Whether every change since the boxes were built is an attribute change
  // that leaves every style as it was: inline styles that compute as their
  // elements' boxes were drawn, and the document hook's bookkeeping
  // attributes, none of them tested by a selector. Scripts that read a
  // box's size after each such change then cost no new layout.
  bool changesLeaveStyles(Document& document);
  // Sizes the views of the child frames shown to their boxes and lays
  // them out.
  void layoutChildFrames();
  void tellDocumentHook(Document& document, bool pageChanged);

  int width_, height_;
  Color background_;
  bool transparent_ = false;
  ScrollbarMode horizontal_ = ScrollbarAuto, vertical_ = ScrollbarAuto;
  bool horizontalLock_ = false, verticalLock_ = false;
  Frame* frame_ = nullptr;
  Document* document_ = nullptr;
  IntPoint scroll_;
  std::unique_ptr<RenderView> renderView_;
  std::unordered_map<const Node*, RenderObject*> firstRenderers_;
  bool firstRenderersIndexed_ = false;
  uint64_t builtVersion_ = 0;
  unsigned treeGeneration_ = 0;
  unsigned fontGeneration_ = 0;
  int laidOutWidth_ = -1, laidOutHeight_ = -1;
  float laidOutZoom_ = 1;
  bool forced_ = false;
  bool tellingHook_ = false;  // inside the document hook's PreProcess or Process
};

}  // namespace WebCore
