// Tables that slide sideways and togglable regions.
//
// A table wider than the text area keeps its slide in its own inline style
// ("position: relative" plus "right" in horizontal writing or "bottom" in
// vertical writing), so the slide survives re-pagination; the view keeps one
// TableInfo per table (keyed by the table's start byte location) with the
// slide it had when first met (minShift) and the largest useful one
// (maxShift), and clamps every slide into that range after each layout.
//
// A togglable region swaps the element at the region's position for a
// target element named by id; switching it on the first time copies the
// source element's markup into an empty target.
#include <algorithm>
#include <cstdint>
#include <string>

#include "Vistrel/DocumentHelperImplVLX.h"
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderLayer.h"
#include "platform/webengine/RenderObject.h"

namespace readerview_tables {

// A clamp may re-paginate, and the layout after it clamps again; an author
// style that defeats the slide (a relative "left" in a style sheet) would
// otherwise recurse without end. Beyond this depth tables are recorded but
// not slid; the outer passes still reach every table.
constexpr int kMaxNormalizeDepth = 4;

void setInlineProperty(WebCore::Element& element, std::u16string_view name,
                       std::u16string_view value) {
  int ec = 0;
  if (WebCore::CSSStyleDeclaration* style = element.style())
    style->setProperty(name, value, u"", ec);
}

void removeInlineProperty(WebCore::Element& element, std::u16string_view name) {
  int ec = 0;
  if (WebCore::CSSStyleDeclaration* style = element.style()) style->removeProperty(name, ec);
}

std::u16string pixels(int value) {
  return WebCore::fromUTF8(std::to_string(value) + "px");
}

// Counted references, so that scripts run by a re-pagination cannot free an
// element the walk still holds.
std::vector<WebCore::RefPtr<WebCore::Element>> tablesOf(WebCore::Document& doc) {
  std::vector<WebCore::RefPtr<WebCore::Element>> tables;
  for (WebCore::Element* table : doc.getElementsByTagName(u"table")) tables.emplace_back(table);
  return tables;
}

}  // namespace readerview_tables

using readerview_tables::pixels;
using readerview_tables::removeInlineProperty;
using readerview_tables::setInlineProperty;

TableInfo* ReaderView::findTableInfo(int tablePosition) {
  for (TableInfo* table : tableCache)
    if (table->tablePosition == tablePosition) return table;
  return nullptr;
}

void ReaderView::updateTableCacheAndNormalizeShifts() {
  WebCore::Document* doc = document();
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  WebCore::FrameView* frameView = main ? main->view() : nullptr;
  if (!doc || !frameView) return;
  ++tableNormalizeDepth;
  for (const auto& table : readerview_tables::tablesOf(*doc)) {
    WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
    WebCore::RenderObject* renderer = helper ? helper->rendererOf(table.get()) : nullptr;
    if (!renderer) continue;
    const bool vertical = helper->isVertical();
    const WebCore::IntRect box = renderer->absoluteBoundingBoxRect();
    int s = 0;
    if (renderer->isBoxModelObject() && (renderer->isRelPositioned() || renderer->isPositioned())) {
      const auto* model = static_cast<const WebCore::RenderBoxModelObject*>(renderer);
      const WebCore::FloatPoint offset = model->relativePositionOffset(
          static_cast<float>(frameView->width()), static_cast<float>(frameView->height()));
      s = -static_cast<int>(vertical ? offset.y : offset.x);
    }
    const int position = table->location().x;
    TableInfo* info = findTableInfo(position);
    if (!info) {
      info = new TableInfo();
      info->shift = info->minShift = s;
      info->tablePosition = position;
      tableCache.push_back(info);
    } else {
      info->shift = s;
    }
    // The view's frame rectangle sits at the origin: its right and bottom
    // are its width and height.
    const int extent = vertical ? (box.y + box.height + s) - frameView->height()
                                : (box.x + box.width + s) - frameView->width();
    info->maxShift = std::max(std::max(extent, 0), info->minShift);
    if (tableNormalizeDepth > readerview_tables::kMaxNormalizeDepth) continue;
    if (s > info->maxShift)
      shiftTable(position, info->maxShift);
    else if (s < info->minShift)
      shiftTable(position, info->minShift);
  }
  --tableNormalizeDepth;
}

void ReaderView::unloadOldTablesFromCache() {
  if (!fragmentLoader) return;
  const int64_t first = fragmentLoader->getFirstLoadedPosition();
  const bool hasNext = fragmentLoader->hasNextFragment();
  const int64_t next = hasNext ? fragmentLoader->getNextPosition() : 0;
  auto outside = [&](TableInfo* table) {
    const int64_t position = table->tablePosition;
    if (position < first || (hasNext && position >= next)) {
      // Elements kept from the last refresh must not point at it.
      for (WebCorePageElement& element : elements)
        if (element.tableInfo == table) element.tableInfo = nullptr;
      delete table;
      return true;
    }
    return false;
  };
  tableCache.erase(std::remove_if(tableCache.begin(), tableCache.end(), outside), tableCache.end());
}

