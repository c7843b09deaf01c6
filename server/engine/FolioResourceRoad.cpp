// The road of a sub-resource load of the server's web view: "brevel:"
// names go under the resource base URI, "resource-request-starting" may
// rewrite the URI, and what is left is fetched from the server itself with
// libsoup's asynchronous client while the main loop turns (the server's
// handler runs in those iterations). Only URIs under the resource base URI
// are fetched; data: addresses are decoded in place; anything else fails
// the load.
#include <libsoup/soup.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/webengine/ResourceHandle.h"
#include "server/engine/FolioWebViewPrivate.h"

using namespace WebCore;

namespace {

// A load waits at most this long for the server's answer.
constexpr guint kFetchTimeoutMs = 15000;

// The live views, oldest first.
std::vector<FolioWebView*> g_views;
SoupSession* g_session = nullptr;
int g_inFlight = 0;
FolioWebView* g_activeView = nullptr;

// The view a load belongs to: the one whose engine work is running, else
// the first one made (the reader's own, whose DOM the fragment window
// changes without a view at hand).
FolioWebView* loadingView() {
  if (g_activeView && std::find(g_views.begin(), g_views.end(), g_activeView) != g_views.end())
    return g_activeView;
  return g_views.empty() ? nullptr : g_views.front();
}

struct Fetch {
  bool done = false;
  guint status = 0;
  std::string body;
  std::string mimeType;
};

void fetched(SoupSession*, SoupMessage* message, gpointer data) {
  auto* fetch = static_cast<Fetch*>(data);
  fetch->status = message->status_code;
  if (message->response_body && message->response_body->data)
    fetch->body.assign(message->response_body->data,
                       static_cast<size_t>(message->response_body->length));
  if (const char* type = soup_message_headers_get_content_type(message->response_headers, nullptr))
    fetch->mimeType = type;
  fetch->done = true;
}

struct Timeout {
  SoupSession* session;
  SoupMessage* message;
  bool fired = false;
};

gboolean fetchTimedOut(gpointer data) {
  auto* timeout = static_cast<Timeout*>(data);
  timeout->fired = true;
  soup_session_cancel_message(timeout->session, timeout->message, SOUP_STATUS_CANCELLED);
  return G_SOURCE_REMOVE;
}

// GETs uri from the server on the main loop; false when no answer came.
bool fetchFromServer(const std::string& uri, Fetch& fetch) {
  if (!g_session) g_session = soup_session_new_with_options(SOUP_SESSION_TIMEOUT, 30, nullptr);
  SoupMessage* message = soup_message_new("GET", uri.c_str());
  if (!message) return false;
  Timeout timeout{g_session, message};
  g_object_ref(message);
  soup_session_queue_message(g_session, message, fetched, &fetch);
  const guint timer = g_timeout_add(kFetchTimeoutMs, fetchTimedOut, &timeout);
  ++g_inFlight;
  while (!fetch.done) g_main_context_iteration(nullptr, TRUE);
  --g_inFlight;
  if (!timeout.fired) g_source_remove(timer);
  g_object_unref(message);
  return SOUP_STATUS_IS_SUCCESSFUL(fetch.status);
}

// A data: address decoded in place ("data:TYPE[;base64],DATA"): nothing
// is fetched. False when it is not well formed.
bool decodeDataUri(const std::string& uri, Fetch& fetch) {
  const size_t comma = uri.find(',');
  if (uri.compare(0, 5, "data:") != 0 || comma == std::string::npos) return false;
  std::string header = uri.substr(5, comma - 5);
  const bool base64 = header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0;
  if (base64) header.resize(header.size() - 7);
  fetch.mimeType = header.substr(0, header.find(';'));
  gchar* text = g_uri_unescape_string(uri.c_str() + comma + 1, nullptr);
  if (!text) return false;
  if (base64) {
    gsize length = 0;
    guchar* bytes = g_base64_decode(text, &length);
    fetch.body.assign(reinterpret_cast<const char*>(bytes), length);
    g_free(bytes);
  } else {
    fetch.body = text;
  }
  g_free(text);
  fetch.status = SOUP_STATUS_OK;
  fetch.done = true;
  return true;
}

gboolean announceLoadEnd(gpointer data) {
  auto* view = static_cast<FolioWebView*>(data);
  if (std::find(g_views.begin(), g_views.end(), view) == g_views.end()) return G_SOURCE_REMOVE;
  g_signal_emit(view, folio_web_view_signals[kResourceCountDecrease], 0);
  gtk_widget_queue_draw(GTK_WIDGET(view));
  return G_SOURCE_REMOVE;
}

bool serveLoad(ResourceHandle* handle) {
  ResourceHandleClient* client = handle->client();
  FolioWebView* view = loadingView();
  if (!client || !view) return false;
  const std::string original = handle->firstRequest().url().string();
  WebKitNetworkRequest request;
  request.uri = handle->firstRequest().url().protocolIs("brevel")
                    ? webkit_brevel_resource_uri(original.c_str())
                    : original;
  g_signal_emit(view, folio_web_view_signals[kResourceRequestStarting], 0, view->priv->frame,
                nullptr, &request, nullptr);
  Fetch fetch;
  std::string uri;
  const bool allowed = webkit_uri_is_brevel_resource(request.uri.c_str(), &uri);
  const bool ok = handle->firstRequest().url().protocolIs("data")
                      ? decodeDataUri(original, fetch)
                      : allowed && fetchFromServer(uri, fetch);
  if (ok) {
    ResourceResponse response;
    response.setURL(KURL(original));
    if (!fetch.mimeType.empty()) response.setMimeType(fetch.mimeType);
    client->didReceiveResponse(handle, response);
    if (!fetch.body.empty())
      client->didReceiveData(handle, fetch.body.data(), static_cast<int>(fetch.body.size()), 0);
    client->didFinishLoading(handle, 0);
  } else {
    client->didFail(handle, ResourceError("foliolens", static_cast<int>(fetch.status), original,
                                          allowed ? "Resource not available" : "Not fetched"));
  }
  // The view may have gone while the main loop turned. The end of the load
  // is announced on a later turn of the main loop, as a network load
  // would: the load may be running inside the engine's own style or
  // layout work, which the signal's handlers must not re-enter.
  if (std::find(g_views.begin(), g_views.end(), view) != g_views.end())
    g_idle_add_full(G_PRIORITY_DEFAULT, announceLoadEnd, view, nullptr);
  return ok;
}

}  // namespace

FolioActiveViewScope::FolioActiveViewScope(FolioWebView* view) : previous_(g_activeView) {
  g_activeView = view;
}

FolioActiveViewScope::~FolioActiveViewScope() {
  g_activeView = previous_;
}

void folio_resource_road_install(FolioWebView* view) {
  g_views.push_back(view);
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(serveLoad);
}

void folio_resource_road_uninstall(FolioWebView* view) {
  g_views.erase(std::remove(g_views.begin(), g_views.end(), view), g_views.end());
  if (g_views.empty()) ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
}

int folio_resource_loads_in_flight() {
  return g_inFlight;
}
