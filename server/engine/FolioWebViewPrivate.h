// The instance data of the server's web view, shared by its sources
// (FolioWebView.cpp, FolioResourceRoad.cpp, FolioEngineServices.cpp).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/RefPtr.h"
#include "server/engine/FolioWebView.h"

struct WebKitWebSettings {
  std::string defaultFontFamily = "sans-serif";
  int defaultFontSize = 16;
  int defaultMonospaceFontSize = 13;
  bool enableScripts = true;
  bool enablePlugins = false;
  bool enableDeveloperExtras = false;
  bool enablePageCache = true;
  FolioWebView* view = nullptr;  // the view whose engine settings follow these
};

struct WebKitNetworkRequest {
  std::string uri;
};

class FolioFrameLoaderClient;
class FolioChromeClient;

struct FolioWebViewPrivate {
  WebKitWebSettings settings;
  std::unique_ptr<FolioFrameLoaderClient> loaderClient;
  std::unique_ptr<WebCore::Page> page;
  WebCore::Frame* frame = nullptr;  // held by the page
  int loadsInFlight = 0;
  float zoom = 1;
  WebKitLoadStatus loadStatus = WEBKIT_LOAD_FINISHED;
  bool consoleRegistered = false;  // the console's host function is in the frame
  // Flags of the current document and of the one before it; each key holds
  // its document alive so that no other document can take its address.
  std::map<WebCore::Document*,
           std::pair<WebCore::RefPtr<WebCore::Document>, std::map<std::string, intptr_t>>>
      documentData;
};

struct _FolioWebView {
  GtkDrawingArea parent;
  FolioWebViewPrivate* priv;
};

struct _FolioWebViewClass {
  GtkDrawingAreaClass parentClass;
};

// Signal ids, in the order the class registers them.
enum FolioWebViewSignal {
  kPostLayoutComplete,
  kResourceCountDecrease,
  kResourceRequestStarting,
  kConsoleMessage,
  kFolioSignalCount
};
extern guint folio_web_view_signals[kFolioSignalCount];

// Applies the view settings to the engine's page settings.
void folio_web_view_apply_settings(FolioWebView* view);
// The "load-status" property and the "console-message" signal of the
// class; a status change notifies "load-status".
void folio_web_view_install_status(GObjectClass* objectClass);
void folio_web_view_set_load_status(FolioWebView* view, WebKitLoadStatus status);
// Gives the main frame's scripts their console before a script runs.
namespace WebCore {
class ScriptController;
}
void folio_web_view_prepare_console(FolioWebView* view, WebCore::ScriptController* controller);
// Installs the engine's load hook, which serves the sub-resources of the
// views (each load is announced on the view whose work started it).
void folio_resource_road_install(FolioWebView* view);
void folio_resource_road_uninstall(FolioWebView* view);
// The view whose engine work is running (a load, a script, a paint): its
// sub-resource loads are announced on it, not on another view. Scopes
// nest; the previous view is restored at the end of each.
class FolioActiveViewScope {
 public:
  explicit FolioActiveViewScope(FolioWebView* view);
  ~FolioActiveViewScope();
  FolioActiveViewScope(const FolioActiveViewScope&) = delete;
  FolioActiveViewScope& operator=(const FolioActiveViewScope&) = delete;

 private:
  FolioWebView* previous_;
};
// Sub-resource fetches not yet answered.
int folio_resource_loads_in_flight();
