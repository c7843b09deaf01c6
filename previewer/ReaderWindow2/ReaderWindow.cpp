/*
 * Drives one open book through the reader library. openBook creates the document, and
 * initDocumentViewer builds the viewer and its area manager from settings_, either at once or
 * later when a method first needs them. Page moves go through prepareMove before the viewer turns,
 * and setters change settings_ and then hand the whole object to the viewer. The image searches
 * are built on the same page turns, so they have the same effects on togglable elements. cleanup
 * tears everything down in a fixed order and serves both reopening and destruction.
 */
#include "previewer/ReaderWindow2/ReaderWindow.h"

#include <cstdlib>
#include <cstring>

#include "VLX/Graphics/RGBColor.h"
#include "VLX/GraphicsInternal/FontRegistry.h"
#include "VLX/Reader/BrevelDocumentFactory.h"
#include "VLX/Reader/IDocumentInfo.h"
#include "VLX/Reader/IPageSnapshotInfo.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "previewer/ReaderWindow2/PreviewPositions.h"

namespace previewer {

using VLX::Graphics::FontRegistry;
using VLX::Reader::IPageElement;

namespace {

// A new NUL-terminated copy (delete[]), or null for null.
char* copyText(const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text);
  char* out = new char[n + 1];
  // The extra byte copies the terminator too, so an empty text gives a one-byte array rather than
  // null.
  std::memcpy(out, text, n + 1);
  return out;
}

// Only the low eight bits of a component count: 256 becomes 0 and -1 becomes 255.
VLX::Graphics::RGBColor colorOf(int r, int g, int b) {
  return VLX::Graphics::RGBColor(static_cast<unsigned char>(r & 0xFF),
                                 static_cast<unsigned char>(g & 0xFF),
                                 static_cast<unsigned char>(b & 0xFF));
}

}  // namespace

// Keeps the full 64-bit id here; cutting it to 32 bits is left to whoever reads the capture.
void AACallBack::copyPostion(VLX::Reader::Position target) {
  position = target.getData().getInt64();
}

void AACallBack::copyUrl(const char* text) {
  url.reset(copyText(text));
}

// Restores the "nothing captured" state, so a target from an earlier link cannot be taken for a
// new one.
void AACallBack::reset() {
  position = -1;
  url.reset();
}

// The callbacks hold the addresses of capture_ and of this window, which is one reason the class
// cannot be copied.
ReaderWindow::ReaderWindow(const char* fallbackFontPath, const char* fallbackFontFace)
    : capturePosition_(&capture_, &AACallBack::copyPostion),
      captureUrl_(&capture_, &AACallBack::copyUrl),
      urlCallback_(this, &ReaderWindow::openUrl) {
  settings_.setHorizontalMargin(kMargin);
  settings_.setVerticalMargin(kVerticalMargin);
  settings_.setAdditionalLineSpacing(kLineSpacing);
  settings_.setLinkColor(colorOf(0, 0, 255));
  const char* opener = std::getenv("PREVIEWER_URL_OPENER");
  // An empty variable counts as unset and gives the default opener.
  urlOpener_ = opener && *opener ? opener : kDefaultUrlOpener;
  // The order matters: the face can become valid only once its file is loaded. With a null face
  // the font is still loaded, but the settings keep their fallback.
  if (fallbackFontPath && FontRegistry::loadCustomFont(fallbackFontPath) && fallbackFontFace &&
      FontRegistry::isValidFontFace(fallbackFontFace))
    settings_.setDefaultFallbackFontFace(fallbackFontFace);
}

ReaderWindow::~ReaderWindow() {
  cleanup();
}

bool ReaderWindow::openBook(const char* path) {
  if (!path) return false;
  // A null path has already returned, so the open book survives that case; from here on it is
  // closed even if the new one cannot be opened.
  cleanup();
  VLX::Reader::BrevelDocumentFactory factory;
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  document_.reset(factory.createBrevelDocument(path, error));
  if (!document_) return false;
  // Margins are set before the viewer is made, because createViewer receives settings_ as they
  // stand.
  resetBookMargins(document_->getDocumentInfo().isFixedLayout());
  comicBook_ = false;
  // A viewer that cannot be made does not fail the opening; later calls to initDocumentViewer try
  // again.
  initDocumentViewer();
  wordIterator_.reset(document_->createWordIterator(VLX::Reader::kInvalidPositionId));
  return true;
}

// Runs at each successful opening, so margins set earlier through setMargin are replaced. A
// fixed-layout book returns early and keeps the current line spacing, while any other book gets
// all three defaults back.
void ReaderWindow::resetBookMargins(bool fixedLayout) {
  if (fixedLayout) {
    settings_.setHorizontalMargin(0);
    settings_.setVerticalMargin(0);
    return;
  }
  settings_.setHorizontalMargin(kMargin);
  settings_.setVerticalMargin(kVerticalMargin);
  settings_.setAdditionalLineSpacing(kLineSpacing);
}

