// The viewer's window, options, page and readiness. Painting lives in
// FolioLensViewPaint.cpp, the gestures in FolioLensViewGestures.cpp.
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/webengine/Frame.h"
#include "platform/webengine/ScriptController.h"
#include "server/settings/FolioLensSettings.h"
#include "server/viewer/FolioLensViewInfo.h"

namespace {

VIEW_INFO gInfo;
// Process-wide: kept from one viewer to the next.
FolioWebView* gWebView = nullptr;
GtkWidget* gHiddenWindow = nullptr;
bool gFirstRun = true;
bool gDebug = false;
GTimer* gTimer = nullptr;
GMainLoop* gNestedLoop = nullptr;

// The viewer's application id for the window manager.
constexpr const char* kViewerAppId = "org.foliolens.server.viewer";

#define VIEW_ERROR(fmt, ...) \
  g_print("\33[31m[%.3f] %28s(): " fmt "\33[0m\n", folioViewElapsed(), __func__, ##__VA_ARGS__)
#define VIEW_DEBUG(fmt, ...)                                                                 \
  do {                                                                                       \
    if (gDebug) g_print("[%.3f] %28s(): " fmt, folioViewElapsed(), __func__, ##__VA_ARGS__); \
  } while (0)

// The body of an HTTP GET of uri: a 2xx status with a non-empty body.
std::string fetchUri(const char* uri) {
  SoupSession* session =
      soup_session_new_with_options(SOUP_SESSION_TIMEOUT, 5, SOUP_SESSION_IDLE_TIMEOUT, 5, nullptr);
  SoupMessage* message = soup_message_new("GET", uri);
  std::string body;
  if (message) {
    const guint status = soup_session_send_message(session, message);
    if (SOUP_STATUS_IS_SUCCESSFUL(status) && message->response_body &&
        message->response_body->length > 0)
      body.assign(message->response_body->data, message->response_body->length);
    g_object_unref(message);
  }
  g_object_unref(session);
  return body;
}

bool isRegularFile(const char* path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The data-address subtype of a picture file: its extension, lower-cased,
// "jpeg" as "jpg"; "jpg" when there is none.
std::string imageSubtype(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* dot = std::strrchr(slash ? slash : path, '.');
  if (!dot || !dot[1]) return "jpg";
  gchar* lower = g_ascii_strdown(dot + 1, -1);
  std::string subtype = lower;
  g_free(lower);
  if (subtype == "svg") return "svg+xml";
  return subtype;
}

// The content markup of kind type; empty for none. isImage tells whether
// it is picture content.
std::string buildContent(const char* content, const char* type, bool& isImage) {
  isImage = false;
  if (std::strcmp(type, "uri") == 0) return fetchUri(content);
  if (std::strcmp(type, "string") == 0) {
    isImage = std::strncmp(content, "<img ", 5) == 0;
    return content;
  }
  if (std::strcmp(type, "frame") == 0) {
    if (!*content) return {};
    gchar* text = g_strdup_printf(
        "<iframe id=\"folioLensViewer_contentFrame\" src=\"%s\" style=\"border: none; width: "
        "%dpx; height: %dpx;\" scrolling=\"no\"></iframe>",
        content, gInfo.screenWidth, gInfo.screenHeight);
    std::string markup = text;
    g_free(text);
    return markup;
  }
  if (std::strcmp(type, "image") == 0) {
    gchar* bytes = nullptr;
    gsize length = 0;
    if (!isRegularFile(content) || !g_file_get_contents(content, &bytes, &length, nullptr))
      return {};
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes), length);
    gchar* text = g_strdup_printf("<img src=\"data:image/%s;base64,%s\" />",
                                  imageSubtype(content).c_str(), base64);
    std::string markup = text;
    g_free(text);
    g_free(base64);
    g_free(bytes);
    isImage = true;
    return markup;
  }
  return {};
}

// The "viewer" group of the debug key file, when it loads.
void readKeyFile() {
  GKeyFile* file = g_key_file_new();
  if (g_key_file_load_from_file(file, folioLensSettings().debugKeyFile.c_str(), G_KEY_FILE_NONE,
                                nullptr)) {
    FOLIOLENS_VIEWER_OPT& o = gInfo.options;
    auto flag = [&](const char* key) {
      return g_key_file_get_boolean(file, "viewer", key, nullptr) ? 1 : 0;
    };
    o.debug = flag("debug");
    o.safeDraw = flag("safe_draw");
    o.slowScale = flag("slow_scale");
    o.fastDither = flag("fast_dither");
    o.equalizeImage = flag("equalize_image");
    if (g_key_file_has_key(file, "viewer", "smart_flash", nullptr))
      o.smartFlash = flag("smart_flash");
    GError* error = nullptr;
    int value = g_key_file_get_integer(file, "viewer", "smart_flash_tick", &error);
    if (!error) gInfo.smartFlashTick = value;
    g_clear_error(&error);
    value = g_key_file_get_integer(file, "viewer", "smart_flash_tick_count", &error);
    if (!error) gInfo.smartFlashTickCount = value;
    g_clear_error(&error);
    for (auto [key, target] : {std::pair{"top_left_exe", gInfo.topLeftExe},
                               std::pair{"top_right_exe", gInfo.topRightExe}}) {
      if (gchar* text = g_key_file_get_string(file, "viewer", key, nullptr)) {
        g_strlcpy(target, text, 256);
        g_free(text);
      }
    }
  }
  g_key_file_free(file);
  gDebug = gInfo.options.debug != 0;
}

bool registerWithWindowManager() {
  TesselkitName* name = tesselkit_new_application_name();
  if (!name) return false;
  const bool ok =
      tesselkit_add_id(name, kViewerAppId) == 0 && tesselkit_add_whole_screen_app(name, 1) == 0 &&
      tesselkit_add_orientation(name, gInfo.screenWidth > gInfo.screenHeight ? 12 : 3) == 0 &&
      tesselkit_add_flash_on_hide(name, 3) == 0;
  if (!ok) {
    tesselkit_free_name(name);
    return false;
  }
  gInfo.wmName = name;
  return true;
}

std::string escapeAttribute(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '"')
      out += "&quot;";
    else if (*p == '&')
      out += "&amp;";
    else if (*p == '<')
      out += "&lt;";
    else
      out += *p;
  }
  return out;
}

