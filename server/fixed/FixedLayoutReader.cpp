// The fixed-layout book: open and close, the two page records, spreads,
// fragment walks and every way of moving through the book.
#include "server/fixed/FixedLayoutReader.h"

#include <glib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Foundation/Language.h"
#include "hooks/LanguageOptions.h"
#include "platform/webengine/Frame.h"
#include "server/fixed/FixedActiveRegions.h"
#include "server/fixed/FixedScript.h"
#include "server/fragloader/FragAssemble.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/FolioLensMessage.h"
#include "tavo8sdk/BookManager.h"
#include "tavo8sdk/MetadataProvider.h"

using Tavo8SDK::BookManagerFactory;
using Tavo8SDK::IBookManager;
using Tavo8SDK::IBookMetadata;
using Tavo8SDK::IFragment;
using Tavo8SDK::IMetadataProvider;
using Tavo8SDK::ISkeleton;
using Tavo8SDK::ManagedPtr;

// Keeps one fixed-layout book and shows it by running scripts in a web view. A byte position leads
// to a fragment, the fragment to a skeleton, which is one page, and the skeleton to two page
// records: record 0 holds the page asked for and record 1 its partner in a spread, or -1.
// m_skeletons gathers the fragments around the current page, so a turn finds its target there.
// Opening, turning and jumping end in loadPage, which reads the records, so these must be filled
// first. A page's status and base flag together decide which page counts as active.
FixedLayoutReader* s_fixedReader = nullptr;

