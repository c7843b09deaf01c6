// The server's reader of reflowable version-8 books. It owns the one web
// view, opens a book through the content SDK, loads a skeleton into the
// view and, on the first draw whose DOM holds the fragment's anchor,
// inserts the first fragment of the window (server/fragloader) and hands
// the document to pagination.
//
// States: no book (onBackground, m_bookOpen false) -> opened (openBook 0,
// m_pendingFragment set) -> skeleton loading (gotoFragment; draws wait for
// the DOM) -> first fragment inserted (m_pendingFragment empty) ->
// closeBook -> no book. Exactly one reader exists per process; callbacks
// reach it through s_folioLens. Main-loop thread only.
//
// Failures of the SDK are logged at level 1 and their codes returned; a
// following closeBook clears whatever was set.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

#include "hooks/LanguageOptions.h"
#include "server/elements/PageElement.h"
#include "server/elements/SSVPageElementStrWriter.h"
#include "server/engine/FolioWebView.h"
#include "server/fragloader/FragLoader.h"
#include "server/request/HttpRequestInfo.h"
#include "server/sdklog/Tavo8SDKLogger.h"
#include "tavo8sdk/BookManager.h"

namespace WebCore {
class DocumentHelper;
class DocumentHelperImpl;
}  // namespace WebCore
struct RenderElement;
class IPageElementWriter;

class FolioLens : public FragLoaderHost {
 public:
  FolioLens();
  ~FolioLens() override;
  FolioLens(const FolioLens&) = delete;
  FolioLens& operator=(const FolioLens&) = delete;

  // View and engine set-up; creates the HTTP interface; s_folioLens := this.
  void startup();
  static void shutdown();

  // Opens the book at uri (".tavo", ".qdx" or ".qxj3", with or without
  // "file://") and finds the fragment of startOffset (or of the book's
  // start reading location with useStartReading). 0, -1 for another
  // suffix, or the SDK's code. Loads nothing into the view.
  int openBook(const char* uri, const char* containerUri, long startOffset, bool useStartReading);
  // Loads the skeleton of the pending fragment into the view. 0 or the
  // SDK's code.
  int gotoFragment();
  void closeBook();
  void reset() { closeBook(); }
  // 3 for a bad view or a view without document or frame; 1 while a book
  // is open; else 0. Refreshes the document helper.
  int readerMode(WebKitWebView* view);
  // True when the main frame is not fetching a resource.
  bool resourceLoaded();
  static void updateHelper();
  void setEnableScripts(bool enable);
  GtkWidget* getWebView() const { return m_webView; }
  WebKitWebView* webKitWebView() const { return WEBKIT_WEB_VIEW(m_webView); }
  // The default screen's size; unchanged (logged) without one.
  static void getScreenSize(int& width, int& height);
  void releasePageInfo();
  void releaseElementList();
  // Takes every fragment of the window out of the DOM and drops the anchor
  // records.
  void clearFragInformation();

  // The first-fragment branch of the view's draw callback: true when the
  // pending fragment was inserted.
  bool insertFirstFragmentOnDraw(GtkWidget* widget);

  // FragLoaderHost: scripts run with scripts on for the call, logged
  // "Executing [%s] JavaScript: %s" and timed as Javascript.
  void injectScript(const char* label, const char* script) override;
  float zoomLevel() const override { return m_zoomLevel; }
  int screenWidth() const override { return m_w; }
  int screenHeight() const override { return m_h; }
  int marginLeft() const override { return m_marginLeft; }
  int marginRight() const override { return m_marginRight; }
  float lineHeightLevel() const override;
  float lineHeightRatio() const override { return m_lineHeightRatio; }

