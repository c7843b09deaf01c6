// The reader's window and web view, the template page that shows book
// pages in its frames, the template's "page loaded" callback, the reply
// that waits for it, and the look-ahead: a neighbouring page loaded into a
// spare frame after each reply, and the images of neighbouring pages
// decoded once every frame is idle.
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/webengine/Frame.h"
#include "platform/webengine/ScriptController.h"
#include "server/fixed/FixedActiveRegions.h"
#include "server/fixed/FixedLayoutReader.h"
#include "server/fixed/FixedScript.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/FolioLensMessage.h"
#include "server/messages/PreDecodeImage.h"

GtkWidget* fixedWindow = nullptr;

namespace {

// The last active skeleton the pre-decoder saw; kept across requests.
int s_lastPreDecodedSkeleton = 0;

gboolean before_draw_cb(GtkWidget*, GdkEventExpose*, gpointer) {
  return TRUE;
}

void destroy_cb(GtkWidget*, gpointer) {
  fixedWindow = nullptr;
  if (gtk_main_level() > 0) gtk_main_quit();
}

void notify_resouce_count_decrease_cb(WebKitWebView*, gpointer data) {
  static_cast<FixedLayoutReader*>(data)->preDecodeNeighbours();
}

// --- Loading the template address -------------------------------------------
// The view loads documents only from text, so the template page and the
// scripts it names are fetched from the server's own address first.

struct TemplateLoad {
  FixedLayoutReader* reader;
  SoupSession* session;
  std::string markup;
  std::vector<std::string> scripts;  // addresses of the page's script elements
  size_t next = 0;
};

void fetchNextScript(TemplateLoad* load);

// The session goes on a later turn of the main loop: its own message
// callback may be the caller.
void releaseTemplateLoad(TemplateLoad* load) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer session) {
        g_object_unref(session);
        return G_SOURCE_REMOVE;
      },
      load->session, nullptr);
  delete load;
}

void finishTemplate(TemplateLoad* load) {
  FixedLayoutReader* reader = load->reader;
  releaseTemplateLoad(load);
  reader->templateLoaded();
}

void scriptArrived(SoupSession*, SoupMessage* message, gpointer data) {
  auto* load = static_cast<TemplateLoad*>(data);
  if (SOUP_STATUS_IS_SUCCESSFUL(message->status_code) && message->response_body->data) {
    const std::string text(message->response_body->data,
                           static_cast<size_t>(message->response_body->length));
    webkit_web_view_execute_script(load->reader->webView(), text.c_str());
  } else {
    foliolens_message(MSG_ERROR, __func__, "template script not loaded: %u", message->status_code);
  }
  fetchNextScript(load);
}

void fetchNextScript(TemplateLoad* load) {
  if (load->next >= load->scripts.size()) {
    finishTemplate(load);
    return;
  }
  SoupMessage* message = soup_message_new("GET", load->scripts[load->next++].c_str());
  if (!message) {
    fetchNextScript(load);
    return;
  }
  soup_session_queue_message(load->session, message, scriptArrived, load);
}

// The src values of the markup's script elements, made absolute under base.
std::vector<std::string> scriptSources(const std::string& markup, const char* base) {
  std::vector<std::string> out;
  GRegex* regex = g_regex_new("<script[^>]*\\ssrc=\"([^\"]+)\"", G_REGEX_CASELESS,
                              static_cast<GRegexMatchFlags>(0), nullptr);
  GMatchInfo* match = nullptr;
  g_regex_match(regex, markup.c_str(), static_cast<GRegexMatchFlags>(0), &match);
  while (g_match_info_matches(match)) {
    gchar* src = g_match_info_fetch(match, 1);
    if (src && !std::strchr(src, ':')) out.push_back(std::string(base) + src);
    g_free(src);
    g_match_info_next(match, nullptr);
  }
  g_match_info_free(match);
  g_regex_unref(regex);
  return out;
}

