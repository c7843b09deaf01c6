// Drawing the current page and stepping through its togglable elements.
#include <cstring>
#include <vector>

#include "VLX/Graphics/Bitmap.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "previewer/ReaderWindow2/BmpWriter.h"
#include "previewer/ReaderWindow2/ReaderWindow.h"

namespace previewer {

using VLX::Reader::IPageElement;
using VLX::Reader::ITogglablePageElement;

// Returns 1 on every path, so the result does not tell whether a file was written. With a null
// path the page is still rendered, but neither the file nor the ordinal bounds are touched.
int ReaderWindow::drawPage(const char* path) {
  initDocumentViewer();
  VLX::Reader::IDocumentPage* page = currentPage();
  if (!page) return 1;
  const int width = settings_.getWidth(), height = settings_.getHeight();
  VLX::Graphics::Bitmap bitmap(width, height);
  unsigned char* pixels = bitmap.getPixels();
  // Clearing, swapping and writing below all compute their extent from width and height, so a
  // bitmap of any other size must not get past this point.
  if (!pixels || bitmap.getWidth() != width || bitmap.getHeight() != height) return 1;
  // The page may leave pixels unpainted; the file never shows stale memory.
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  std::memset(pixels, 0, bytes);
  page->render(bitmap, static_cast<VLX::Graphics::EColorByteOrder>(3), 0.0, 0.0, 1.0);
  if (!path) return 1;
  swapRedAndBlue(pixels, bytes);
  writeBmpFile(path, width, height, pixels);
  refreshTogglableNavigationBounds();
  return 1;
}

// f returns true to go on and false to stop the walk. A callback that toggles has to stop, because
// toggling may replace the very elements being walked.
template <typename F>
void ReaderWindow::forEachTogglable(F&& f) {
  VLX::Reader::IDocumentPage* page = currentPage();
  if (!page) return;
  const auto& elements = page->getElements();
  for (unsigned long i = 0; i < elements.getCount(); ++i) {
    const IPageElement& element = elements.getItem(i);
    if (element.getType() != IPageElement::eElementTogglable) continue;
    auto* item = static_cast<const ITogglablePageElement*>(
        element.getUnsafeItem(IPageElement::eElementTogglable));
    // The page hands its elements out const; toggling is their one change.
    if (item && !f(const_cast<ITogglablePageElement&>(*item))) return;
  }
}

// The pointer belongs to the page and holds only until the next toggle; null means no togglable
// element has this position.
ITogglablePageElement* ReaderWindow::getTogglablePageElementFromPosition(long long position) {
  initDocumentViewer();
  ITogglablePageElement* found = nullptr;
  forEachTogglable([&](ITogglablePageElement& e) {
    if (e.getId().getData().getInt64() != position) return true;
    found = &e;
    return false;
  });
  return found;
}

// A toggle lays the page out again, and the viewer may replace the page's
// elements before it returns: the elements that are on are noted by their
// positions first, and each is looked up afresh before it is toggled.
void ReaderWindow::toggleOffAllToggleElement() {
  initDocumentViewer();
  std::vector<long long> on;
  forEachTogglable([&](ITogglablePageElement& e) {
    if (e.isOn()) on.push_back(e.getId().getData().getInt64());
    return true;
  });
  for (long long position : on) {
    ITogglablePageElement* element = getTogglablePageElementFromPosition(position);
    // The state is asked again because an earlier toggle in this loop may already have switched
    // this element off, and toggling it then would switch it on.
    if (element && element->isOn()) element->toggle();
  }
}

void ReaderWindow::toggleOnToggleElement(int ordinal) {
  initDocumentViewer();
  forEachTogglable([&](ITogglablePageElement& e) {
    if (e.getOrdinal() != ordinal) return true;
    if (!e.isOn()) e.toggle();
    return false;
  });
}

bool ReaderWindow::isAnyElementToggled() {
  initDocumentViewer();
  bool on = false;
  forEachTogglable([&](ITogglablePageElement& e) {
    on = e.isOn();
    return !on;
  });
  return on;
}

void ReaderWindow::refreshTogglableNavigationBounds() {
  initDocumentViewer();
  // Both bounds stay -1 on a page without togglable elements. With ordinals 4, 2, 7 the first sets
  // both to 4, then the minimum drops to 2 and the maximum rises to 7.
  minOrdinal_ = maxOrdinal_ = -1;
  bool any = false;
  forEachTogglable([&](ITogglablePageElement& e) {
    const int ordinal = e.getOrdinal();
    if (!any || ordinal < minOrdinal_) minOrdinal_ = ordinal;
    if (!any || ordinal > maxOrdinal_) maxOrdinal_ = ordinal;
    any = true;
    return true;
  });
}

// True means the step was dealt with on this page, false that the caller is past its elements or
// not in togglable mode. With bounds 1 to 3 and ordinal 3, a forward step makes it 4 and returns
// false with everything off; if no page follows, 3 stays on and the result is true.
bool ReaderWindow::stepTogglable(bool forward) {
  initDocumentViewer();
  // Stored before the early return, since isTogglableOnPageTurn uses the direction to choose the
  // end at which it enters the new page.
  forward_ = forward;
  if (!togglableMode_ || !viewer_) return false;
  const bool more = forward ? viewer_->hasNextPage() : viewer_->hasPreviousPage();
  const int bound = forward ? maxOrdinal_ : minOrdinal_;
  // The book's last (or first) element stays on.
  if (!more && currentOrdinal_ == bound) return true;
  toggleOffAllToggleElement();
  currentOrdinal_ += forward ? 1 : -1;
  if (forward ? currentOrdinal_ > maxOrdinal_ : currentOrdinal_ < minOrdinal_) return false;
  toggleOnToggleElement(currentOrdinal_);
  return true;
}

// Asking performs the step: a second call moves on by one more element.
bool ReaderWindow::isNextTogglablePossible() {
  return stepTogglable(true);
}

bool ReaderWindow::isPreviousTogglablePossible() {
  return stepTogglable(false);
}

bool ReaderWindow::isTogglableOnPageTurn() {
  refreshTogglableNavigationBounds();
  if (!togglableMode_) return false;
  // Going forward enters at the lowest ordinal, going back at the highest. The bounds must be
  // refreshed first, as they may still describe the previous page.
  currentOrdinal_ = forward_ ? minOrdinal_ : maxOrdinal_;
  toggleOffAllToggleElement();
  toggleOnToggleElement(currentOrdinal_);
  return true;
}

void ReaderWindow::clearTogglable() {
  // toggleOffAllToggleElement begins with initDocumentViewer; the check keeps a mere clear from
  // calling it when there is no viewer. togglableMode_ is left as it is.
  if (viewer_) toggleOffAllToggleElement();
  currentOrdinal_ = 0;
}

}  // namespace previewer
