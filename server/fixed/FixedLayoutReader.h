// The fixed-layout reader of the server: it keeps one fixed-layout book
// open through the content SDK (every page is one skeleton), loads each
// page's markup into a frame of a template page in its own web view, shows
// one page or a spread of two facing pages and moves through the book by
// page turns, byte positions, links and the start reading location.
//
// States: closed (after construction or closeBook) -> open (a successful
// openBook: two page records, the skeleton map filled around the start) ->
// closed. Page records go 0 (not loaded) -> 1 (loaded in its frame) -> 2
// (shown) -> 3 (active panel). Record 0 holds the base page after every
// turn or position change; record 1 its paired page (skeleton -1 when
// there is none).
//
// Results are 0 for success, a content SDK error code or -1 on failure;
// every failure is logged first. One instance, on the GTK main loop only
// (reachable as s_fixedReader once started).
#pragma once

#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/engine/FolioWebView.h"
#include "server/fixed/FixedCssRules.h"
#include "server/fixed/FixedPageData.h"
#include "server/request/HttpRequestInfo.h"
#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/ContentProvider.h"
#include "tavo8sdk/Fragment.h"

class LanguageOptions;
class TogglableElement;
struct cJSON;

// The togglable regions of one page, sorted by ordinal (owned).
using FixedPanelList = std::vector<std::unique_ptr<TogglableElement>>;

// One page slot (record 0 and record 1 while a book is open).
struct PAGE_INFO {
  int skeleton = -1;       // skeleton id of the page, -1 when the slot is empty
  char frameId[32] = {};   // template frame that shows the page, as reported
  int status = 0;          // 0 not loaded, 1 loaded, 2 shown, 3 active
  bool base = false;       // this record is the base page
  char property[64] = {};  // the page's side property, or empty
};

enum Direction { kBackward = 0, kForward = 1 };

using FixedFragmentList = std::vector<Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>>;

class FixedLayoutReader {
 public:
  // httpd: the HTTP interface's port; the resource base address and the
  // template address are formed from it.
  explicit FixedLayoutReader(int httpd);
  ~FixedLayoutReader();
  FixedLayoutReader(const FixedLayoutReader&) = delete;
  FixedLayoutReader& operator=(const FixedLayoutReader&) = delete;

  // Sets s_fixedReader, shows the window with the web view, registers
  // "/fixed" and starts loading the template page.
  void startup();

  // Book and navigation (see the file comment for results).
  int openBook(const char* uri, const char* container, int position, bool gotoSRL);
  void closeBook();
  int turnPage(int direction, bool restore);
  int gotoBytePosition(int position);
  int jumpToLink(const char* uri);
  int gotoSRL();
  // Values <= 0 leave a dimension unchanged; true when the size counts as
  // changed (a call that gives only one dimension always does).
  bool changeSize(int width, int height);

  // Page records.
  int initPageInfo();
  bool isBlankPage(int skeleton);
  int previousNonBlankSkeleton(int skeleton);
  int nextNonBlankSkeleton(int skeleton);
  int getActivePage() const;
  int getActivePageIdx() const;
  void setActivePage(int skeleton);
  void clearActivePageState();
  void resetLoadStatus();
  void setBasePage(int skeleton);
  const char* getFrameIdForPage(int skeleton) const;
  int skeletonIdForLeftPage() const;
  int skeletonIdForRightPage() const;
  int getPageProperty(int skeleton, std::string& out);
  int getPairedPage(int skeleton);

  // Fragment walks around a fragment and the markup of one page.
  void loadMoreFragments(Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> fragment);
  void loadFragments(Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> fragment, Direction direction);
  char* assembleHTMLForPage(const FixedFragmentList& fragments);

  // Resources (FixedLayoutReaderHttpd.cpp).
  void extractPageData(const char* markup, int skeleton);
  void maintainPageData();
  char* parseRules(const char* stylesheet, size_t length, int skeleton);
  char* getPageSpecificRules(int skeleton);
  void clearCssInformation();

