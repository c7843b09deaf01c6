// The server's web view: a GTK 2 drawing area over one engine frame tree
// (a page with its main frame), with the view, settings and engine calls
// the reader uses as thin C functions under their usual names.
//
// Signals (connect by name):
//   "expose_event"                GTK's; the class handler paints the view
//   "post-layout-complete"        void (view, data): layout for pagination ended
//   "web-resource-count-decrease" void (view, data): a sub-resource load ended
//   "resource-request-starting"   void (view, frame, resource, request, response,
//                                 data): before every sub-resource load; the
//                                 handler may rewrite the request's URI
//                                 (webkit_network_request_set_uri); resource
//                                 and response are null
//   "client-event"                GTK's: gboolean (view, GdkEventClient*, data),
//                                 emitted by webkit_web_view_emit_client_event
//   "console-message"             gboolean (view, message, line, source_id,
//                                 data): a script the view runs called
//                                 console.log (or info, warn, error, debug);
//                                 the arguments joined by spaces, line 0, the
//                                 document's address; true when handled
//   "notify::load-status"         GObject's: the "load-status" property
//                                 (webkit_web_view_get_load_status) changed
// An engine load or a layout queues a draw of the widget.
//
// Loads: documents come only from webkit_web_view_load_string; a
// sub-resource load that passes "resource-request-starting" is fetched
// from the server itself over loopback (libsoup's asynchronous client,
// waited for by iterating the main loop), and only when its URI begins
// with the resource base URI (webkit_set_brevel_resource_base_uri);
// "brevel:" URIs are first redirected under that base. Nothing else is
// fetched. Main-loop thread only.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>

#include <string>

#include "server/engine/FolioRenderHints.h"

namespace WebCore {
class Document;
class Frame;
}  // namespace WebCore

typedef struct _FolioWebView FolioWebView;
typedef struct _FolioWebViewClass FolioWebViewClass;
typedef FolioWebView WebKitWebView;
typedef WebCore::Frame WebKitWebFrame;
typedef WebCore::Document WebKitDOMDocument;
struct WebKitWebSettings;
struct WebKitNetworkRequest;

GType folio_web_view_get_type(void);
#define FOLIO_TYPE_WEB_VIEW (folio_web_view_get_type())
#define WEBKIT_WEB_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), FOLIO_TYPE_WEB_VIEW, FolioWebView))
#define WEBKIT_IS_WEB_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), FOLIO_TYPE_WEB_VIEW))

// A new view (floating reference, as GTK widgets are) with an empty
// document. Its engine view follows the widget's allocation.
GtkWidget* webkit_web_view_new(void);

// View settings by name: "default-font-family" (string),
// "default-font-size", "default-monospace-font-size" (int),
// "enable-scripts", "enable-plugins", "enable-developer-extras",
// "enable-page-cache" (bool). False for an unknown name or type.
WebKitWebSettings* webkit_web_view_get_settings(WebKitWebView* view);
bool webkit_web_settings_set_bool(WebKitWebSettings* settings, const char* name, bool value);
bool webkit_web_settings_set_int(WebKitWebSettings* settings, const char* name, int value);
bool webkit_web_settings_set_string(WebKitWebSettings* settings, const char* name,
                                    const char* value);
bool webkit_web_settings_get_bool(WebKitWebSettings* settings, const char* name);

// Loads content (length bytes, UTF-8 unless encoding names another) as a
// new document at base_uri; a null or empty MIME type is HTML. Queues a
// draw.
void webkit_web_view_load_string(WebKitWebView* view, const char* content, size_t length,
                                 const char* mime_type, const char* encoding, const char* base_uri);
WebKitWebFrame* webkit_web_view_get_main_frame(WebKitWebView* view);
// Where the last document load stands. A load runs inside
// webkit_web_view_load_string, so its changes (provisional, committed, then
// finished or failed) are all announced before that call returns; a new
// view stands at finished.
typedef enum {
  WEBKIT_LOAD_PROVISIONAL,
  WEBKIT_LOAD_COMMITTED,
  WEBKIT_LOAD_FINISHED,
  WEBKIT_LOAD_FIRST_VISUALLY_NON_EMPTY_LAYOUT,
  WEBKIT_LOAD_FAILED
} WebKitLoadStatus;
WebKitLoadStatus webkit_web_view_get_load_status(WebKitWebView* view);
// The main frame's document, or null.
WebKitDOMDocument* webkit_web_view_get_dom_document(WebKitWebView* view);
// True while a sub-resource of the frame is being fetched.
bool webkit_web_frame_is_loading(WebKitWebFrame* frame);

