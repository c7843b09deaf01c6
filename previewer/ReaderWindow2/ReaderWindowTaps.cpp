// Taps and their codes, link areas, highlight and table-move rectangles,
// and opening external links.
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "VLX/Reader/IDocumentPage.h"
#include "VLX/Reader/IPageElement.h"
#include "previewer/ReaderWindow2/PreviewPositions.h"
#include "previewer/ReaderWindow2/ReaderWindow.h"

// Handed to posix_spawnp in openUrl, so that the opener runs with the previewer's own environment.
extern char** environ;

namespace previewer {

using VLX::Reader::IPageElement;
using VLX::ReaderExtensions::IActiveArea;
using AreaArray = ZTM::Foundation::IArray<IActiveArea>;

namespace {

bool isTableStrip(int type) {
  // All four directions count as strips here, while tableMove acts on right and left only.
  return type == IActiveArea::eAreaTableShiftRight || type == IActiveArea::eAreaTableShiftLeft ||
         type == IActiveArea::eAreaTableShiftDown || type == IActiveArea::eAreaTableShiftUp;
}

// Only web and mail addresses leave the previewer: a book's link must not
// open a local file or start another scheme's handler.
bool isOpenableUrl(const char* url) {
  static const char* const kSchemes[] = {"http:", "https:", "mailto:"};
  for (const char* scheme : kSchemes)
    if (strncasecmp(url, scheme, std::strlen(scheme)) == 0) return true;
  return false;
}

}  // namespace

// Results: -1 nothing usable was hit, 0 an area was hit without a change of toggle state to
// report, 1 an image was hit, 2 an element is now toggled on, 3 toggling has ended. Each tap first
// drops the previous tap's areas and image.
int ReaderWindow::mouseUp(int x, int y, bool toggleFlag) {
  initDocumentViewer();
  if (!viewer_) return -1;
  lastHitAreas_.reset();
  hitImage_.reset();
  if (areaManager_) lastHitAreas_.reset(areaManager_->createActiveAreasAt(x, y, 0));
  if (lastHitAreas_ && lastHitAreas_->getCount() > 0) {
    // Executing an area may turn the page, which rebuilds the manager's
    // areas: the hit list is released only afterwards, and nothing of it
    // is read after the execution.
    const int result = tapOnArea(*lastHitAreas_, x, y, toggleFlag);
    lastHitAreas_.reset();
    return result;
  }
  lastHitAreas_.reset();
  return tapOnElement(x, y, toggleFlag);
}

int ReaderWindow::tapOnArea(const AreaArray& areas, int x, int y, bool toggleFlag) {
  // The first area alone decides between toggling and following, and the caller guarantees that
  // there is one.
  const IActiveArea& hit = areas.getItem(0);
  if (hit.getType() == IActiveArea::eAreaTogglable) {
    if (!toggleFlag) return 0;
    // In a comic book a tap on any togglable area ends the mode, whereas elsewhere it moves on to
    // the element tapped.
    if (comicBook_ && togglableMode_) {
      toggleOffAllToggleElement();
      togglableMode_ = false;
      return 3;
    }
    return executeToggleAction(x, y, areas);
  }
  // Links and other areas act only when toggleFlag is false and togglable areas only when it is
  // true; the combination not handled returns 0 and changes nothing.
  if (!toggleFlag) hit.execute();
  return 0;
}

int ReaderWindow::tapOnElement(int x, int y, bool toggleFlag) {
  VLX::Reader::IDocumentPage* page = currentPage();
  const IPageElement* element = page ? page->getElementAtPoint(x, y, 2, false) : nullptr;
  if (element) {
    auto* image = static_cast<const VLX::Reader::IImagePageElement*>(
        element->getUnsafeItem(IPageElement::eElementImage));
    // An element that is not an image ends the tap here, so togglable mode survives it; only a tap
    // on no element at all reaches the exit below.
    if (!image) return -1;
    if (document_) hitImage_.reset(document_->createImage(image->getImageId()));
    return 1;
  }
  if (toggleFlag && togglableMode_) {
    toggleOffAllToggleElement();
    togglableMode_ = false;
    return 3;
  }
  return -1;
}

int ReaderWindow::executeToggleAction(int, int, const AreaArray& areas) {
  const IActiveArea* togglable = nullptr;
  // Searches from the back, so the last togglable area listed wins. With three areas the indexes
  // tried are 2, 1, 0; the test precedes the decrement's use, which keeps the unsigned index from
  // wrapping inside the body.
  for (unsigned long i = areas.getCount(); i-- > 0 && !togglable;)
    if (areas.getItem(i).getType() == IActiveArea::eAreaTogglable) togglable = &areas.getItem(i);
  if (!togglable) return 0;
  // The area's start anchor and the element's id carry the same position, which is what links the
  // two.
  const long long position = togglable->getAnchorStart().getData().getInt64();
  VLX::Reader::ITogglablePageElement* element = getTogglablePageElementFromPosition(position);
  if (!element) return 0;
  if (element->isOn()) {
    toggleOffAllToggleElement();
    currentOrdinal_ = 0;
    togglableMode_ = false;
    return 3;
  }
  // Read before the others are switched off, since element may no longer be valid afterwards.
  const int ordinal = element->getOrdinal();
  toggleOffAllToggleElement();
  currentOrdinal_ = ordinal;
  // Switching the others off may have replaced the page's elements.
  element = getTogglablePageElementFromPosition(position);
  if (element) element->toggle();
  // The mode follows what is really on: if the element was not found again, nothing is on and the
  // result is 3.
  togglableMode_ = isAnyElementToggled();
  return togglableMode_ ? 2 : 3;
}

// Appends one record per link rectangle to list and keeps what it already holds.
void ReaderWindow::getActiveAreas(std::vector<PreviewActiveArea>& list) {
  initDocumentViewer();
  if (!viewer_) return;
  if (!listingManager_) {
    // Executing an area through this manager records the link's target
    // instead of following it.
    listingManager_ = std::make_unique<VLX::ReaderExtensions::ActiveAreaManager>(*viewer_);
    listingManager_->setInternalLinkCallback(&capturePosition_);
    listingManager_->setExternalLinkCallback(&captureUrl_);
    listingManager_->setTableShiftActiveAreaSize(kTableShiftActiveAreaSize);
    listingManager_->setTableShiftSize(kTableShiftSize);
  }
  const AreaArray* areas = listingManager_->getActiveAreas();
  for (unsigned long i = 0; areas && i < areas->getCount(); ++i) {
    const IActiveArea& area = areas->getItem(i);
    // Cleared for each area, so that a link that reports no target does not inherit the one before
    // it.
    capture_.reset();
    const int type = area.getType();
    if (type != IActiveArea::eAreaInternalLink && type != IActiveArea::eAreaExternalLink) continue;
    area.execute();
    const auto* rects = area.getActiveRectangles();
    for (unsigned long r = 0; rects && r < rects->getCount(); ++r) {
      const ZTM::Foundation::Rectangle& rect = rects->getItem(r);
      // Only a rectangle with both sides zero is dropped; one of width 0 and height 5 is kept.
      if (rect.width == 0 && rect.height == 0) continue;
      PreviewActiveArea record;
      record.kind = type == IActiveArea::eAreaInternalLink ? 0 : 1;
      record.x = rect.x;
      record.y = rect.y;
      record.width = rect.width;
      record.height = rect.height;
      record.position = lowBits(capture_.position);
      if (capture_.url) {
        const size_t n = std::strlen(capture_.url.get()) + 1;
        // Every record owns its own copy of the address, because a link broken over two lines
        // yields two records from one capture.
        record.url.reset(new char[n]);
        std::memcpy(record.url.get(), capture_.url.get(), n);
      }
      list.push_back(std::move(record));
    }
  }
  capture_.reset();
}

void ReaderWindow::takeRect(std::vector<PreviewRect>& rects, int index, int& x, int& y, int& width,
                            int& height) {
  // The outputs are zeroed first, so an index out of range yields an empty rectangle.
  x = y = width = height = 0;
  if (index < 0 || static_cast<size_t>(index) >= rects.size()) return;
  const PreviewRect& r = rects[static_cast<size_t>(index)];
  x = r.x;
  y = r.y;
  width = r.width;
  height = r.height;
  // Reading the last rectangle empties the list. With three entries, index 2 must therefore be
  // read last: index 0 read after it gives zeros.
  if (static_cast<size_t>(index) + 1 == rects.size()) rects.clear();
}

int ReaderWindow::getHighLightRectanglesCount(int start, int end) {
  initDocumentViewer();
  const VLX::Reader::IDocumentPage* page = currentPage();
  if (!page) return 0;
  const auto& elements = page->getElements();
  for (unsigned long i = 0; i < elements.getCount(); ++i) {
    const IPageElement& element = elements.getItem(i);
    if (element.getType() != IPageElement::eElementWord) continue;
    const int id = positionToInt(element.getId());
    const auto& covering = element.getCoveringRectangles();
    // Both ends of the range are included. A word contributes its first covering rectangle only,
    // and one without rectangles is passed over.
    if (id < start || id > end || covering.getCount() == 0) continue;
    const ZTM::Foundation::Rectangle& r = covering.getItem(0);
    highlightRects_.push_back({r.x, r.y, r.width, r.height});
  }
  // The count covers the whole list, including rectangles of an earlier call whose last entry has
  // not been read yet.
  return static_cast<int>(highlightRects_.size());
}

void ReaderWindow::getHighLightRectangle(int index, int& x, int& y, int& width, int& height) {
  if (!viewer_) {
    x = y = width = height = 0;
    return;
  }
  takeRect(highlightRects_, index, x, y, width, height);
}

// Collects the first rectangle of each strip for getTableMoveRect, which reads through takeRect
// and so empties the list at its last entry.
int ReaderWindow::getTableMoveRectCount() {
  initDocumentViewer();
  if (!areaManager_) return 0;
  const AreaArray* areas = areaManager_->getActiveAreas();
  for (unsigned long i = 0; areas && i < areas->getCount(); ++i) {
    const IActiveArea& area = areas->getItem(i);
    const auto* rects = area.getActiveRectangles();
    if (!isTableStrip(area.getType()) || !rects || rects->getCount() == 0) continue;
    const ZTM::Foundation::Rectangle& r = rects->getItem(0);
    tableMoveRects_.push_back({r.x, r.y, r.width, r.height});
  }
  return static_cast<int>(tableMoveRects_.size());
}

void ReaderWindow::getTableMoveRect(int index, int& x, int& y, int& width, int& height) {
  takeRect(tableMoveRects_, index, x, y, width, height);
}

void ReaderWindow::tableMove(int direction) {
  initDocumentViewer();
  // 1 moves right and -1 moves left; any other value is ignored.
  if (!areaManager_ || (direction != 1 && direction != -1)) return;
  const int wanted =
      direction == 1 ? IActiveArea::eAreaTableShiftRight : IActiveArea::eAreaTableShiftLeft;
  const AreaArray* areas = areaManager_->getActiveAreas();
  for (unsigned long i = 0; areas && i < areas->getCount(); ++i)
    if (areas->getItem(i).getType() == wanted) {
      areas->getItem(i).execute();
      // Leaves at once, because executing the area may rebuild the list that areas points to.
      return;
    }
}

void ReaderWindow::openUrl(const char* url) {
  if (!url || !isOpenableUrl(url) || urlOpener_.empty()) return;
  // The address travels as one argument with no shell in between, so characters such as & or ;
  // reach the opener unchanged.
  char* argv[] = {const_cast<char*>(urlOpener_.c_str()), const_cast<char*>(url), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv, environ) != 0) return;
  int status = 0;
  // Waits until the opener exits, which blocks the caller but leaves no zombie process; a wait
  // interrupted by a signal is taken up again.
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
}

}  // namespace previewer