void templateArrived(SoupSession*, SoupMessage* message, gpointer data) {
  auto* load = static_cast<TemplateLoad*>(data);
  FixedLayoutReader* reader = load->reader;
  if (!SOUP_STATUS_IS_SUCCESSFUL(message->status_code) || !message->response_body->data) {
    foliolens_message(MSG_ERROR, __func__, "template page not loaded: %u", message->status_code);
    releaseTemplateLoad(load);
    return;
  }
  load->markup.assign(message->response_body->data,
                      static_cast<size_t>(message->response_body->length));
  webkit_web_view_load_string(reader->webView(), load->markup.c_str(), load->markup.size(),
                              "text/html", "UTF-8", reader->templateAddress());
  load->scripts = scriptSources(load->markup, reader->resourceBaseAddress());
  fetchNextScript(load);
}

void loadTemplateAddress(FixedLayoutReader* reader) {
  auto* load = new TemplateLoad{reader, soup_session_new(), {}, {}, 0};
  SoupMessage* message = soup_message_new("GET", reader->templateAddress());
  if (!message) {
    g_object_unref(load->session);
    delete load;
    return;
  }
  soup_session_queue_message(load->session, message, templateArrived, load);
}

// Installs "jsCallBack_FrameInfo" in the main frame (and the frames below).
void registerJavaScriptFuncs(WebKitWebView* view) {
  WebCore::Frame* frame = webkit_web_view_get_main_frame(view);
  if (!frame || !frame->script()) return;
  frame->script()->registerNativeFunction(
      "jsCallBack_FrameInfo",
      [](const std::vector<WebCore::String>& args) -> std::optional<WebCore::String> {
        if (args.size() != 2) {
          foliolens_message(MSG_ERROR, "jsCallBack_FrameInfo", "JS Callback Error\n");
          return std::nullopt;
        }
        const std::string page = WebCore::toUTF8(args[0]);
        const std::string frameId = WebCore::toUTF8(args[1]).substr(0, 31);
        const double number = g_ascii_strtod(page.c_str(), nullptr);
        const int skeleton =
            number > -2147483648.0 && number < 2147483648.0 ? static_cast<int>(number) : -1;
        foliolens_message(MSG_DEBUG, "jsCallBack_FrameInfo", "page loaded is %d and frame ID is %s",
                          skeleton, frameId.c_str());
        if (s_fixedReader) s_fixedReader->onFrameInfo(skeleton, frameId.c_str());
        return std::nullopt;
      });
}

}  // namespace

void fixedReader_before_request_resource(WebKitWebView*, gpointer, gpointer,
                                         WebKitNetworkRequest* request, gpointer, gpointer data) {
  auto* reader = static_cast<FixedLayoutReader*>(data);
  const char* uri = webkit_network_request_get_uri(request);
  if (!uri || std::strcmp(uri, "about:blank") == 0 || !reader) return;
  // The server's own addresses only: scheme, host and port of its base.
  SoupURI* own = soup_uri_new(reader->resourceBaseAddress());
  SoupURI* asked = soup_uri_new(uri);
  const bool ownAddress = own && asked && asked->scheme == own->scheme &&
                          g_strcmp0(asked->host, own->host) == 0 && asked->port == own->port &&
                          !std::strstr(asked->path ? asked->path : "", "/../");
  if (own) soup_uri_free(own);
  if (asked) soup_uri_free(asked);
  if (ownAddress) return;
  foliolens_message(MSG_DEBUG, __func__, "External resource uri[%s], setting to [%s]", uri,
                    "about:blank");
  webkit_network_request_set_uri(request, "about:blank");
}

