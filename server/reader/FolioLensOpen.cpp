// Opening a book, loading a skeleton into the view and inserting its first
// fragment once the engine has drawn the skeleton.
#include <cstring>
#include <string>

#include "Foundation/Language.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/Settings.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/FolioLensMessage.h"
#include "server/reader/FolioLens.h"

using Tavo8SDK::IBookMetadata;
using Tavo8SDK::IMetadataProvider;
using Tavo8SDK::ISkeleton;
using Tavo8SDK::ManagedPtr;

namespace {

constexpr uint32_t kExthPrimaryWritingMode = 525;
constexpr uint32_t kFeaturePublisherFonts = 12;

// The length test comes first because text + n - m would otherwise point before the start of a
// short text. For "a.qdx" and ".qdx", n is 5 and m is 4, so the comparison starts at index 1. It
// is case-sensitive.
bool endsWith(const char* text, const char* suffix) {
  const size_t n = std::strlen(text), m = std::strlen(suffix);
  return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

// The text without a leading "file://", as a new string.
char* withoutFileScheme(const char* uri) {
  return g_strdup(std::strncmp(uri, "file://", 7) == 0 ? uri + 7 : uri);
}

const char* yesNo(bool value) {
  return value ? "yes" : "no";
}

}  // namespace

// Returns 0, -1 for a refused URI, or the error code of the SDK call that failed. On success
// m_pendingFragment holds the fragment at m_offset. gotoFragment() then loads the skeleton it
// belongs to, and insertFirstFragmentOnDraw() puts the fragment in, so the three run in that
// order.
int FolioLens::openBook(const char* uri, const char* containerUri, long startOffset,
                        bool useStartReading) {
  m_selectTableShift = 0;
  m_selectTableOffset = -1;
  m_selectTableId.clear();
  onBackground = false;
  m_bookShown = false;
  m_offset = static_cast<int>(startOffset);
  m_forward = true;
  // Both paths are freed and nulled before the URI is checked, so a refused URI leaves null
  // pointers rather than dangling ones, and the next g_free() does nothing.
  g_free(m_bookPath);
  g_free(m_containerPath);
  m_bookPath = m_containerPath = nullptr;

  // The null test has to come first, since endsWith() calls strlen() on the URI.
  if (!uri || !(endsWith(uri, ".tavo") || endsWith(uri, ".qdx") || endsWith(uri, ".qxj3"))) {
    foliolens_message(MSG_ERROR, __func__, "URI MIGHT BE INVALID");
    return -1;
  }
  if (WebCore::Frame* frame = webkit_web_view_get_main_frame(webKitWebView()))
    if (WebCore::Settings* settings = frame->settings()) settings->setReaderMode(true);
  m_bookOpen = true;
  m_bookPath = withoutFileScheme(uri);
  if (containerUri) m_containerPath = withoutFileScheme(containerUri);

  int code = Tavo8SDK::BookManagerFactory::getBookManager(m_bookManager, m_bookPath);
  if (code != 0) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Can't get the BookManager - Errorcode: %d",
                      code);
    return code;
  }
  ManagedPtr<IMetadataProvider> metadataProvider;
  if ((code = m_bookManager->getMetadataProvider(metadataProvider)) != 0) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Can't get the metadata provider - Errorcode: %d",
                      code);
    return code;
  }
  ManagedPtr<IBookMetadata> metadata;
  if ((code = metadataProvider->getBookMetadata(metadata)) != 0) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Can't get book metadata - Errorcode: %d", code);
    return code;
  }

  // The defaults are set before the lookup, so a missing header and a value other than
  // "vertical-rl" both end with margin 0 and mode 0. The margin reaches the layout through
  // paginationWithCalculate().
  m_physicalTopMargin = 0;
  m_primaryWritingMode = 0;
  std::string writingMode;
  if (metadataProvider->getExtraHeaderValueAsString(writingMode, kExthPrimaryWritingMode) != 0)
    foliolens_message(MSG_INFO, __func__,
                      "INFO: Can't get book primary writing mode metadata (defaulting to %s)",
                      "horizontal-tb");
  else if (writingMode == "vertical-rl")
    m_physicalTopMargin = 40, m_primaryWritingMode = 2;

  // The book hash names the render cache file; its head keeps the engine's
  // cached resources of different books apart.
  const char* guid = metadata->getGUID();
  // A new version or build number changes the key and so the hash. The URI goes in as passed,
  // scheme included. A null GUID is replaced by an empty string because "%s" needs a valid
  // pointer.
  gchar* key = g_strdup_printf("%s:%s:%u:%u", uri, guid ? guid : "", metadata->getVersion(),
                               metadata->getCreatorBuildNumber());
  gchar* hash = key ? g_compute_checksum_for_string(G_CHECKSUM_MD5, key, -1) : nullptr;
  // An MD5 digest in hex has 32 characters; a null or odd result skips both the cache name and the
  // engine's resource id.
  if (hash && std::strlen(hash) == 32) {
    g_strlcpy(m_pendingRequest.cache.bookHash, hash, sizeof m_pendingRequest.cache.bookHash);
    foliolens_message(MSG_DEBUG, __func__, "Current Book Hash: [%s]", hash);
    const std::string head(hash, 9);
    webkit_set_brevel_resource_guid(head.c_str());
  } else {
    foliolens_message(MSG_WARNING, __func__,
                      "Can't set book guid. Resource might collision for different books.");
  }
  g_free(hash);
  g_free(key);

  m_startReadingLocation = metadata->getStartReadingLocation();
  // The book's own start location replaces the caller's startOffset here, before the fragment at
  // m_offset is fetched below.
  if (useStartReading) m_offset = static_cast<int>(m_startReadingLocation);
  folioLensHttpd_bookInfoFunc(m_bookPath, metadata);
  m_hasEmbeddedFont = metadata->hasSpecialFeature(kFeaturePublisherFonts);

  uint32_t tagLength = 0;
  const uint32_t lcid = metadata->getContentLanguage();
  // Language id 0 leaves tag null, which gives an empty engine language and a null argument to
  // getOptionsFor(). The tag comes with its length, so it is copied by length instead of relying
  // on a terminator.
  const char* tag = lcid ? f_get_iso639_language_string(lcid, tagLength) : nullptr;
  const std::string code639 = tag ? std::string(tag, tagLength) : std::string();
  WebCore::Frame::language = code639;
  // The engine shares this pointer. It is cleared before the delete if it refers to this reader's
  // options, so that it does not point at freed memory until the new options are set.
  if (WebCore::Frame::languageOptions == m_languageOptions)
    WebCore::Frame::languageOptions = nullptr;
  delete m_languageOptions;
  m_languageOptions = LanguageOptions::getOptionsFor(tag ? code639.c_str() : nullptr);
  WebCore::Frame::languageOptions = m_languageOptions;
  foliolens_message(MSG_DEBUG, __func__, "Language code on Tavo8 file is :%s\n",
                    tag ? code639.c_str() : "NULL");
  foliolens_message(MSG_DEBUG, __func__, "Language options are:");
  foliolens_message(MSG_DEBUG, __func__, "    Language:                    %s",
                    m_languageOptions->getLanguage());
  foliolens_message(MSG_DEBUG, __func__, "    Tavo7-compatible selection:  %s",
                    yesNo(m_languageOptions->tavo7Compatibility()));
  foliolens_message(MSG_DEBUG, __func__, "    Character elements:          %s",
                    yesNo(m_languageOptions->characterElements()));

  // Cleared early so that a failure below leaves no fragment of an earlier book; gotoFragment()
  // answers -1 without one.
  m_pendingFragment = nullptr;
  if ((code = m_bookManager->getContentProvider(m_fragProvider)) != 0) {
    foliolens_message(MSG_ERROR, __func__, "ERROR: Can't get the fragment provider Error Code: %d.",
                      code);
    return code;
  }
  // The resource server gets the provider before a skeleton is loaded, because gotoFragment()
  // loads the skeleton with that server's base URI.
  folioLensHttpd_resourceSetProvider(m_fragProvider);
  if ((code = m_fragProvider->getFragment(m_pendingFragment, static_cast<uint32_t>(m_offset))) !=
      0) {
    m_pendingFragment = nullptr;
    foliolens_message(MSG_ERROR, __func__,
                      "ERROR: Can't get the fragment at offset %d Error Code: %d.", m_offset, code);
    return code;
  }
  return 0;
}

