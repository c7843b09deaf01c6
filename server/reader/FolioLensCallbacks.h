// The reader's handlers of its web view's signals.
#pragma once

#include <gtk/gtk.h>

#include "server/engine/FolioWebView.h"

// Connects "expose_event" (before_draw_cb), "client-event"
// (client_event_cb), "post-layout-complete" and
// "web-resource-count-decrease" on the reader's view.
void folioLensConnectViewSignals(GtkWidget* view);

// "expose_event": the reader's draw handling (FolioLens::onDraw). Always
// handled: pages exist only as rendered surfaces.
gboolean before_draw_cb(GtkWidget* widget, GdkEventExpose* event, gpointer data);
// "resource-request-starting": only the server's own resource base
// address and "about:blank" pass; any other URI becomes "about:blank".
void before_request_resource(WebKitWebView* view, gpointer frame, gpointer resource,
                             WebKitNetworkRequest* request, gpointer response, gpointer data);
// "client-event": leaves the main loop; the event is handled.
gboolean client_event_cb(WebKitWebView* view, gpointer event, gpointer data);