  // Frames (FixedLayoutReaderFrames.cpp).
  bool resourceLoaded();
  static gboolean finishResponse(gpointer data);
  static gboolean bgLoadMoreFrames(gpointer data);
  static gboolean client_event_cb(GtkWidget* view, GdkEventClient* event, gpointer data);
  void onFrameInfo(int page, const char* frameId);
  void preloadNextPage();
  void preDecodeNeighbours();
  void addSkeletonImagesToPreDecodeList(int skeleton);
  void templateLoaded();

  // What finishResponse does once the shown pages have loaded (the page
  // reply); replaceable so that a driver can take the reply.
  void setResponseSender(std::function<void(FixedLayoutReader&)> sender) {
    m_sendResponse = std::move(sender);
  }

  // Panels, zoom and pan (FixedLayoutReaderPanels.cpp, FixedLayoutReaderPan.cpp).
  // Results are 0 unless stated; -1 with "no frame" when the page has no
  // frame (or with "Error: NULL Frame" when no frame is under the point).
  int gotoPanel(int skeleton, int panel, bool fit);
  int gotoPanelAtLocation(int x, int y, bool fit);
  // A virtual panel ("tl", "tr", "bl", "br", "top", "bottom") at ratio.
  int gotoPanel(int skeleton, const char* name, float ratio);
  // One step (frame of totalFrames) of the move from srcName on
  // srcSkeleton to name on skeleton.
  int gotoPanel(int skeleton, const char* name, int srcSkeleton, const char* srcName, float ratio,
                int frame, int totalFrames);
  void turnOffCurrentPanel();
  void exitPanelView();
  int gotoStandardView();
  void showPanelOnLoad();
  int zoomViewAt(int x, int y, double ratio);
  int panView(int dx, int dy);
  // Moves the kept page image by the template's last pan and repaints
  // what became visible (all of it when more than 75 % did).
  void preparePostPanImage();
  bool pageHasSingleImageOnly();
  int turnPage(int direction, const char* name, float ratio);
  int turnPage(int direction, int panel, bool fit);
  // The panel map: the index of the first region of skeleton with that
  // ordinal, or -1; the panel list of a skeleton (null when its regions
  // were not read); drops the lists of both page records.
  int findPanelIdx(int skeleton, int ordinal) const;
  const FixedPanelList* panelList(int skeleton) const;
  void clearToggleInformation();
  // Template calls: the frame of the main frame with that id (null for
  // none); a script's text result (g_free; null when it failed); its
  // integer result, false (value untouched) when it gave no number.
  WebCore::Frame* templateFrame(const char* id) const;
  char* templateText(const char* script);
  bool templateInt(const char* script, int& value);

  // Page information (FixedPageInfo.cpp): the JSON text of the shown pages
  // (g_malloc'd, the caller frees it; null when it cannot be printed).
  char* getPageInfo();
  // First and last byte position of a skeleton of the skeleton map; start
  // and end are left as they are for any other skeleton.
  void getSkeletonBounds(int skeleton, int& start, int& end) const;
  // Start position of the first shown page in record order, 0 for none.
  int getCurrentPosition() const;
  // Puts the two page records in skeleton order (an empty slot first).
  void sortPageRange();
  // The render signature of the current settings, re-made on every call;
  // points into the reader.
  const char* getFullPageRenderSettingStr();

  // Replies (FixedLayoutReaderReply.cpp): the request record of the
  // request being answered, its error reply, and the reply itself.
  http_request_info& request() { return m_request; }
  void prepareResponseOnError(int code);
  void sendImageForPage();
  // The kept page image: the last full page as an 8-bit grey top-down BMP
  // (owned, g_malloc'd), its first pixel row and its size in pixels.
  uint8_t* keptImage() const { return m_cacheImage; }
  int keptImageLength() const { return m_cacheImageLength; }
  // Replaces the kept image by a copy of bmp (length bytes, width x height
  // pixels); a null bmp drops it.
  void keepImage(const uint8_t* bmp, int length, int width, int height);