// Loads the skeleton without its fragment. m_pendingFragment stays set until
// insertFirstFragmentOnDraw() has used it, and while it is set paginateCurrentView() returns at
// once. Also used by jumps and page turns that enter another skeleton.
int FolioLens::gotoFragment() {
  clearFragInformation();
  WebKitWebView* view = webKitWebView();
  if (WebKitDOMDocument* old = webkit_web_view_get_dom_document(view)) {
    // Marks the outgoing document. A draw that still finds it is turned away by
    // insertFirstFragmentOnDraw(), so the new fragment cannot land in the old skeleton.
    webkit_dom_document_set_data(view, old, "DISCARD_THIS_DOM", 1);
    foliolens_message(MSG_DEBUG, __func__, "SET FLAG TO DESTROY IT");
  }
  if (!m_pendingFragment.get() || !m_fragProvider.get()) {
    foliolens_message(MSG_ERROR, __func__, "Error: Failed getting skeleton: result code %d", -1);
    return -1;
  }
  ManagedPtr<ISkeleton> skeleton;
  const int code = m_fragProvider->getSkeleton(skeleton, m_pendingFragment->getSkeletonId());
  if (code != 0 || !skeleton.get()) {
    foliolens_message(MSG_ERROR, __func__, "Error: Failed getting skeleton: result code %d", code);
    // A zero code without a skeleton becomes -1, so the caller does not take it for success.
    return code ? code : -1;
  }
  const char* content = skeleton->getContent();
  // The length is bounded by the declared size, so the content need not be zero-terminated.
  const size_t length = content ? strnlen(content, skeleton->getContentLength()) : 0;
  foliolens_message(MSG_DEBUG, __func__, "loading skeleton (%ld) [%ld Bytes].",
                    static_cast<long>(skeleton->id()), static_cast<long>(length));
  m_skeletonLoadStart = now();
  webkit_web_view_load_string(view, content ? content : "", length, nullptr, nullptr,
                              folioLensHttpd_getResourceBaseURI());
  return 0;
}