namespace {

// Numbers of the extra header records that openBook asks the metadata provider for. Each value
// comes back as text.
constexpr uint32_t kExthBookType = 123;
constexpr uint32_t kExthOriginalResolution = 126;
constexpr uint32_t kExthRegionMagnification = 132;
// The default font size the web view starts with.
constexpr int kViewDefaultFontSize = 16;

bool fixedEndsWith(const std::string& text, const char* suffix) {
  // The length test comes first: with a text shorter than the suffix, the unsigned subtraction
  // would wrap.
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Null becomes an empty string, and a text too long for the buffer is cut but still terminated.
void copyText(char* out, size_t size, const char* text) {
  g_strlcpy(out, text ? text : "", size);
}

// The skeleton id of a fragment, or -1 when it does not fit an int.
int skeletonOf(const ManagedPtr<IFragment>& fragment) {
  if (!fragment.get()) return -1;
  const uint32_t id = fragment->getSkeletonId();
  return id > static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int>(id);
}

// The text of a "file://" address without the scheme, as a new string.
char* withoutFileScheme(const char* uri) {
  return g_str_has_prefix(uri, "file://") ? g_strdup(uri + 7) : nullptr;
}

void runScript(WebKitWebView* view, const char* script) {
  if (view && script[0]) webkit_web_view_execute_script(view, script);
}

}  // namespace

// Strictly wider than high, so a square view counts as portrait.
bool isLandscape(const FixedLayoutReader& reader) {
  return reader.width() > reader.height();
}

// Says what the view's shape calls for, not whether a partner page exists. A view of 1024 by 768
// expects two pages unless the lock is "landscape", which keeps it at one.
bool isExpectedTwoPageView(const FixedLayoutReader& reader) {
  return isLandscape(reader) && std::strcmp(reader.lock(), "landscape") != 0;
}

bool isActualTwoPageView(const FixedLayoutReader& reader) {
  const std::vector<PAGE_INFO*>& pages = reader.pageInfo();
  if (pages.size() < 2) return isExpectedTwoPageView(reader);
  // The other record is the one that isn't active. Its skeleton is -1 when the active page has no
  // partner, and then one page is shown even in a wide view.
  const int other = (reader.getActivePageIdx() + 1) % 2;
  return isExpectedTwoPageView(reader) && pages[other]->skeleton != -1;
}

FixedLayoutReader::FixedLayoutReader(int httpd) : m_httpd(httpd) {
  std::snprintf(m_resourceBase, sizeof m_resourceBase, "http://127.0.0.1:%d/fixed/resource/",
                httpd);
  const std::string address = std::string(m_resourceBase) + "frameTemplate.html?mime=text/html";
  copyText(m_templateAddress, sizeof m_templateAddress, address.c_str());
  m_webView = WEBKIT_WEB_VIEW(webkit_web_view_new());
  // A new widget has a floating reference. Sinking it makes the reader an owner, and the
  // destructor gives that reference back.
  g_object_ref_sink(m_webView);
}

FixedLayoutReader::~FixedLayoutReader() {
  // The handler goes first, so that no request reaches a reader whose book is already being
  // released.
  if (m_started) folioLensHttpd_setHandler("/fixed", nullptr, nullptr);
  releaseBook();
  // Frame holds a bare pointer to these options. It is cleared before the delete, but only if it
  // is still ours, so that options set by someone else stay.
  if (WebCore::Frame::languageOptions == m_languageOptions)
    WebCore::Frame::languageOptions = nullptr;
  delete m_languageOptions;
  g_free(m_cacheImage);
  if (m_webView) g_object_unref(m_webView);
  if (s_fixedReader == this) s_fixedReader = nullptr;
}

void FixedLayoutReader::setVirtualPanel(const char* name) {
  // Besides saving a copy, the equality test covers a caller that passes this object's own buffer,
  // where source and target would overlap.
  if (!name || std::strcmp(name, m_virtualPanel) == 0) return;
  copyText(m_virtualPanel, sizeof m_virtualPanel, name);
}

void FixedLayoutReader::setLock(const char* lock) {
  copyText(m_lock, sizeof m_lock, lock);
}

bool FixedLayoutReader::isChildrensBook() const {
  return std::strcmp(m_bookType, "children") == 0;
}

void FixedLayoutReader::setBookType(const char* type) {
  copyText(m_bookType, sizeof m_bookType, type);
}

// --- Pages and records ------------------------------------------------------

int FixedLayoutReader::getPageProperty(int skeleton, std::string& out) {
  ManagedPtr<ISkeleton> page;
  if (!m_provider.get() || skeleton < 0 || m_provider->getSkeleton(page, skeleton) != 0 ||
      !page.get())
    return -1;
  std::string properties;
  if (page->getMetadata(properties, "properties") != 0) return -1;
  // At most five pieces are made; the fifth keeps the whole rest of the text, spaces included.
  gchar** pieces = g_strsplit(properties.c_str(), " ", 5);
  for (gchar** piece = pieces; *piece; ++piece) {
    const std::string text = *piece;
    if (fixedEndsWith(text, "left") || fixedEndsWith(text, "right")) {
      out = text;
      break;
    }
  }
  g_strfreev(pieces);
  return 0;
}

// A page that can't be read counts as not blank. The two searches below rely on this to stop.
bool FixedLayoutReader::isBlankPage(int skeleton) {
  ManagedPtr<ISkeleton> page;
  if (!m_provider.get() || skeleton < 0 || m_provider->getSkeleton(page, skeleton) != 0 ||
      !page.get())
    return false;
  std::string properties;
  if (page->getMetadata(properties, "properties") != 0) return false;
  return properties.find("layout-blank") != std::string::npos;
}

int FixedLayoutReader::previousNonBlankSkeleton(int skeleton) {
  // The search starts one before the given page, so a caller that wants the page itself considered
  // passes skeleton + 1, as choosePage does.
  int s = skeleton - 1;
  while (s >= 0 && isBlankPage(s)) --s;
  return s < 0 ? -1 : s;
}

int FixedLayoutReader::nextNonBlankSkeleton(int skeleton) {
  int s = skeleton + 1;
  while (s < INT_MAX && isBlankPage(s)) ++s;
  // This can be a number past the last page, since a missing page ends the loop as not blank.
  // turnPage finds that out when the number is not in m_skeletons.
  return s;
}

// The side and the reading direction give the neighbour to try. Reading left to right, page 4 with
// "page-spread-left" tries 5, and page 5 with "page-spread-right" tries 4; right to left the steps
// are reversed. Any other property means no partner, -1.
int FixedLayoutReader::getPairedPage(int skeleton) {
  std::string property;
  if (getPageProperty(skeleton, property) != 0) return -1;
  int candidate;
  if (property == "page-spread-left" || property == "facing-page-left")
    candidate = m_leftToRight ? skeleton + 1 : skeleton - 1;
  else if (property == "page-spread-right" || property == "facing-page-right")
    candidate = m_leftToRight ? skeleton - 1 : skeleton + 1;
  else
    return -1;
  // validatePairedPage: the partner must exist and name the other side.
  std::string other;
  if (candidate < 0 || getPageProperty(candidate, other) != 0) return -1;
  // Two pages of the same side are no pair: if 4 and 5 both end in "left", the result is -1. A
  // neighbour that names no side passes this test.
  if ((fixedEndsWith(property, "left") && fixedEndsWith(other, "left")) ||
      (fixedEndsWith(property, "right") && fixedEndsWith(other, "right")))
    return -1;
  return candidate;
}

// Builds both records afresh from m_currentFragment, which must be set before. The old records are
// deleted only after the skeleton has been read, so a failure leaves them as they were.
int FixedLayoutReader::initPageInfo() {
  if (!m_currentFragment.get()) {
    foliolens_message(MSG_ERROR, __func__, "Error: Failed getting skeleton: result code %d\n", -1);
    return -1;
  }
  const int base = skeletonOf(m_currentFragment);
  ManagedPtr<ISkeleton> page;
  const int code = base < 0 ? -1 : m_provider->getSkeleton(page, base);
  if (code != 0) {
    foliolens_message(MSG_ERROR, __func__, "Error: Failed getting skeleton: result code %d\n",
                      code);
    return code;
  }
  for (PAGE_INFO* info : m_pageInfo) delete info;
  m_pageInfo = {new PAGE_INFO, new PAGE_INFO};
  m_pageInfo[0]->skeleton = base;
  m_pageInfo[0]->base = true;
  std::string property;
  getPageProperty(base, property);
  copyText(m_pageInfo[0]->property, sizeof m_pageInfo[0]->property, property.c_str());
  m_pageInfo[1]->skeleton = getPairedPage(base);
  // Needed because the next call leaves the string alone when there is no partner; record 1 would
  // otherwise take over the side of record 0.
  property.clear();
  getPageProperty(m_pageInfo[1]->skeleton, property);
  copyText(m_pageInfo[1]->property, sizeof m_pageInfo[1]->property, property.c_str());
  return 0;
}

// A page with status 3 wins. Without one, the page with the base flag is the answer, which is why
// setBasePage matters after a resize that has lowered the statuses.
int FixedLayoutReader::getActivePage() const {
  if (m_pageInfo.size() < 2) return -1;
  for (const PAGE_INFO* info : m_pageInfo)
    if (info->status == 3) return info->skeleton;
  return m_pageInfo[0]->base ? m_pageInfo[0]->skeleton : m_pageInfo[1]->skeleton;
}

int FixedLayoutReader::getActivePageIdx() const {
  if (m_pageInfo.size() < 2) return 0;
  return getActivePage() == m_pageInfo[1]->skeleton ? 1 : 0;
}

// Doesn't lower a page that already has status 3. With two such pages getActivePage returns the
// one in the lower record, so clearActivePageState belongs before this call when the active page
// changes.
void FixedLayoutReader::setActivePage(int skeleton) {
  for (PAGE_INFO* info : m_pageInfo)
    if (info->skeleton == skeleton) info->status = 3;
}

void FixedLayoutReader::clearActivePageState() {
  // Status 2 is what changeSize gives a page on show, so the page stays visible and only stops
  // being active.
  for (PAGE_INFO* info : m_pageInfo)
    if (info->status == 3) info->status = 2;
}

void FixedLayoutReader::resetLoadStatus() {
  for (PAGE_INFO* info : m_pageInfo) info->status = 0;
}

void FixedLayoutReader::setBasePage(int skeleton) {
  // Sets and clears in one pass, so the flag leaves every record with another skeleton.
  for (PAGE_INFO* info : m_pageInfo) info->base = info->skeleton == skeleton;
}

const char* FixedLayoutReader::getFrameIdForPage(int skeleton) const {
  for (const PAGE_INFO* info : m_pageInfo)
    if (info->skeleton == skeleton) return info->frameId;
  return "";
}

// A named side decides first. Otherwise the reading direction does: for pages 4 and 5 read left to
// right, 4 is the left one, and read right to left it is 5.
int FixedLayoutReader::skeletonIdForLeftPage() const {
  if (m_pageInfo.size() < 2) return -1;
  for (const PAGE_INFO* info : m_pageInfo)
    if (fixedEndsWith(info->property, "left")) return info->skeleton;
  const int a = m_pageInfo[0]->skeleton, b = m_pageInfo[1]->skeleton;
  return m_leftToRight ? std::min(a, b) : std::max(a, b);
}

int FixedLayoutReader::skeletonIdForRightPage() const {
  if (m_pageInfo.size() < 2) return -1;
  for (const PAGE_INFO* info : m_pageInfo)
    if (fixedEndsWith(info->property, "right")) return info->skeleton;
  // A missing partner takes part as -1. Page 4 alone, with no side named and read left to right,
  // is the right page here, and the left page is then -1.
  const int a = m_pageInfo[0]->skeleton, b = m_pageInfo[1]->skeleton;
  return m_leftToRight ? std::max(a, b) : std::min(a, b);
}

// Expects the new skeleton in record 0 and derives the rest, reusing the two records. Record 0
// becomes the base again even if changeSize had moved the flag to record 1, and with both statuses
// at 0 it is also the active page.
void FixedLayoutReader::fillRecordsForNewBase() {
  PAGE_INFO* base = m_pageInfo[0];
  PAGE_INFO* paired = m_pageInfo[1];
  std::string property;
  base->base = true;
  getPageProperty(base->skeleton, property);
  copyText(base->property, sizeof base->property, property.c_str());
  base->status = paired->status = 0;
  paired->base = false;
  paired->skeleton = getPairedPage(base->skeleton);
  // Same reason as in initPageInfo: a failed read for the partner would leave the base page's side
  // in the string.
  property.clear();
  getPageProperty(paired->skeleton, property);
  copyText(paired->property, sizeof paired->property, property.c_str());
}

void FixedLayoutReader::loadPage() {
  if (isActualTwoPageView(*this))
    executeLoadTwoPageScript();
  else
    executeLoadPageScript();
}

void FixedLayoutReader::executeLoadPageScript() {
  char script[512];
  const PAGE_INFO* page = m_pageInfo[0];
  // The property comes from the book, so it is escaped before it goes between the quotes of the
  // script; the lock is treated alike.
  if (!fixedScript_format(script, sizeof script, "loadPage(%d, '%s', %d, %d, %d, '%s');",
                          page->skeleton, fixedScript_escape(page->property).c_str(), m_width,
                          m_height, m_leftToRight ? 1 : 0, fixedScript_escape(m_lock).c_str()))
    foliolens_message(MSG_ERROR, __func__, "script does not fit its buffer");
  runScript(m_webView, script);
}

void FixedLayoutReader::executeLoadTwoPageScript() {
  char script[512];
  const PAGE_INFO* first = m_pageInfo[0];
  const PAGE_INFO* second = m_pageInfo[1];
  if (!fixedScript_format(script, sizeof script,
                          "loadTwoPages(%d, %d, '%s', '%s', %d, %d, %d, '%s');", first->skeleton,
                          second->skeleton, fixedScript_escape(first->property).c_str(),
                          fixedScript_escape(second->property).c_str(), m_width, m_height,
                          m_leftToRight ? 1 : 0, fixedScript_escape(m_lock).c_str()))
    foliolens_message(MSG_ERROR, __func__, "script does not fit its buffer");
  runScript(m_webView, script);
}

// --- Fragment walks ---------------------------------------------------------

void FixedLayoutReader::loadMoreFragments(ManagedPtr<IFragment> fragment) {
  const int skeleton = skeletonOf(fragment);
  if (skeleton < 0) return;
  if (!m_skeletons.count(skeleton)) {
    foliolens_message(MSG_DEBUG, __func__, "Load skeleton %d", skeleton);
    m_skeletons[skeleton].push_back(fragment);
  }
  loadFragments(fragment, kBackward);
  loadFragments(fragment, kForward);
}

// Each list stays in reading order: forward steps append, backward steps insert at the front. Take
// a start in the middle of three fragments. The backward walk puts the first before it, making
// two; the forward walk adds the last, and at three the page is complete.
void FixedLayoutReader::loadFragments(ManagedPtr<IFragment> fragment, Direction direction) {
  int complete = 0;
  // The walk ends once four pages have been counted complete, at either end of the book, or at a
  // page that can't be read.
  while (complete <= 3 && fragment.get()) {
    ManagedPtr<IFragment> next;
    const int code = direction == kForward ? fragment->getNextFragment(next)
                                           : fragment->getPreviousFragment(next);
    if (code != 0 || !next.get()) return;
    const int s = skeletonOf(next);
    if (s < 0) return;
    ManagedPtr<ISkeleton> skeleton;
    const bool readable = m_provider->getSkeleton(skeleton, s) == 0 && skeleton.get();
    auto found = m_skeletons.find(s);
    if (found == m_skeletons.end()) {
      foliolens_message(MSG_DEBUG, __func__, "Load new skeleton %d", s);
      m_skeletons[s].push_back(next);
      // The fragment is kept, but without the skeleton its fragment count is unknown, so the walk
      // can't tell when the page is complete.
      if (!readable) return;
      if (skeleton->getFragmentCount() <= 1) ++complete;
      fragment = next;
      continue;
    }
    if (!readable) return;
    FixedFragmentList& list = found->second;
    if (list.size() < skeleton->getFragmentCount()) {
      if (direction == kForward)
        list.push_back(next);
      else
        list.insert(list.begin(), next);
      if (list.size() >= skeleton->getFragmentCount()) ++complete;
      fragment = next;
      continue;
    }
    // A complete skeleton: jump over it.
    ++complete;
    // Continues from the far end of the known page, so its inner fragments are not fetched again.
    fragment = direction == kForward ? list.back() : list.front();
  }
}

char* FixedLayoutReader::assembleHTMLForPage(const FixedFragmentList& fragments) {
  return fragLoader_getAssembleHTML(fragments, m_provider, false, true);
}

// --- Open and close ---------------------------------------------------------

int FixedLayoutReader::readBookIdentity(const char* uri, ManagedPtr<IBookMetadata> metadata) {
  const char* guid = metadata->getGUID();
  if (!guid) return -1;
  // Address, GUID, version and build number all enter the hash, so another build of the same book
  // gets another hash. The whole hash names the cache; its first nine characters tell the web
  // view's resources of different books apart.
  gchar* key = g_strdup_printf("%s:%s:%u:%u", uri, guid, metadata->getVersion(),
                               metadata->getCreatorBuildNumber());
  gchar* hash = g_compute_checksum_for_string(G_CHECKSUM_MD5, key, -1);
  g_free(key);
  if (!hash) return -1;
  copyText(m_request.cache.bookHash, sizeof m_request.cache.bookHash, hash);
  const std::string head(hash, 9);
  webkit_set_brevel_resource_guid(head.c_str());
  g_free(hash);
  return 0;
}

void FixedLayoutReader::applyLanguage(ManagedPtr<IBookMetadata> metadata) {
  uint32_t length = 0;
  const uint32_t lcid = metadata->getContentLanguage();
  const char* tag = lcid ? f_get_iso639_language_string(lcid, length) : nullptr;
  // The tag is copied with the length it was returned with. A language of 0, or one without a tag,
  // leaves the code empty and asks for options with null.
  const std::string code = tag ? std::string(tag, length) : std::string();
  WebCore::Frame::language = code;
  // The shared pointer lets go of the old options before they are deleted, and gets the new ones
  // below.
  if (WebCore::Frame::languageOptions == m_languageOptions)
    WebCore::Frame::languageOptions = nullptr;
  delete m_languageOptions;
  m_languageOptions = LanguageOptions::getOptionsFor(tag ? code.c_str() : nullptr);
  WebCore::Frame::languageOptions = m_languageOptions;
}

void FixedLayoutReader::applyViewFonts() {
  WebKitWebSettings* settings = webkit_web_view_get_settings(m_webView);
  // Both minimums are 0, so that WebKit doesn't enlarge small text and upset a layout made for
  // exact sizes.
  webkit_web_settings_set_int(settings, "minimum-font-size", 0);
  webkit_web_settings_set_int(settings, "minimum-logical-font-size", 0);
  GdkScreen* screen = gdk_screen_get_default();
  double dpi = screen ? gdk_screen_get_resolution(screen) : -1;
  // GDK reports -1 when no resolution is set. The negated test also catches a value that is not a
  // number.
  if (!(dpi > 0)) dpi = 96;
  // From the view's own default each time, so that a second book does not
  // scale it twice.
  const int size = static_cast<int>(kViewDefaultFontSize * 96 / dpi);
  webkit_web_settings_set_int(settings, "default-font-size", size);
  foliolens_message(MSG_DEBUG, __func__, "default font size is %d", size);
}

// In a two-page view a blank page may stand beside its partner and is kept. A single view must not
// show one, so the nearest earlier page with content is taken, or a later one if there is none.
// With pages 0 and 1 blank, asking for 1 gives 2.
int FixedLayoutReader::choosePage(int skeleton) {
  int s = skeleton;
  if (!isExpectedTwoPageView(*this)) {
    const int first = s;
    // Adding one makes the search begin at the page itself, so a page with content is returned
    // unchanged.
    s = previousNonBlankSkeleton(s + 1);
    if (s < 0) s = nextNonBlankSkeleton(first - 1);
  }
  return s;
}

// Returns 0 on success. A step that reports 0 but yields no object becomes -1, so a caller never
// takes it for success. A missing identity only logs a warning, as the book can still be shown.
int FixedLayoutReader::openBook(const char* uri, const char* container, int position,
                                bool gotoSRL) {
  if (!uri) return -1;
  // A second open replaces the first book: its records and maps go first.
  if (m_bookOpen || !m_skeletons.empty() || !m_pageInfo.empty()) closeBook();
  webkit_set_brevel_resource_base_uri(m_resourceBase);
  m_bookOpen = false;
  g_free(m_mainBookPath);
  m_mainBookPath = withoutFileScheme(uri);
  g_free(m_containerPath);
  m_containerPath = container ? withoutFileScheme(container) : nullptr;
  const char* path = m_mainBookPath ? m_mainBookPath : uri;

  ManagedPtr<IBookManager> manager;
  int code = BookManagerFactory::getBookManager(manager, path);
  if (code != 0 || !manager.get()) {
    foliolens_message(MSG_ERROR, __func__,
                      "ERROR: Can't get the BookManager for book %s - Errorcode: %u", path,
                      static_cast<unsigned>(code));
    return code ? code : -1;
  }
  ManagedPtr<IMetadataProvider> metadataProvider;
  if ((code = manager->getMetadataProvider(metadataProvider)) != 0 || !metadataProvider.get()) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Can't get the metadata provider - Errorcode: %d",
                      code);
    return code ? code : -1;
  }
  ManagedPtr<IBookMetadata> metadata;
  if ((code = metadataProvider->getBookMetadata(metadata)) != 0 || !metadata.get()) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Can't get book metadata - Errorcode: %d", code);
    return code ? code : -1;
  }
  if (readBookIdentity(uri, metadata) != 0)
    foliolens_message(MSG_WARNING, __func__,
                      "Can't set book guid. Resources might collide for different books.");
  folioLensHttpd_bookInfoFunc(uri, metadata);
  applyLanguage(metadata);

  std::string value;
  if (metadataProvider->getExtraHeaderValueAsString(value, kExthBookType) == 0)
    setBookType(value.c_str());
  m_startReadingLocation = static_cast<int>(metadata->getStartReadingLocation());
  if (gotoSRL) position = m_startReadingLocation;
  // The same string serves several header reads, so it is emptied before the next.
  value.clear();
  // The book's own header decides, and only the exact text "true" turns panels on. Without the
  // header, children's books have them; the book type must therefore be set before this point.
  if (metadataProvider->getExtraHeaderValueAsString(value, kExthRegionMagnification) == 0) {
    m_hasPanels = value == "true";
    foliolens_message(MSG_INFO, __func__, "Panels defined in book");
  } else {
    m_hasPanels = isChildrensBook();
  }
  if (isChildrensBook()) {
    value.clear();
    if (metadataProvider->getExtraHeaderValueAsString(value, kExthOriginalResolution) == 0) {
      foliolens_message(MSG_DEBUG, __func__, "original resolution is %s", value.c_str());
      int w = 0, h = 0;
      // Both numbers are needed: "1024x600" sets 1024 and 600, while a text with only one number
      // leaves the content size alone.
      if (std::sscanf(value.c_str(), "%dx%d", &w, &h) == 2) {
        m_contentWidth = w;
        m_contentHeight = h;
        char script[64];
        if (fixedScript_format(script, sizeof script, "setContentResolution(%d, %d);", w, h))
          runScript(m_webView, script);
      }
    }
  }
  m_currentFragment = ManagedPtr<IFragment>();
  applyViewFonts();

  if ((code = manager->getContentProvider(m_provider)) != 0 || !m_provider.get()) {
    foliolens_message(MSG_INFO, __func__, "ERROR: Can't get the fragment provider Error Code: %d.",
                      code);
    return code ? code : -1;
  }
  folioLensHttpd_resourceSetProvider(m_provider);
  // A negative position means the start of the book.
  const uint32_t at = position < 0 ? 0 : static_cast<uint32_t>(position);
  if ((code = m_provider->getFragment(m_currentFragment, at)) != 0 || !m_currentFragment.get()) {
    foliolens_message(MSG_INFO, __func__,
                      "ERROR: Can't get the fragment at offset %d Error Code: %d.", position, code);
    return code ? code : -1;
  }
  // Must come before the page is chosen below: choosePage may step over a blank page to a
  // neighbour, whose fragments are then looked up in m_skeletons.
  loadMoreFragments(m_currentFragment);

  const int s = choosePage(skeletonOf(m_currentFragment));
  auto found = m_skeletons.find(s);
  // The position may lie in the middle of a page. The front of the list is the earliest fragment
  // held for the page, so the current fragment no longer depends on where in the page the position
  // fell.
  if (found != m_skeletons.end()) m_currentFragment = found->second.front();
  if ((code = initPageInfo()) != 0) {
    foliolens_message(MSG_INFO, __func__, "ERROR: Initialize page information failed");
    return code;
  }
  loadPage();
  // Set last. Until then changeSize only stores the new size and runs no script.
  m_bookOpen = true;
  return 0;
}

