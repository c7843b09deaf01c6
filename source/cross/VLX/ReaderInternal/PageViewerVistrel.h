// The viewer library's exported viewer behind the version-8 page's viewer
// seam: every operation forwards to the Vistrel of the same name, and the
// page's element list is the viewer's elements read by index until the
// first null.
//
// Ownership: a PageViewerVistrel either borrows its viewer (the version-8
// viewer's primary one, which outlives the page) or owns it (the viewers
// its factory makes). Failure is the viewer's own false or null result.
// Thread safety: the viewer's thread only.
#pragma once

#include <memory>
#include <vector>

#include "VLX/ReaderInternal/IPageViewerWebCore.h"

class Vistrel;

namespace VLX {
namespace ReaderInternal {

class PageViewerVistrel : public IPageViewerWebCore {
 public:
  // Borrows viewer, which must outlive this object.
  explicit PageViewerVistrel(Vistrel& viewer);
  // Owns viewer (not null).
  explicit PageViewerVistrel(std::unique_ptr<Vistrel> viewer);
  ~PageViewerVistrel() override;
  PageViewerVistrel(const PageViewerVistrel&) = delete;
  PageViewerVistrel& operator=(const PageViewerVistrel&) = delete;

  Vistrel& getViewer() const { return *viewer; }

  bool isHorizontal() const override;
  void shiftTable(int32_t position, int shift) override;
  void toggleActiveRegion(const char* sourceId, const char* targetId, bool on) override;
  const WebCoreRenderingSettings* getSettings() const override;
  bool applySettings(const WebCoreRenderingSettings& settings, bool force) override;
  void updateSettingsForFixedLayout(int width, int height, double scale) override;
  bool gotoPosition(unsigned int position) override;
  bool hasNextPage() const override;
  bool nextPage(bool& notFirstPage) override;
  int getPageTopByteLocation() const override;
  int getPageBottomByteLocation() const override;
  int getLogicalPageTop() const override;
  int getLogicalPageBottom() const override;
  bool checkContentClipped() const override;
  void getElements(std::vector<WebCorePageElement>& out) override;
  bool render(Graphics::NativeGraphicsContext context, int left, int top, int x, int y, int width,
              int height, bool drawMargins) override;
  bool render(unsigned char* buffer, int marginH, int marginV, int bufferWidth, int bufferHeight,
              bool drawMargins, Graphics::EColorByteOrder& order) override;
  IFragmentLoader* getFragmentLoader() const override;
  IDOMUpdater* createDOMUpdater() override;
  void setFragmentLoader(IFragmentLoader* loader) override;
  bool gotoPosition(unsigned int position, const std::vector<TableInfo>* tables) override;
  bool gotoFirstPage() override;
  bool previousPage(bool& notFirstPage) override;
  bool hasPreviousPage() const override;
  // False unless other is a PageViewerVistrel too.
  bool synchronizeViewer(const IPageViewerWebCore& other) override;
  bool paginateSkeleton(long long start, std::vector<long long>& pageStarts,
                        long long& end) override;
  void collectSpeechBreakers() override;
  const WebCorePageElement* getSpeechBreaker(int index) const override;
  void forceResourceReload() override;
  void setListener(IVistrelListener& listener) override;
  void removeListener() override;
  bool executeScript(const unsigned short* script) override;
  unsigned short* evaluate(const unsigned short* script) override;

 private:
  std::unique_ptr<Vistrel> owned;  // null while the viewer is borrowed
  Vistrel* viewer;                 // not null
};

// Makes viewers with Vistrel::create, each owned by its adapter.
class PageViewerFactoryVistrel : public IPageViewerFactoryWebCore {
 public:
  // Makes version-8 documents give viewers and indexers over this
  // library's viewers.
  static void install();
  std::unique_ptr<IPageViewerWebCore> createViewer(const WebCoreRenderingSettings& settings,
                                                   bool fixedLayout, const char* language) override;
};

}  // namespace ReaderInternal
}  // namespace VLX
