/*
 * Adapts a Vistrel engine to the page viewer interface, mostly by forwarding each call and its
 * result unchanged. The engine is either borrowed by reference or owned; both cases work through
 * the same raw pointer, so the forwarding methods need not tell them apart. The factory at the end
 * creates owning viewers, and it must be installed before BrevelDocumentWebCore can obtain viewers
 * from it.
 */
#include "VLX/ReaderInternal/PageViewerVistrel.h"

#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"
#include "Vistrel/Vistrel.h"

namespace VLX {
namespace ReaderInternal {

// Borrows the engine: only its address is kept, so it must outlive this object.
PageViewerVistrel::PageViewerVistrel(Vistrel& viewer) : viewer(&viewer) {}

// The parameter is empty after the move, so the raw pointer has to come from owned, which must
// therefore be initialised first. The pointer is never tested later, so a null engine must not be
// passed in.
PageViewerVistrel::PageViewerVistrel(std::unique_ptr<Vistrel> viewer)
    : owned(std::move(viewer)), viewer(owned.get()) {}

// Defined where Vistrel.h is included, since deleting an owned engine needs the complete type.
PageViewerVistrel::~PageViewerVistrel() = default;

bool PageViewerVistrel::isHorizontal() const {
  return viewer->isHorizontal();
}
void PageViewerVistrel::shiftTable(int32_t position, int shift) {
  viewer->shiftTable(position, shift);
}
void PageViewerVistrel::toggleActiveRegion(const char* sourceId, const char* targetId, bool on) {
  viewer->toggleActiveRegion(sourceId, targetId, on);
}
// Hands out the engine's own pointer; no copy is made here.
const WebCoreRenderingSettings* PageViewerVistrel::getSettings() const {
  return viewer->getSettings();
}
bool PageViewerVistrel::applySettings(const WebCoreRenderingSettings& settings, bool force) {
  return viewer->applySettings(settings, force);
}
void PageViewerVistrel::updateSettingsForFixedLayout(int width, int height, double scale) {
  viewer->updateSettingsForFixedLayout(width, height, scale);
}
bool PageViewerVistrel::gotoPosition(unsigned int position) {
  return viewer->gotoPosition(position);
}
bool PageViewerVistrel::hasNextPage() const {
  return viewer->hasNextPage();
}
bool PageViewerVistrel::nextPage(bool& notFirstPage) {
  return viewer->nextPage(notFirstPage);
}
int PageViewerVistrel::getPageTopByteLocation() const {
  return viewer->getPageTopByteLocation();
}
int PageViewerVistrel::getPageBottomByteLocation() const {
  return viewer->getPageBottomByteLocation();
}
int PageViewerVistrel::getLogicalPageTop() const {
  return viewer->getLogicalPageTop();
}
int PageViewerVistrel::getLogicalPageBottom() const {
  return viewer->getLogicalPageBottom();
}
bool PageViewerVistrel::checkContentClipped() const {
  return viewer->checkContentClipped();
}

// Replaces the vector's contents with the engine's elements, asking for index 0, 1, 2 and so on
// until the first null, which marks the end. With no elements the vector comes back empty.
void PageViewerVistrel::getElements(std::vector<WebCorePageElement>& out) {
  out.clear();
  for (int i = 0;; ++i) {
    const WebCorePageElement* element = viewer->getElement(i);
    if (!element) break;
    out.push_back(*element);
  }
}

bool PageViewerVistrel::render(Graphics::NativeGraphicsContext context, int left, int top, int x,
                               int y, int width, int height, bool drawMargins) {
  return viewer->render(context, left, top, x, y, width, height, drawMargins);
}
bool PageViewerVistrel::render(unsigned char* buffer, int marginH, int marginV, int bufferWidth,
                               int bufferHeight, bool drawMargins,
                               Graphics::EColorByteOrder& order) {
  return viewer->render(buffer, marginH, marginV, bufferWidth, bufferHeight, drawMargins, order);
}
IFragmentLoader* PageViewerVistrel::getFragmentLoader() const {
  return viewer->getFragmentLoader();
}
IDOMUpdater* PageViewerVistrel::createDOMUpdater() {
  return viewer->createDOMUpdater();
}
void PageViewerVistrel::setFragmentLoader(IFragmentLoader* loader) {
  viewer->setFragmentLoader(loader);
}

// The table list goes on as a pointer without being tested or copied here.
bool PageViewerVistrel::gotoPosition(unsigned int position, const std::vector<TableInfo>* tables) {
  return viewer->gotoPosition(position, tables);
}
bool PageViewerVistrel::gotoFirstPage() {
  return viewer->gotoFirstPage();
}
bool PageViewerVistrel::previousPage(bool& notFirstPage) {
  return viewer->previousPage(notFirstPage);
}
bool PageViewerVistrel::hasPreviousPage() const {
  return viewer->hasPreviousPage();
}
// Engines can only be synchronised with their own kind: the pointer form of dynamic_cast yields
// null for any other implementation, and the result is then false without touching the engine.
bool PageViewerVistrel::synchronizeViewer(const IPageViewerWebCore& other) {
  const auto* same = dynamic_cast<const PageViewerVistrel*>(&other);
  return same && viewer->synchronizeViewer(same->viewer);
}
bool PageViewerVistrel::paginateSkeleton(long long start, std::vector<long long>& pageStarts,
                                         long long& end) {
  return viewer->paginateSkeleton(start, pageStarts, end);
}
// Returns nothing itself; single entries are fetched by index through getSpeechBreaker.
void PageViewerVistrel::collectSpeechBreakers() {
  viewer->getSpeechBreakers();
}
const WebCorePageElement* PageViewerVistrel::getSpeechBreaker(int index) const {
  return viewer->getSpeechBreaker(index);
}
void PageViewerVistrel::forceResourceReload() {
  viewer->forceResourceReload();
}
void PageViewerVistrel::setListener(IVistrelListener& listener) {
  viewer->setListener(listener);
}
void PageViewerVistrel::removeListener() {
  viewer->removeListener();
}
bool PageViewerVistrel::executeScript(const unsigned short* script) {
  return viewer->executeScript(script);
}
// The engine's pointer is passed through as it is; this class neither copies nor frees the result.
unsigned short* PageViewerVistrel::evaluate(const unsigned short* script) {
  return viewer->evaluate(script);
}

// The factory is a function-local static, so the registered pointer stays valid until the program
// exits, and a repeated call registers the same object again.
void PageViewerFactoryVistrel::install() {
  static PageViewerFactoryVistrel factory;
  BrevelDocumentWebCore::setViewerFactory(&factory);
}

// Returns null when the engine cannot be created, so callers must test the result. A null language
// becomes "en", while an empty one is passed on as given.
std::unique_ptr<IPageViewerWebCore> PageViewerFactoryVistrel::createViewer(
    const WebCoreRenderingSettings& settings, bool fixedLayout, const char* language) {
  // The unique_ptr takes the engine at once, so it is released even if allocating the wrapper
  // throws.
  std::unique_ptr<Vistrel> made(Vistrel::create(settings, fixedLayout, language ? language : "en"));
  if (!made) return nullptr;
  return std::make_unique<PageViewerVistrel>(std::move(made));
}

}  // namespace ReaderInternal
}  // namespace VLX