  // Pagination and page turns (FolioLensPagination.cpp). Every operation
  // that produces a page hands its element list (and later its image) to
  // the pending request.
  void paginateCurrentView();
  void triggerPagination();
  void paginationWithCalculate(int byteOffset, bool forward);
  void loadPageInfo();
  // The page vector's size alone when tops is null, else the whole vector.
  void getPageInfo(WebKitWebView* view, int* count, int* tops, int* index, int* byteOffsets);
  void notifyPaginationComplete();
  static void web_pagination_ready_cb(GtkWidget* widget, gpointer data);
  void handlePaginationReady();
  bool loadMoreFragments();
  static gboolean bgLoadMoreFragments(gpointer data);
  // Background growth's work: more fragments on the side behind, then
  // ahead, re-paginating when the window changed.
  void growInBackground();
  bool shouldLoadMoreFragments();
  bool checkPageAvail(bool next, int byteOffset);
  int turnPage(int delta);
  bool changePageNumber(int delta);
  int gotoBytePosition(int byteOffset);
  int jumpToLink(const char* link);
  int gotoSRL() { return gotoBytePosition(static_cast<int>(m_startReadingLocation)); }
  void scrollHorizontally(int position);
  void handleResourceCountDecrease();
  static void notify_resouce_count_decrease_cb(GtkWidget* widget, gpointer data);
  bool isFirstFragment();
  // The user data of queued background loads.
  static constexpr intptr_t kBgLoadTag = 0x12345678;

  // Page element list and page image (FolioLensPage.cpp).
  int get_frame_elements(WebKitWebFrame* frame, RenderElement** elements, GStringChunk* chunk,
                         bool withInfo);
  void getElementsForPage(IPageElementWriter* writer, int sideOffset);
  void getElementsForPageDo(IPageElementWriter* writer, int sideOffset);
  void createElement(PageElement& out, const RenderElement& e, int sideOffset, int pageEnd,
                     int& rangeStart, int& rangeEnd);
  bool shouldBeJoined(const PageElement& previous, const PageElement& current);
  void flushSplitElements(std::vector<PageElement>& pieces, IPageElementWriter* writer);
  static void clipIfOutlierElement(int& position, int& extent);
  bool meetsTableConditions(const RenderElement& e, int pageEnd);
  int finishElementForPage(IPageElementWriter* writer);
  int finishImageForPage(GtkWidget* view);
  static gboolean handleLastExposeEvent(gpointer cell);
  // The draw callback's work for the reader (FolioLensCallbacks.cpp).
  gboolean onDraw(GtkWidget* widget);
  void prepareResponseOnError(int code);
  const char* getRenderSettingStr();
  bool isHorizontal() const;
  int getLogicalTop(const RenderElement& e) const;
  int getLogicalBottom(const RenderElement& e) const;
  int getLogicalLeft(const RenderElement& e) const;
  int getLogicalRight(const RenderElement& e) const;
  int getLogicalHeight(const RenderElement& e) const;
  int getLogicalWidth(const RenderElement& e) const;
  int logicalScreenHeight() const;
  int logicalScreenWidth() const;
  int logicalScreenLeft() const;
  int logicalScreenRight() const;
  int logicalScreenBottom() const;

  // Reading settings, scripts and tables (FolioLensSettings.cpp,
  // FolioLensScripts.cpp, FolioLensTables.cpp).
  bool setFontFamily(const char* name);
  bool changeWebkitFontFamily(const char* name);
  bool setFontSize(float px);
  bool changeWebkitFontSize(float px);
  int getFontSize();
  bool setLineSpacing(int n);
  bool changeWebkitLineSpacing(int n);
  float getLineHeightLevel() const { return lineHeightLevel(); }
  bool setLayout(int width, int height, int marginLeft, int marginRight);
  bool changeLayout(int width, int height, int marginLeft, int marginRight);
  static void updateFontSize();
  void updateLineHeight();
  bool shouldMakeTextDarker() const;
  bool shouldHandleOrthogonalWritingModes();
  void setTavo8SDKLoggerLogLevel(int messageLevel);
  void resetSelectTable();
  int moveTable(int byteOffset, int direction);
  char* getTableHTMLByByteOffset(int byteOffset);
  char* getHeaderHTML();
  char* getTableHTMLForViewerByByteOffset(int byteOffset, std::string* writingModeStyle);
  int openViewer(const char* type, const char* argument);
  static int closeViewer();
  static void viewerCloseCallBack();
  // Script texts (new strings, g_free).
  char* marginScript();
  static char* bodyBasicStyleScript(const LanguageOptions* options);
  static char* fontFamilyScript(const char* selected, bool hasEmbeddedFont);
  static char* removeElementScript(const char* id);
  static char* moveTableScript(const char* id, int shift);
  static char* resetTableScript(const char* id);
  char* imageViewerScript();
  char* loadImageScript();
  // Runs a script text (freed here) under label; nothing for null.
  void runScript(const char* label, char* script);
  // The result of a script as a new string, or null.
  char* scriptResult(const char* script);