// Shared by closeBook and the destructor. It runs no script and leaves the provider in place;
// closeBook deals with both.
void FixedLayoutReader::releaseBook() {
  // What the book set goes with it, so that another book starts afresh.
  m_bookType[0] = '\0';
  m_contentWidth = m_contentHeight = 0;
  m_startReadingLocation = 0;
  clearCssInformation();
  m_panels.clear();
  for (PAGE_INFO* info : m_pageInfo) delete info;
  m_pageInfo.clear();
  m_skeletons.clear();
  m_pageData.clear();
  m_currentFragment = ManagedPtr<IFragment>();
  g_free(m_mainBookPath);
  m_mainBookPath = nullptr;
  g_free(m_containerPath);
  m_containerPath = nullptr;
}

void FixedLayoutReader::closeBook() {
  m_bookOpen = m_turnPageMode = m_hasPanels = m_panelMode = m_zoomed = false;
  m_currentPanel = -1;
  releaseBook();
  if (m_templateLoaded) runScript(m_webView, "clearFrames();");
  // The fragments and pages were dropped in releaseBook, so the provider goes after what was read
  // from it. The server is then handed the empty provider, so that it doesn't hold on to the
  // closed book.
  m_provider = ManagedPtr<Tavo8SDK::IContentProvider>();
  folioLensHttpd_resourceSetProvider(m_provider);
  webkit_set_brevel_resource_base_uri(folioLensHttpd_getResourceBaseURI());
}