void ReaderView::shiftTable(int tablePosition, int shift) {
  std::vector<TableInfo> states(1);
  states[0].tablePosition = tablePosition;
  states[0].shift = shift;
  if (shiftTablesInternal(&states)) notifyPageChanged(false, true);
}

bool ReaderView::shiftTablesInternal(const std::vector<TableInfo>* tableStates) {
  WebCore::Document* doc = document();
  if (!tableStates || !doc) return false;
  const bool horizontal = isHorizontal();
  size_t applied = 0;
  for (const auto& table : readerview_tables::tablesOf(*doc)) {
    if (applied >= tableStates->size()) break;
    const int position = table->location().x;
    auto entry =
        std::find_if(tableStates->begin(), tableStates->end(),
                     [&](const TableInfo& state) { return state.tablePosition == position; });
    if (entry == tableStates->end()) continue;
    setInlineProperty(*table, u"position", u"relative");
    if (horizontal) {
      setInlineProperty(*table, u"right", pixels(entry->shift));
      removeInlineProperty(*table, u"left");
    } else {
      setInlineProperty(*table, u"bottom", pixels(entry->shift));
      removeInlineProperty(*table, u"top");
    }
    ++applied;
  }
  if (applied == 0) return false;
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  if (WebCore::FrameView* frameView = main ? main->view() : nullptr) {
    frameView->setNeedsLayout();
    if (WebCore::RenderView* root = frameView->renderView()) root->markContainingBlocksForLayout();
  }
  repaginate(anchorByteLocation, true);
  onLoaded();
  return true;
}

void ReaderView::updateTableElement(WebCorePageElement& element, int pageTop) {
  element.tableInfo = findTableInfo(element.startPosition);
  element.visibleWidth = element.width;
  element.visibleX = element.x;
  if (settings.columnCount < 2) return;
  WebCore::DocumentHelperImplVLX* helper = getDocumentHelperImpl();
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  WebCore::FrameView* frameView = main ? main->view() : nullptr;
  if (!helper || !frameView) return;
  const int w = frameView->width();
  const int x0 = element.x;
  int remaining = element.height;
  // Each pass moves one column down the page; a column top that does not
  // move forward ends the walk. y stays in document coordinates here.
  int y = element.y + pageTop;
  for (int guard = helper->pageVectorSize() + 1; remaining > 0 && guard > 0; --guard) {
    int column = 1, yDiff = 0, rest = 0, nextTop = 0;
    helper->getColumnAndYDiff(y, column, yDiff, rest, nextTop);
    const int columnX = (column - 1) * (settings.spaceBetweenColumns + w);
    element.x = columnX + x0;
    element.visibleX = x0 < 0 ? columnX : element.x;
    if (element.width > w) element.visibleWidth = w;
    element.y = y - pageTop - yDiff;
    remaining -= rest;
    const bool continues = remaining > 0 && nextTop != 0;
    if (continues) element.height = rest;
    elements.push_back(element);
    if (!continues || nextTop <= y) break;
    element.height = remaining;
    y = nextTop;
  }
}

void ReaderView::toggleActiveRegion(const char* sourceId, const char* targetId, bool isOn) {
  WebCore::Document* doc = document();
  if (!doc || !targetId) return;
  WebCore::RefPtr<WebCore::Element> source =
      sourceId ? doc->getElementById(WebCore::fromUTF8(sourceId)) : nullptr;
  WebCore::RefPtr<WebCore::Element> target = doc->getElementById(WebCore::fromUTF8(targetId));
  if (!target) return;
  auto region = std::find_if(elements.begin(), elements.end(), [&](const WebCorePageElement& e) {
    return e.activeRegion && strCompare(e.activeRegion->targetId, targetId);
  });
  if (region == elements.end()) return;
  WebCore::RefPtr<WebCore::Element> regionElement =
      findElementByPosition(doc, region->startPosition);
  if (!regionElement) return;
  if (isOn) {
    setInlineProperty(*target, u"display", u"none");
    setInlineProperty(*regionElement, u"display", u"block");
  } else {
    setInlineProperty(*regionElement, u"display", u"none");
    setInlineProperty(*target, u"display", u"block");
    if (source && target->innerHTML().empty()) {
      // The copies carry the byte locations of what they copy: the parser
      // numbers them from the first image or text at or after the source.
      for (WebCore::Node* n = source->firstChild(); n; n = n->traverseNextNode()) {
        const WebCore::String name = n->nodeName();
        if (name == u"IMG" || name == u"#text") {
          doc->setStartCount(n->location().x);
          break;
        }
      }
      WebCore::ExceptionCode ec = 0;
      target->setInnerHTML(source->innerHTML(), ec);
    }
  }
  repaginate(anchorByteLocation, true);
  onLoaded();
  notifyPageChanged(false, !fixedLayout);
}

WebCore::Element* findElementByPosition(WebCore::Node* root, int position) {
  if (!root || !root->isContainerNode()) return nullptr;
  for (WebCore::Node* n = root->firstChild(); n; n = n->traverseNextNode()) {
    if (n->isElementNode() && n->location().x == position) return WebCore::toElement(n);
  }
  return nullptr;
}
