// The framework's page of a version-8 book: it reads the current page of
// one viewer of the viewer library (or of two, side by side, for the
// facing pages or spread of a fixed-layout book) and turns it into page
// elements, links and decorative rectangles in page coordinates; it
// renders the page into a bitmap or a drawing context inside the
// settings' margins, shows the book's cover, reports its positions and
// page type, and writes the snapshot of its tables' slides.
//
// States: a text page (coverPage false) or the cover page; a single page
// or, while secondViewer exists, a two-page view. layoutMode records which
// fixed-layout values the viewers hold (0 none, 1 single, 2 pair), so that
// they are told only when a value changes.
//
// Ownership: the primary viewer, the settings, limitations, document,
// selector and viewer factory are borrowed and outlive the page; the page
// owns the second viewer and the cover. Failure is a false or invalid
// result, never a message. Thread safety: the viewer's thread only;
// `rendering` guards against re-entry from the viewer's callbacks.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "VLX/Reader/IRenderingSettings.h"
#include "VLX/Reader/ISettingsLimitations.h"
#include "VLX/ReaderInternal/BrevelDocument.h"
#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/DocumentPageLayoutWebCore.h"
#include "VLX/ReaderInternal/IPageViewerWebCore.h"
#include "ZTM/Foundation/UString.h"
#include "platform/imagekit/Image.h"
#include "tavo8sdk/ContentProvider.h"
#include "tavo8sdk/MetadataProvider.h"

namespace VLX {
namespace ReaderInternal {

class TargetedResourceSelector;

class DocumentPageWebCore : public DocumentPage {
 public:
  DocumentPageWebCore(IPageViewerWebCore* viewer,
                      Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> contentProvider,
                      Tavo8SDK::ManagedPtr<Tavo8SDK::IMetadataProvider> metadataProvider,
                      const Reader::IRenderingSettings* settings,
                      const Reader::ISettingsLimitations* limitations,
                      const BrevelDocument* document, const TargetedResourceSelector* selector,
                      IPageViewerFactoryWebCore* factory);
  ~DocumentPageWebCore() override;

  bool render(Graphics::IBitmap& bitmap, Graphics::EColorByteOrder order, double, double,
              double) const override;
  bool render(Graphics::NativeGraphicsContext context, int x, int y, int width, int height, double,
              double, double) const override;
  Reader::Position getFirstPositionId() const override;
  Reader::Position getLastPositionId() const override;
  bool checkContentClipped() const override { return viewer->checkContentClipped(); }
  Reader::IPageSnapshotInfo* createPageSnapshotInfo() const override;
  unsigned int getPageType() const override;
  Reader::Position getTopPositionId() const override;
  ZTM::Foundation::UString getFileName() const override;
  ZTM::Foundation::UString getFilePath() const override;
  long long getFirstLocation() const override;
  long long getLastLocation() const override;

  // Rebuilds the element, link and rectangle lists from the viewers.
  void refreshPageElements();
  // Reads, decodes and scales the book's big cover; false leaves no cover.
  bool reloadCover();
  // Makes the page the cover page, one image centred on it.
  void refreshCoverPageElements();
  bool isRendering() const { return rendering; }
  bool isCoverPage() const { return coverPage; }
  void leaveCoverPage() { coverPage = false; }
  bool hasSecondViewer() const { return secondViewer != nullptr; }
  IPageViewerWebCore* getSecondViewer() const { return secondViewer.get(); }
  // Whether the page shows two book pages side by side (works the page
  // type out first).
  bool showsTwoPageView() const;
  const platform::Image& getCoverImage() const { return coverImage; }

 private:
  // (render-as type, the primary page's type); may make or drop the
  // second viewer.
  std::pair<unsigned int, unsigned int> renderPageAs() const;
  void createSecondVistrelIfNeeded(unsigned int pageType) const;
  // Hands compose the cover's rows (bottom-up, BGR), width and height.
  bool renderCover(
      const std::function<bool(const unsigned char*, size_t, int, int)>& compose) const;
  void activatePerViewerSettings() const;
  void activatePerPageSettings(unsigned int pageType) const;
  bool isTwoPageView(unsigned int renderAs) const;
  // The viewers of the left and the right page of a two-page view.
  IPageViewerWebCore* leftViewer() const;
  IPageViewerWebCore* rightViewer() const;
  void refreshPageElements(IPageViewerWebCore& from, int dx, int dy, bool twoPages);
  int columns() const { return settings->getColumnCount(); }
  const Reader::IDocumentInfo& info() const { return document->getDocumentInfo(); }

  IPageViewerWebCore* viewer;  // not owned
  mutable bool rendering = false;
  const Reader::IRenderingSettings* settings;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> contentProvider;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IMetadataProvider> metadataProvider;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IWordIterator> wordIterator;
  bool coverPage = false;
  platform::Image coverImage;
  ZTM::Foundation::UString coverImageId;
  const BrevelDocument* document;  // not owned
  mutable std::unique_ptr<IPageViewerWebCore> secondViewer;
  mutable SingleLayout singleLayout;
  mutable PairLayout pairLayout;
  const TargetedResourceSelector* selector;  // not owned
  mutable int layoutMode = 0;
  // The render-as type of the last two-page decision.
  mutable unsigned int lastRenderAs = 0;
  IPageViewerFactoryWebCore* factory;  // not owned
};

}  // namespace ReaderInternal
}  // namespace VLX