// --- Moving through the book ------------------------------------------------

int FixedLayoutReader::turnPage(int direction, bool restore) {
  if (m_pageInfo.size() < 2) return -1;
  if (m_panelMode) exitPanelView();
  clearToggleInformation();
  const int a = getActivePage();
  PAGE_INFO* base = m_pageInfo[0];
  // Both numbers are copied now because base is record 0 and is overwritten below.
  const int s0 = m_pageInfo[0]->skeleton, s1 = m_pageInfo[1]->skeleton;
  if (direction < 1) {
    if (!isExpectedTwoPageView(*this)) {
      base->skeleton = previousNonBlankSkeleton(a);
    } else {
      const int other = m_pageInfo[(getActivePageIdx() + 1) % 2]->skeleton;
      const int low = std::min(s0, s1);
      // From spread 4 and 5 the step goes to 3, whose partner 2 is found later. With restore and a
      // partner for 3, the base becomes 2 instead. For a page without a partner the step counts
      // from the page itself, since the minimum would be -1.
      base->skeleton = (other == -1 ? a : low) - 1;
      if (restore && getPairedPage(base->skeleton) != -1) base->skeleton -= 1;
    }
  } else if (!isExpectedTwoPageView(*this)) {
    base->skeleton = nextNonBlankSkeleton(a);
  } else {
    // From spread 4 and 5 this gives 6, or 7 when restore is set and 6 has a partner. A missing
    // partner is -1 and never the maximum.
    base->skeleton = std::max(s0, s1) + 1;
    if (restore && getPairedPage(base->skeleton) != -1) base->skeleton += 1;
  }
  fillRecordsForNewBase();
  auto found = m_skeletons.find(base->skeleton);
  if (found == m_skeletons.end()) {
    foliolens_message(MSG_ERROR, __func__, "Page does not exist");
    return -1;
  }
  m_currentFragment = found->second.front();
  // Moves the loaded range along with the reader, so that the next turn finds its page in the map.
  loadMoreFragments(m_currentFragment);
  loadPage();
  return 0;
}