  // The document helper of the view's document, when the layout hooks
  // made it.
  WebCore::DocumentHelperImpl* documentHelper() const;
  int getCurrentPageIndex() const { return m_currentPageIndex; }
  int getPageBoundaryCount() const { return m_pageBoundaryCount; }
  const int* getPagePixelTops() const { return m_pagePixelTops; }
  const int* getPageByteOffsets() const { return m_pageByteOffsets; }
  int getCurrentPixelPosition() const { return m_currentPixelPosition; }
  int getElementCount() const { return m_elementCount; }
  const RenderElement* getElements() const { return m_elements; }
  float getZoomLevel() const { return m_zoomLevel; }
  int getLineSpacingValue() const { return m_lineSpacing; }
  int getSelectTableOffset() const { return m_selectTableOffset; }
  int getSelectTableShift() const { return m_selectTableShift; }
  const std::string& getSelectTableId() const { return m_selectTableId; }
  bool isPaginationArmed() const { return m_paginationArmed; }
  bool isImageViewerActive() const { return m_imageViewerActive; }
  int getPageRangeEnd() const { return m_pageRangeEnd; }
  int getPaginationCount() const { return m_paginationCount; }
  // What the last openViewer prepared for the content viewer window: its
  // content, content type ("string" or "frame") and the tables' writing
  // mode style.
  const std::string& viewerContent() const { return m_viewerContent; }
  const std::string& viewerContentType() const { return m_viewerContentType; }
  const std::string& viewerWritingMode() const { return m_viewerWritingMode; }

  int getWidgetWidth() const { return m_w; }
  int getWidgetHeight() const { return m_h; }
  const char* getFontFamily() const { return m_fontFamily; }
  bool getLineSpacing() const { return m_lineSpacing != 0; }
  const std::string& getElementContent() const { return m_elementContent; }
  int getCurrentSideScrollPosition() const { return m_sideScrollPosition; }
  SSVPageElementStrWriter* getPageElementWriter() { return m_pageElementWriter; }
  FRAG_LISTS* getFragDOMList() { return &m_fragLists; }
  int getCurrentPosition() const { return m_pageRangeStart != 0 ? m_pageRangeStart : m_offset; }
  bool doSaveCache() const { return m_saveCache; }
  bool isBookShown() const { return m_bookShown; }
  void setIsBookShown(bool shown) { m_bookShown = shown; }
  void setBGLoadComplete(bool complete) { m_bgLoadComplete = complete; }
  const char* getCurrentBookFilePath() const { return m_bookPath; }
  const char* getCurrentBookAttachedContainerPath() const { return m_containerPath; }
  bool isResourceContainerAttached() const { return m_resourceContainerAttached; }
  bool GetIsStartOrEndOfBookNonRenderable() const { return m_startOrEndOfBookNonRenderable; }
  void SetIsStartOrEndOfBookNonRenderable(bool value) { m_startOrEndOfBookNonRenderable = value; }
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> getFragProvider() const {
    return m_fragProvider;
  }
  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> getPendingFragment() const { return m_pendingFragment; }
  http_request_info& pendingRequest() { return m_pendingRequest; }
  int getPhysicalTopMargin() const { return m_physicalTopMargin; }
  int getPrimaryWritingMode() const { return m_primaryWritingMode; }
  unsigned getStartReadingLocation() const { return m_startReadingLocation; }
  bool hasEmbeddedFont() const { return m_hasEmbeddedFont; }
  bool isBookOpen() const { return m_bookOpen; }
  long getOffset() const { return m_offset; }
  LanguageOptions* getLanguageOptions() const { return m_languageOptions; }
  WebCore::Document* getDOMDocument() const { return m_domDocument; }
  void setLoadingFragments(bool loading) { m_loadingFragments = loading; }