void ReaderWindow::cleanup() {
  // Toggling off comes first, while the viewer and its current page still exist.
  if (viewer_) toggleOffAllToggleElement();
  currentOrdinal_ = 0;
  // The viewer goes before the document that created it and before the managers attached to it;
  // keep this order when adding members.
  viewer_.reset();
  // The managers listen to the viewer's page changes: gone with it.
  listingManager_.reset();
  capture_.reset();
  document_.reset();
  lastHitAreas_.reset();
  areaManager_.reset();
  hitImage_.reset();
  wordIterator_.reset();
}

// Does nothing when a viewer exists or no book is open, so callers may run it freely but must
// still test viewer_ afterwards.
void ReaderWindow::initDocumentViewer() {
  if (viewer_ || !document_) return;
  viewer_.reset(document_->createViewer(settings_, nullptr, true));
  if (!viewer_) return;
  areaManager_ = std::make_unique<VLX::ReaderExtensions::ActiveAreaManager>(*viewer_);
  areaManager_->setExternalLinkCallback(&urlCallback_);
  // The area manager is bound to this viewer, so it is made and configured anew with each one.
  areaManager_->setTableShiftActiveAreaSize(kTableShiftActiveAreaSize);
  areaManager_->setTableShiftSize(kTableShiftSize);
}

VLX::Reader::IDocumentPage* ReaderWindow::currentPage() const {
  return viewer_ ? viewer_->getCurrentPage() : nullptr;
}

void ReaderWindow::applySettings() {
  if (viewer_) viewer_->applySettings(settings_);
}

// --- navigation ---

void ReaderWindow::prepareMove(bool endMode) {
  toggleOffAllToggleElement();
  currentOrdinal_ = 0;
  if (endMode) togglableMode_ = false;
}

void ReaderWindow::nextPage() {
  initDocumentViewer();
  if (!viewer_) return;
  prepareMove(false);
  viewer_->nextPage();
}

void ReaderWindow::previousPage() {
  initDocumentViewer();
  if (!viewer_) return;
  prepareMove(false);
  viewer_->previousPage();
}

void ReaderWindow::gotoFirstPage() {
  initDocumentViewer();
  if (!viewer_) return;
  prepareMove(true);
  viewer_->gotoFirstPage();
}

void ReaderWindow::gotoCover() {
  initDocumentViewer();
  if (!viewer_) return;
  prepareMove(true);
  viewer_->gotoCoverPage();
}

void ReaderWindow::gotoTOC() {
  initDocumentViewer();
  if (!viewer_) return;
  prepareMove(true);
  viewer_->gotoTocPage();
}

void ReaderWindow::gotoStartReadingLocation() {
  initDocumentViewer();
  if (!viewer_) return;
  prepareMove(true);
  viewer_->gotoStartReadingPage();
}

void ReaderWindow::gotoLocation(int location) {
  initDocumentViewer();
  if (!viewer_) return;
  prepareMove(true);
  viewer_->gotoLocation(static_cast<long long>(location));
}

void ReaderWindow::gotoPosition(int position) {
  initDocumentViewer();
  if (!viewer_) return;
  prepareMove(true);
  // The integer is sign-extended to 64 bits, so -1 stays -1 and does not become 4294967295.
  viewer_->gotoPageStartingWith(positionFromInt(position));
}

bool ReaderWindow::isNextPagePossible() {
  initDocumentViewer();
  return viewer_ && viewer_->hasNextPage();
}

bool ReaderWindow::isPreviousPagePossible() {
  initDocumentViewer();
  return viewer_ && viewer_->hasPreviousPage();
}

// --- queries ---

int ReaderWindow::getCurStartPosition() {
  initDocumentViewer();
  const VLX::Reader::IDocumentPage* page = currentPage();
  if (!page) return -1;
  // The snapshot is a new object owned here; having no page and having no snapshot both give -1.
  std::unique_ptr<VLX::Reader::IPageSnapshotInfo> snapshot(page->createPageSnapshotInfo());
  return snapshot ? positionToInt(snapshot->getStartPositionId()) : -1;
}

int ReaderWindow::getCurEndPosition() {
  initDocumentViewer();
  const VLX::Reader::IDocumentPage* page = currentPage();
  return page ? positionToInt(page->getLastPositionId()) : -1;
}

// Does not create a viewer on demand, unlike the position queries above; without a page the answer
// is 0.
int ReaderWindow::getCurrentPageType() {
  const VLX::Reader::IDocumentPage* page = currentPage();
  return page ? static_cast<int>(page->getPageType()) : 0;
}

