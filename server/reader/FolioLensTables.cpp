// Tables of the reflowable reader: shifting a wide table sideways, its
// markup for the content viewer, and the viewer calls.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "hooks/DocumentHelperImpl.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/FolioLensMessage.h"
#include "server/reader/FolioLens.h"
#include "server/viewer/FolioLensView.h"

namespace {

constexpr char kSelectTableIdPrefix[] = "nrvnSelectTableId";

bool isTable(const WebCore::Node* node) {
  return node && node->isElementNode() &&
         WebCore::equalIgnoringASCIICase(node->nodeName(), u"TABLE");
}

// The element at a byte offset of the view's document, or null.
WebCore::Node* nodeAtByteOffset(WebKitWebView* view, WebCore::DocumentHelperImpl* helper,
                                int byteOffset) {
  WebCore::Document* document = webkit_web_view_get_dom_document(view);
  if (!document || !helper) return nullptr;
  std::unique_ptr<WebCore::IntPoint> location(
      helper->getNodeLocation(byteOffset, document->startCount()));
  if (!location) return nullptr;
  return document->nodeWithAbsIndex(location->x);
}

}  // namespace

VIEW_INFO* viewerHandle = nullptr;

void FolioLens::resetSelectTable() {
  if (m_selectTableOffset != -1)
    runScript("Reset Select Table", resetTableScript(m_selectTableId.c_str()));
  m_selectTableId.clear();
  m_selectTableOffset = -1;
  m_selectTableShift = 0;
}

int FolioLens::moveTable(int byteOffset, int direction) {
  if (direction == 0) {
    foliolens_message(MSG_DEBUG, __func__, "FolioLens::moveTable reset");
    resetSelectTable();
    return 0;
  }
  if (direction != 1 && direction != -1) {
    foliolens_message(MSG_ERROR, __func__, "FolioLens::moveTable invalid direction %d", direction);
    return 0;
  }
  foliolens_message(
      MSG_DEBUG, __func__,
      direction == 1 ? "FolioLens::moveTable moving left" : "FolioLens::moveTable moving right");
  updateHelper();
  WebCore::DocumentHelperImpl* helper = documentHelper();
  WebCore::Node* node = nodeAtByteOffset(webKitWebView(), helper, byteOffset);
  if (!isTable(node)) {
    foliolens_message(MSG_ERROR, __func__,
                      "FolioLens::moveTable byte offset %d is not for a TABLE element", byteOffset);
    return 0;
  }
  const int tableOffset = node->location().x;
  WebCore::Element* table = WebCore::toElement(node);
  if (tableOffset != m_selectTableOffset) {
    resetSelectTable();
    int x = 0, y = 0;
    helper->updatePosition(node, x, y);
    m_selectTableShift = isHorizontal() ? std::max(x, 0) : y;
  }
  std::string id = WebCore::toUTF8(table->getIdAttribute());
  if (id.empty()) {
    char made[100];
    g_snprintf(made, sizeof made, "%s-%d", kSelectTableIdPrefix, tableOffset);
    id = made;
    table->setAttribute(u"id", WebCore::fromUTF8(id));
  }
  m_selectTableId = id;
  m_selectTableOffset = tableOffset;
  m_selectTableShift += direction * logicalScreenWidth() / 2;
  foliolens_message(MSG_INFO, __func__,
                    "FolioLens::moveTable Scroll table at byte offset %d by %d pixels", tableOffset,
                    m_selectTableShift);
  runScript("Move Select Table", moveTableScript(m_selectTableId.c_str(), m_selectTableShift));
  return 0;
}

char* FolioLens::getTableHTMLByByteOffset(int byteOffset) {
  updateHelper();
  WebCore::Node* node = nodeAtByteOffset(webKitWebView(), documentHelper(), byteOffset);
  while (node && !isTable(node)) node = node->parentNode();
  if (!node) return nullptr;
  return g_strdup(WebCore::toUTF8(WebCore::toElement(node)->outerHTML()).c_str());
}

char* FolioLens::getHeaderHTML() {
  WebCore::Document* document = webkit_web_view_get_dom_document(webKitWebView());
  WebCore::Element* head = document ? document->head() : nullptr;
  return head ? g_strdup(WebCore::toUTF8(head->outerHTML()).c_str()) : nullptr;
}

char* FolioLens::getTableHTMLForViewerByByteOffset(int byteOffset, std::string* writingModeStyle) {
  char* table = getTableHTMLByByteOffset(byteOffset);
  if (!table) {
    foliolens_message(MSG_ERROR, __func__, "Can't load table");
    return nullptr;
  }
  char* head = getHeaderHTML();
  char* align = scriptResult("document.body.style.textAlign;");
  char* mode =
      scriptResult("getComputedStyle(document.body).getPropertyValue('-webkit-writing-mode');");
  gchar* alignRule =
      align && *align ? g_strdup_printf(" table{ text-align: %s; }", align) : g_strdup("");
  gchar* fontRule = std::strcmp(m_fontFamily, "embedded_font") != 0
                        ? g_strdup_printf(" *{ font-family: %s !important; }", m_fontFamily)
                        : g_strdup("");
  if (writingModeStyle && mode && *mode) {
    gchar* style = g_strdup_printf("-webkit-writing-mode:%s;", mode);
    *writingModeStyle = style;
    g_free(style);
  }
  char* out = g_strdup_printf(
      "<html>\n%s\n<style>td{ white-space: nowrap; }%s%s</style>\n<body>%s\n</body>\n</html>",
      head ? head : "", alignRule, fontRule, table);
  g_free(alignRule);
  g_free(fontRule);
  g_free(mode);
  g_free(align);
  g_free(head);
  g_free(table);
  return out;
}

int FolioLens::openViewer(const char* type, const char* argument) {
  if (viewerHandle) {
    foliolens_message(MSG_ERROR, __func__, "A viewer instance is already opened!");
    return 0;
  }
  resetSelectTable();
  foliolens_message(MSG_DEBUG, __func__, "\nopen viewer %s @ %s\n", type ? type : "",
                    argument ? argument : "");
  if (!type || !argument) return 0;
  std::string content, contentType, writingMode;
  if (std::strcmp(type, "image") == 0) {
    if (std::strstr(argument, "image/svg+xml")) {
      content = argument, contentType = "frame";
    } else {
      gchar* markup = g_strdup_printf("<img src=\"%s\" />", argument);
      content = markup, contentType = "string";
      g_free(markup);
    }
  } else if (std::strcmp(type, "table") == 0) {
    char* markup = getTableHTMLForViewerByByteOffset(std::atoi(argument), &writingMode);
    if (!markup) return 0;
    content = markup, contentType = "string";
    g_free(markup);
  } else {
    return 0;
  }
  m_viewerContent = content;
  m_viewerContentType = contentType;
  m_viewerWritingMode = writingMode;
  FOLIOLENS_VIEWER_OPT options;
  options.baseUri = folioLensHttpd_getResourceBaseURI();
  if (!m_viewerWritingMode.empty()) options.extraStyle = m_viewerWritingMode.c_str();
  options.smartFlash = 1;
  options.closeCallback = viewerCloseCallBack;
  viewerHandle = folioLensViewOpen(m_viewerContent.c_str(), m_viewerContentType.c_str(), &options);
  return 0;
}

int FolioLens::closeViewer() {
  viewerCloseCallBack();
  return 0;
}

void FolioLens::viewerCloseCallBack() {
  folioLensViewClose(viewerHandle);
  viewerHandle = nullptr;
  foliolens_message(MSG_DEBUG, __func__, "Viewer Closed by User");
}
