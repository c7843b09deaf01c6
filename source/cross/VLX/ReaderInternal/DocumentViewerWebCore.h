// The viewer of a version-8 book. Its pages are version-8 pages, each over
// one viewer of the viewer library fed by its own fragment loader; it
// keeps a pool of at most three such pairs: the current page and, once
// asked for, a prepared next and a prepared previous page. It converts
// the framework's settings into the viewer library's, applies new ones to
// every pair (rolling back on a refusal), moves through the book with
// fixed-layout pages kept aligned (blank pages skipped on one column,
// facing pairs kept together on two), and builds page indexes of one
// skeleton on demand.
//
// Ownership: owns the pairs, the speech breakers and the script
// interpreter; borrows the document and the viewer factory, which outlive
// it. Failure: false or null results; settings and SDK failures during
// set-up make create answer null. Thread safety: none; the viewer
// library calls back synchronously on the caller's thread.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "VLX/Graphics/IColor.h"
#include "VLX/Reader/IDocumentInfo.h"
#include "VLX/Reader/IRenderingSettings.h"
#include "VLX/ReaderInternal/DocumentViewer.h"
#include "VLX/ReaderInternal/IBrevelDocumentChangedListener.h"
#include "VLX/ReaderInternal/IPageViewerWebCore.h"
#include "VLX/ReaderInternal/JavascriptInterpreterWebCore.h"
#include "VLX/ReaderInternal/SettingsLimitationsWebCore.h"
#include "VLX/ReaderInternal/SpeechBreaker.h"
#include "VLX/ReaderInternal/TargetedResourceSelector.h"
#include "Vistrel/IVistrelListener.h"
#include "Vistrel/WebCoreRenderingSettings.h"
#include "tavo8sdk/BookManager.h"
#include "tavo8sdk/ContentProvider.h"
#include "tavo8sdk/MetadataProvider.h"