  // Accessors.
  int width() const { return m_width; }
  int height() const { return m_height; }
  WebKitWebView* webView() const { return m_webView; }
  int dither() const { return m_dither; }
  void setDither(int dither) { m_dither = dither; }
  bool hasPanels() const { return m_hasPanels; }
  const char* virtualPanel() const { return m_virtualPanel; }
  void setVirtualPanel(const char* name);
  bool isLTR() const { return m_leftToRight; }
  void setLTR(bool ltr) { m_leftToRight = ltr; }
  const char* lock() const { return m_lock; }
  void setLock(const char* lock);
  int panelState() const { return m_panelState; }
  bool isChildrensBook() const;
  const char* bookType() const { return m_bookType; }
  void setBookType(const char* type);
  void setPanMode(bool on) { m_panMode = on; }
  bool isPanMode() const { return m_panMode; }
  int autoCrop() const { return m_autoCrop; }
  void setAutoCrop(int value) { m_autoCrop = value; }
  bool isBookOpen() const { return m_bookOpen; }
  int currentPanel() const { return m_currentPanel; }
  bool isPanelMode() const { return m_panelMode; }
  bool isZoomed() const { return m_zoomed; }
  bool getUseCacheImage() const { return m_useCacheImage && m_cacheImage; }
  void setUseCacheImage(bool use) { m_useCacheImage = use; }
  void setTurnPageMode(bool on) { m_turnPageMode = on; }
  const char* getMainBookPath() const { return m_mainBookPath; }
  bool isResourceContainerAttached() const { return false; }
  bool isBusy() const { return m_busy; }
  void setBusy(bool busy) { m_busy = busy; }
  int templateLoadedFlag() const { return m_templateLoaded; }
  int contentWidth() const { return m_contentWidth; }
  int contentHeight() const { return m_contentHeight; }
  const char* resourceBaseAddress() const { return m_resourceBase; }
  const char* templateAddress() const { return m_templateAddress; }
  const char* bookHash() const { return m_request.cache.bookHash; }
  const std::vector<PAGE_INFO*>& pageInfo() const { return m_pageInfo; }
  const std::map<int, FixedFragmentList>& skeletonMap() const { return m_skeletons; }
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> contentProvider() const { return m_provider; }
  const FixedCssRules& cssRules() const { return m_css; }
  FixedCssRules& cssRules() { return m_css; }
  const std::unordered_map<int, FixedPageData>& pageData() const { return m_pageData; }

  // Template scripts of page loading and showing.
  void executeLoadPageScript();
  void executeLoadTwoPageScript();