int FixedLayoutReader::gotoBytePosition(int position) {
  foliolens_message(MSG_INFO, __func__, "GOTO POSITION %d", position);
  if (!m_provider.get() || m_pageInfo.size() < 2) return -1;
  if (m_panelMode) exitPanelView();
  ManagedPtr<IFragment> fragment;
  const int code =
      m_provider->getFragment(fragment, position < 0 ? 0 : static_cast<uint32_t>(position));
  if (code != 0 || !fragment.get()) return code ? code : -1;
  if (skeletonOf(fragment) == skeletonOf(m_currentFragment)) {
    foliolens_message(MSG_INFO, __func__, "same skeleton: Nothing to be done");
    // No page is loaded in this case, so the view only goes back to its standard state and the
    // reply is sent here.
    gotoStandardView();
    if (m_sendResponse) m_sendResponse(*this);
    return 0;
  }
  clearToggleInformation();
  const int s = choosePage(skeletonOf(fragment));
  loadMoreFragments(fragment);
  auto found = m_skeletons.find(s);
  // The page chosen may differ from the one the position lies in. If it isn't among the loaded
  // pages, the fragment found for the position is used.
  m_currentFragment = found != m_skeletons.end() ? found->second.front() : fragment;
  m_pageInfo[0]->skeleton = s;
  fillRecordsForNewBase();
  loadPage();
  return 0;
}

