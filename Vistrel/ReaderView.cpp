/*
 * Ties together the lifetimes of the engine page, the fragment loader and the cached tables,
 * passes changes on to the listener and runs scripts in the main frame. The engine is reached
 * through the frame with null checks, so a view without a page yields null or no value. resetFrame
 * does the tear-down, also for the destructor, and drops the table records that page elements
 * point to. Both script calls share one runner, which flushes timers before the value is looked
 * at.
 */
#include "Vistrel/ReaderView.h"

#include <cstring>

#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ResourceProviderRegistry.h"
#include "Vistrel/TimerFlush.h"
#include "hooks/LanguageOptions.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/KURL.h"
#include "platform/webengine/ScriptController.h"

const char* const kDefaultFont = "Georgia";
const char* const kDefaultSansSerifFont = "Georgia";
const char* const kDefaultMonospaceFont = "Courier New";

ReaderView::ReaderView()
    : frame(nullptr),
      listener(nullptr),
      fixedLayout(false),
      languageOptions(nullptr),
      pageTops(nullptr),
      pageStartByteLocations(nullptr),
      currentPageTop(0),
      fragmentLoader(nullptr),
      publisherLineHeightPercent(0),
      anchorByteLocation(0),
      paginatedByteLocation(0),
      skeletonPaginated(false) {}

ReaderView::~ReaderView() {
  // The page goes first, while the loader and its registered provider still exist.
  resetFrame();
  // The provider is reached through the loader, so it is unregistered before the loader is
  // deleted.
  if (fragmentLoader && fragmentLoader->getResourceProvider())
    removeResourceProvider(fragmentLoader->getResourceProvider());
  delete languageOptions;
  delete frame;
  delete[] pageTops;
  delete[] pageStartByteLocations;
  delete fragmentLoader;
  WebCore::FontCache::singleton().invalidate();
}

WebCore::Document* ReaderView::document() const {
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  return main ? main->document() : nullptr;
}

void ReaderView::applyProviderURL() {
  if (!fragmentLoader) return;
  const VLX::Reader::IResourceProvider* provider = fragmentLoader->getResourceProvider();
  WebCore::Document* doc = document();
  if (provider && doc)
    doc->setFirstPartyForCookies(WebCore::KURL(getResourceProviderId(*provider)));
}

void ReaderView::resetFrame() {
  // The walk holds a bare document pointer for comparison, and a later document could get the same
  // address.
  forgetElementWalk();
  if (!frame) return;
  if (WebCore::Frame* main = frame->frame()) {
    main->loader()->stopForUserCancel(false);
    main->loader()->detachFromParent();
  }
  // Timers are flushed while the page still exists and again once it is gone. The ReaderFrame
  // itself survives, and init uses it again.
  flushTimers();
  frame->destroyPage();
  flushTimers();
  for (TableInfo* table : tableCache) delete table;
  tableCache.clear();
  // The elements stay until the next refresh; their table records do not.
  for (WebCorePageElement& element : elements) element.tableInfo = nullptr;
}

void ReaderView::setFragmentLoader(VLX::ReaderInternal::IFragmentLoader* loader) {
  if (fragmentLoader) {
    if (const VLX::Reader::IResourceProvider* old = fragmentLoader->getResourceProvider())
      removeResourceProvider(old);
    delete fragmentLoader;
  }
  fragmentLoader = loader;
  if (fragmentLoader && fragmentLoader->getResourceProvider()) {
    addResourceProvider(fragmentLoader->getResourceProvider());
    // Does nothing while there is no document.
    applyProviderURL();
  }
}

void ReaderView::notifyPageChanged(bool contentChanged, bool pageChanged) {
  if (listener)
    listener->onContentChanged(0, 0, settings.width, settings.height, pageChanged, contentChanged);
}

void ReaderView::refresh(int x, int y, int width, int height) {
  if (listener) listener->onContentChanged(x, y, width, height, true, false);
}

namespace {

// Runs script in the main frame's document; the value, when one came back.
WebCore::ScriptValue runScript(ReaderFrame* frame, const std::u16string& script) {
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  if (!main) return WebCore::ScriptValue();
  WebCore::ScriptValue value = main->script()->executeScript(script, false);
  flushTimers();
  return value;
}

}  // namespace

bool ReaderView::evaluate(const std::u16string& script, std::u16string& result) {
  WebCore::ScriptValue value = runScript(frame, script);
  // Without a value, result keeps what the caller had in it.
  if (value.hasNoValue()) return false;
  result = value.toString();
  return true;
}

bool ReaderView::executeScript(const std::u16string& script) {
  WebCore::ScriptValue value = runScript(frame, script);
  WebCore::GCController::garbageCollectNow();
  return !value.hasNoValue();
}

bool ReaderView::isPaginated() {
  // The page lists hold at least one page and the closing entry whenever
  // they exist.
  return pageTops != nullptr;
}

bool strCompare(const char* a, const char* b) {
  // Exactly one null counts as different, even against an empty string, and strcmp is reached only
  // with two real strings.
  if (!a || !b) return !a && !b;
  return std::strcmp(a, b) == 0;
}