// Per-document flags (the object data of a document): value 0 when unset.
// A flag lives as long as its document is the view's or the one before.
void webkit_dom_document_set_data(WebKitWebView* view, WebKitDOMDocument* document, const char* key,
                                  intptr_t value);
intptr_t webkit_dom_document_get_data(WebKitWebView* view, WebKitDOMDocument* document,
                                      const char* key);

// Nodes parsed next carry byte locations from position on.
void webkit_web_view_set_parser_start_count(WebKitWebView* view, long position);
// Runs script in the document when scripts are enabled.
void webkit_web_view_execute_script(WebKitWebView* view, const char* script);
// The same, giving the result as a new string (g_free), or null.
char* webkit_web_view_execute_script_return_str(WebKitWebView* view, const char* script);
// The document serialised as HTML: a new string (g_free), "" without one.
char* webkit_web_view_get_dom_html(WebKitWebView* view);
// The main frame's render tree as text, one renderer a line: a new string
// (g_free), "" without a laid-out document.
char* webkit_web_view_dump_render_tree(WebKitWebView* view);
// Paints the whole view into an image surface, applying the surface's
// hints (FolioRenderHints.h): the pictures the page scales are filtered as
// the quality hint asks; a page that is one picture shows that picture
// enlarged without its margins when the auto-crop hint is set.
void webkit_web_view_render_to_cairo_surface_full(WebKitWebView* view, cairo_surface_t* surface);
// Paints only the given rectangles of the view into an image surface; the
// rest of the surface is left as it is. The rectangles are painted as the
// view shows them, scaled pictures filtered as the quality hint asks: the
// auto-crop hint applies to full renders only.
void webkit_web_view_render_to_cairo_surface_rects(WebKitWebView* view, cairo_surface_t* surface,
                                                   const cairo_rectangle_int_t* rects, int count);
void webkit_web_view_set_page_width(WebKitWebView* view, int width);
void webkit_web_view_set_page_height(WebKitWebView* view, int height);
void webkit_web_view_set_lineHeight_level(WebKitWebView* view, float level);
void webkit_web_view_set_scroll_position(WebKitWebView* view, int x, int y);
int webkit_web_view_get_contents_width(WebKitWebView* view);
int webkit_web_view_get_contents_height(WebKitWebView* view);
void webkit_web_view_set_zoom_level(WebKitWebView* view, float zoom);
float webkit_web_view_get_zoom_level(WebKitWebView* view);
// Emits "client-event" with a client event of the view's window; whether a
// handler handled it.
bool webkit_web_view_emit_client_event(WebKitWebView* view);

// The request of "resource-request-starting".
const char* webkit_network_request_get_uri(WebKitNetworkRequest* request);
void webkit_network_request_set_uri(WebKitNetworkRequest* request, const char* uri);

// Engine-wide additions.
void webkit_set_cache_property(unsigned total, unsigned minDead, unsigned maxDead,
                               double deadDecodedDataDeletionInterval, int reserved);
void webkit_set_image_decoder_grayscale_mode(int mode);
int webkit_get_image_decoder_grayscale_mode(void);
void webkit_set_brevel_resource_base_uri(const char* uri);
const char* webkit_get_brevel_resource_base_uri(void);
// The engine caches the resources of each GUID apart.
void webkit_set_brevel_resource_guid(const char* guid);
const char* webkit_get_brevel_resource_guid(void);
typedef bool (*WebKitMemoryPredicate)(void);
typedef bool (*WebKitImagePrunePredicate)(const char* imageId);
void webkit_set_image_frame_can_allocate_more_memory_func(WebKitMemoryPredicate predicate);
void webkit_set_live_image_resource_should_prune_func(WebKitImagePrunePredicate predicate);
// Decodes now every loaded image whose resource name starts with imageId
// (a "brevel:" name), when the memory predicate allows; the engine keeps no
// decoded frames, so this confirms each one decodes. Whether at least one did.
bool webkit_decode_bitmap_image_with_id(const char* imageId);
// Whether uri, normalised (dot segments removed), lies under the resource
// base URI; normalized (when given) receives the normalised form.
bool webkit_uri_is_brevel_resource(const char* uri, std::string* normalized);
// The URI a "brevel:" name is fetched at: the resource base URI followed by
// the name escaped as a URI component ("?", "=" and UTF-8 kept).
std::string webkit_brevel_resource_uri(const char* name);