int FixedLayoutReader::jumpToLink(const char* uri) {
  foliolens_message(MSG_DEBUG, __func__, "jump to link %s", uri ? uri : "");
  // A link that leads nowhere in the book loads no page: its reply goes
  // out at once.
  if (!m_provider.get() || !uri ||
      m_provider->getLinkType(uri) != Tavo8SDK::IContentProvider::LINK_TYPE_POSITION) {
    if (m_sendResponse) m_sendResponse(*this);
    return 0;
  }
  ManagedPtr<IFragment> fragment;
  const int code = m_provider->getFragmentForLink(fragment, uri);
  if (code != 0 || !fragment.get()) return code ? code : -1;
  // Added in 64 bits and checked before the sum is narrowed to the int that gotoBytePosition
  // takes.
  const uint64_t target = uint64_t{fragment->getPosition()} + fragment->getOffset();
  if (target > static_cast<uint64_t>(INT_MAX)) return -1;
  return gotoBytePosition(static_cast<int>(target));
}

int FixedLayoutReader::gotoSRL() {
  foliolens_message(MSG_INFO, __func__, "GOTO SRL ");
  return gotoBytePosition(m_startReadingLocation);
}

bool FixedLayoutReader::changeSize(int width, int height) {
  const bool changed = !(height == m_height && width == m_width);
  // Stored before anything else, since the choice between one and two pages below reads them. A
  // size of 0 or less leaves the old value.
  if (width > 0) m_width = width;
  if (height > 0) m_height = height;
  if (!m_bookOpen || m_turnPageMode || !changed || m_pageInfo.size() < 2) return changed;
  char script[64];
  if (fixedScript_format(script, sizeof script, "setOrientation(%d, %d);", m_width, m_height))
    runScript(m_webView, script);
  int a = getActivePage();
  foliolens_message(MSG_INFO, __func__, "Active page is %d", a);
  PAGE_INFO* other = m_pageInfo[(getActivePageIdx() + 1) % 2];
  if (!isExpectedTwoPageView(*this)) {
    // A single view shouldn't show an empty page, so the partner takes its place if there is one.
    if (isBlankPage(a) && other->skeleton != -1) a = other->skeleton;
    if (fixedScript_format(script, sizeof script, "showPage(%d);", a)) runScript(m_webView, script);
    // The loop below lowers status 3 to 2, so from here the base flag alone tells getActivePage
    // which page is active.
    setBasePage(a);
    for (PAGE_INFO* info : m_pageInfo) info->status = info->skeleton == a ? 2 : 1;
  } else {
    if (fixedScript_format(script, sizeof script, "showTwoPages(%d, %d);", a, other->skeleton))
      runScript(m_webView, script);
    setBasePage(a);
    // Both pages are on show now. An active page keeps its 3, so turning the device back doesn't
    // lose it.
    for (PAGE_INFO* info : m_pageInfo)
      if (info->status != 3) info->status = 2;
  }
  return changed;
}
