// The paginating view behind a viewer: one off-screen engine page with one
// main frame (through ReaderFrame), the fragment loader that feeds it book
// markup through a DOM updater, the settings that become engine settings
// and the body's inline style, and the state that turns the engine's column
// layout into pages.
//
// Ownership: the view owns its ReaderFrame, its fragment loader, its
// language options and the cached tables; the listener is borrowed. The
// loader's resource provider is registered with the library exactly while
// that loader is installed. Engine thread only; everything is synchronous.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VLX/Graphics/EColorByteOrder.h"
#include "VLX/ReaderInternal/IFragmentLoader.h"
#include "Vistrel/IVistrelListener.h"
#include "Vistrel/NativeContext.h"
#include "Vistrel/TableInfo.h"
#include "Vistrel/WebCorePageElement.h"
#include "Vistrel/WebCoreRenderingSettings.h"
#include "hooks/ActiveRegion.h"
#include "hooks/BElement.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/EngineString.h"

class LanguageOptions;
class ReaderFrame;
class WebCoreDOMUpdater;

namespace WebCore {
class CachedResource;
class Document;
class Element;
class Node;
class DocumentHelper;
class DocumentHelperImplVLX;
}  // namespace WebCore

// The families the body style falls back to when a face is not set.
extern const char* const kDefaultFont;
extern const char* const kDefaultSansSerifFont;
extern const char* const kDefaultMonospaceFont;

class ReaderView : public virtual WebCore::CachedResourceClient {
 public:
  ReaderView();
  ~ReaderView() override;
  ReaderView(const ReaderView&) = delete;
  ReaderView& operator=(const ReaderView&) = delete;

  // Engine start-up, the language's options, a new frame with the settings
  // applied. Always true.
  bool init(const WebCoreRenderingSettings& values, bool fixed, const char* language);
  // Builds and configures the engine page and main frame.
  void initFrame();
  // Stops and deletes the engine page and drops the cached tables.
  void resetFrame();

  // Takes ownership of loader (may be null); the old loader's provider is
  // unregistered before the old loader is deleted.
  void setFragmentLoader(VLX::ReaderInternal::IFragmentLoader* loader);
  VLX::ReaderInternal::IFragmentLoader* getFragmentLoader() const { return fragmentLoader; }
  // A new updater over this view's document, owned by the caller.
  WebCoreDOMUpdater* createDOMUpdater();

  ReaderFrame* getReaderFrame() const { return frame; }
  // The main frame's document, or null.
  WebCore::Document* document() const;

  // The settings in force, owned by the view.
  const WebCoreRenderingSettings* getSettings() const { return &settings; }
  void setSettings(const WebCoreRenderingSettings& values) { settings = values; }
  bool isFixedLayout() const { return fixedLayout; }
  LanguageOptions* getLanguageOptions() const { return languageOptions; }

  // Stores the borrowed listener; removeListener forgets it.
  void setListener(IVistrelListener& value) { listener = &value; }
  void removeListener() { listener = nullptr; }

  // Tells the listener the whole page changed: (0, 0, settings width and
  // height, pageChanged, contentChanged).
  void notifyPageChanged(bool contentChanged, bool pageChanged);
  // The engine asked for that rectangle to be painted again.
  void refresh(int x, int y, int width, int height);
  // A layout that may have changed pages ended.
  void onLoaded();

  // Runs a script in the main frame. evaluate hands back the value as
  // text when there was one; executeScript also collects garbage.
  bool evaluate(const std::u16string& script, std::u16string& result);
  bool executeScript(const std::u16string& script);

  // Settings (see ReaderViewSettings.cpp and ReaderViewBody.cpp).
  bool applySettings(const WebCoreRenderingSettings& newSettings, bool force);
  void updateSettingsForFixedLayout(int width, int height, double scale);
  bool updateWebCoreSettings(const WebCoreRenderingSettings& values, bool force);
  bool updateBodyWithSettings(const WebCoreRenderingSettings& values);
  void updatePublisherSettings();
  void enforcesTextAlignment(const char* tagName, const char* value, const char* replacement);