int ReaderWindow::getReaderFormat() const {
  if (!document_) return -1;
  const int type = document_->getDocumentInfo().getBookFileType();
  // Types 0, 1 and 2 pass through; a value such as 3 is reported as -1, the same as having no
  // book.
  return type >= 0 && type <= 2 ? type : -1;
}

int ReaderWindow::getMaxLocation() const {
  return document_ ? static_cast<int>(document_->getDocumentInfo().getMaxLocation()) : -1;
}

int ReaderWindow::getLocationFromPosition(int position) const {
  if (!document_) return -1;
  return static_cast<int>(
      document_->getDocumentInfo().getLocationFromPositionId(positionFromInt(position)));
}

bool ReaderWindow::hasTOCPage() const {
  return document_ && document_->getDocumentInfo().hasTocPage();
}

bool ReaderWindow::hasBigCover() const {
  return document_ && document_->getDocumentInfo().hasCoverPage();
}

// More than a query: for a fixed-layout book it also zeroes the margins and applies them, undoing
// an earlier setMargin. For other books the settings stay untouched.
bool ReaderWindow::isFixedLayout() {
  if (!document_ || !document_->getDocumentInfo().isFixedLayout()) return false;
  settings_.setHorizontalMargin(0);
  settings_.setVerticalMargin(0);
  applySettings();
  return true;
}

char* ReaderWindow::getBookTitle() const {
  return document_ ? copyText(document_->getDocumentInfo().getTitle()) : nullptr;
}

char* ReaderWindow::getBaseLanguage() const {
  return document_ ? copyText(document_->getDocumentInfo().getBaseLanguage()) : nullptr;
}

char* ReaderWindow::getPrimaryWritingMode() const {
  return document_ ? copyText(document_->getDocumentInfo().getPrimaryWritingMode()) : nullptr;
}

char* ReaderWindow::getXHMetadataAsString(int type) const {
  if (!document_) return nullptr;
  // This string is owned here and freed with delete[] after copying; a null value passes through
  // as null.
  char* value = document_->getDocumentInfo().createStringFromMetadata(type);
  char* out = copyText(value);
  delete[] value;
  return out;
}

// --- settings ---

void ReaderWindow::setMargin(int horizontal, int vertical) {
  settings_.setHorizontalMargin(horizontal);
  settings_.setVerticalMargin(vertical);
  applySettings();
}

void ReaderWindow::setLineSpacing(int additional) {
  settings_.setAdditionalLineSpacing(additional);
  applySettings();
}

void ReaderWindow::setFontSize(int size) {
  settings_.setFontSize(static_cast<float>(size));
  applySettings();
}

// Both dimensions are stored before the single apply, so the viewer is never given a new width
// with an old height.
void ReaderWindow::setSize(int width, int height) {
  settings_.setWidth(width);
  settings_.setHeight(height);
  applySettings();
}

void ReaderWindow::setColumnSpacing(int space) {
  settings_.setSpaceBetweenColumns(space);
  applySettings();
}

void ReaderWindow::setColumnCount(int count) {
  settings_.setColumnCount(count);
  applySettings();
}

void ReaderWindow::setHDContentPreferred(bool preferred) {
  settings_.setHDContentPreferred(preferred);
  applySettings();
}

void ReaderWindow::setLinkColor(int r, int g, int b) {
  settings_.setLinkColor(colorOf(r, g, b));
  applySettings();
}

void ReaderWindow::setTextColor(int r, int g, int b) {
  settings_.setTextColor(colorOf(r, g, b));
  applySettings();
}

void ReaderWindow::setBgColor(int r, int g, int b) {
  settings_.setBackgroundColor(colorOf(r, g, b));
  applySettings();
}

// --- fonts ---

bool ReaderWindow::isValidFont(const char* face) const {
  return FontRegistry::isValidFontFace(face);
}

bool ReaderWindow::setDefaultFont(const char* face) {
  // Tested before anything is stored, so a refused face leaves both settings and viewer as they
  // were.
  if (!FontRegistry::isValidFontFace(face)) return false;
  settings_.setDefaultFontFace(face);
  applySettings();
  return true;
}

bool ReaderWindow::setDefaultSansSerifFont(const char* face) {
  if (!FontRegistry::isValidFontFace(face)) return false;
  settings_.setDefaultSansSerifFontFace(face);
  applySettings();
  return true;
}

bool ReaderWindow::loadCustomFont(const char* path, const char* face) {
  // A face that is already registered succeeds at once, even with a null path, and the file is not
  // read again.
  if (FontRegistry::isValidFontFace(face)) return true;
  if (!path || !FontRegistry::loadCustomFont(path)) return false;
  // Loading a file does not prove that it holds this face, so the name is checked again.
  return FontRegistry::isValidFontFace(face);
}