 private:
  // Listing helpers: pre-decode queueing of a neighbouring page's image,
  // the page end of the listing, and its closing steps.
  void queueNeighbourImage(const RenderElement& e, int pageEnd);
  int listingPageEnd() const;
  // The listing's page end, held above the page the client was given
  // before a backward turn.
  int endBeforePageGiven(int pageEnd);
  // Paints the view's background over the part of a rendered page image
  // past the end of a page ended short (the next page's content).
  void blankBelowPageEnd(cairo_surface_t* surface);
  void finishListing(IPageElementWriter* writer, bool haveListed, bool nonTableSeen,
                     bool resetTable, const PageElement& last, std::vector<PageElement>& pieces,
                     const std::string& tableStatus, int rangeStart, int rangeEnd);
  // Adds the seconds since start to one of the request's timings.
  double now() const;
  // A forward turn after the window was laid out again since the reply:
  // when the current page, listed again, no longer ends where the page
  // the client was given (sentStart..sentEnd) ended, paginates from the
  // first element after that page and lists it. True when it did.
  bool resumeAfterSentPage(int sentStart, int sentEnd, bool sentShort);

  int m_httpd = -1;
  GtkWidget* m_webView = nullptr;
  int m_x = 0, m_y = 0;
  int m_w = 0, m_h = 0;
  int m_currentPixelPosition = 0;
  int m_sideScrollPosition = 0;
  int m_selectTableShift = 0;
  int m_selectTableOffset = -1;
  std::string m_selectTableId;
  RenderElement* m_elements = nullptr;
  GStringChunk* m_elementText = nullptr;
  int m_elementCount = 0;
  SSVPageElementStrWriter* m_pageElementWriter = nullptr;
  LanguageOptions* m_languageOptions = nullptr;
  int m_currentPageIndex = 0;
  int m_pageBoundaryCount = 0;
  int* m_pagePixelTops = nullptr;
  int* m_pageByteOffsets = nullptr;
  bool m_bookShown = false;
  bool m_startOrEndOfBookNonRenderable = false;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> m_bookManager;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> m_fragProvider;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> m_pendingFragment;
  WebCore::Document* m_domDocument = nullptr;
  FRAG_LISTS m_fragLists;
  int m_offset = 0;
  float m_zoomLevel = 1.0f;
  int m_bodyFontSize = 24;
  int m_marginTop = 0, m_marginLeft = 0, m_marginRight = 0;
  int m_lineSpacing = 0;
  float m_lineHeightRatio = 1.0f;
  int m_physicalTopMargin = 0;
  int m_primaryWritingMode = 0;
  bool m_imageViewerActive = false;
  bool m_turningPage = false;
  char m_fontFamily[32] = {};
  bool m_forward = true;
  bool m_newSkeleton = false;
  bool m_paginationArmed = true;
  bool m_loadingFragments = false;
  std::string m_imageResourcePath;
  std::string m_elementContent;
  int m_pageRangeStart = 0, m_pageRangeEnd = 0;
  // The byte range of the last page whose element part was made.
  int m_sentRangeStart = 0, m_sentRangeEnd = 0;
  // During a backward turn, the start byte of the page given: a page laid
  // out again from an earlier start may reach into it, and must end above.
  int m_backwardEndByte = 0;
  // The last listing ended above the page vector's next page.
  bool m_listedShort = false;
  bool m_bgLoadComplete = false;
  Tavo8SDKLoggerFactory m_loggerFactory{Tavo8SDK::LEVEL_ERROR};
  WebCore::DocumentHelper* m_documentHelper = nullptr;
  bool m_bookOpen = false;
  bool m_externalScrollPending = false;
  int m_externalElementLeft = 2147483647;
  char* m_bookPath = nullptr;
  char* m_containerPath = nullptr;
  bool m_resourceContainerAttached = false;
  char m_renderSettingStr[128] = {};
  bool m_hasEmbeddedFont = false;
  unsigned m_startReadingLocation = 0;
  bool m_saveCache = true;
  http_request_info m_pendingRequest;
  double m_skeletonLoadStart = 0;
  int m_paginationCount = 0;
  std::string m_viewerContent, m_viewerContentType,
      m_viewerWritingMode;  // helper paginations run, for tests and logs
};

// The reader, while one is started.
extern FolioLens* s_folioLens;
// The one open content viewer, null while none is open.
struct VIEW_INFO;
extern VIEW_INFO* viewerHandle;
// True while no book is open: the draw, post-layout and resource
// callbacks do nothing.
extern bool onBackground;
extern const char* gDefaultFontFamily;