  // The body's inline style as the content supplied it.
  const std::u16string& getBodyInlineStyle() const { return bodyInlineStyle; }
  void setBodyInlineStyle(std::u16string style) { bodyInlineStyle = std::move(style); }
  const std::u16string& getPublisherTextAlign() const { return publisherTextAlign; }
  float getPublisherLineHeightPercent() const { return publisherLineHeightPercent; }
  void setPublisherLineHeightPercent(float percent) { publisherLineHeightPercent = percent; }
  int getAnchorByteLocation() const { return anchorByteLocation; }
  void setAnchorByteLocation(int location) { anchorByteLocation = location; }

  // Whether the page lists hold at least one page and the closing entry.
  bool isPaginated();

  // The main document's column hook with the settings' column count pushed
  // into it, or null.
  WebCore::DocumentHelperImplVLX* getDocumentHelperImpl();
  bool isHorizontal();

  // Pagination (ReaderViewPagination.cpp).
  void repaginate(int byteLocation, bool keepPosition);
  void refreshPagePositions();
  bool fillMissingPages(int pageDelta, bool keepAnchor);
  bool paginateSkeleton(long long start, std::vector<long long>& pageStarts, long long& end);
  bool paginateAll(std::vector<long long>& pageStarts, long long& end);
  bool hasNextPage();
  bool hasPreviousPage();
  int getPageNumber();
  int getPageTopByteLocation();
  int getNextPageTopByteLocation();
  int getPageBottomByteLocation();
  int getLogicalPageTop();
  int getLogicalPageBottom();
  // True when the current column is the page's last (nothing to step to).
  bool gotoNextColumn();
  void returnToTopPage(int columns);
  bool isSkeletonPaginated() const { return skeletonPaginated; }
  int getPaginatedByteLocation() const { return paginatedByteLocation; }
  const int* getPageTops() const { return pageTops; }
  const int* getPageStartByteLocations() const { return pageStartByteLocations; }

  // Navigation (ReaderViewNavigation.cpp).
  bool synchronizeView(ReaderView& other);
  bool gotoPosition(unsigned int byteLocation, const std::vector<TableInfo>* tableStates);
  bool gotoFirstPage() { return gotoPosition(0, nullptr); }
  bool nextPage(bool& notFirstPage);
  bool previousPage(bool& notFirstPage);
  // Registers the view as a client of every resource of the document so
  // that a document change does not drop them; the second call lets go.
  void addRefToResources(std::vector<WebCore::CachedResource*>& held);
  void removeRefToResources(std::vector<WebCore::CachedResource*>& held);

  // Tables and togglable regions (ReaderViewTables.cpp). Table records are
  // owned by the view; a slide lives in the table's inline style.
  // The cached record of the table at that byte location, or null.
  TableInfo* findTableInfo(int tablePosition);
  // Records every laid-out table and clamps its slide to [minShift, maxShift].
  void updateTableCacheAndNormalizeShifts();
  // Drops the records of tables outside the loader's fragments.
  void unloadOldTablesFromCache();
  // Slides one table and tells the listener when it was found.
  void shiftTable(int tablePosition, int shift);
  // Applies the slides (tablePosition and shift only) to the tables found;
  // true when at least one was, after re-paginating.
  bool shiftTablesInternal(const std::vector<TableInfo>* tableStates);
  // Completes a table element: its record and visible part, and with
  // several columns one copy per column it spans appended to the elements.
  // pageTop: how far the element's y was moved up from the document's
  // coordinates, in which the columns are looked up.
  void updateTableElement(WebCorePageElement& element, int pageTop = 0);
  // Swaps a region and its target; isOn is the state the caller last saw.
  void toggleActiveRegion(const char* sourceId, const char* targetId, bool isOn);

  // Page elements (ReaderViewElements.cpp): rebuilt by onLoaded, lent by
  // index (null out of range) until the next rebuild. The laid-out
  // document's elements are walked again only when its layout may have
  // changed; a turn that lays nothing out places the last walk's elements
  // on the new page.
  void refreshElements();
  const WebCorePageElement* getElement(int index) const;
  // Moves an element of a later column of the page beside the first
  // (pageTop as for updateTableElement).
  void translateElement(WebCorePageElement& element, int pageTop = 0);
  void applyFixedLayoutElementScaling(WebCorePageElement& element, float scale);

  // Speech breakers (SpeechBreakers.cpp): rebuilt on request only.
  void getSpeechBreakers();
  const WebCorePageElement* getSpeechBreaker(int index) const;

