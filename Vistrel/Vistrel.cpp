#include "Vistrel/Vistrel.h"

#include <dlfcn.h>
#include <unicode/putil.h>

#include <cstring>
#include <string>

#include "Vistrel/LibraryFolder.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/WebCoreDOMUpdater.h"
#include "platform/webengine/WebCoreSystemInterface.h"

std::string libraryFolderOf(const char* path) {
  const char* slash = path ? std::strrchr(path, '/') : nullptr;
  if (!slash) return ".";
  if (slash == path) return "/";
  return std::string(path, static_cast<size_t>(slash - path));
}

namespace {

// The characters of a NUL-terminated UTF-16 text.
std::u16string fromUTF16(const unsigned short* text) {
  std::u16string out;
  for (const unsigned short* p = text; *p; ++p) out.push_back(static_cast<char16_t>(*p));
  return out;
}

}  // namespace

Vistrel::Vistrel() : view(new ReaderView()) {}

Vistrel::~Vistrel() {
  delete view;
}

Vistrel* Vistrel::create(const WebCoreRenderingSettings& settings, bool isFixedLayout,
                         const char* language) {
  WebCore::InitWebCoreSystemInterface();
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&Vistrel::create), &info) || !info.dli_fname ||
      !*info.dli_fname)
    return nullptr;
  // The Unicode data files ship beside the library.
  const std::string folder = libraryFolderOf(info.dli_fname);
  u_setDataDirectory(folder.c_str());
  Vistrel* viewer = new Vistrel();
  if (viewer->view->init(settings, isFixedLayout, language)) return viewer;
  delete viewer;
  return nullptr;
}

const WebCoreRenderingSettings* Vistrel::getSettings() const {
  return view->getSettings();
}
bool Vistrel::applySettings(const WebCoreRenderingSettings& settings, bool force) {
  return view->applySettings(settings, force);
}
void Vistrel::updateSettingsForFixedLayout(int width, int height, double scale) {
  view->updateSettingsForFixedLayout(width, height, scale);
}
bool Vistrel::paginateSkeleton(long long start, std::vector<long long>& pageStarts,
                               long long& end) {
  return view->paginateSkeleton(start, pageStarts, end);
}
bool Vistrel::paginateAll(std::vector<long long>& pageStarts, long long& end) {
  return view->paginateAll(pageStarts, end);
}
bool Vistrel::synchronizeViewer(const Vistrel* other) {
  return other && view->synchronizeView(*other->view);
}
bool Vistrel::gotoPosition(unsigned int position, const std::vector<TableInfo>* tables) {
  return view->gotoPosition(position, tables);
}
bool Vistrel::gotoPosition(unsigned int position) {
  return view->gotoPosition(position, nullptr);
}
bool Vistrel::gotoFirstPage() {
  return view->gotoFirstPage();
}
bool Vistrel::nextPage(bool& notFirstPage) {
  return view->nextPage(notFirstPage);
}
bool Vistrel::previousPage(bool& notFirstPage) {
  return view->previousPage(notFirstPage);
}
bool Vistrel::hasNextPage() const {
  return view->hasNextPage();
}
bool Vistrel::hasPreviousPage() const {
  return view->hasPreviousPage();
}
bool Vistrel::isHorizontal() const {
  return view->isHorizontal();
}
int Vistrel::getPageTopByteLocation() const {
  return view->getPageTopByteLocation();
}
int Vistrel::getPageBottomByteLocation() const {
  return view->getPageBottomByteLocation();
}
int Vistrel::getNextPageTopByteLocation() {
  return view->getNextPageTopByteLocation();
}
int Vistrel::getLogicalPageTop() const {
  return view->getLogicalPageTop();
}
int Vistrel::getLogicalPageBottom() const {
  return view->getLogicalPageBottom();
}
int Vistrel::getPageNumber() const {
  return view->getPageNumber();
}
bool Vistrel::checkContentClipped() const {
  return view->checkContentClipped();
}
void Vistrel::toggleActiveRegion(const char* sourceId, const char* targetId, bool on) {
  view->toggleActiveRegion(sourceId, targetId, on);
}
void Vistrel::shiftTable(int tablePosition, int shift) {
  view->shiftTable(tablePosition, shift);
}
const WebCorePageElement* Vistrel::getElement(int index) const {
  return view->getElement(index);
}
const WebCorePageElement* Vistrel::getSpeechBreaker(int index) const {
  return view->getSpeechBreaker(index);
}
void Vistrel::getSpeechBreakers() {
  view->getSpeechBreakers();
}
bool Vistrel::render(VLX::Graphics::NativeGraphicsContext context, int left, int top, int x, int y,
                     int width, int height, bool drawMargins) {
  return view->render(context, left, top, x, y, width, height, drawMargins);
}
bool Vistrel::render(unsigned char* buffer, int marginH, int marginV, int bufferWidth,
                     int bufferHeight, bool drawMargins, VLX::Graphics::EColorByteOrder& order) {
  return view->render(buffer, marginH, marginV, bufferWidth, bufferHeight, drawMargins, order);
}
void Vistrel::forceResourceReload() {
  view->forceResourceReload();
}
VLX::ReaderInternal::IDOMUpdater* Vistrel::createDOMUpdater() {
  return view->createDOMUpdater();
}
VLX::ReaderInternal::IFragmentLoader* Vistrel::getFragmentLoader() const {
  return view->getFragmentLoader();
}
void Vistrel::setFragmentLoader(VLX::ReaderInternal::IFragmentLoader* loader) {
  view->setFragmentLoader(loader);
}
void Vistrel::setListener(IVistrelListener& listener) {
  view->setListener(listener);
}
void Vistrel::removeListener() {
  view->removeListener();
}

unsigned short* Vistrel::evaluate(const unsigned short* script) {
  if (!script) return nullptr;
  std::u16string result;
  if (!view->evaluate(fromUTF16(script), result)) return nullptr;
  unsigned short* out = new unsigned short[result.size() + 1];
  for (size_t i = 0; i < result.size(); ++i) out[i] = static_cast<unsigned short>(result[i]);
  out[result.size()] = 0;
  return out;
}

bool Vistrel::executeScript(const unsigned short* script) {
  return script && view->executeScript(fromUTF16(script));
}