 private:
  void fillRecordsForNewBase();
  void loadPage();
  int choosePage(int skeleton);
  int readBookIdentity(const char* uri, Tavo8SDK::ManagedPtr<Tavo8SDK::IBookMetadata> metadata);
  void applyLanguage(Tavo8SDK::ManagedPtr<Tavo8SDK::IBookMetadata> metadata);
  void applyViewFonts();
  void releaseBook();
  void storeVirtualPanel(int skeleton, const char* name);
  void toggleRegion(WebCore::Frame* frame, TogglableElement& element);
  // A script of the panel moves, formatted under the "POSIX" numeric
  // locale into size bytes (nothing runs when it does not fit).
  void runPanelScript(size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> m_currentFragment;
  http_request_info m_request;
  std::map<int, FixedFragmentList> m_skeletons;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> m_provider;
  std::vector<PAGE_INFO*> m_pageInfo;
  std::map<int, FixedPanelList> m_panels;
  LanguageOptions* m_languageOptions = nullptr;
  uint8_t* m_cacheImage = nullptr;
  int m_cacheImageLength = 0;
  uint8_t* m_cacheImagePixels = nullptr;  // first pixel row inside m_cacheImage
  int m_cacheImageWidth = 0, m_cacheImageHeight = 0;
  int m_templateLoaded = 0;
  FixedCssRules m_css;
  std::unordered_map<int, FixedPageData> m_pageData;
  bool m_busy = false;
  int m_contentWidth = 0, m_contentHeight = 0;
  WebKitWebView* m_webView = nullptr;
  int m_width = 0, m_height = 0;
  bool m_bookOpen = false;
  bool m_turnPageMode = false;
  bool m_panMode = false;
  bool m_useCacheImage = false;
  int m_dither = 0;
  int m_autoCrop = 0;
  bool m_hasPanels = false;
  int m_currentPanel = -1;
  bool m_panelMode = false;
  char m_virtualPanel[32] = "none";
  float m_zoomRatio = 1.0f;
  bool m_zoomed = false;
  bool m_leftToRight = true;
  char m_lock[32] = {};
  int m_panelState = 0;
  bool m_fitScreen = false;
  char m_bookType[32] = {};
  char m_renderSignature[63] = {};
  char* m_mainBookPath = nullptr;
  int m_startReadingLocation = 0;
  char m_resourceBase[100] = {};
  char m_templateAddress[100] = {};
  char* m_containerPath = nullptr;
  int m_httpd;
  bool m_started = false;
  std::function<void(FixedLayoutReader&)> m_sendResponse;
};

// The one reader, set by startup (null before).
extern FixedLayoutReader* s_fixedReader;

// Adds the "panels" member (the regions of skeleton with their places in
// the view) to a page object of the page information; nothing when the
// skeleton's regions were not read.
void packPanelInfo(FixedLayoutReader& reader, int skeleton, cJSON* page);

// View geometry of the reader (free functions over s_fixedReader's state).
bool isLandscape(const FixedLayoutReader& reader);
bool isExpectedTwoPageView(const FixedLayoutReader& reader);
bool isActualTwoPageView(const FixedLayoutReader& reader);

// The libsoup callback of "/fixed": "/fixed/resource..." goes to
// fixedResourceHandlerFunc, "/fixed/dom..." to fixedLiveDOMHandlerFunc and
// every other path to fixedPageHandlerFunc (run from the main loop with the
// message paused, see FixedLayoutReaderHttpd.cpp).
void fixedHandlerFunc(SoupServer* server, SoupMessage* message, const char* path, GHashTable* query,
                      SoupClientContext* client, gpointer data);
// The handler of "/fixed/resource...": template files, page markup and
// book resources (501 for a method other than GET).
void fixedResourceHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                              GHashTable* query, SoupClientContext* client, gpointer data);
// One primitive of "/fixed/NAME?..." (the reply is completed at once or
// later by sendImageForPage).
void fixedPageHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                          GHashTable* query, SoupClientContext* client, gpointer data);
// Runs fixedPageHandlerFunc (or, for "/fixed/dom", fixedLiveDOMHandlerFunc)
// from a main-loop callback with the message paused: libsoup calls handlers
// inside its listening socket's event, during which the engine's fetches
// from this server would not be accepted.
void fixedDeferRequest(SoupServer* server, SoupMessage* message, const char* path,
                       GHashTable* query, SoupClientContext* client, gpointer data);
// Whether the request's query names key, with or without a value.
bool fixedQueryHasKey(SoupMessage* message, GHashTable* query, const char* key);
// "/fixed/dom?type=...": the template's live markup, or one frame's.
void fixedLiveDOMHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                             GHashTable* query, SoupClientContext* client, gpointer data);
// The three timing headers of a reply ("FixedLayoutReader_tCairoRender",
// "..._tImageProcess", "..._tResource"): the profile's seconds, "%.6f".
void soupHeaderAddProfileInfo(SoupMessage* message, const profile_info& profile);
// "finished" handler of every page reply: collects the script garbage and
// schedules the background loading of frames (one pending at a time).
void soupMessageFinishedCallback(SoupMessage* message, gpointer data);
// The driver of "/fixed/driver" when the environment sets
// FOLIOLENS_FIXED_DRIVER=1 (tests only): true when it took the request.
bool fixedDriverHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                            GHashTable* query, SoupClientContext* client, gpointer data);
// The driver's panel, zoom and pan requests: true when op is one, the
// message then answered (fixedDriverPanelOp), or the page turn run with
// its result (fixedDriverPanelTurn, answered once the page has loaded).
bool fixedDriverPanelOp(FixedLayoutReader& reader, const std::string& op, GHashTable* query,
                        SoupMessage* message);
bool fixedDriverPanelTurn(FixedLayoutReader& reader, const std::string& op, GHashTable* query,
                          int& result);
// Refuses every load of the reader's view that is not under its resource
// base address (the request's URI becomes "about:blank").
void fixedReader_before_request_resource(WebKitWebView* view, gpointer frame, gpointer resource,
                                         WebKitNetworkRequest* request, gpointer response,
                                         gpointer data);
// The whole file at path as a new g_malloc'd text, or null.
char* getTemplate(const char* path);
