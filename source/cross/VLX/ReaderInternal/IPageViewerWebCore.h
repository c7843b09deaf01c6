// What a version-8 page and its table and togglable elements ask of the
// viewer library's viewer that lays the page out: its settings and page
// bounds, navigation by one page, its elements, rendering into a buffer or
// a drawing context, its fragment loader, and the table and region
// actions. The viewer library's viewer class answers these through a thin
// adapter; tests put a recording stand-in in its place. The operations
// mean what the viewer class's operations of the same names mean.
//
// Ownership: pages and elements hold the viewer without owning it and must
// not outlive it. Thread safety: the viewer's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "VLX/Graphics/EColorByteOrder.h"
#include "VLX/Reader/IDocumentPage.h"
#include "VLX/ReaderInternal/IDOMUpdater.h"
#include "VLX/ReaderInternal/IFragmentLoader.h"
#include "Vistrel/IVistrelListener.h"
#include "Vistrel/TableInfo.h"
#include "Vistrel/WebCorePageElement.h"
#include "Vistrel/WebCoreRenderingSettings.h"

namespace VLX {
namespace ReaderInternal {

class IPageViewerWebCore {
 public:
  virtual ~IPageViewerWebCore() = default;
  virtual bool isHorizontal() const = 0;
  // Slides the table that starts at position by shift pixels and tells the
  // viewer's listener.
  virtual void shiftTable(int32_t position, int shift) = 0;
  // Switches the region between the two elements (UTF-8 ids).
  virtual void toggleActiveRegion(const char* sourceId, const char* targetId, bool on) = 0;

  // The settings in force; null before any.
  virtual const WebCoreRenderingSettings* getSettings() const { return nullptr; }
  virtual bool applySettings(const WebCoreRenderingSettings& settings, bool force) {
    (void)settings, (void)force;
    return false;
  }
  virtual void updateSettingsForFixedLayout(int width, int height, double scale) {
    (void)width, (void)height, (void)scale;
  }
  virtual bool gotoPosition(unsigned int position) {
    (void)position;
    return false;
  }
  virtual bool hasNextPage() const { return false; }
  virtual bool nextPage(bool& notFirstPage) {
    notFirstPage = false;
    return false;
  }
  virtual int getPageTopByteLocation() const { return 0; }
  virtual int getPageBottomByteLocation() const { return 0; }
  virtual int getLogicalPageTop() const { return 0; }
  virtual int getLogicalPageBottom() const { return 0; }
  virtual bool checkContentClipped() const { return false; }
  // The current page's elements in layout order (replaces out).
  virtual void getElements(std::vector<WebCorePageElement>& out) { out.clear(); }
  virtual bool render(Graphics::NativeGraphicsContext context, int left, int top, int x, int y,
                      int width, int height, bool drawMargins) {
    (void)context, (void)left, (void)top, (void)x, (void)y, (void)width, (void)height,
        (void)drawMargins;
    return false;
  }
  // Into a 32-bit buffer of bufferWidth x bufferHeight pixels at (marginH,
  // marginV); order receives the byte order written.
  virtual bool render(unsigned char* buffer, int marginH, int marginV, int bufferWidth,
                      int bufferHeight, bool drawMargins, Graphics::EColorByteOrder& order) {
    (void)buffer, (void)marginH, (void)marginV, (void)bufferWidth, (void)bufferHeight,
        (void)drawMargins, (void)order;
    return false;
  }
  virtual IFragmentLoader* getFragmentLoader() const { return nullptr; }
  // A new updater over the viewer's document, owned by the caller.
  virtual IDOMUpdater* createDOMUpdater() { return nullptr; }
  // Takes ownership of loader.
  virtual void setFragmentLoader(IFragmentLoader* loader) { delete loader; }

  // What the version-8 viewer asks of the viewers of its pool besides.
  virtual bool gotoPosition(unsigned int position, const std::vector<TableInfo>* tables) {
    (void)tables;
    return gotoPosition(position);
  }
  virtual bool gotoFirstPage() { return false; }
  virtual bool previousPage(bool& notFirstPage) {
    notFirstPage = false;
    return false;
  }
  virtual bool hasPreviousPage() const { return false; }
  // Takes over the other viewer's loaded content and page.
  virtual bool synchronizeViewer(const IPageViewerWebCore& other) {
    (void)other;
    return false;
  }
  virtual bool paginateSkeleton(long long start, std::vector<long long>& pageStarts,
                                long long& end) {
    (void)start, (void)pageStarts, (void)end;
    return false;
  }
  virtual void collectSpeechBreakers() {}
  // Owned by the viewer until the next collection; null past the end.
  virtual const WebCorePageElement* getSpeechBreaker(int index) const {
    (void)index;
    return nullptr;
  }
  virtual void forceResourceReload() {}
  virtual void setListener(IVistrelListener& listener) { (void)listener; }
  virtual void removeListener() {}
  // NUL-terminated UTF-16 scripts; evaluate's answer is new (delete[]).
  virtual bool executeScript(const unsigned short* script) {
    (void)script;
    return false;
  }
  virtual unsigned short* evaluate(const unsigned short* script) {
    (void)script;
    return nullptr;
  }
};

// Makes the viewers a page needs of its own (the second viewer of a
// two-page view); null when the viewer cannot be made.
class IPageViewerFactoryWebCore {
 public:
  virtual ~IPageViewerFactoryWebCore() = default;
  virtual std::unique_ptr<IPageViewerWebCore> createViewer(const WebCoreRenderingSettings& settings,
                                                           bool fixedLayout,
                                                           const char* language) = 0;
};

}  // namespace ReaderInternal
}  // namespace VLX