void installCallbacks() {
  WebCore::Frame* frame = webkit_web_view_get_main_frame(gWebView);
  WebCore::ScriptController* script = frame ? frame->script() : nullptr;
  if (!script) return;
  script->registerNativeFunction(
      "jsCallBack_PositionInfo",
      [](const std::vector<WebCore::String>& args) -> std::optional<WebCore::String> {
        if (args.size() != 7) {
          g_print("\33[31m[%.3f] %28s(): JS Callback Error\33[0m\n", folioViewElapsed(),
                  "jsCallBack_PositionInfo");
          return std::nullopt;
        }
        if (gDebug) {
          std::string text;
          for (const auto& arg : args) text += " " + WebCore::toUTF8(arg);
          g_print("[%.3f] %28s():%s\n", folioViewElapsed(), "jsCallBack_PositionInfo",
                  text.c_str());
        }
        return std::nullopt;
      });
  script->registerNativeFunction(
      "jsCallBack_Exit", [](const std::vector<WebCore::String>&) -> std::optional<WebCore::String> {
        folioViewCallClose();
        return std::nullopt;
      });
}

// The page is ready once the web view finished loading it: its script
// functions are defined, the callbacks installed and the content fitted.
void webViewLoadStatus(GObject*, GParamSpec*, gpointer) {
  if (!gInfo.open || webkit_web_view_get_load_status(gWebView) != WEBKIT_LOAD_FINISHED) return;
  gInfo.pageLoaded = true;
  // The engine leaves a document's own script elements alone: the page's
  // functions are defined by running its script in the global scope.
  webkit_web_view_execute_script(
      gWebView, "(0, eval)(document.getElementById('folioLensViewScript').textContent);");
  installCallbacks();
  webkit_web_view_execute_script(gWebView, folioview::formatFitCall(gInfo.minFitZoom).c_str());
  if (gInfo.webViewSizeReady) folioViewRedraw();
}

gboolean webViewConsoleMessage(WebKitWebView*, const gchar* message, gint, const gchar*, gpointer) {
  g_print("[%.3f] %28s(): %s\n", folioViewElapsed(), __func__, message ? message : "");
  return TRUE;
}

void hiddenSizeAllocate(GtkWidget*, GtkAllocation* allocation, gpointer) {
  if (!gInfo.open || gInfo.webViewSizeReady) return;
  if (allocation->width == gInfo.screenWidth && allocation->height == gInfo.screenHeight) {
    gInfo.webViewSizeReady = true;
    folioViewRedraw();
  }
}