void FixedLayoutReader::startup() {
  foliolens_message(MSG_DEBUG, __func__, "Fixed layout reader on port %d", m_httpd);
  s_fixedReader = this;
  fixedWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GdkScreen* screen = gdk_screen_get_default();
  const double dpi = screen ? gdk_screen_get_resolution(screen) : 96;
  foliolens_message(MSG_INFO, __func__, "Screen DPI is(%d DPI)", static_cast<int>(dpi));
  const int m =
      screen ? std::max(gdk_screen_get_width(screen), gdk_screen_get_height(screen)) : 800;
  gtk_window_set_default_size(GTK_WINDOW(fixedWindow), m, m);
  g_signal_connect(fixedWindow, "destroy", G_CALLBACK(destroy_cb), nullptr);
  webkit_set_image_decoder_grayscale_mode(1);
  gtk_container_add(GTK_CONTAINER(fixedWindow), GTK_WIDGET(m_webView));
  g_signal_connect(m_webView, "expose-event", G_CALLBACK(before_draw_cb), nullptr);
  g_signal_connect(m_webView, "client-event", G_CALLBACK(FixedLayoutReader::client_event_cb), this);
  g_signal_connect(m_webView, "resource-request-starting",
                   G_CALLBACK(fixedReader_before_request_resource), this);
  g_signal_connect(m_webView, "web-resource-count-decrease",
                   G_CALLBACK(notify_resouce_count_decrease_cb), this);
  gtk_widget_show_all(fixedWindow);
  folioLensHttpd_setHandler("/fixed", fixedHandlerFunc, this);
  m_started = true;
  m_templateLoaded = 0;
  loadTemplateAddress(this);
}

void FixedLayoutReader::templateLoaded() {
  foliolens_message(MSG_INFO, "load_status_cb", "LOAD FINISHED");
  registerJavaScriptFuncs(m_webView);
  m_templateLoaded = 1;
}

gboolean FixedLayoutReader::client_event_cb(GtkWidget*, GdkEventClient*, gpointer) {
  foliolens_message(MSG_INFO, __func__, "Terminate when close book");
  if (gtk_main_level() > 0) gtk_main_quit();
  return TRUE;
}

void FixedLayoutReader::onFrameInfo(int page, const char* frameId) {
  if (m_pageInfo.size() < 2) return;
  PAGE_INFO* record = nullptr;
  for (PAGE_INFO* info : m_pageInfo) {
    if (info->skeleton == page) {
      record = info;
      break;
    }
  }
  if (!record) return;
  if (record->status == 2 || record->status == 3) return;
  record->status = 1;
  g_strlcpy(record->frameId, frameId, sizeof record->frameId);
  if (m_hasPanels) {
    for (PAGE_INFO* info : m_pageInfo) {
      if (info->status != 1 || m_panels.count(info->skeleton)) continue;
      loadActiveRegions(templateFrame(info->frameId), m_panels[info->skeleton], m_languageOptions);
    }
  }
  const int activeIdx = getActivePageIdx();
  PAGE_INFO* active = m_pageInfo[activeIdx];
  PAGE_INFO* other = m_pageInfo[(activeIdx + 1) % 2];
  foliolens_message(MSG_INFO, __func__,
                    "base page is %d and status is %d, paired page is %d and status is %d",
                    active->skeleton, active->status, other->skeleton, other->status);
  const bool two = isActualTwoPageView(*this);
  if (!two && other->status == 1 && other->skeleton != active->skeleton + 1) preloadNextPage();
  bool shown = false;
  if (!two && active->status == 1) {
    active->status = 2;
    shown = true;
  } else if (isLandscape(*this) && active->status == 1 && other->status == 1) {
    active->status = other->status = 2;
    shown = true;
  }
  if (!shown) return;
  if (m_panelState != 0)
    showPanelOnLoad();
  else
    gotoStandardView();
  g_timeout_add_full(200, 10, FixedLayoutReader::finishResponse, this, nullptr);
}

bool FixedLayoutReader::resourceLoaded() {
  if (m_pageInfo.size() < 2) return false;
  auto loading = [this](const PAGE_INFO* info) {
    WebCore::Frame* frame = templateFrame(info->frameId);
    return frame && webkit_web_frame_is_loading(frame);
  };
  const int activeIdx = getActivePageIdx();
  if (!isActualTwoPageView(*this)) return !loading(m_pageInfo[activeIdx]);
  return !loading(m_pageInfo[0]) && !loading(m_pageInfo[1]);
}