namespace VLX {
namespace ReaderInternal {

// The page width (height) the book declares, or 800 (1200) below 1.
int getOriginalWidthOrDefault(const Reader::IDocumentInfo& info);
int getOriginalHeightOrDefault(const Reader::IDocumentInfo& info);
// A new "#rrggbb" text (lower-case hexadecimal), released with delete[].
char* createColorString(const Graphics::IColor& color);

class BrevelDocumentWebCore;
class DocumentPageWebCore;

// The fixed-layout margins that centre the page scaled to fit the screen.
struct CentringMargins {
  int horizontal;
  int vertical;
};
CentringMargins computeCentringMargins(int width, int height, int originalWidth,
                                       int originalHeight);

class DocumentViewerWebCore : public DocumentViewer,
                              public IVistrelListener,
                              public IBrevelDocumentChangedListener {
 public:
  // A skeleton lookup's answer beyond either end of the book.
  static constexpr unsigned int kNoPagePosition = 0x7FFFFFFF;
  // The most pairs the pool ever holds.
  static constexpr int kMaxPoolSize = 3;

  // A viewer over the index's settings (taking the index over) or over the
  // given settings; null, with nothing left behind, when set-up fails.
  static DocumentViewerWebCore* create(BrevelDocumentWebCore& document,
                                       Reader::IDocumentIndex* index,
                                       Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> bookManager,
                                       bool goToFirstPage, IPageViewerFactoryWebCore& factory);
  static DocumentViewerWebCore* create(BrevelDocumentWebCore& document,
                                       const Reader::IRenderingSettings& settings,
                                       Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> bookManager,
                                       bool goToFirstPage, IPageViewerFactoryWebCore& factory);
  ~DocumentViewerWebCore() override;

  // Fills webCore from settings for the book info describes. False, with a
  // line in the framework's log and only the first fields written, when
  // the page less its margins is empty.
  static bool convertToWebCoreSettings(const Reader::IRenderingSettings& settings,
                                       WebCoreRenderingSettings& webCore,
                                       const Reader::IDocumentInfo& info);

  // Pages and the pool.
  const Reader::IDocumentPage* getCurrentPage() const override;
  Reader::IDocumentPage* getCurrentPage() override;
  bool isNextPageReady() const override;
  Reader::IDocumentPage* getNextPage() override;
  bool isPreviousPageReady() const override;
  Reader::IDocumentPage* getPreviousPage() override;

  // Settings.
  bool applySettings(const Reader::IRenderingSettings& settings) override;
  const Reader::IRenderingSettings& getSettings() const override { return settings(); }
  const Reader::ISettingsLimitations& getSettingsLimitations() const override {
    return settingsLimitations;
  }
  Reader::IJavascriptInterpreter* getJavascriptInterpreter() override {
    return javascriptInterpreter.get();
  }
  const ZTM::Foundation::IArray<Reader::ISpeechBreaker>* getSpeechBreakers() override;

  // Navigation.
  bool hasNextPage() const override;
  bool nextPage() override;
  bool hasPreviousPage() const override;
  bool previousPage() override;
  bool gotoCoverPage() override;
  bool gotoStartReadingPage() override;
  bool gotoTocPage() override;
  bool gotoFirstPage() override;
  bool gotoLocation(long long location) override;
  bool gotoFootnote(long long) override { return false; }
  bool hasCoverPage() const override;
  bool hasTocPage() const override;
  bool gotoPageContaining(const Reader::Position& position,
                          const Reader::IPageSnapshotInfo* snapshot) override;
  bool gotoPage(const Reader::IPageSnapshotInfo& snapshot) override;
  Reader::PageTypeLookup lookupForward(unsigned int count) const override;
  Reader::PageTypeLookup lookupBackward(unsigned int count) const override;
  bool gotoPositionId(const Reader::Position& position) override;
  Reader::Position calculateAlignedPosition(const Reader::Position& position) override;

  // The viewer library's and the document's callbacks.
  void onContentChanged(int x, int y, int width, int height, bool pageChanged,
                        bool contentChanged) override;
  void notifyResourcesChanged() override;

  // The page-type bits of a skeleton from its page properties.
  unsigned int getPageTypeFromSkeletonId(unsigned int skeletonId) const;
  // The skeleton count skeletons from the one holding position.
  Reader::PageTypeLookup lookupForPositionAndPageType(unsigned int count, unsigned int position,
                                                      bool forward) const;
  // Table slides recorded in a page snapshot's bytes, read as whole
  // records inside the buffer.
  static std::vector<TableInfo> readSnapshotTables(const unsigned char* data, size_t length);

  // For inspection: the pairs held, the current pool index and the pool
  // indexes of the prepared neighbours (-1 when none).
  int getPoolSize() const { return static_cast<int>(viewers.size()); }
  int getCurrentViewerIndex() const { return currentViewerIndex; }
  int getNextViewerIndex() const { return nextViewerIndex; }
  int getPreviousViewerIndex() const { return previousViewerIndex; }
  IPageViewerWebCore* getCurrentPageViewer() const;
  DocumentPageWebCore* getCurrentWebCorePage() const;
  Reader::Position getContentStartPosition() const { return contentStartPosition; }

 private:
  DocumentViewerWebCore(BrevelDocumentWebCore& document, Reader::IDocumentIndex* index,
                        IPageViewerFactoryWebCore& factory);
  bool init(Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> bookManager,
            const Reader::IRenderingSettings& settings, bool goToFirstPage);
  bool createVistrelAndPage(std::unique_ptr<IPageViewerWebCore>& viewer,
                            std::unique_ptr<DocumentPageWebCore>& page);
  IPageViewerWebCore* getUnusedViewer(int& index);
  void popUnused(int index);
  void invalidateNextAndPreviousPage();
  void storeLimitedRenderingSettings(const Reader::IRenderingSettings& settings);
  // Applies the stored settings to every pair; on a refusal restores old.
  bool applyToPool(const Reader::RenderingSettings& old, bool force);
  bool anythingChanged(const Reader::RenderingSettings& old) const;
  bool validIndex(int index) const {
    return index >= 0 && index < static_cast<int>(viewers.size());
  }
  DocumentPageWebCore* pageAt(int index) const;
  IPageViewerWebCore* viewerAt(int index) const;

  // Navigation helpers.
  bool isCoverPage() const;
  bool isFirstPage();
  bool changePage(IPageViewerWebCore& viewer, bool forward, bool& keep);
  void adjustPositionForManga(IPageViewerWebCore* viewer);
  bool gotoPosition(const Reader::Position& position, const std::vector<TableInfo>* tables);
  bool gotoPosition(const Reader::Position& position) { return gotoPosition(position, nullptr); }
  bool gotoPageInternal(const Reader::IPageSnapshotInfo& snapshot);
  bool gotoCoverPageInternal();
  bool gotoGuideItem(const char* type);
  bool hasGuideItem(const char* type) const;
  long long firstLoadedPosition(const IPageViewerWebCore* viewer) const;
  // The first skeleton from position, stepping in the direction, whose
  // type has no blank bit; the no-page marker or an unknown answer ends.
  Reader::PageTypeLookup firstNonBlank(unsigned int position, bool forward) const;
  void moveOnto(int& preparedIndex, bool& keepFlag, int& oppositeIndex);
  bool fillLookupMemo(Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> fragment, bool forward,
                      Reader::PageTypeLookup& answer) const;
  bool stepSkeleton(Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>& fragment, bool forward,
                    Reader::PageTypeLookup& ended) const;

  BrevelDocumentWebCore& document;
  IPageViewerFactoryWebCore& factory;
  int currentViewerIndex = -1;
  int nextViewerIndex = -1;
  int previousViewerIndex = -1;
  bool keepCurrentAfterNext = false;
  bool keepCurrentAfterPrevious = false;
  std::vector<int> unusedViewerIndexes;
  std::vector<std::unique_ptr<DocumentPageWebCore>> pages;
  std::vector<std::unique_ptr<IPageViewerWebCore>> viewers;
  bool fixedLayout;
  SettingsLimitationsWebCore settingsLimitations;
  std::unique_ptr<JavascriptInterpreterWebCore> javascriptInterpreter;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> bookManager;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IMetadataProvider> metadataProvider;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> contentProvider;
  long long maxPositionId = 0;
  Reader::Position contentStartPosition;
  Reader::Position firstPageTopPosition;
  // The current page's speech breakers, owned.
  class SpeechBreakerList : public ZTM::Foundation::IArray<Reader::ISpeechBreaker> {
   public:
    unsigned long getCount() const override { return items.size(); }
    const Reader::ISpeechBreaker& getItem(unsigned long index) const override {
      return *items.at(index);
    }
    std::vector<std::unique_ptr<SpeechBreaker>> items;
  };
  SpeechBreakerList speechBreakers;
  bool speechBreakersDirty = true;
  mutable std::map<unsigned int, unsigned int> skeletonPageTypes;
  TargetedResourceSelector resourceSelector;
};

}  // namespace ReaderInternal
}  // namespace VLX