void mainSizeAllocate(GtkWidget*, GtkAllocation* allocation, gpointer) {
  if (gInfo.mainWindowSizeReady) return;
  if (allocation->width == gInfo.screenWidth && allocation->height == gInfo.screenHeight) {
    gInfo.mainWindowSizeReady = true;
    folioViewRedraw();
  }
}

void resourceRequest(WebKitWebView*, WebKitWebFrame*, gpointer resource,
                     WebKitNetworkRequest* request, gpointer, gpointer) {
  VIEW_DEBUG("RESOURCE REQUEST %p: (%s)\n", resource, webkit_network_request_get_uri(request));
}

gboolean webViewExpose(GtkWidget*, GdkEventExpose* event, gpointer) {
  VIEW_DEBUG("WEB VIEW UPDATE [%d,%d %dx%d]\n", event->area.x, event->area.y, event->area.width,
             event->area.height);
  return FALSE;
}

void createWindows() {
  gInfo.mainWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_app_paintable(gInfo.mainWindow, TRUE);
  gtk_widget_set_double_buffered(gInfo.mainWindow, FALSE);
  gtk_window_set_default_size(GTK_WINDOW(gInfo.mainWindow), gInfo.screenWidth, gInfo.screenHeight);
  gtk_widget_add_events(gInfo.mainWindow, GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK |
                                              GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                              GDK_SCROLL_MASK | GDK_FOCUS_CHANGE_MASK);
  if (!gHiddenWindow) {
    gHiddenWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_keep_below(GTK_WINDOW(gHiddenWindow), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(gHiddenWindow), gInfo.screenWidth, gInfo.screenHeight);
    gtk_widget_set_events(gHiddenWindow, 0);
  }
  if (!gWebView) {
    gWebView = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(gHiddenWindow), GTK_WIDGET(gWebView));
  }
}

void connectSignals() {
  GtkWidget* w = gInfo.mainWindow;
  g_signal_connect(w, "button-press-event", G_CALLBACK(folioViewButtonPress), nullptr);
  g_signal_connect(w, "button-release-event", G_CALLBACK(folioViewButtonRelease), nullptr);
  g_signal_connect(w, "motion-notify-event", G_CALLBACK(folioViewMotion), nullptr);
  g_signal_connect(w, "scroll-event", G_CALLBACK(folioViewScroll), nullptr);
  g_signal_connect(w, "focus-out-event", G_CALLBACK(folioViewFocusOut), nullptr);
  g_signal_connect(w, "size-allocate", G_CALLBACK(mainSizeAllocate), nullptr);
  g_signal_connect_after(w, "expose-event", G_CALLBACK(folioViewExpose), nullptr);
  if (!gFirstRun) return;
  g_signal_connect(gWebView, "notify::load-status", G_CALLBACK(webViewLoadStatus), nullptr);
  g_signal_connect(gWebView, "console-message", G_CALLBACK(webViewConsoleMessage), nullptr);
  g_signal_connect(gWebView, "resource-request-starting", G_CALLBACK(resourceRequest), nullptr);
  g_signal_connect(gWebView, "expose-event", G_CALLBACK(webViewExpose), nullptr);
  WebKitWebSettings* settings = webkit_web_view_get_settings(gWebView);
  webkit_web_settings_set_int(settings, "default-font-size", 24);
  webkit_web_settings_set_int(settings, "default-monospace-font-size", 20);
  webkit_web_settings_set_bool(settings, "enable-developer-extras", false);
  g_signal_connect(gHiddenWindow, "size-allocate", G_CALLBACK(hiddenSizeAllocate), nullptr);
  gtk_window_fullscreen(GTK_WINDOW(gHiddenWindow));
}

void destroyProcessViews() {
  if (gHiddenWindow) gtk_widget_destroy(gHiddenWindow);
  gHiddenWindow = nullptr;
  gWebView = nullptr;
  gFirstRun = true;
}

}  // namespace

VIEW_INFO& folioViewInfo() {
  return gInfo;
}

double folioViewElapsed() {
  return gTimer ? g_timer_elapsed(gTimer, nullptr) : 0.0;
}

int64_t folioViewNowMs() {
  return g_get_monotonic_time() / 1000;
}

bool folioViewDebug() {
  return gDebug;
}

std::optional<int64_t> folioViewRunIntScript(const char* script) {
  char* result = webkit_web_view_execute_script_return_str(gInfo.webView, script);
  if (!result) return std::nullopt;
  char* end = nullptr;
  const double value = g_ascii_strtod(result, &end);
  const bool ok = end != result && *end == '\0';
  g_free(result);
  if (!ok) return std::nullopt;
  return static_cast<int64_t>(value);
}

