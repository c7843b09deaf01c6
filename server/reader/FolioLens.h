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

#include "hooks/LanguageOptions.h"
#include "server/elements/SSVPageElementStrWriter.h"
#include "server/engine/FolioWebView.h"
#include "server/fragloader/FragLoader.h"
#include "server/request/HttpRequestInfo.h"
#include "server/sdklog/Tavo8SDKLogger.h"
#include "tavo8sdk/BookManager.h"

namespace WebCore {
class DocumentHelper;
}
struct RenderElement;

class FolioLens : public FragLoaderHost {
 public:
  // Lays out the document after the first fragment (pagination); none by
  // default.
  using PaginateFunc = void (*)(FolioLens& reader);
  static PaginateFunc paginateCurrentView;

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
  // Adds the seconds since start to one of the request's timings.
  double now() const;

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
};

// The reader, while one is started.
extern FolioLens* s_folioLens;
// True while no book is open: the draw, post-layout and resource
// callbacks do nothing.
extern bool onBackground;
extern const char* gDefaultFontFamily;
