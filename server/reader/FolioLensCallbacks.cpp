/*
 * Ties the web view's signals to the reader and filters what the view may fetch. The handlers are
 * connected without user data, so a draw finds its reader through s_folioLens and is reported as
 * handled even when there is none.
 */
#include "server/reader/FolioLensCallbacks.h"

#include <cstring>
#include <string>

#include "server/messages/FolioLensMessage.h"
#include "server/reader/FolioLens.h"

void folioLensConnectViewSignals(GtkWidget* view) {
  g_signal_connect(view, "expose_event", G_CALLBACK(before_draw_cb), nullptr);
  g_signal_connect(view, "client-event", G_CALLBACK(client_event_cb), nullptr);
  g_signal_connect(view, "post-layout-complete", G_CALLBACK(FolioLens::web_pagination_ready_cb),
                   nullptr);
  g_signal_connect(view, "web-resource-count-decrease",
                   G_CALLBACK(FolioLens::notify_resouce_count_decrease_cb), nullptr);
}

gboolean before_draw_cb(GtkWidget* widget, GdkEventExpose*, gpointer) {
  FolioLens* reader = s_folioLens;
  if (!reader) return TRUE;
  return reader->onDraw(widget);
}

void before_request_resource(WebKitWebView*, gpointer, gpointer, WebKitNetworkRequest* request,
                             gpointer, gpointer) {
  const char* uri = webkit_network_request_get_uri(request);
  // A null URI or about:blank passes untouched. A refused request is not cancelled here but
  // pointed at about:blank, so it still runs without reaching the outside address.
  if (!uri || std::strcmp(uri, "about:blank") == 0) return;
  std::string normalized;
  if (webkit_uri_is_brevel_resource(uri, &normalized)) {
    webkit_network_request_set_uri(request, normalized.c_str());
    return;
  }
  foliolens_message(MSG_DEBUG, __func__, "External resource uri[%s], setting to [%s]", uri,
                    "about:blank");
  webkit_network_request_set_uri(request, "about:blank");
}

gboolean client_event_cb(WebKitWebView*, gpointer, gpointer) {
  foliolens_message(MSG_INFO, __func__, "Terminate when close book");
  // gtk_main_quit needs a running loop, so at level 0 the event is only swallowed.
  if (gtk_main_level() > 0) gtk_main_quit();
  return TRUE;
}