// Returns true once the fragment has been inserted. While a condition is unmet it returns false
// and changes nothing, so a later draw can try again.
bool FolioLens::insertFirstFragmentOnDraw(GtkWidget* widget) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  WebKitDOMDocument* document = webkit_web_view_get_dom_document(view);
  if (widget->allocation.height != m_h || onBackground || !document ||
      webkit_dom_document_get_data(view, document, "DISCARD_THIS_DOM") ||
      !m_pendingFragment.get() || !resourceLoaded() ||
      !fragLoader_checkDOMReady(document, m_pendingFragment))
    return false;
  m_pendingRequest.profile.tSkeletonLoad = now() - m_skeletonLoadStart;
  webkit_web_view_set_zoom_level(view, m_zoomLevel);
  WebCore::Frame::lineHeightLevel = lineHeightLevel();
  foliolens_message(MSG_DEBUG, __func__,
                    "Insert First Fragment regardless current status. Set Current WebView base "
                    "URI: %s",
                    folioLensHttpd_getResourceBaseURI());
  m_domDocument = document;
  clearFragInformation();
  const double start = now();
  // While this flag is set, handleResourceCountDecrease() does not paginate, so a resource
  // finishing during the insertion cannot lay out pages from a half-built document.
  m_loadingFragments = true;
  fragLoader_insertFrag(view, m_domDocument, m_pendingFragment, &m_fragLists, m_offset, false);
  m_loadingFragments = false;
  m_pendingRequest.profile.tDomOperation += now() - start;
  // Has to be cleared before paginateCurrentView(), which does nothing while a fragment is
  // pending.
  m_pendingFragment = nullptr;
  // The scripts run before pagination because font, margin and body style change the heights from
  // which pages are cut.
  runScript("Set Font Family", fontFamilyScript(m_fontFamily, m_hasEmbeddedFont));
  runScript("Set Margin", marginScript());
  runScript("Set body basic style", bodyBasicStyleScript(m_languageOptions));
  // Disarmed so that web_pagination_ready_cb() ignores layouts until paginateCurrentView() has
  // finished growing the window and arms it again.
  m_paginationArmed = false;
  paginateCurrentView();
  return true;
}
