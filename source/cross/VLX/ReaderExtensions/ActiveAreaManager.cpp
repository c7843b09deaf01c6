/*
 * Turns the links and elements of the current page into active areas, merges them by anchor start
 * and finds the ones near a point. The list is built when it is asked for and marked stale:
 * callback setters clear valid_, and the next query rebuilds. Areas carry a borrowed callback,
 * either one set by the host or a built-in one that leads back to an execute method here. Those
 * methods act on the viewer, or look the element up again on the page that is current at that
 * moment. A rebuild deletes the old areas, so pointers to them must not be kept across it.
 */
#include "VLX/ReaderExtensions/ActiveAreaManager.h"

#include <cstdint>
#include <memory>

#include "VLX/Reader/IJavascriptInterpreter.h"
#include "ZTM/Foundation/RectangleUtils.h"
#include "ZTM/Foundation/VectorArray.h"

namespace VLX {
namespace ReaderExtensions {

namespace {

using Reader::ILink;
using Reader::IPageElement;
using Reader::Position;
using ZTM::Foundation::Rectangle;
using ZTM::Foundation::VectorArray;
using Rectangles = ZTM::Foundation::IArray<Rectangle>;

// The tag passed to getUnsafeItem and the type cast to come from the same I, which matters because
// static_cast checks nothing at run time. A null item stays null, and the callers test for it.
template <typename I>
const I* asLink(const ILink& link) {
  return static_cast<const I*>(link.getUnsafeItem(Reader::LinkTraits<I>::type));
}

// The counterpart of asLink for page elements, with the same rule that tag and type belong
// together.
template <typename I>
const I* asElement(const IPageElement& element) {
  return static_cast<const I*>(element.getUnsafeItem(Reader::ElementTraits<I>::type));
}

// Stores the pointer itself, not a copy of the area. The old count is taken before growing because
// it is also the index of the new last slot.
void append(VectorArray<IActiveArea*>& list, IActiveArea* area) {
  const unsigned long count = list.getCount();
  list.setCount(count + 1);
  list.getItem(count) = area;
}

// The new array is handed over to the area built with it, which deletes it.
Rectangles* single(const Rectangle& r) {
  auto* out = new VectorArray<Rectangle>();
  out->setCount(1);
  out->getItem(0) = r;
  return out;
}

}  // namespace

ActiveAreaManager::ActiveAreaManager(Reader::IDocumentViewer& viewer)
    : internalDefault_(this, &ActiveAreaManager::executeInternalLink),
      javascriptDefault_(this, &ActiveAreaManager::executeJavascriptLink),
      footnoteDefault_(this, &ActiveAreaManager::executeFootnote),
      tableShiftDefault_(this, &ActiveAreaManager::executeTableShift),
      togglableDefault_(this, &ActiveAreaManager::executeTogglable),
      viewer_(&viewer) {
  // Defaults are set before registering, so a page change reported to the manager finds them in
  // place.
  setDefaults();
  viewer.addListener(static_cast<Reader::IDocumentPageChangedListener*>(this));
}

// Serves one fixed page without a viewer. Table shifts and toggles work on that page, while the
// default internal link, footnote and script actions need a viewer and do nothing without one.
ActiveAreaManager::ActiveAreaManager(Reader::IDocumentPage& page)
    : internalDefault_(this, &ActiveAreaManager::executeInternalLink),
      javascriptDefault_(this, &ActiveAreaManager::executeJavascriptLink),
      footnoteDefault_(this, &ActiveAreaManager::executeFootnote),
      tableShiftDefault_(this, &ActiveAreaManager::executeTableShift),
      togglableDefault_(this, &ActiveAreaManager::executeTogglable),
      page_(&page) {
  setDefaults();
  // Must follow setDefaults, since the areas copy the callback pointers as they are built.
  refreshActiveAreasFromCurrentPage();
}

// Areas obtained from getActiveAreas or createActiveAreasAt are deleted here too, so they must not
// be used after the manager is gone.
ActiveAreaManager::~ActiveAreaManager() {
  clearActiveAreas();
}

// The built-in callbacks are members of the manager and live as long as it does. External, store,
// tooltip, zoomable, audio and video actions get no default here; an area whose callback is null
// still exists, but executing it does nothing.
void ActiveAreaManager::setDefaults() {
  internalLink_ = &internalDefault_;
  javascriptLink_ = &javascriptDefault_;
  footnote_ = &footnoteDefault_;
  tableShift_ = &tableShiftDefault_;
  togglable_ = &togglableDefault_;
}

// A viewer takes precedence over the fixed page. The result may be null, which callers have to
// check.
Reader::IDocumentPage* ActiveAreaManager::getCurrentPage() const {
  return viewer_ ? viewer_->getCurrentPage() : page_;
}

void ActiveAreaManager::setViewer(Reader::IDocumentViewer& viewer) {
  viewer_ = &viewer;
  viewer.addListener(static_cast<Reader::IDocumentPageChangedListener*>(this));
}

// Every setter marks the list stale: areas copy the callback when built.
void ActiveAreaManager::setInternalLinkCallback(ArgCallback<Position>* c) {
  internalLink_ = c;
  valid_ = false;
}
void ActiveAreaManager::setExternalLinkCallback(ArgCallback<const char*>* c) {
  externalLink_ = c;
  valid_ = false;
}
void ActiveAreaManager::setJavascriptLinkCallback(ArgCallback<const char*>* c) {
  javascriptLink_ = c;
  valid_ = false;
}
// The plain and the argument callback exclude each other, so the one set last wins. Setting null
// here also drops the argument callback and leaves buy links without an action.
void ActiveAreaManager::setBuyLinkCallback(ZTM::Foundation::ICallback* c) {
  buyLink_ = c;
  buyLinkArg_ = nullptr;
  valid_ = false;
}
void ActiveAreaManager::setShowBookDetailLinkCallback(ZTM::Foundation::ICallback* c) {
  showBookDetailLink_ = c;
  showBookDetailLinkArg_ = nullptr;
  valid_ = false;
}
// The plain callback has to be cleared, because createActiveArea prefers it whenever it is set.
void ActiveAreaManager::setBuyLinkArgCallback(ArgCallback<const char*>* c) {
  buyLinkArg_ = c;
  buyLink_ = nullptr;
  valid_ = false;
}
void ActiveAreaManager::setShowBookDetailLinkArgCallback(ArgCallback<const char*>* c) {
  showBookDetailLinkArg_ = c;
  showBookDetailLink_ = nullptr;
  valid_ = false;
}
void ActiveAreaManager::setTooltipCallback(ArgCallback<const char*>* c) {
  tooltip_ = c;
  valid_ = false;
}
void ActiveAreaManager::setFootnoteCallback(ArgCallback<long long>* c) {
  footnote_ = c;
  valid_ = false;
}
void ActiveAreaManager::setZoomableCallback(ArgCallback<long long>* c) {
  zoomable_ = c;
  valid_ = false;
}
void ActiveAreaManager::setTableShiftCallback(ActiveAreaTable::ShiftCallback* c) {
  tableShift_ = c;
  valid_ = false;
}
void ActiveAreaManager::setVideoCallback(ArgCallback<const char*>* c) {
  video_ = c;
  valid_ = false;
}
void ActiveAreaManager::setAudioCallback(ArgCallback<const char*>* c) {
  audio_ = c;
  valid_ = false;
}
void ActiveAreaManager::setTogglableCallback(ArgCallback<Position>* c) {
  togglable_ = c;
  valid_ = false;
}

// Sizes below 1 are refused and the old one stays. The list is not marked stale, because
// executeTableShift reads the size at the moment of the shift.
bool ActiveAreaManager::setTableShiftSize(int size) {
  if (size < 1) return false;
  tableShiftSize_ = size;
  return true;
}

bool ActiveAreaManager::setTableShiftActiveAreaSize(int size) {
  if (size < 1) return false;
  // The strip size is built into the rectangles of existing areas, so a new value needs a rebuild;
  // setting the same value again does not.
  if (size != tableShiftAreaSize_) valid_ = false;
  tableShiftAreaSize_ = size;
  return true;
}

// Picks the area class, callback and payload by link type. Answers null when there is no page,
// when the type is not handled or when the typed item is missing; otherwise the caller owns the
// new area.
IActiveArea* ActiveAreaManager::createActiveArea(const ILink& link) const {
  const Reader::IDocumentPage* page = getCurrentPage();
  if (!page) return nullptr;
  const Position start = link.getAnchorStart();
  const Position end = link.getAnchorEnd();
  // Called just where an area is really built, because the new rectangles array needs an area to
  // take it over.
  auto rects = [&] { return page->createCoveringRectangles(start, end); };
  switch (link.getType()) {
    case ILink::eLinkInternal:
      if (const auto* l = asLink<Reader::IInternalLink>(link))
        return new ActiveAreaLink<Position>(start, end, l->getTarget(), internalLink_,
                                            IActiveArea::eAreaInternalLink, rects());
      break;
    case ILink::eLinkExternal:
      if (const auto* l = asLink<Reader::IExternalLink>(link))
        return new ActiveAreaLink<const char*>(start, end, l->getUrl(), externalLink_,
                                               IActiveArea::eAreaExternalLink, rects());
      break;
    case ILink::eLinkJavascript:
      if (const auto* l = asLink<Reader::IJavascriptLink>(link))
        return new ActiveAreaLink<const char*>(start, end, l->getScript(), javascriptLink_,
                                               IActiveArea::eAreaJavascriptLink, rects());
      break;
    case ILink::eLinkFootnote:
      if (const auto* l = asLink<Reader::IFootnoteLink>(link))
        return new ActiveAreaLink<long long>(start, end, l->getFootnoteId(), footnote_,
                                             IActiveArea::eAreaFootnote, rects());
      break;
    case ILink::eLinkTooltip:
      if (const auto* l = asLink<Reader::ITooltipLink>(link))
        return new ActiveAreaLink<const char*>(start, end, l->getContent(), tooltip_,
                                               IActiveArea::eAreaTooltip, rects());
      break;
    case ILink::eLinkZoomable:
      if (const auto* l = asLink<Reader::IZoomableLink>(link))
        return new ActiveAreaLink<long long>(start, end, l->getZoomableId(), zoomable_,
                                             IActiveArea::eAreaZoomable, rects());
      break;
    case ILink::eLinkNorvan:
      if (const auto* l = asLink<Reader::INorvanLink>(link)) {
        const bool buy = l->getTargetType() == Reader::INorvanLink::eNorvanLinkBuy;
        // A store link that is neither a purchase nor a book detail link gets no area.
        if (!buy && l->getTargetType() != Reader::INorvanLink::eNorvanLinkShowBookDetail) break;
        const auto type = buy ? IActiveArea::eAreaBuyLink : IActiveArea::eAreaShowBookDetailLink;
        ZTM::Foundation::ICallback* plain = buy ? buyLink_ : showBookDetailLink_;
        // The plain callback takes no argument, so the catalogue id is passed on only in the other
        // case. If neither callback is set, the area is still created and does nothing when
        // executed.
        if (plain) return new ActiveAreaNorvanLink(start, end, plain, type, rects());
        return new ActiveAreaNorvanLink(start, end, buy ? buyLinkArg_ : showBookDetailLinkArg_,
                                        type, rects(), l->getCTID());
      }
      break;
    default:
      break;
  }
  return nullptr;
}

// Lays a strip along one edge inside the table's first covering rectangle; further rectangles are
// ignored. For a table at (10, 20), 300 wide and 200 high, with strip size 30, the right strip is
// (280, 20, 30, 200) and the lower one (10, 190, 300, 30). A table without rectangles, or a type
// that is no table shift, gives null.
IActiveArea* ActiveAreaManager::createActiveArea(const Reader::ITablePageElement& table,
                                                 IActiveArea::EActiveAreaType type) const {
  const Rectangles& covering = table.getCoveringRectangles();
  if (covering.getCount() == 0) return nullptr;
  const Rectangle& r = covering.getItem(0);
  const int s = tableShiftAreaSize_;
  Rectangle strip;
  switch (type) {
    case IActiveArea::eAreaTableShiftRight:
      strip = Rectangle(r.x + r.width - s, r.y, s, r.height);
      break;
    case IActiveArea::eAreaTableShiftLeft:
      strip = Rectangle(r.x, r.y, s, r.height);
      break;
    case IActiveArea::eAreaTableShiftDown:
      strip = Rectangle(r.x, r.y + r.height - s, r.width, s);
      break;
    case IActiveArea::eAreaTableShiftUp:
      strip = Rectangle(r.x, r.y, r.width, s);
      break;
    default:
      return nullptr;
  }
  return new ActiveAreaTable(table.getId(), tableShift_, type, single(strip));
}

// The rectangles are copied because the area deletes its array, while the covering array belongs
// to the element.
IActiveArea* ActiveAreaManager::createActiveArea(
    const Reader::ITogglablePageElement& element) const {
  const Rectangles& covering = element.getCoveringRectangles();
  auto* rects = new VectorArray<Rectangle>();
  rects->setCount(covering.getCount());
  for (unsigned long i = 0; i < covering.getCount(); ++i) rects->getItem(i) = covering.getItem(i);
  return new ActiveAreaTogglable(element.getId(), togglable_, rects);
}

// Appends areas in the order of the page's elements; elements of other types add nothing.
void ActiveAreaManager::addElementAreas(Reader::IDocumentPage& page, AreaList& out) const {
  const ZTM::Foundation::IArray<IPageElement>& elements = page.getElements();
  VectorArray<IActiveArea*>& list = out.getVectorArray();
  for (unsigned long i = 0; i < elements.getCount(); ++i) {
    const IPageElement& element = elements.getItem(i);
    switch (element.getType()) {
      case IPageElement::eElementTable:
        if (const auto* table = asElement<Reader::ITablePageElement>(element)) {
          // A strip appears only where there is room left to shift. With a range of 0 to 100,
          // shift 0 gives just the right strip, 40 gives left and right, and 100 just the left.
          // When minimum, maximum and shift are equal, that axis has no strip.
          const bool left = table->getHorizontalShift() > table->getHorizontalShiftMin();
          const bool right = table->getHorizontalShift() < table->getHorizontalShiftMax();
          const bool up = table->getVerticalShift() > table->getVerticalShiftMin();
          const bool down = table->getVerticalShift() < table->getVerticalShiftMax();
          const std::pair<bool, IActiveArea::EActiveAreaType> strips[] = {
              {left, IActiveArea::eAreaTableShiftLeft},
              {right, IActiveArea::eAreaTableShiftRight},
              {up, IActiveArea::eAreaTableShiftUp},
              {down, IActiveArea::eAreaTableShiftDown}};
          for (const auto& [wanted, type] : strips)
            if (wanted)
              if (IActiveArea* area = createActiveArea(*table, type)) append(list, area);
        }
        break;
      case IPageElement::eElementAudio:
        // The area covers everything from the element's first to its last position, and both its
        // anchors are the first.
        if (const auto* audio = asElement<Reader::IAudioPageElement>(element))
          append(list, new ActiveAreaMultimedia<const char*>(
                           element.getId(), audio->getAudioId(), audio_, IActiveArea::eAreaAudio,
                           page.createCoveringRectangles(element.getId(), element.getEndId())));
        break;
      case IPageElement::eElementVideo:
        if (const auto* video = asElement<Reader::IVideoPageElement>(element))
          append(list, new ActiveAreaMultimedia<const char*>(
                           element.getId(), video->getVideoId(), video_, IActiveArea::eAreaVideo,
                           page.createCoveringRectangles(element.getId(), element.getEndId())));
        break;
      case IPageElement::eElementTogglable:
        if (const auto* panel = asElement<Reader::ITogglablePageElement>(element))
          if (IActiveArea* area = createActiveArea(*panel)) append(list, area);
        break;
      default:
        break;
    }
  }
}

void ActiveAreaManager::refreshActiveAreasFromCurrentPage() {
  // Old areas go first, even when there turns out to be no page, so none of them outlives the page
  // it was built from in this list.
  clearActiveAreas();
  Reader::IDocumentPage* page = getCurrentPage();
  if (!page) return;  // stays stale: the next query tries again

  // Both lists own their areas until they move to the manager's list.
  AreaList links, elements;
  VectorArray<IActiveArea*>& linkList = links.getVectorArray();
  VectorArray<IActiveArea*>& elementList = elements.getVectorArray();
  const ZTM::Foundation::IArray<ILink>& pageLinks = page->getLinks();
  for (unsigned long i = 0; i < pageLinks.getCount(); ++i)
    if (IActiveArea* area = createActiveArea(pageLinks.getItem(i))) append(linkList, area);
  addElementAreas(*page, elements);

  // Merge by anchor start; on equal starts the element's area comes first.
  VectorArray<IActiveArea*>& merged = areas_.getVectorArray();
  // This is a plain merge: it keeps the order inside both lists and sorts nothing, so the result
  // is ordered by start only if links and elements come that way from the page. Links starting at
  // 5 and 30 with elements at 5 and 12 give element 5, link 5, element 12, link 30.
  unsigned long l = 0, e = 0;
  while (l < linkList.getCount() || e < elementList.getCount()) {
    // The test for used-up elements comes first, so neither list is read past its end.
    const bool takeLink = e >= elementList.getCount() ||
                          (l < linkList.getCount() && linkList.getItem(l)->getAnchorStart() <
                                                          elementList.getItem(e)->getAnchorStart());
    IActiveArea*& slot = takeLink ? linkList.getItem(l++) : elementList.getItem(e++);
    append(merged, slot);
    // The slot is a reference into the local list; clearing it gives up that list's ownership, so
    // the area is not deleted when the list goes away.
    slot = nullptr;
  }
  // Set last, when the list is complete.
  valid_ = true;
}

// The list is emptied right after the deletes, so no dangling pointers stay in it. The valid_ flag
// is not touched here.
void ActiveAreaManager::clearActiveAreas() {
  VectorArray<IActiveArea*>& list = areas_.getVectorArray();
  for (unsigned long i = 0; i < list.getCount(); ++i) delete list.getItem(i);
  list.empty();
}

// The pointer leads to the manager's own list, so the caller must not delete it, and its content
// changes with the next rebuild.
const ZTM::Foundation::IArray<IActiveArea>* ActiveAreaManager::getActiveAreas() {
  if (!valid_) refreshActiveAreasFromCurrentPage();
  return &areas_;
}

// Answers null, not an empty list, when nothing is near. Otherwise the caller gets a new list, in
// the order of the manager's list, whose entries are the manager's own areas and not copies.
ZTM::Foundation::IArray<IActiveArea>* ActiveAreaManager::createActiveAreasAt(int x, int y,
                                                                             unsigned long radius) {
  if (!valid_) refreshActiveAreasFromCurrentPage();
  // Distances saturate at 0xFFFFFFFF (an area without rectangles is that
  // far), so a far point never wraps round to a near one.
  const uint64_t limit = static_cast<uint64_t>(radius) * radius;
  std::unique_ptr<AreaList> found;
  const VectorArray<IActiveArea*>& list = areas_.getVectorArray();
  for (unsigned long i = 0; i < list.getCount(); ++i) {
    IActiveArea* area = list.getItem(i);
    const Rectangles* rects = area->getActiveRectangles();
    const unsigned int d =
        rects ? ZTM::Foundation::RectangleUtils::getDistance(*rects, x, y) : 0xFFFFFFFFu;
    // The distance is compared with the square of the radius: radius 10 gives a limit of 100, so
    // 100 is kept and 101 dropped. Up to radius 65535 the limit is 4294836225, below 0xFFFFFFFF,
    // so areas without rectangles drop out.
    if (d > limit) continue;
    if (!found) found = std::make_unique<AreaList>();
    append(found->getVectorArray(), area);
  }
  return found.release();
}

// Searches the page shown now, which may differ from the one the area was built from; an id that
// is no longer there gives null. The result has lost its type, so the caller must cast it to the
// type that belongs to the tag it passed.
const void* ActiveAreaManager::findElement(const Position& id, IPageElement::EElementType type) {
  Reader::IDocumentPage* page = getCurrentPage();
  if (!page) return nullptr;
  const ZTM::Foundation::IArray<IPageElement>& elements = page->getElements();
  for (unsigned long i = 0; i < elements.getCount(); ++i)
    if (elements.getItem(i).getId() == id) return elements.getItem(i).getUnsafeItem(type);
  return nullptr;
}

void ActiveAreaManager::executeInternalLink(Position target) {
  if (viewer_) viewer_->gotoPageStartingWith(target);
}

void ActiveAreaManager::executeFootnote(long long id) {
  if (viewer_) viewer_->gotoFootnote(id);
}

void ActiveAreaManager::executeJavascriptLink(const char* script) {
  if (!viewer_) return;
  // A viewer may have no interpreter, in which case the script is dropped.
  if (Reader::IJavascriptInterpreter* interpreter = viewer_->getJavascriptInterpreter())
    interpreter->execute(script);
}

void ActiveAreaManager::executeTableShift(Position table, Direction direction) {
  // The element belongs to the (non-const) current page.
  auto* element = static_cast<Reader::ITablePageElement*>(const_cast<void*>(
      findElement(table, Reader::ElementTraits<Reader::ITablePageElement>::type)));
  // Nothing happens when the table is no longer on the current page.
  if (element) element->shiftTable(tableShiftSize_, direction);
}

void ActiveAreaManager::executeTogglable(Position position) {
  auto* element = static_cast<Reader::ITogglablePageElement*>(const_cast<void*>(
      findElement(position, Reader::ElementTraits<Reader::ITogglablePageElement>::type)));
  if (!element) return;
  element->toggle();
  // Toggling is handled like a page change. It comes after toggle, so that whatever reacts sees
  // the panel in its new state.
  onPageChanged();
}

}  // namespace ReaderExtensions
}  // namespace VLX
