// The page elements of the loaded document: the render-tree walk's words,
// images, tables, ruby and emphasis marks and togglable regions, as boxes
// relative to the current page (columns side by side), sorted by their
// byte locations.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "Vistrel/DocumentHelperImplVLX.h"
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "hooks/ContentTransform.h"
#include "hooks/RenderTreeAsBElementImpl.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderObject.h"

namespace readerview_elements {

// The page element type of an engine element kind, or -1 for none.
int pageElementType(int kind) {
  switch (kind) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return 4;
    case 3:
      return 2;
    case 4:
      return 3;
    case 5:
    case 6:
      return 7;
    default:
      return -1;
  }
}

// A malloc'd UTF-8 copy that the page element owns.
char* utf8Copy(const WebCore::String& text) {
  const std::string bytes = WebCore::toUTF8(text);
  char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (copy) std::memcpy(copy, bytes.c_str(), bytes.size() + 1);
  return copy;
}

// Engine writing-mode value of right-to-left vertical text.
constexpr WebCore::WritingMode kVerticalRightToLeft = 1;

// An id as the region record keeps it (array new).
char* idCopy(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A page element per region whose region element or target is laid out:
// the region element's box while it shows, else the target's (isOn).
void appendRegionElements(ReaderView& view, WebCore::Document& doc,
                          WebCore::DocumentHelperImplVLX* helper,
                          const std::vector<WebCore::ActiveRegion>& regions,
                          std::vector<WebCorePageElement>& out) {
  for (const WebCore::ActiveRegion& region : regions) {
    WebCore::Element* regionElement = findElementByPosition(&doc, region.startByteOffset());
    WebCore::Element* target = doc.getElementById(region.targetId());
    if (!regionElement || !target) continue;
    WebCore::RenderObject* regionRenderer = helper ? helper->rendererOf(regionElement) : nullptr;
    WebCore::RenderObject* targetRenderer = helper ? helper->rendererOf(target) : nullptr;
    if (!regionRenderer && !targetRenderer) continue;
    WebCorePageElement element;
    element.type = 5;
    element.startPosition = region.startByteOffset();
    element.endPosition = region.endByteOffset();
    auto* info = new ActiveRegionInfo();
    element.activeRegion = info;
    info->sourceId = idCopy(WebCore::toUTF8(region.sourceId()));
    info->targetId = idCopy(WebCore::toUTF8(region.targetId()));
    info->ordinal = region.ordinalId();
    info->isOn = regionRenderer == nullptr;
    // Where the content's transforms show it, as the walker's elements.
    const WebCore::RenderObject& shown = regionRenderer ? *regionRenderer : *targetRenderer;
    const WebCore::IntRect box =
        WebCore::ContentTransform(shown).shown(shown.partsBoundingBoxRect());
    element.x = box.x;
    element.y = box.y;
    element.width = box.width;
    element.height = box.height;
    if (view.isFixedLayout())
      view.applyFixedLayoutElementScaling(element, view.getSettings()->scale);
    out.push_back(std::move(element));
  }
}

}  // namespace readerview_elements

const WebCorePageElement* ReaderView::getElement(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= elements.size()) return nullptr;
  return &elements[static_cast<size_t>(index)];
}

void ReaderView::applyFixedLayoutElementScaling(WebCorePageElement& element, float scale) {
  element.x = static_cast<int>(std::floor(static_cast<float>(element.x) * scale));
  element.y = static_cast<int>(std::floor(static_cast<float>(element.y) * scale));
  element.width = static_cast<int>(std::ceil(static_cast<float>(element.width) * scale));
  element.height = static_cast<int>(std::ceil(static_cast<float>(element.height) * scale));
}

void ReaderView::translateElement(WebCorePageElement& element, int pageTop) {
  if (settings.columnCount < 2) return;
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  WebCore::FrameView* frameView = main ? main->view() : nullptr;
  if (!helper || !frameView) return;
  int column = 1, yDiff = 0, rest = 0, nextTop = 0;
  helper->getColumnAndYDiff(element.y + pageTop, column, yDiff, rest, nextTop);
  element.x += (column - 1) * (settings.spaceBetweenColumns + frameView->width());
  element.y -= yDiff;
}

