/*
 * Runs a pool of page viewers for a version-8 book, each paired by index with the page that reads
 * it, and keeps them in step with the settings. init stores the limited settings, opens the
 * providers and makes pair 0 the current one. Later settings are checked, stored, converted and
 * handed to the pooled viewers, and rolled back if one refuses. onContentChanged refreshes the
 * current page, tells the listeners and returns the neighbouring viewers to the unused list.
 * Speech breakers are gathered lazily, when next asked for after a content change.
 */
#include "VLX/ReaderInternal/DocumentViewerWebCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "VLX/GraphicsInternal/GraphicTraits.h"
#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"
#include "VLX/ReaderInternal/DocumentPageWebCore.h"
#include "VLX/ReaderInternal/FragmentLoader.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/RenderingSettingsHelper.h"
#include "ZTM/FoundationInternal/Instrumentation/Logging.h"

namespace VLX {
namespace ReaderInternal {

using Reader::RenderingSettingsHelper;
using Tavo8SDK::ManagedPtr;

namespace {

// A new copy of a set, non-empty text; null otherwise.
char* copyOrNull(const char* text) {
  if (!text || !*text) return nullptr;
  const size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

// Takes ownership of value, which must be null or come from new[], because the next replace frees
// it with delete[].
void replace(char*& field, char* value) {
  delete[] field;
  field = value;
}

// Null and empty count as equal, just as copyOrNull turns both into null, so swapping one for the
// other causes no new layout.
bool sameText(const char* a, const char* b) {
  return std::strcmp(a ? a : "", b ? b : "") == 0;
}

void fillColor(WebCoreColor& out, const Graphics::IColor& in) {
  out.red = in.getRed();
  out.green = in.getGreen();
  out.blue = in.getBlue();
  out.createColorString();
}

}  // namespace

int getOriginalWidthOrDefault(const Reader::IDocumentInfo& info) {
  const int width = info.getOriginalWidth();
  return width < 1 ? 800 : width;
}

int getOriginalHeightOrDefault(const Reader::IDocumentInfo& info) {
  const int height = info.getOriginalHeight();
  return height < 1 ? 1200 : height;
}

// Eight characters hold the hash sign, six hex digits and the terminator: 255, 128, 0 gives
// #ff8000. The caller frees the text with delete[].
char* createColorString(const Graphics::IColor& color) {
  char* text = new char[8];
  std::snprintf(text, 8, "#%02x%02x%02x", color.getRed(), color.getGreen(), color.getBlue());
  return text;
}

// Fills webCore from the settings and the book's information. The sizes are written before the
// check, so after a false result webCore is partly filled and must not be used.
bool DocumentViewerWebCore::convertToWebCoreSettings(const Reader::IRenderingSettings& settings,
                                                     WebCoreRenderingSettings& webCore,
                                                     const Reader::IDocumentInfo& info) {
  // The viewer gets the area inside the margins: a width of 600 with margins of 20 leaves 560.
  webCore.width = settings.getWidth() - 2 * settings.getHorizontalMargin();
  webCore.height = settings.getHeight() - 2 * settings.getVerticalMargin();
  webCore.pageAlignmentEnforced = settings.isPageAlignmentEnforced();
  if (webCore.width < 1 || webCore.height < 1) {
    ZTM::FoundationInternal::Instrumentation::g_globalLogger.log(
        2, "convertToWebCoreSettings - Invalid Height [%d] or Width[%d]", webCore.height,
        webCore.width);
    return false;
  }
  fillColor(webCore.backgroundColor, settings.getBackgroundColor());
  fillColor(webCore.textColor, settings.getTextColor());
  replace(webCore.linkColor, createColorString(settings.getLinkColor()));

  const int colorMode = static_cast<int>(settings.getColorMode());
  webCore.colorMode = colorMode == 1 ? 1 : colorMode == 0 ? 0 : 2;
  webCore.fontSize = static_cast<int>(settings.getFontSize());
  webCore.additionalLineSpacing = settings.getAdditionalLineSpacing();
  const bool fixedLayout = info.isFixedLayout();
  // A fixed-layout page is laid out as one column whatever the settings ask for.
  webCore.columnCount = fixedLayout ? 1 : settings.getColumnCount();
  webCore.spaceBetweenColumns = settings.getSpaceBetweenColumns();

  replace(webCore.defaultFontFace, copyOrNull(settings.getDefaultFontFace()));
  replace(webCore.defaultSansSerifFontFace, copyOrNull(settings.getDefaultSansSerifFontFace()));
  replace(webCore.defaultMonospaceFontFace, copyOrNull(settings.getDefaultMonospaceFontFace()));
  replace(webCore.defaultFallbackFontFace, copyOrNull(settings.getDefaultFallbackFontFace()));

  const int alignment = static_cast<int>(settings.getTextAlignment());
  // Values outside 0 to 4 fall back to 2, so an unknown alignment never reaches the viewer.
  webCore.textAlignment = alignment >= 0 && alignment <= 4 ? alignment : 2;
  webCore.originalWidth = getOriginalWidthOrDefault(info);
  webCore.originalHeight = getOriginalHeightOrDefault(info);
  // The scale comes from the full size, not the size inside the margins, because fixed-layout
  // margins are themselves worked out from this same fit. An 800 by 1200 page in 1000 by 1200
  // gives min(1.25, 1.0) = 1.0, with 100 left on each side.
  webCore.scale = fixedLayout
                      ? std::min(static_cast<float>(settings.getWidth()) / webCore.originalWidth,
                                 static_cast<float>(settings.getHeight()) / webCore.originalHeight)
                      : 1.0f;
  // The two numberings differ: 1 and 2 change places, 0 and 3 stay, and a value outside the table
  // becomes 4.
  static const int kSubpixel[] = {0, 2, 1, 3};
  const int subpixel = static_cast<int>(settings.getSubpixelRendering());
  webCore.subpixelRendering = subpixel >= 0 && subpixel <= 3 ? kSubpixel[subpixel] : 4;
  replace(webCore.fontConfigurationFile, copyOrNull(settings.getFontConfigurationFile()));
  replace(webCore.fallbackFontConfigurationFile,
          copyOrNull(settings.getFallbackFontConfigurationFile()));
  return true;
}

// Margins that centre the page, scaled to fit, in the given area. For 600 by 800 and an 800 by
// 1200 page the scale is 2/3 and the scaled width 533, so 67 pixels are left over; half of that,
// 33.5, rounds up to 34, and the vertical margin is 0.
CentringMargins computeCentringMargins(int width, int height, int originalWidth,
                                       int originalHeight) {
  const double ow = originalWidth < 1 ? 800 : originalWidth;
  const double oh = originalHeight < 1 ? 1200 : originalHeight;
  const double sx = width / ow;
  const double sy = height / oh;
  const double s = std::min(sx, sy);
  const double horizontal = (width - std::floor(ow * s)) * 0.5;
  const double vertical = (height - std::floor(s * oh)) * 0.5;
  // The axis that sets the scale should fill the area, so its margin rounds down and a pixel lost
  // to floor does not become a margin. The other axis rounds up, which keeps the inner area no
  // larger than the scaled page. The exact comparison works because s is a copy of sx or sy.
  if (s == sx)
    return {static_cast<int>(std::floor(horizontal)), static_cast<int>(std::ceil(vertical))};
  return {static_cast<int>(std::ceil(horizontal)), static_cast<int>(std::floor(vertical))};
}

// Takes over the index even when it fails: it is deleted here if the allocation fails, and by the
// viewer's destructor if init does.
DocumentViewerWebCore* DocumentViewerWebCore::create(BrevelDocumentWebCore& document,
                                                     Reader::IDocumentIndex* index,
                                                     ManagedPtr<Tavo8SDK::IBookManager> bookManager,
                                                     bool goToFirstPage,
                                                     IPageViewerFactoryWebCore& factory) {
  if (!index) return nullptr;
  auto* viewer = new (std::nothrow) DocumentViewerWebCore(document, index, factory);
  if (!viewer) {
    delete index;
    return nullptr;
  }
  const Reader::RenderingSettings settings(index->getSettings());
  if (!viewer->init(bookManager, settings, goToFirstPage)) {
    delete viewer;
    return nullptr;
  }
  return viewer;
}

// Starts without a page index. Null means that the allocation or init failed.
DocumentViewerWebCore* DocumentViewerWebCore::create(BrevelDocumentWebCore& document,
                                                     const Reader::IRenderingSettings& settings,
                                                     ManagedPtr<Tavo8SDK::IBookManager> bookManager,
                                                     bool goToFirstPage,
                                                     IPageViewerFactoryWebCore& factory) {
  auto* viewer = new (std::nothrow) DocumentViewerWebCore(document, nullptr, factory);
  if (viewer && !viewer->init(bookManager, settings, goToFirstPage)) {
    delete viewer;
    return nullptr;
  }
  return viewer;
}

// settingsLimitations is built from fixedLayout, so fixedLayout must stay declared before it in
// the class. Registration happens before init, and the destructor undoes it, also for a viewer
// whose init failed.
DocumentViewerWebCore::DocumentViewerWebCore(BrevelDocumentWebCore& document,
                                             Reader::IDocumentIndex* index,
                                             IPageViewerFactoryWebCore& factory)
    : DocumentViewer(document, index),
      document(document),
      factory(factory),
      fixedLayout(document.getDocumentInfo().isFixedLayout()),
      settingsLimitations(fixedLayout, document.getDocumentInfo().getPrimaryWritingMode()) {
  document.registerBrevelDocumentChangedListener(this);
}

DocumentViewerWebCore::~DocumentViewerWebCore() {
  // Deregistering comes first so that no change notice from the document arrives while the pool is
  // being torn down.
  document.deregisterBrevelDocumentChangedListener(this);
  // Pages read their viewers: they go first.
  pages.clear();
  viewers.clear();
  speechBreakers.items.clear();
  javascriptInterpreter.reset();
}

// Must succeed before the viewer is used; the create functions delete the viewer on false. The
// settings are stored before the first pair is made, because createVistrelAndPage converts the
// stored settings and not the given ones.
bool DocumentViewerWebCore::init(ManagedPtr<Tavo8SDK::IBookManager> manager,
                                 const Reader::IRenderingSettings& given, bool goToFirstPage) {
  if (!RenderingSettingsHelper::checkSettings(given, settingsLimitations)) return false;
  storeLimitedRenderingSettings(given);
  if (manager == nullptr) return false;
  bookManager = manager;
  ManagedPtr<Tavo8SDK::IBookMetadata> bookMetadata;
  if (bookManager->getMetadataProvider(metadataProvider) != 0 || metadataProvider == nullptr ||
      metadataProvider->getBookMetadata(bookMetadata) != 0 || bookMetadata == nullptr)
    return false;
  // Positions count from 0, so a book of size 1000 ends at 999.
  maxPositionId = static_cast<uint32_t>(bookMetadata->getBookSize() - 1);
  if (bookManager->getContentProvider(contentProvider) != 0 || contentProvider == nullptr)
    return false;
  resourceSelector.setBookmanager(bookManager);
  resourceSelector.setPreferContainer(given.isHDContentPreferred());

  std::unique_ptr<IPageViewerWebCore> viewer;
  std::unique_ptr<DocumentPageWebCore> page;
  if (!createVistrelAndPage(viewer, page)) return false;
  // The listener and the script interpreter are bound to this first viewer; getUnusedViewer sets
  // neither on the viewers it adds.
  viewer->setListener(*this);
  javascriptInterpreter = std::make_unique<JavascriptInterpreterWebCore>(*viewer);
  currentViewerIndex = 0;
  viewers.push_back(std::move(viewer));
  pages.push_back(std::move(page));

  IPageViewerWebCore& first = *viewers[0];
  if (goToFirstPage) {
    if (!first.gotoFirstPage()) return false;
    IFragmentLoader* loader = first.getFragmentLoader();
    if (loader)
      contentStartPosition = PositionUtils::createPosition(loader->getFirstLoadedPosition());
    firstPageTopPosition = PositionUtils::createPosition(first.getPageTopByteLocation());
    return true;
  }
  // No page is opened on this path, so the start of the content is read from fragment 0 instead of
  // the viewer's loader. If the fragment cannot be had, the start is made from -1.
  ManagedPtr<Tavo8SDK::IFragment> fragment;
  if (contentProvider->getFragment(fragment, 0) == 0 && fragment != nullptr)
    contentStartPosition = PositionUtils::createPosition(fragment->getPosition());
  else
    contentStartPosition = PositionUtils::createPosition(-1);
  return true;
}

// Makes one matching viewer and page. The page keeps a plain pointer to the viewer, so the viewer
// must outlive it. It also points at the stored settings themselves, so it sees later changes
// without being told.
bool DocumentViewerWebCore::createVistrelAndPage(std::unique_ptr<IPageViewerWebCore>& viewer,
                                                 std::unique_ptr<DocumentPageWebCore>& page) {
  viewer.reset();
  page.reset();
  WebCoreRenderingSettings webCore;
  const Reader::IDocumentInfo& info = document.getDocumentInfo();
  if (!convertToWebCoreSettings(settings(), webCore, info)) return false;
  viewer = factory.createViewer(webCore, fixedLayout, info.getBaseLanguage());
  if (!viewer) return false;
  viewer->setFragmentLoader(
      new FragmentLoader(viewer->createDOMUpdater(), contentProvider, resourceSelector));
  page = std::make_unique<DocumentPageWebCore>(viewer.get(), contentProvider, metadataProvider,
                                               &settings(), &settingsLimitations, &document,
                                               &resourceSelector, &factory);
  return true;
}

// Lends a viewer that is neither current nor a neighbour, making a new pair if none is free. The
// index stays on the unused list until popUnused is called, so a caller whose page move fails can
// simply leave it there. Null means that no viewer could be had.
IPageViewerWebCore* DocumentViewerWebCore::getUnusedViewer(int& index) {
  if (!unusedViewerIndexes.empty()) {
    index = unusedViewerIndexes.back();
    if (!validIndex(index)) return nullptr;
    // The pooled page may last have shown the cover; without this it would go on being treated as
    // the cover page.
    pages[index]->leaveCoverPage();
    return viewers[index].get();
  }
  std::unique_ptr<IPageViewerWebCore> viewer;
  std::unique_ptr<DocumentPageWebCore> page;
  if (!createVistrelAndPage(viewer, page)) return nullptr;
  // Both lists grow together, so one index finds a viewer and its page.
  index = static_cast<int>(viewers.size());
  viewers.push_back(std::move(viewer));
  pages.push_back(std::move(page));
  unusedViewerIndexes.push_back(index);
  return viewers[index].get();
}

// Completes getUnusedViewer once the viewer is put to use. An index that is not the last entry is
// left alone.
void DocumentViewerWebCore::popUnused(int index) {
  if (!unusedViewerIndexes.empty() && unusedViewerIndexes.back() == index)
    unusedViewerIndexes.pop_back();
}

// Gives the prepared neighbours back for reuse; their viewers and pages are kept. The next page's
// index goes in last, so getUnusedViewer hands it out first.
void DocumentViewerWebCore::invalidateNextAndPreviousPage() {
  if (previousViewerIndex != -1) unusedViewerIndexes.push_back(previousViewerIndex);
  previousViewerIndex = -1;
  if (nextViewerIndex != -1) unusedViewerIndexes.push_back(nextViewerIndex);
  nextViewerIndex = -1;
  keepCurrentAfterNext = false;
  keepCurrentAfterPrevious = false;
}

DocumentPageWebCore* DocumentViewerWebCore::pageAt(int index) const {
  return validIndex(index) ? pages[index].get() : nullptr;
}

IPageViewerWebCore* DocumentViewerWebCore::viewerAt(int index) const {
  return validIndex(index) ? viewers[index].get() : nullptr;
}

IPageViewerWebCore* DocumentViewerWebCore::getCurrentPageViewer() const {
  return viewerAt(currentViewerIndex);
}

DocumentPageWebCore* DocumentViewerWebCore::getCurrentWebCorePage() const {
  return pageAt(currentViewerIndex);
}

// Keeps a copy of the settings, cut down to what the book allows. For a fixed-layout book the
// given margins are replaced by centring ones, worked out from the full given size.
void DocumentViewerWebCore::storeLimitedRenderingSettings(const Reader::IRenderingSettings& given) {
  Reader::RenderingSettings& stored = settings();
  stored = Reader::RenderingSettings(given);
  RenderingSettingsHelper::applyLimitations(stored, settingsLimitations);
  if (!fixedLayout) return;
  const Reader::IDocumentInfo& info = document.getDocumentInfo();
  const CentringMargins margins = computeCentringMargins(
      given.getWidth(), given.getHeight(), info.getOriginalWidth(), info.getOriginalHeight());
  stored.setHorizontalMargin(margins.horizontal);
  stored.setVerticalMargin(margins.vertical);
}

// Compares old with the stored settings, so the new ones must be stored first. The three
// GraphicTraits checks ask what is loaded now rather than what old held, so the answer can be true
// even when both settings are equal.
bool DocumentViewerWebCore::anythingChanged(const Reader::RenderingSettings& old) const {
  using GraphicsInternal::GraphicTraits;
  const Reader::RenderingSettings& now = settings();
  if (old.getWidth() != now.getWidth() || old.getHeight() != now.getHeight() ||
      old.getColumnCount() != now.getColumnCount() ||
      old.getSpaceBetweenColumns() != now.getSpaceBetweenColumns() ||
      old.getBackgroundColor() != now.getBackgroundColor() ||
      !GraphicTraits::isFontConfigurationFileLoaded(now.getFontConfigurationFile()) ||
      !GraphicTraits::isFallbackFontConfigurationFileLoaded(
          now.getFallbackFontConfigurationFile()) ||
      !GraphicTraits::isDefaultFallBackFontFace(now.getDefaultFallbackFontFace()))
    return true;
  // Text settings do not count for a fixed-layout book, and its margins follow from the width and
  // height already compared.
  if (fixedLayout) return false;
  return old.getFontSize() != now.getFontSize() || old.getColorMode() != now.getColorMode() ||
         old.getHorizontalMargin() != now.getHorizontalMargin() ||
         old.getVerticalMargin() != now.getVerticalMargin() ||
         old.getTextAlignment() != now.getTextAlignment() ||
         old.getAdditionalLineSpacing() != now.getAdditionalLineSpacing() ||
         old.getTextColor() != now.getTextColor() || old.getLinkColor() != now.getLinkColor() ||
         !sameText(old.getDefaultFontFace(), now.getDefaultFontFace()) ||
         !sameText(old.getDefaultSansSerifFontFace(), now.getDefaultSansSerifFontFace()) ||
         !sameText(old.getDefaultMonospaceFontFace(), now.getDefaultMonospaceFontFace()) ||
         !sameText(old.getDefaultFallbackFontFace(), now.getDefaultFallbackFontFace()) ||
         !sameText(old.getFontConfigurationFile(), now.getFontConfigurationFile()) ||
         !sameText(old.getFallbackFontConfigurationFile(),
                   now.getFallbackFontConfigurationFile()) ||
         old.getSubpixelRendering() != now.getSubpixelRendering();
}

// Hands the stored settings to the whole pool, or puts old back. Unused viewers are included
// because they are lent out again later without being given settings.
bool DocumentViewerWebCore::applyToPool(const Reader::RenderingSettings& old, bool force) {
  const Reader::IDocumentInfo& info = document.getDocumentInfo();
  WebCoreRenderingSettings webCore;
  int failed = -1;
  if (convertToWebCoreSettings(settings(), webCore, info)) {
    for (size_t i = 0; i < viewers.size(); ++i)
      if (!viewers[i]->applySettings(webCore, force)) {
        failed = static_cast<int>(i);
        break;
      }
    if (failed < 0) {
      onContentChanged(0, 0, settings().getWidth(), settings().getHeight(), true, false);
      return true;
    }
  }
  // Rolls back up to and including the viewer that refused: if viewer 2 fails, 0, 1 and 2 get the
  // old settings again and later ones were never touched. If the conversion itself failed, failed
  // is still -1 and no viewer needs restoring.
  settings() = old;
  WebCoreRenderingSettings previous;
  if (convertToWebCoreSettings(old, previous, info))
    for (int i = 0; i <= failed && i < static_cast<int>(viewers.size()); ++i)
      viewers[i]->applySettings(previous, false);
  return false;
}

bool DocumentViewerWebCore::applySettings(const Reader::IRenderingSettings& given) {
  if (!RenderingSettingsHelper::checkSettings(given, settingsLimitations)) return false;
  // Has to come before the new settings are stored, or the index would be compared with the very
  // settings it is checked against.
  validateSettings(Reader::RenderingSettings(given));
  const Reader::RenderingSettings old(settings());
  storeLimitedRenderingSettings(given);
  bool apply = false;
  bool force = false;
  // A changed preference selects other resources, so the selector is switched before the loader
  // reloads. force is then set because the sizes and fonts compared by anythingChanged may all be
  // the same.
  if (old.isHDContentPreferred() != settings().isHDContentPreferred()) {
    resourceSelector.setPreferContainer(settings().isHDContentPreferred());
    IPageViewerWebCore* current = getCurrentPageViewer();
    if (current && current->getFragmentLoader()) current->getFragmentLoader()->reloadResources();
    apply = force = true;
  } else {
    apply = anythingChanged(old);
  }
  if (apply && !applyToPool(old, force)) return false;
  adjustPositionForManga(getCurrentPageViewer());
  return true;
}

void DocumentViewerWebCore::onContentChanged(int, int, int, int, bool pageChanged,
                                             bool contentChanged) {
  DocumentPageWebCore* page = getCurrentWebCorePage();
  // Drawing a page can call back into this method; rebuilding its elements then would change them
  // in the middle of the drawing. Only the speech breaker mark is updated in that case.
  if (page && !page->isRendering()) {
    if (page->isCoverPage()) {
      // If the cover cannot be loaded, the page keeps the elements it has.
      if (page->reloadCover()) page->refreshCoverPageElements();
    } else {
      page->refreshPageElements();
    }
    notifyPageChangedListeners();
    // Neighbours prepared before the change no longer match, so they go back to the pool.
    if (pageChanged) invalidateNextAndPreviousPage();
  }
  // The mark stays set until getSpeechBreakers has rebuilt the list; a later call without a
  // content change does not clear it.
  speechBreakersDirty = speechBreakersDirty || contentChanged;
}

void DocumentViewerWebCore::notifyResourcesChanged() {
  for (const auto& viewer : viewers)
    if (viewer) viewer->forceResourceReload();
  // Sent as a page change but not a content change, so the speech breakers gathered so far are
  // kept.
  onContentChanged(0, 0, settings().getWidth(), settings().getHeight(), true, false);
}

// The array belongs to this viewer and is refilled in place, so entries from an earlier call must
// not be kept past a content change. Without a current viewer the old list is returned and stays
// marked for rebuilding.
const ZTM::Foundation::IArray<Reader::ISpeechBreaker>* DocumentViewerWebCore::getSpeechBreakers() {
  IPageViewerWebCore* viewer = getCurrentPageViewer();
  if (speechBreakersDirty && viewer) {
    viewer->collectSpeechBreakers();
    speechBreakers.items.clear();
    // The viewer gives no count; the first null ends the list.
    for (int i = 0;; ++i) {
      const WebCorePageElement* element = viewer->getSpeechBreaker(i);
      if (!element) break;
      const char* source = element->getSrcValue();
      auto* breaker =
          new (std::nothrow) SpeechBreaker(PositionUtils::createPosition(element->startPosition),
                                           PositionUtils::createPosition(element->endPosition),
                                           ZTM::Foundation::UString(source ? source : ""));
      if (breaker) speechBreakers.items.emplace_back(breaker);
    }
    speechBreakersDirty = false;
  }
  return &speechBreakers;
}

}  // namespace ReaderInternal
}  // namespace VLX