gboolean FixedLayoutReader::finishResponse(gpointer data) {
  auto* reader = static_cast<FixedLayoutReader*>(data);
  if (!reader->resourceLoaded()) return TRUE;
  if (reader->m_sendResponse) reader->m_sendResponse(*reader);
  return FALSE;
}

void FixedLayoutReader::preloadNextPage() {
  if (m_pageInfo.size() < 2) return;
  const int n = m_pageInfo[getActivePageIdx()]->skeleton + 1;
  if (!m_skeletons.count(n)) return;
  std::string property;
  getPageProperty(n, property);
  char script[512];
  if (!fixedScript_format(script, sizeof script, "bgLoad(%d, '%s');", n,
                          fixedScript_escape(property.c_str()).c_str()))
    return;
  int started = 1;
  if (templateInt(script, started) && started == 0)
    foliolens_message(MSG_INFO, __func__, "BG LOAD INVOKED TO LOAD NEXT PAGE %d", n);
}

gboolean FixedLayoutReader::bgLoadMoreFrames(gpointer data) {
  auto* reader = static_cast<FixedLayoutReader*>(data);
  WebCore::Frame* main = webkit_web_view_get_main_frame(reader->m_webView);
  // Also while a load turns the main loop inside a running script.
  if (gtk_events_pending() || !reader->m_bookOpen || (main && webkit_web_frame_is_loading(main)))
    return TRUE;
  if (reader->m_pageInfo.size() < 2) return FALSE;
  const PAGE_INFO* other = reader->m_pageInfo[(reader->getActivePageIdx() + 1) % 2];
  int result = 1;
  if (reader->m_skeletons.count(other->skeleton)) {
    char script[512];
    if (fixedScript_format(script, sizeof script, "bgLoad(%d, '%s');", other->skeleton,
                           fixedScript_escape(other->property).c_str()))
      reader->templateInt(script, result);
  }
  if (result == 0)
    foliolens_message(MSG_INFO, __func__, "BG LOAD INVOKED TO LOAD PAIRED PAGE %d",
                      other->skeleton);
  else
    reader->preloadNextPage();
  return FALSE;
}

void FixedLayoutReader::addSkeletonImagesToPreDecodeList(int skeleton) {
  auto found = m_pageData.find(skeleton);
  if (found == m_pageData.end()) return;
  for (const std::string& image : found->second.images)
    preDecodeImage_appendImageWithId(image.c_str());
}

void FixedLayoutReader::preDecodeNeighbours() {
  if (m_busy || !m_templateLoaded || m_pageInfo.size() < 2) return;
  // The loading checks come before the script: the signal may arrive while
  // a frame's load turns the main loop inside a running script, which no
  // other script may enter.
  WebCore::Frame* main = webkit_web_view_get_main_frame(m_webView);
  if (main && webkit_web_frame_is_loading(main)) return;
  for (int i = 1; i <= 4; ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "frameQuen51-%d", i);
    WebCore::Frame* frame = templateFrame(id);
    if (frame && webkit_web_frame_is_loading(frame)) return;
  }
  int allLoaded = 0;
  if (!templateInt("hasAllFramesLoaded();", allLoaded) || allLoaded == 0) return;
  const int a = m_pageInfo[getActivePageIdx()]->skeleton;
  const bool two = isActualTwoPageView(*this);
  const int last = s_lastPreDecodedSkeleton;
  const bool forward = last < a && ((!two && a - 1 == last) || (two && a - 2 <= last));
  s_lastPreDecodedSkeleton = a;
  preDecodeImage_clearImages();
  const int before[2] = {a - 1, a - 2}, after[2] = {a + 1, a + 2};
  const int* first = forward ? before : after;
  const int* second = forward ? after : before;
  addSkeletonImagesToPreDecodeList(first[0]);
  if (two) addSkeletonImagesToPreDecodeList(first[1]);
  addSkeletonImagesToPreDecodeList(second[0]);
  if (two) addSkeletonImagesToPreDecodeList(second[1]);
  preDecodeImage_start();
}