  // Rendering (ReaderViewRendering.cpp); both forms always report success.
  // Onto a cairo context: the view's content rectangle (x, y, width,
  // height) goes to (left, top); with drawMargins the page rectangle gets
  // background bands `left` wide and `top` high.
  bool render(VLX::Graphics::NativeGraphicsContext context, int left, int top, int x, int y,
              int width, int height, bool drawMargins);
  // Into a bufferWidth x bufferHeight buffer of 32-bit pixels (rows without
  // gaps, top row first), the text area at (marginH, marginV); byteOrder
  // becomes 1 (red, green, blue, unused). Nothing outside the buffer is
  // written.
  bool render(unsigned char* buffer, int marginH, int marginV, int bufferWidth, int bufferHeight,
              bool drawMargins, VLX::Graphics::EColorByteOrder& byteOrder);
  // Fills the rectangle with the background colour.
  void drawRectangle(VLX::Graphics::NativeGraphicsContext context, int x, int y, int width,
                     int height);
  // Writes colour into the part of the rectangle inside the buffer; an
  // empty or negative size writes nothing.
  static void drawRectangle(unsigned char* buffer, int x, int y, int width, int height,
                            int bufferWidth, int bufferHeight, uint32_t colour);
  // Whether a fixed-layout page's content reaches beyond the page (false
  // for a reflowable book).
  bool checkContentClipped();
  // The loader reloads its resources and the view re-paginates at its
  // anchor, keeping the position.
  void forceResourceReload();

 private:
  // Whether the current page number is no longer `page`.
  bool pageMovedFrom(int page);
  // Forgets the last walk of the document's elements (its layout changes).
  void forgetElementWalk() { elementWalk.valid = false; }
  // Sets the document's first-party URL to the loader provider's id.
  void applyProviderURL();
  // Captures the body's inline style as loaded.
  void captureBodyInlineStyle();
  // Publisher and reader body styles after new markup came in.
  void applyBodyStyles();
  // The low 32 bits of the loader's first loaded position.
  int firstLoadedPosition();
  // Sets the helper's page from a start list: the first entry above
  // location, 1 for the first, the last page when none.
  void setPageFromStarts(WebCore::DocumentHelperImplVLX* helper, long long location);

  ReaderFrame* frame;          // owned
  IVistrelListener* listener;  // not owned
  WebCoreRenderingSettings settings;
  bool fixedLayout;
  LanguageOptions* languageOptions;  // owned
  int* pageTops;                     // one per page and a closing entry
  int* pageStartByteLocations;       // as many as pageTops
  std::vector<WebCorePageElement> elements;
  bool refreshingElements = false;  // refreshElements is under way
  // The engine's elements and regions of the whole laid-out document (its
  // coordinates), and what their layout depended on: valid while the
  // document, its tree and style version, the fonts and the view's size are
  // those of the walk.
  struct ElementWalk {
    bool valid = false;
    const WebCore::Document* document = nullptr;
    uint64_t treeVersion = 0;
    unsigned fontGeneration = 0;
    int width = 0, height = 0;
    std::vector<WebCore::BElement> elements;
    std::vector<WebCore::ActiveRegion> regions;
  } elementWalk;
  std::vector<TableInfo*> tableCache;  // owned entries
  std::vector<WebCorePageElement> speechBreakers;
  int currentPageTop;
  VLX::ReaderInternal::IFragmentLoader* fragmentLoader;  // owned
  std::u16string bodyInlineStyle;
  std::u16string publisherTextAlign;
  float publisherLineHeightPercent;
  int anchorByteLocation;
  int paginatedByteLocation;
  bool skeletonPaginated;
  int tableNormalizeDepth = 0;  // nesting of table clamps through onLoaded
};

// The first element after root in document order (not only inside it) whose
// start byte location is position; null when root cannot have children.
WebCore::Element* findElementByPosition(WebCore::Node* root, int position);

// An ordered list of the document: its byte range and the items numbered.
struct OlTag {
  int start;
  int end;
  int counter;
};
// Appends the document's "ol" elements in document order, counters at 0.
void getOlTags(std::vector<OlTag>& list, WebCore::Document* document);

// Order of element lists: start byte location, then end, ascending.
bool pageElementBefore(const WebCorePageElement& a, const WebCorePageElement& b);

// True when both are null or both hold the same bytes.
bool strCompare(const char* a, const char* b);