bool ReaderWindow::loadCustomFontFromByteArray(const void* bytes, long long length,
                                               const char* face) {
  if (FontRegistry::isValidFontFace(face)) return true;
  // Lengths below 1 are refused before the cast to unsigned long, where -1 would turn into a huge
  // size.
  if (!bytes || !face || length < 1) return false;
  if (!FontRegistry::registerCustomFontFromMemory(const_cast<void*>(bytes),
                                                  static_cast<unsigned long>(length), face))
    return false;
  return FontRegistry::isValidFontFace(face);
}

// --- word iterator ---

bool ReaderWindow::isWordIteratorNull() const {
  // There are two ways to have no word: no iterator at all, or an iterator that reports null
  // itself. The item getters test this before calling getItem.
  return !wordIterator_ || wordIterator_->isNull();
}

void ReaderWindow::wordIteratorFirst() {
  if (wordIterator_) wordIterator_->first();
}

void ReaderWindow::wordIteratorNext() {
  if (wordIterator_) wordIterator_->next();
}

void ReaderWindow::wordIteratorPrevious() {
  if (wordIterator_) wordIterator_->previous();
}

void ReaderWindow::wordIteratorGotoPosition(int position) {
  if (wordIterator_) wordIterator_->gotoPositionId(positionFromInt(position));
}

char* ReaderWindow::getWordIteratorItem() const {
  if (isWordIteratorNull()) return nullptr;
  return copyText(wordIterator_->getItem().getText());
}

int ReaderWindow::getWordIteratorItemPosition() const {
  if (isWordIteratorNull()) return -1;
  return positionToInt(wordIterator_->getItem().getId());
}

// --- images ---

int ReaderWindow::findImageOnPage(int position, bool forward) const {
  const VLX::Reader::IDocumentPage* page = currentPage();
  if (!page) return -1;
  const auto& elements = page->getElements();
  const unsigned long count = elements.getCount();
  for (unsigned long i = 0; i < count; ++i) {
    // With three elements the backward walk reads 2, 1, 0; with none the loop body is not entered,
    // so count - 1 cannot wrap.
    const IPageElement& element = elements.getItem(forward ? i : count - 1 - i);
    if (element.getType() != IPageElement::eElementImage) continue;
    const int at = positionToInt(element.getId());
    if (forward ? at > position : at < position) return at;
  }
  return -1;
}

namespace {
// Turns that leave the page start unchanged this many times in a row end
// an image search: the viewer is stuck.
constexpr int kImageSearchStalls = 3;
}  // namespace

// Looks at the current page first, then turns pages until an image turns up, the book ends or the
// viewer stalls. On success the viewer stays on the page with the image.
int ReaderWindow::getNextImagePosition(int position) {
  initDocumentViewer();
  if (!viewer_) return -1;
  const int start = getCurStartPosition();
  int found = findImageOnPage(position, true);
  int stalls = 0;
  int pageStart = start;
  while (found == -1 && viewer_->hasNextPage() && stalls < kImageSearchStalls) {
    nextPage();
    const int now = getCurStartPosition();
    // A turn that changes the start sets the count back to 0. If the start stays at 500 over three
    // turns, the count runs 1, 2, 3 and the loop ends.
    stalls = now == pageStart ? stalls + 1 : 0;
    pageStart = now;
    found = findImageOnPage(position, true);
  }
  if (viewer_->hasNextPage()) return found;
  found = findImageOnPage(position, true);
  // Reached when the pages ran out without a match: the reader goes back to where the search
  // began, which also ends togglable mode.
  if (found == -1) gotoPosition(start);
  return found;
}

// Turns back before it looks, so an image on the starting page is not reported.
int ReaderWindow::getPreviousImagePosition(int position) {
  initDocumentViewer();
  if (!viewer_) return -1;
  const int start = getCurStartPosition();
  int stalls = 0;
  int pageStart = start;
  while (viewer_->hasPreviousPage() && stalls < kImageSearchStalls) {
    previousPage();
    const int now = getCurStartPosition();
    stalls = now == pageStart ? stalls + 1 : 0;
    pageStart = now;
    const int found = findImageOnPage(position, false);
    if (found != -1) return found;
  }
  // No match: the viewer returns to the starting position. This goto also runs when there was no
  // previous page to try.
  gotoPosition(start);
  return -1;
}

// The image and its data are tested separately, as either may be absent; getImageData makes the
// same test, so -1 here goes with null there.
long long ReaderWindow::getImageDataLength() const {
  if (!hitImage_ || !hitImage_->getData()) return -1;
  return static_cast<long long>(hitImage_->getData()->getLength());
}

const unsigned char* ReaderWindow::getImageData() const {
  if (!hitImage_ || !hitImage_->getData()) return nullptr;
  return hitImage_->getData()->getData();
}

}  // namespace previewer
