#include "server/reader/FolioLens.h"

#include <unicode/uclean.h>
#include <unicode/utypes.h>

#include <cstring>

#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/Settings.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/FolioLensMessage.h"
#include "server/messages/MemoryHooks.h"
#include "server/messages/PreDecodeImage.h"
#include "server/reader/FolioLensCallbacks.h"

FolioLens* s_folioLens = nullptr;
bool onBackground = true;
const char* gDefaultFontFamily = "sans-serif";

namespace {

constexpr gsize kElementTextChunk = 262144;

}  // namespace

FolioLens::FolioLens() {
  getScreenSize(m_w, m_h);
  m_webView = webkit_web_view_new();
  g_object_ref_sink(m_webView);
  m_elementText = g_string_chunk_new(kElementTextChunk);
  UErrorCode status = U_ZERO_ERROR;
  u_init(&status);
  if (U_FAILURE(status))
    foliolens_message(MSG_ERROR, __func__, "Failed to initialize ICU plugins! ICU Error: %s",
                      u_errorName(status));
}

FolioLens::~FolioLens() {
  if (s_folioLens == this) s_folioLens = nullptr;
  fragLoader_setHost(nullptr);
  releasePageInfo();
  folioLensHttpd_destroy();
  releaseElementList();
  g_string_chunk_free(m_elementText);
  clearFragInformation();
  // ICU stays initialised: the engine keeps ICU objects for the process.
  delete m_languageOptions;
  if (WebCore::Frame::languageOptions == m_languageOptions)
    WebCore::Frame::languageOptions = nullptr;
  delete m_pageElementWriter;
  Tavo8SDK::LoggerFactory::setLoggerFactory(nullptr);
  g_free(m_bookPath);
  g_free(m_containerPath);
  m_pendingFragment = nullptr;
  m_fragProvider = nullptr;
  m_bookManager = nullptr;
  if (m_webView) {
    gtk_widget_destroy(m_webView);
    g_object_unref(m_webView);
  }
}

void FolioLens::startup() {
  s_folioLens = this;
  WebKitWebSettings* settings = webkit_web_view_get_settings(webKitWebView());
  webkit_web_settings_set_string(settings, "default-font-family", gDefaultFontFamily);
  webkit_web_settings_set_int(settings, "default-font-size", 24);
  webkit_web_settings_set_int(settings, "default-monospace-font-size", 20);
  webkit_web_settings_set_bool(settings, "enable-developer-extras", false);
  webkit_web_settings_set_bool(settings, "enable-plugins", false);
  setEnableScripts(false);
  webkit_set_cache_property(31457280, 7864320, 15728640, 60.0, 0);
  webkit_web_settings_set_bool(settings, "enable-page-cache", false);
  folioLensConnectViewSignals(m_webView);
  m_pageElementWriter = new SSVPageElementStrWriter();
  m_httpd = folioLensHttpd_create();
  folioLensHttpd_setProfile(&m_pendingRequest.profile);
  g_signal_connect(m_webView, "resource-request-starting", G_CALLBACK(before_request_resource),
                   nullptr);
  Tavo8SDK::LoggerFactory::setLoggerFactory(&m_loggerFactory);
  webkit_set_image_decoder_grayscale_mode(1);
  webkit_set_brevel_resource_base_uri(folioLensHttpd_getResourceBaseURI());
  webkit_set_image_frame_can_allocate_more_memory_func(canAllocateMoreMemory);
  webkit_set_live_image_resource_should_prune_func(preDecodeImage_shouldPruneCallBackFunc);
  preDecodeImage_setDecoder([](const char* id) { webkit_decode_bitmap_image_with_id(id); });
  fragLoader_setHost(this);
}

void FolioLens::shutdown() {
  s_folioLens = nullptr;
}

void FolioLens::getScreenSize(int& width, int& height) {
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) {
    foliolens_message(MSG_ERROR, __func__, "Can't get default screen");
    return;
  }
  width = gdk_screen_get_width(screen);
  height = gdk_screen_get_height(screen);
}