void ReaderView::refreshElements() {
  // Laying out (here and while the render tree is walked) paginates, and
  // pagination reports back through onLoaded, which would rebuild the
  // elements inside this rebuild; the listener it calls may leave the
  // layout pending again, so the nesting would not end. The rebuild under
  // way reads the finished layout.
  if (refreshingElements) return;
  refreshingElements = true;
  struct EndOfRebuild {
    bool& flag;
    ~EndOfRebuild() { flag = false; }
  } endOfRebuild{refreshingElements};
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  WebCore::FrameView* frameView = main ? main->view() : nullptr;
  bool laidOut = false;
  if (frameView && frameView->layoutPending()) {
    frameView->layout();
    laidOut = true;
  }
  const WebCore::Document* doc = main ? main->document() : nullptr;
  const unsigned fonts = WebCore::FontCache::singleton().generation();
  const int width = frameView ? frameView->width() : 0;
  const int height = frameView ? frameView->height() : 0;
  ElementWalk& walk = elementWalk;
  if (laidOut || !walk.valid || walk.document != doc ||
      (doc && walk.treeVersion != doc->domTreeVersion()) || walk.fontGeneration != fonts ||
      walk.width != width || walk.height != height) {
    walk.elements.clear();
    walk.regions.clear();
    WebCore::RenderTreeAsBElementImpl walker;
    walker.belementRepresentation(main, walk.elements, walk.regions, languageOptions, false,
                                  fixedLayout ? 1 : 0);
    walk.valid = doc != nullptr;
    walk.document = doc;
    walk.treeVersion = doc ? doc->domTreeVersion() : 0;
    walk.fontGeneration = fonts;
    walk.width = width, walk.height = height;
  }
  const std::vector<WebCore::BElement>& found = walk.elements;
  const std::vector<WebCore::ActiveRegion>& regions = walk.regions;
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  if (helper) helper->resetColumnCache(1, 0, 0);
  elements.clear();
  const bool horizontal = !helper || !helper->isVertical();
  const int viewWidth = frameView ? frameView->width() : 0;
  for (const WebCore::BElement& engine : found) {
    const int type = readerview_elements::pageElementType(engine.type());
    if (type < 0) continue;
    WebCorePageElement element;
    element.type = type;
    element.x = engine.x();
    element.width = engine.width();
    element.height = engine.height();
    const bool ownVertical = engine.writingMode() == readerview_elements::kVerticalRightToLeft;
    const int pageTop = !horizontal || ownVertical ? 0 : currentPageTop;
    element.y = engine.y() - pageTop;
    if (fixedLayout) applyFixedLayoutElementScaling(element, settings.scale);
    if (horizontal && type != 4) {
      if (element.x + element.width > viewWidth) element.width = viewWidth - element.x;
      if (element.x < 0) element.width += element.x;
    }
    if (element.x < 0) element.x = 0;
    if (horizontal && (element.x > viewWidth || element.x + element.width < 0)) continue;
    element.startPosition = engine.startPos();
    element.endPosition = engine.endPos();
    element.setUtf8Text(readerview_elements::utf8Copy(engine.strTxt()));
    element.setHref(readerview_elements::utf8Copy(engine.strLnk()));
    element.setSrcValue(readerview_elements::utf8Copy(engine.strSrc()));
    // The helper's columns are in document coordinates: the lookups undo
    // the page-top offset.
    if (type == 4)
      updateTableElement(element, pageTop);
    else
      translateElement(element, pageTop);
    elements.push_back(std::move(element));
  }
  if (WebCore::Document* current = document())
    readerview_elements::appendRegionElements(*this, *current, helper, regions, elements);
  // The walk gives them in document order but for the regions after them.
  if (!std::is_sorted(elements.begin(), elements.end(), pageElementBefore))
    std::stable_sort(elements.begin(), elements.end(), pageElementBefore);
}

bool pageElementBefore(const WebCorePageElement& a, const WebCorePageElement& b) {
  if (a.startPosition != b.startPosition) return a.startPosition < b.startPosition;
  return a.endPosition < b.endPosition;
}