void folioViewRedraw() {
  if (gInfo.mainWindow) gtk_widget_queue_draw(gInfo.mainWindow);
}

void folioViewCallClose() {
  FolioLensViewCloseCallback callback = gInfo.options.closeCallback;
  gInfo.options.closeCallback = nullptr;
  if (callback) callback();
}

void folioViewUpdateTitle() {
  if (!gInfo.mainWindow || !gInfo.wmName) return;
  if (char* title = tesselkit_to_string(gInfo.wmName)) {
    gtk_window_set_title(GTK_WINDOW(gInfo.mainWindow), title);
    g_free(title);
  }
}

VIEW_INFO* folioLensViewOpen(const char* content, const char* type,
                             const FOLIOLENS_VIEWER_OPT* options) {
  if (gInfo.open) {
    g_print("Only one viewer can be opened\n");
    return nullptr;
  }
  if (!content || !type) {
    g_print("Both inputContent and type needs to be valid.\n");
    return nullptr;
  }
  gInfo.~VIEW_INFO();
  new (&gInfo) VIEW_INFO();
  if (options) gInfo.options = *options;
  gInfo.options.baseUri = nullptr;
  readKeyFile();

  GdkScreen* screen = gdk_screen_get_default();
  gInfo.screenWidth = gdk_screen_get_width(screen);
  gInfo.screenHeight = gdk_screen_get_height(screen);
  if (!gFirstRun && gHiddenWindow) {
    GtkAllocation& a = gHiddenWindow->allocation;
    if (a.width != gInfo.screenWidth || a.height != gInfo.screenHeight) destroyProcessViews();
  }

  bool isImage = false;
  const std::string markup = buildContent(content, type, isImage);
  if (markup.empty()) {
    g_print("Failed to obtain content or content is empty. (URL: %s)\n", content);
    return nullptr;
  }

  if (!gTimer) gTimer = g_timer_new();
  g_timer_start(gTimer);
  const bool reused = !gFirstRun;
  createWindows();
  if (!registerWithWindowManager()) VIEW_ERROR("Can't register with Window Manager");
  const double dpi = gdk_screen_get_resolution(screen);
  gInfo.dpi = dpi < 0 ? 166 : dpi;
  gInfo.webView = gWebView;
  gInfo.hiddenWindow = gHiddenWindow;
  gInfo.minFitZoom = isImage ? 0 : 7.0 / 24.0;
  gInfo.flashRequested = true;
  if (reused) gInfo.webViewSizeReady = true;
  connectSignals();

  gtk_window_fullscreen(GTK_WINDOW(gInfo.mainWindow));
  folioViewUpdateTitle();
  // Open before showing (showing a window allocates it at once) and shown
  // before loading: the load ends inside the call, and the page is fitted
  // when it finishes, in a web view of the screen's size.
  gInfo.open = true;
  gtk_widget_show_all(gHiddenWindow);
  gtk_widget_show_all(gInfo.mainWindow);
  const std::string style =
      escapeAttribute(options && options->extraStyle ? options->extraStyle : "");
  gchar* page = g_strdup_printf(htmlTemplate, style.c_str(), gInfo.screenWidth, gInfo.screenHeight,
                                markup.c_str());
  webkit_web_view_load_string(gWebView, page, std::strlen(page), "text/html", "UTF-8",
                              options && options->baseUri ? options->baseUri : "about:blank");
  g_free(page);
  gFirstRun = false;
  if (gInfo.options.runMainLoop) {
    gNestedLoop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(gNestedLoop);
    g_main_loop_unref(gNestedLoop);
    gNestedLoop = nullptr;
  }
  return &gInfo;
}

void folioLensViewClose(VIEW_INFO* handle) {
  if (handle != &gInfo || !gInfo.open) {
    g_print("Invalid viewer parameter\n");
    return;
  }
  folioViewStopCountdown();
  // Closed first: the blank page's load is no viewer's page.
  gInfo.open = false;
  gtk_widget_destroy(gInfo.mainWindow);
  gInfo.mainWindow = nullptr;
  static const char kBlank[] = "";
  webkit_web_view_load_string(gWebView, kBlank, 0, "text/html", "UTF-8", "about:blank");
  tesselkit_free_name(gInfo.wmName);
  gInfo.wmName = nullptr;
  gInfo.grey.reset();
  gInfo.greyWidth = gInfo.greyHeight = 0;
  if (gNestedLoop) g_main_loop_quit(gNestedLoop);
}
