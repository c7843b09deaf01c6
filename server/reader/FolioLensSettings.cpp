// Reading settings of the reflowable reader: font family, font size, line
// spacing and layout. Each change re-paginates once; an unchanged value
// changes nothing.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hooks/DocumentHelperImpl.h"
#include "platform/webengine/Frame.h"
#include "server/messages/FolioLensMessage.h"
#include "server/reader/FolioLens.h"

namespace {

constexpr float kBaseFontSize = 24.0f;
constexpr char kEmbeddedFont[] = "embedded_font";

}  // namespace

bool FolioLens::setFontFamily(const char* name) {
  if (!name) return false;
  foliolens_message(MSG_DEBUG, __func__,
                    "Request to set font family to %s original fontFamily is %s, Language is %s",
                    name, m_fontFamily,
                    m_languageOptions ? m_languageOptions->getLanguage() : "NULL");
  if (std::strcmp(name, "sansserif") == 0 && std::strcmp(m_fontFamily, "sans-serif") != 0) {
    g_strlcpy(m_fontFamily, "sans-serif", sizeof m_fontFamily);
    return true;
  }
  if (std::strcmp(name, m_fontFamily) == 0) return false;
  g_strlcpy(m_fontFamily, name, sizeof m_fontFamily);
  return true;
}

bool FolioLens::changeWebkitFontFamily(const char* name) {
  if (!setFontFamily(name)) return false;
  webkit_web_settings_set_string(
      webkit_web_view_get_settings(webKitWebView()), "default-font-family",
      std::strcmp(m_fontFamily, kEmbeddedFont) == 0 ? "Sans" : m_fontFamily);
  runScript("Set Font Family", fontFamilyScript(m_fontFamily, m_hasEmbeddedFont));
  foliolens_message(MSG_DEBUG, __func__, "paginate with offset %d", m_offset);
  m_paginationArmed = false;
  if (m_pageRangeStart != 0) m_offset = m_pageRangeStart;
  paginateCurrentView();
  return true;
}

bool FolioLens::setFontSize(float px) {
  const float zoom = px / kBaseFontSize;
  foliolens_message(MSG_DEBUG, __func__, "Current zoom=%f, New zoom=%f\n",
                    webkit_web_view_get_zoom_level(webKitWebView()), zoom);
  if (std::fabs(zoom - m_zoomLevel) < 0.01f) return false;
  m_zoomLevel = zoom;
  return true;
}

bool FolioLens::changeWebkitFontSize(float px) {
  foliolens_message(MSG_DEBUG, __func__, "Request to set font size to %f\n", px);
  if (!setFontSize(px)) return false;
  updateHelper();
  WebCore::DocumentHelperImpl* helper = documentHelper();
  if (helper) helper->deferPagination();
  webkit_web_view_set_zoom_level(webKitWebView(), m_zoomLevel);
  if (m_bookOpen) {
    if (m_pageRangeStart != 0) m_offset = m_pageRangeStart;
    paginateCurrentView();
  }
  if (m_languageOptions && m_languageOptions->hangingPunctuation()) {
    foliolens_message(MSG_DEBUG, __func__, "-->Before margin setting");
    runScript("Set Margin", marginScript());
    foliolens_message(MSG_DEBUG, __func__, "-->After margin setting");
  }
  updateHelper();
  if ((helper = documentHelper())) helper->flushPendingPagination();
  foliolens_message(MSG_DEBUG, __func__, "Done setting the font size\n");
  return true;
}

int FolioLens::getFontSize() {
  return static_cast<int>(kBaseFontSize * webkit_web_view_get_zoom_level(webKitWebView()));
}

bool FolioLens::setLineSpacing(int n) {
  if (n == m_lineSpacing) return false;
  m_lineSpacing = n;
  return true;
}

bool FolioLens::changeWebkitLineSpacing(int n) {
  foliolens_message(MSG_DEBUG, __func__,
                    "Request to set line spacing to %d, original line space is %d", n,
                    m_lineSpacing);
  if (!setLineSpacing(n)) return false;
  WebCore::Frame::lineHeightLevel = lineHeightLevel();
  webkit_web_view_set_lineHeight_level(webKitWebView(), lineHeightLevel());
  if (m_bookOpen) {
    m_paginationArmed = false;
    if (m_pageRangeStart != 0) m_offset = m_pageRangeStart;
    paginateCurrentView();
  }
  return true;
}

bool FolioLens::setLayout(int width, int height, int marginLeft, int marginRight) {
  const bool changed =
      width != m_w || height != m_h || marginLeft != m_marginLeft || marginRight != m_marginRight;
  m_x = m_y = 0;
  m_w = width, m_h = height, m_marginLeft = marginLeft, m_marginRight = marginRight;
  if (!changed) return false;
  GtkWidget* view = m_webView;
  if (GtkWidget* parent = gtk_widget_get_parent(view)) {
    if (GTK_IS_FIXED(parent)) gtk_fixed_move(GTK_FIXED(parent), view, 0, 0);
  }
  gtk_widget_set_size_request(view, width, height);
  if (GtkWidget* top = gtk_widget_get_toplevel(view); top && GTK_IS_WINDOW(top))
    gtk_window_resize(GTK_WINDOW(top), width, height);
  webkit_web_view_set_page_height(webKitWebView(), height);
  webkit_web_view_set_page_width(webKitWebView(), width);
  return true;
}

bool FolioLens::changeLayout(int width, int height, int marginLeft, int marginRight) {
  if (!setLayout(width, height, marginLeft, marginRight)) return false;
  m_paginationArmed = false;
  runScript("Set Margin", marginScript());
  if (m_bookOpen) paginateCurrentView();
  return true;
}

void FolioLens::updateFontSize() {
  FolioLens* reader = s_folioLens;
  if (!reader) return;
  char* size =
      reader->scriptResult("getComputedStyle(document.body).getPropertyValue('font-size');");
  if (size) reader->m_bodyFontSize = std::atoi(size);
  g_free(size);
}

void FolioLens::updateLineHeight() {
  char* height = scriptResult("getComputedStyle(document.body).getPropertyValue('line-height');");
  if (height && std::strcmp(height, "normal") != 0 && m_bodyFontSize != 0)
    m_lineHeightRatio = static_cast<float>(g_ascii_strtod(height, nullptr)) / m_bodyFontSize;
  g_free(height);
}

bool FolioLens::shouldMakeTextDarker() const {
  return m_languageOptions && m_languageOptions->isChinese() &&
         std::strcmp(m_fontFamily, "Song S") == 0;
}

bool FolioLens::shouldHandleOrthogonalWritingModes() {
  if (m_primaryWritingMode != 2 || m_fragLists.window.size() != 1 || !m_fragProvider.get())
    return false;
  const auto& fragment = m_fragLists.window.front()->fragment;
  if (!fragment.get()) return false;
  Tavo8SDK::ManagedPtr<Tavo8SDK::ISkeleton> skeleton;
  if (m_fragProvider->getSkeleton(skeleton, fragment->getSkeletonId()) != 0 || !skeleton.get())
    return false;
  return skeleton->getFragmentCount() == 1;
}

void FolioLens::setTavo8SDKLoggerLogLevel(int messageLevel) {
  if (Tavo8SDK::ILogger* logger = m_loggerFactory.getInstance(nullptr))
    logger->setLevel(messageLevelToTavo8SDKLevel(messageLevel));
}
