// A document laid out with a set of rendering settings, walked page by
// page. Pages returned stay owned by the viewer; viewers returned by
// create operations are new and owned by the caller.
#pragma once

#include "VLX/Reader/IDocumentIndex.h"
#include "VLX/Reader/IDocumentPage.h"
#include "VLX/Reader/IRenderingSettings.h"
#include "VLX/Reader/ISettingsLimitations.h"
#include "VLX/Reader/ISpeechBreaker.h"

namespace VLX {
namespace Reader {

class IBrevelDocument;
class IJavascriptInterpreter;

// Told after the viewer's page changed.
class IDocumentPageChangedListener {
 public:
  virtual void onPageChanged() = 0;
  virtual ~IDocumentPageChangedListener() = default;
};

// Told before and after a page move: the first four around next-page and
// previous-page turns, the last two around jumps.
class IDocumentNavigationListener {
 public:
  virtual void onPreOpen() {}
  virtual void onPostOpen() {}
  virtual void onPreClose() {}
  virtual void onPostClose() {}
  virtual void onPreGotoPage() = 0;
  virtual void onPostGotoPage() = 0;
  virtual ~IDocumentNavigationListener() = default;
};

// The page some steps ahead or back: its position and page-type bits.
struct PageTypeLookup {
  unsigned int position = 0;
  unsigned int pageType = IDocumentPage::kPageTypeUnknown;
};

class IDocumentViewer {
 public:
  virtual const IDocumentPage* getCurrentPage() const = 0;
  virtual IDocumentPage* getCurrentPage() = 0;
  virtual bool isNextPageReady() const = 0;
  virtual IDocumentPage* getNextPage() = 0;
  virtual bool isPreviousPageReady() const = 0;
  virtual IDocumentPage* getPreviousPage() = 0;
  virtual bool applySettings(const IRenderingSettings& settings) = 0;
  // Takes the index over on success.
  virtual bool applyIndex(IDocumentIndex* index) = 0;
  virtual const IRenderingSettings& getSettings() const = 0;
  virtual bool hasNextPage() const = 0;
  virtual bool nextPage() = 0;
  virtual bool hasPreviousPage() const = 0;
  virtual bool previousPage() = 0;
  virtual bool gotoCoverPage() = 0;
  virtual bool gotoStartReadingPage() = 0;
  virtual bool gotoTocPage() = 0;
  virtual bool gotoFirstPage() = 0;
  virtual bool gotoLocation(long long location) = 0;
  virtual bool gotoFootnote(long long footnoteId) = 0;
  virtual bool hasCoverPage() const = 0;
  virtual bool hasTocPage() const = 0;
  virtual bool gotoPageContaining(const Position& position, const IPageSnapshotInfo* snapshot) = 0;
  virtual bool gotoPageStartingWith(const Position& position) = 0;
  virtual bool gotoPage(const IPageSnapshotInfo& snapshot) = 0;
  virtual PageTypeLookup lookupForward(unsigned int count) const = 0;
  virtual PageTypeLookup lookupBackward(unsigned int count) const = 0;
  virtual void addListener(IDocumentNavigationListener* listener) = 0;
  virtual void removeListener(IDocumentNavigationListener* listener) = 0;
  virtual void addListener(IDocumentPageChangedListener* listener) = 0;
  virtual void removeListener(IDocumentPageChangedListener* listener) = 0;
  virtual void skipPages(int count) = 0;
  virtual bool gotoPageNumber(int page) = 0;
  virtual bool hasDocumentIndex() const = 0;
  virtual const IDocumentIndex* getDocumentIndex() const = 0;
  // 0 without a usable page index.
  virtual int getCurrentPageNumber() const = 0;
  virtual int getNumberOfPages() const = 0;
  virtual IDocumentViewer* createFootnoteViewer(long long footnoteId) const = 0;
  virtual IDocumentViewer* createZoomableViewer(long long zoomableId) const = 0;
  virtual const ISettingsLimitations& getSettingsLimitations() const = 0;
  virtual const IBrevelDocument& getBrevelDocument() const = 0;
  virtual IJavascriptInterpreter* getJavascriptInterpreter() = 0;
  virtual const ZTM::Foundation::IArray<ISpeechBreaker>* getSpeechBreakers() = 0;
  virtual ~IDocumentViewer() = default;
};

}  // namespace Reader
}  // namespace VLX
