#include "server/httpd/FolioLensHttpd.h"

#include <cstdio>
#include <cstring>

#include "server/engine/FolioWebView.h"
#include "server/messages/FolioLensMessage.h"
#include "server/messages/HistoryFile.h"
#include "server/settings/FolioLensSettings.h"

using Tavo8SDK::IBookMetadata;
using Tavo8SDK::IContentProvider;
using Tavo8SDK::ManagedPtr;

namespace {

struct PathEntry {
  const char* path;  // null: every path no other entry names
  SoupServerCallback handler;
  gpointer data;
};

// The paths in the order they are registered; libsoup picks the longest
// matching prefix.
PathEntry g_paths[] = {
    {"/page", nullptr, nullptr},    {"/resource", resourceServiceHandlerFunc, nullptr},
    {"/command", nullptr, nullptr}, {"/viewer", nullptr, nullptr},
    {"/option", nullptr, nullptr},  {"/element", nullptr, nullptr},
    {"/dom", nullptr, nullptr},     {"/rendertree", nullptr, nullptr},
    {"/table", nullptr, nullptr},   {"/history", nullptr, nullptr},
    {nullptr, nullptr, nullptr},    {"/fixed", nullptr, nullptr},
};

SoupServer* g_server = nullptr;
int g_port = -1;
char g_resourceBaseURI[64] = "";
ManagedPtr<IContentProvider> g_provider;
FILE* g_history = nullptr;
bool g_historyTried = false;
double g_lastRequestTime = 0;
bool g_hadRequest = false;

void registerPath(const PathEntry& entry) {
  if (g_server && entry.handler)
    soup_server_add_handler(g_server, entry.path, entry.handler, entry.data, nullptr);
}

// libsoup refuses a path whose decoded form climbs out of its folder with
// 400 before any handler runs; under "/resource" that is a resource the
// book does not have, answered 404 like any other missing name.
void requestRead(SoupServer*, SoupMessage* message, SoupClientContext*, gpointer) {
  SoupURI* uri = soup_message_get_uri(message);
  if (message->status_code == SOUP_STATUS_BAD_REQUEST && uri && uri->path &&
      g_str_has_prefix(uri->path, "/resource/"))
    soup_message_set_status(message, SOUP_STATUS_NOT_FOUND);
}

int listeningPort(SoupServer* server) {
  int port = -1;
  GSList* uris = soup_server_get_uris(server);
  if (uris) port = static_cast<int>(soup_uri_get_port(static_cast<SoupURI*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(soup_uri_free));
  return port;
}

void writePortFile(int port) {
  FILE* file = std::fopen(folioLensSettings().portFile.c_str(), "w");
  if (!file) {
    foliolens_message(MSG_ERROR, __func__, "Can't write the port file %s",
                      folioLensSettings().portFile.c_str());
    return;
  }
  std::fprintf(file, "%d\n", port);
  std::fclose(file);
}

}  // namespace

int folioLensHttpd_create() {
  if (g_server) return g_port;
  SoupServer* server = soup_server_new(SOUP_SERVER_SERVER_HEADER, "foliolens", nullptr);
  GInetAddress* address = g_inet_address_new_from_string(folioLensSettings().listenAddress.c_str());
  GError* error = nullptr;
  bool listening = false;
  if (address) {
    GSocketAddress* socketAddress = g_inet_socket_address_new(address, 0);
    listening =
        soup_server_listen(server, socketAddress, static_cast<SoupServerListenOptions>(0), &error);
    g_object_unref(socketAddress);
    g_object_unref(address);
  }
  if (!listening) {
    foliolens_message(MSG_ERROR, __func__, "Can't listen on %s: %s",
                      folioLensSettings().listenAddress.c_str(),
                      error ? error->message : "not an address");
    if (error) g_error_free(error);
    g_object_unref(server);
    return -1;
  }
  g_server = server;
  g_signal_connect(server, "request-read", G_CALLBACK(requestRead), nullptr);
  g_port = listeningPort(server);
  for (const PathEntry& entry : g_paths) registerPath(entry);
  foliolens_message(MSG_INFO, __func__, "folioLens listening on port: %d", g_port);
  const int needed = std::snprintf(g_resourceBaseURI, sizeof g_resourceBaseURI,
                                   "http://%s:%d/resource/", "127.0.0.1", g_port);
  if (needed < 0 || needed >= static_cast<int>(sizeof g_resourceBaseURI))
    foliolens_message(MSG_ERROR, __func__,
                      "size of folioLensHttpd_resourceBaseURI is not large enought. Please "
                      "increase");
  writePortFile(g_port);
  return g_port;
}

void folioLensHttpd_destroy() {
  if (g_server) {
    soup_server_disconnect(g_server);
    g_object_unref(g_server);
    g_server = nullptr;
  }
  g_port = -1;
  g_resourceBaseURI[0] = '\0';
  g_provider = nullptr;
  folioLensHttpd_setProfile(nullptr);
  if (g_history) std::fclose(g_history);
  g_history = nullptr;
  g_historyTried = false;
}

SoupServer* folioLensHttpd_server() {
  return g_server;
}

const char* folioLensHttpd_getResourceBaseURI() {
  return g_resourceBaseURI;
}

void folioLensHttpd_resourceSetProvider(ManagedPtr<IContentProvider> provider) {
  g_provider = provider;
}

ManagedPtr<IContentProvider> folioLensHttpd_getResourceProvider() {
  return g_provider;
}

void folioLensHttpd_bookInfoFunc(const char*, ManagedPtr<IBookMetadata>) {}

void folioLensHttpd_resourceRedirect(WebKitNetworkRequest* request, const char* name) {
  if (!request || !name) return;
  gchar* escaped = g_uri_escape_string(name, "?=", TRUE);
  const std::string uri = std::string(g_resourceBaseURI) + escaped;
  g_free(escaped);
  webkit_network_request_set_uri(request, uri.c_str());
}

void folioLensHttpd_setHandler(const char* path, SoupServerCallback handler, gpointer data) {
  for (PathEntry& entry : g_paths) {
    const bool same = path && entry.path ? std::strcmp(path, entry.path) == 0 : path == entry.path;
    if (!same) continue;
    if (g_server) soup_server_remove_handler(g_server, entry.path);
    entry.handler = handler;
    entry.data = data;
    registerPath(entry);
    return;
  }
}

double folioLensHttpd_now() {
  return timer ? g_timer_elapsed(timer, nullptr) : 0;
}

void folioLensHttpd_urlHistoryFunc(SoupMessage* message) {
  if (!message) return;
  SoupURI* uri = soup_message_get_uri(message);
  const char* path = uri && uri->path ? uri->path : "";
  std::string line = path;
  if (uri && uri->query) line += std::string("?") + uri->query;
  std::printf("\33[42m[REQUEST URL]\33[0m:%s\n", line.c_str());
  std::fflush(stdout);
  if (!g_history && !g_historyTried) {
    g_historyTried = true;
    g_history = openHistoryFile(folioLensSettings().historyFile.c_str());
    if (!g_history)
      foliolens_message(MSG_WARNING, __func__, "Can't open the history file %s",
                        folioLensSettings().historyFile.c_str());
  }
  const double now = folioLensHttpd_now();
  if (g_history) {
    const int delay = g_hadRequest ? static_cast<int>((now - g_lastRequestTime) * 1000) : 0;
    std::fprintf(g_history, "delay=%d\n%s\n", delay, line.c_str());
    std::fflush(g_history);
  }
  g_lastRequestTime = now;
  g_hadRequest = true;
}

bool folioLensHttpd_readHistory(std::string& out) {
  gchar* text = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(folioLensSettings().historyFile.c_str(), &text, &length, nullptr))
    return false;
  out.assign(text, length);
  g_free(text);
  return true;
}

void folioLensHttpd_addStatusHeaders(SoupMessage* message, double startTime, bool ok) {
  char duration[32];
  std::snprintf(duration, sizeof duration, "%f", folioLensHttpd_now() - startTime);
  SoupMessageHeaders* headers = message->response_headers;
  soup_message_headers_append(headers, "FolioLens_Status", ok ? "OK" : "Error");
  soup_message_headers_append(headers, "FolioLens_Duration", duration);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
}

void folioLensHttpd_badRequest(SoupMessage* message, const char* reason, double startTime) {
  foliolens_message(MSG_ERROR, __func__, "Bad Request [%s]. Bailing out early.", reason);
  soup_message_body_truncate(message->response_body);
  gchar* body = g_strdup_printf("[%f]: Bad Request (%s)", folioLensHttpd_now(), reason);
  soup_message_set_response(message, "text/plain", SOUP_MEMORY_TAKE, body, std::strlen(body));
  folioLensHttpd_addStatusHeaders(message, startTime, false);
  soup_message_set_status(message, SOUP_STATUS_BAD_REQUEST);
}