void FolioLens::setEnableScripts(bool enable) {
  webkit_web_settings_set_bool(webkit_web_view_get_settings(webKitWebView()), "enable-scripts",
                               enable);
}

double FolioLens::now() const {
  return timer ? g_timer_elapsed(timer, nullptr) : 0;
}

void FolioLens::injectScript(const char* label, const char* script) {
  if (!script) return;
  const double start = now();
  setEnableScripts(true);
  foliolens_message(MSG_DEBUG, __func__, "Executing [%s] JavaScript: %s", label, script);
  webkit_web_view_execute_script(webKitWebView(), script);
  setEnableScripts(false);
  m_pendingRequest.profile.tJavascript += now() - start;
}

float FolioLens::lineHeightLevel() const {
  if (m_lineSpacing == 2) return 1.2f;
  if (m_lineSpacing == 3) return 1.4f;
  return 1.0f;
}

int FolioLens::readerMode(WebKitWebView* view) {
  WebKitWebFrame* frame = view ? webkit_web_view_get_main_frame(view) : nullptr;
  WebCore::Document* document = view ? webkit_web_view_get_dom_document(view) : nullptr;
  if (!frame || !document) return 3;
  updateHelper();
  return m_bookOpen ? 1 : 0;
}

bool FolioLens::resourceLoaded() {
  return !webkit_web_frame_is_loading(webkit_web_view_get_main_frame(webKitWebView()));
}

void FolioLens::updateHelper() {
  if (!s_folioLens) return;
  WebCore::Document* document = webkit_web_view_get_dom_document(s_folioLens->webKitWebView());
  s_folioLens->m_documentHelper = document ? document->documentHelper() : nullptr;
}

void FolioLens::releasePageInfo() {
  g_free(m_pagePixelTops);
  g_free(m_pageByteOffsets);
  m_pagePixelTops = nullptr;
  m_pageByteOffsets = nullptr;
  m_currentPageIndex = 1;
  m_pageBoundaryCount = 0;
}

void FolioLens::releaseElementList() {
  if (m_elementText) g_string_chunk_clear(m_elementText);
  g_free(m_elements);
  m_elements = nullptr;
  m_elementCount = 0;
}

void FolioLens::clearFragInformation() {
  const double start = now();
  fragLoader_removeAllFrag(&m_fragLists);
  m_fragLists.siblingAnchors.clear();
  m_fragLists.parentAnchors.clear();
  m_pendingRequest.profile.tDomOperation += now() - start;
}

void FolioLens::closeBook() {
  g_free(m_bookPath);
  g_free(m_containerPath);
  m_bookPath = m_containerPath = nullptr;
  m_bookShown = false;
  releasePageInfo();
  releaseElementList();
  m_currentPageIndex = 1;
  m_pageBoundaryCount = 0;
  m_sideScrollPosition = 0;
  if (m_fragProvider.get()) {
    foliolens_message(MSG_DEBUG, __func__, "Remove the original fragment Provider");
    m_fragProvider = nullptr;
  }
  if (m_pendingFragment.get()) {
    foliolens_message(MSG_ERROR, __func__,
                      "ERROR: First fragment should always been loaded. Please check.");
    m_pendingFragment = nullptr;
  }
  clearFragInformation();
  m_offset = 0;
  // The next book's position (and its render cache entry) must not be
  // taken from this book's last page.
  m_pageRangeStart = m_pageRangeEnd = 0;
  m_bookOpen = false;
  onBackground = true;
  if (WebCore::Frame* frame = webkit_web_view_get_main_frame(webKitWebView()))
    if (WebCore::Settings* settings = frame->settings()) settings->setReaderMode(false);
  m_x = m_y = m_marginTop = m_marginLeft = m_marginRight = 0;
  getScreenSize(m_w, m_h);
  m_resourceContainerAttached = false;
}
