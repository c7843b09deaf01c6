/*
 * Ties a GTK widget to an engine page: instance setup builds the clients, the page and its main
 * frame, and the C functions then act on that frame through view->priv. A load runs synchronously;
 * the engine calls back into the loader client, which creates the frame's view, moves the load
 * status on and emits signals. Painting, from an expose or into a caller's surface, goes through
 * one helper that first runs pending engine timers. Work that may start sub-resource loads is
 * wrapped in FolioActiveViewScope, so that the resource road knows which view they belong to. The
 * road must be left before the engine objects are torn down.
 */
#include "server/engine/FolioWebView.h"

#include <cstring>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/Markup.h"
#include "platform/webengine/PageRendering.h"
#include "platform/webengine/ScriptController.h"
#include "platform/webengine/ThreadTimers.h"
#include "server/engine/FolioWebViewPrivate.h"

using namespace WebCore;

// Filled in by class_init and indexed by the signal enum; the resource road emits from the same
// array, so no entry is valid before the class exists.
guint folio_web_view_signals[kFolioSignalCount];

// A view's engine clients: the chrome client queues draws of the widget,
// the loader client writes documents and gives each a view of the widget's
// size.
class FolioChromeClient final : public ChromeClient {
 public:
  explicit FolioChromeClient(FolioWebView* view) : view_(view) {}
  void invalidateContentsAndWindow(const IntRect& rect, bool) override { queue(rect); }
  void invalidateContentsForSlowScroll(const IntRect& rect, bool) override { queue(rect); }
  // The client is made with new in folio_web_view_init and handed to the page, with no other owner
  // kept. It frees itself here, so it must live on the heap and must not be touched after this
  // call.
  void chromeDestroyed() override { delete this; }

 private:
  // A rectangle without area is taken as "unknown" and redraws the whole widget: {0, 0, 0, 0}
  // queues everything, {5, 5, 10, 10} only those 100 pixels.
  void queue(const IntRect& rect) {
    GtkWidget* widget = GTK_WIDGET(view_);
    if (rect.width > 0 && rect.height > 0)
      gtk_widget_queue_draw_area(widget, rect.x, rect.y, rect.width, rect.height);
    else
      gtk_widget_queue_draw(widget);
  }
  FolioWebView* view_;
};

// What the view's frames share: their documents are written as they
// arrive, every navigation goes ahead and no new window opens.
class FolioLoaderClient : public FrameLoaderClient {
 public:
  void committedLoad(DocumentLoader* loader, const char* data, int length) override {
    if (loader->writer() && length > 0) loader->writer()->addData(data, length);
  }
  void finishedLoading(DocumentLoader*) override {}
  void dispatchDecidePolicyForNavigationAction(const FramePolicyFunction& decide,
                                               const ResourceRequest&) override {
    decide(PolicyUse);
  }
  void dispatchDecidePolicyForNewWindowAction(const FramePolicyFunction& decide,
                                              const ResourceRequest&) override {
    decide(PolicyIgnore);
  }
  void dispatchDecidePolicyForResponse(const FramePolicyFunction& decide, const ResourceResponse&,
                                       const ResourceRequest&) override {
    decide(PolicyUse);
  }
  RefPtr<DocumentLoader> createDocumentLoader(const ResourceRequest& request,
                                              const SubstituteData& data) override {
    return RefPtr<DocumentLoader>(new DocumentLoader(request, data));
  }
  ResourceError cancelledError(const ResourceRequest& request) override {
    return ResourceError("foliolens", 1, request.url().string(), "Cancelled");
  }
};

// The client of the view's child frames (one per iframe): it writes their
// documents; the engine gives each child frame its view. It keeps no state,
// so one instance serves every child frame of every view.
class FolioChildFrameLoaderClient final : public FolioLoaderClient {
 public:
  // Passing this as the client makes iframes nested at any depth share the one instance. leakRef
  // hands the new frame's reference to the engine; a plain pointer taken from the temporary RefPtr
  // would lose that reference on return.
  Frame* createFrame(const KURL&, const std::string&, Element* owner) override {
    return Frame::create(owner->document()->frame()->page(), owner, this).leakRef();
  }
};

FolioChildFrameLoaderClient folioChildFrameClient;

// The main frame's client. Unlike the child client it is bound to one view, because it sizes the
// engine view from the widget and reports progress through the widget's signals.
class FolioFrameLoaderClient final : public FolioLoaderClient {
 public:
  explicit FolioFrameLoaderClient(FolioWebView* view) : view_(view) {}
  void transitionToCommittedForNewPage() override {
    GtkAllocation& a = GTK_WIDGET(view_)->allocation;
    Frame* frame = view_->priv->frame;
    // priv->frame is assigned only after Frame::create has returned, so a commit arriving earlier
    // has no frame to give a view to.
    if (!frame) return;
    // Only a load begun by webkit_web_view_load_string stands at provisional. A commit at any
    // other time, such as one for the initial empty document, leaves the status alone.
    if (view_->priv->loadStatus == WEBKIT_LOAD_PROVISIONAL)
      folio_web_view_set_load_status(view_, WEBKIT_LOAD_COMMITTED);
    // A widget that has no real allocation yet still gets a view of at least 1 by 1; sizeAllocate
    // resizes it later. Scrollbars stay off in both directions.
    frame->createView(a.width > 1 ? a.width : 1, a.height > 1 ? a.height : 1, Color(0xFFFFFFFF),
                      false, ScrollbarAlwaysOff, true, ScrollbarAlwaysOff, true);
  }
  void dispatchDidFinishLoad() override { gtk_widget_queue_draw(GTK_WIDGET(view_)); }
  // An iframe of the view's document gets a child frame served by the
  // child client, its document fetched through the view's resource road.
  Frame* createFrame(const KURL&, const std::string&, Element* owner) override {
    return Frame::create(owner->document()->frame()->page(), owner, &folioChildFrameClient)
        .leakRef();
  }
  // The signal is emitted synchronously, so its handlers run while the engine is still inside the
  // call that ended pagination.
  void dispatchPagination() override {
    g_signal_emit(view_, folio_web_view_signals[kPostLayoutComplete], 0);
    gtk_widget_queue_draw(GTK_WIDGET(view_));
  }

 private:
  FolioWebView* view_;
};

// Defines folio_web_view_get_type and folio_web_view_parent_class, and expects the class_init and
// init functions below under exactly these names.
G_DEFINE_TYPE(FolioWebView, folio_web_view, GTK_TYPE_DRAWING_AREA)

namespace {

// Null at any stage (no view, private data already freed, no frame, no engine view yet) gives
// null, so callers need only one test.
FrameView* engineView(FolioWebView* view) {
  Frame* frame = view && view->priv ? view->priv->frame : nullptr;
  return frame ? frame->view() : nullptr;
}

// Firing a timer may arm another, hence the loop. The bound of 64 rounds keeps a timer that
// re-arms itself from holding up a paint forever; what is left then stays pending.
void drainTimers() {
  for (int round = 0; round < 64 && !ThreadTimers::current().empty(); ++round)
    ThreadTimers::sharedTimerFired();
}

// Paints the view's rect into cr; scaled images are sampled with filter.
void paintInto(FolioWebView* view, cairo_t* cr, const IntRect& rect,
               cairo_filter_t filter = CAIRO_FILTER_BILINEAR) {
  FrameView* frameView = engineView(view);
  if (!frameView) return;
  // Timers and painting can start sub-resource loads. Without the scope the road would credit them
  // to the oldest live view and emit the signals there.
  FolioActiveViewScope active(view);
  drainTimers();
  GraphicsContext context(cr);
  context.setImageFilter(filter);
  frameView->paint(&context, rect);
}

gboolean exposeEvent(GtkWidget* widget, GdkEventExpose* event) {
  FolioWebView* view = WEBKIT_WEB_VIEW(widget);
  if (!widget->window) return FALSE;
  // A fetch turns the main loop from inside the engine (a parse or a DOM
  // change is under way): paint once it is over, when the road queues a
  // draw again.
  if (folio_resource_loads_in_flight() > 0) return FALSE;
  cairo_t* cr = gdk_cairo_create(widget->window);
  // The clip follows the exact exposed region, while the area painted is its bounding rectangle;
  // the clip keeps the parts in between untouched.
  gdk_cairo_region(cr, event->region);
  cairo_clip(cr);
  paintInto(view, cr, {event->area.x, event->area.y, event->area.width, event->area.height});
  cairo_destroy(cr);
  return FALSE;
}

void sizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  // The parent class runs first, so that the widget's own allocation is up to date before the
  // engine view, if there is one, takes the new size.
  GTK_WIDGET_CLASS(folio_web_view_parent_class)->size_allocate(widget, allocation);
  if (FrameView* frameView = engineView(WEBKIT_WEB_VIEW(widget)))
    frameView->resize(allocation->width, allocation->height);
}

// The order matters. Leaving the road first makes a pending load-end announcement find the view
// gone and do nothing. The document references are dropped and the frame detached while the page
// still exists, and the page goes before priv, because priv owns the loader client that the frame
// points to.
void finalize(GObject* object) {
  FolioWebView* view = WEBKIT_WEB_VIEW(object);
  folio_resource_road_uninstall(view);
  if (FolioWebViewPrivate* priv = view->priv) {
    priv->documentData.clear();
    if (priv->frame) priv->frame->loader()->detachFromParent();
    priv->page.reset();
    delete priv;
    // Functions that test view->priv then treat the view as empty during the rest of the teardown.
    view->priv = nullptr;
  }
  G_OBJECT_CLASS(folio_web_view_parent_class)->finalize(object);
}

}  // namespace

static void folio_web_view_class_init(FolioWebViewClass* klass) {
  GObjectClass* objectClass = G_OBJECT_CLASS(klass);
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  objectClass->finalize = finalize;
  widgetClass->expose_event = exposeEvent;
  widgetClass->size_allocate = sizeAllocate;
  const GType type = G_TYPE_FROM_CLASS(klass);
  folio_web_view_signals[kPostLayoutComplete] =
      g_signal_new("post-layout-complete", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                   g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  folio_web_view_signals[kResourceCountDecrease] =
      g_signal_new("web-resource-count-decrease", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                   g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  // Four pointers (frame, resource, request, response) fit none of the ready-made marshallers used
  // above, so the generic one is used. The handlers have no return value: they act by changing the
  // request.
  folio_web_view_signals[kResourceRequestStarting] =
      g_signal_new("resource-request-starting", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                   g_cclosure_marshal_generic, G_TYPE_NONE, 4, G_TYPE_POINTER, G_TYPE_POINTER,
                   G_TYPE_POINTER, G_TYPE_POINTER);
  folio_web_view_install_status(objectClass);
}

// Each step relies on the ones before it: the frame takes the page and the loader client, the
// settings go to the page before the loader sets up its first document, and the view joins the
// road last, when the frame that the road passes to its signal exists.
static void folio_web_view_init(FolioWebView* view) {
  auto* priv = new FolioWebViewPrivate;
  view->priv = priv;
  // The way back from the settings to the view lets the setters apply a change at once.
  priv->settings.view = view;
  priv->loaderClient = std::make_unique<FolioFrameLoaderClient>(view);
  PageClients clients;
  clients.chromeClient = new FolioChromeClient(view);
  priv->page = std::make_unique<Page>(clients);
  // The pointer kept is borrowed: the temporary reference ends with this statement, so the frame
  // lives through the engine's own references and priv must not release it.
  priv->frame = Frame::create(priv->page.get(), nullptr, priv->loaderClient.get()).get();
  folio_web_view_apply_settings(view);
  priv->frame->loader()->init();
  gtk_widget_set_double_buffered(GTK_WIDGET(view), TRUE);
  folio_resource_road_install(view);
}

GtkWidget* webkit_web_view_new(void) {
  return GTK_WIDGET(g_object_new(FOLIO_TYPE_WEB_VIEW, nullptr));
}

// Copies the whole set each time, so a setter need not know which engine setting it touched. The
// one font family serves as both the standard and the sans-serif font. The developer-extras and
// page-cache flags are stored but not passed on here.
void folio_web_view_apply_settings(FolioWebView* view) {
  FolioWebViewPrivate* priv = view->priv;
  Settings* settings = priv->page->settings();
  settings->setStandardFontFamily(priv->settings.defaultFontFamily);
  settings->setSansSerifFontFamily(priv->settings.defaultFontFamily);
  settings->setDefaultFontSize(priv->settings.defaultFontSize);
  settings->setDefaultFixedFontSize(priv->settings.defaultMonospaceFontSize);
  settings->setJavaScriptEnabled(priv->settings.enableScripts);
  settings->setPluginsEnabled(priv->settings.enablePlugins);
}

// The result points into the view's private data, so it is borrowed and ends with the view.
WebKitWebSettings* webkit_web_view_get_settings(WebKitWebView* view) {
  return view && view->priv ? &view->priv->settings : nullptr;
}

bool webkit_web_settings_set_bool(WebKitWebSettings* settings, const char* name, bool value) {
  if (!settings || !name) return false;
  // The name is resolved to a field first, so an unknown name returns false with nothing changed
  // or applied.
  bool* slot = nullptr;
  if (!std::strcmp(name, "enable-scripts"))
    slot = &settings->enableScripts;
  else if (!std::strcmp(name, "enable-plugins"))
    slot = &settings->enablePlugins;
  else if (!std::strcmp(name, "enable-developer-extras"))
    slot = &settings->enableDeveloperExtras;
  else if (!std::strcmp(name, "enable-page-cache"))
    slot = &settings->enablePageCache;
  if (!slot) return false;
  *slot = value;
  if (settings->view) folio_web_view_apply_settings(settings->view);
  return true;
}

// False means either "off" or "no such setting"; the caller cannot tell them apart.
bool webkit_web_settings_get_bool(WebKitWebSettings* settings, const char* name) {
  if (!settings || !name) return false;
  if (!std::strcmp(name, "enable-scripts")) return settings->enableScripts;
  if (!std::strcmp(name, "enable-plugins")) return settings->enablePlugins;
  if (!std::strcmp(name, "enable-developer-extras")) return settings->enableDeveloperExtras;
  if (!std::strcmp(name, "enable-page-cache")) return settings->enablePageCache;
  return false;
}

bool webkit_web_settings_set_int(WebKitWebSettings* settings, const char* name, int value) {
  if (!settings || !name) return false;
  if (!std::strcmp(name, "default-font-size"))
    settings->defaultFontSize = value;
  else if (!std::strcmp(name, "default-monospace-font-size"))
    settings->defaultMonospaceFontSize = value;
  else
    return false;
  if (settings->view) folio_web_view_apply_settings(settings->view);
  return true;
}

bool webkit_web_settings_set_string(WebKitWebSettings* settings, const char* name,
                                    const char* value) {
  if (!settings || !name || !value || std::strcmp(name, "default-font-family") != 0) return false;
  settings->defaultFontFamily = value;
  if (settings->view) folio_web_view_apply_settings(settings->view);
  return true;
}

void webkit_web_view_load_string(WebKitWebView* view, const char* content, size_t length,
                                 const char* mime_type, const char* encoding,
                                 const char* base_uri) {
  if (!view || !view->priv || !view->priv->frame) return;
  FolioWebViewPrivate* priv = view->priv;
  FolioActiveViewScope active(view);
  SubstituteData data;
  // Null content loads an empty document. Otherwise length decides, so the bytes need no
  // terminator and may contain zeros.
  if (content) data.content.assign(content, length);
  data.mimeType = mime_type && *mime_type ? mime_type : "text/html";
  data.textEncoding = encoding ? encoding : "";
  ResourceRequest request{KURL(base_uri ? base_uri : "about:blank")};
  // Kept only for the comparison below. It must not be dereferenced after the load, which may have
  // freed the document.
  Document* previous = priv->frame->document();
  folio_web_view_set_load_status(view, WEBKIT_LOAD_PROVISIONAL);
  // The type and encoding must be on the writer before load(), since the content is parsed inside
  // that call.
  priv->frame->loader()->writer()->setMIMEType(data.mimeType);
  priv->frame->loader()->writer()->setEncoding(data.textEncoding, false);
  const bool loaded = priv->frame->loader()->load(request, data);
  // The zoom belongs to the view, not to a document, so it is put on again after each load.
  if (Document* document = priv->frame->document()) document->setTextZoomFactor(priv->zoom);
  priv->frame->setTextZoomFactor(priv->zoom);
  // Flags outlive their document by one load only.
  Document* current = priv->frame->document();
  // With flags set on documents A, B and C loaded in turn, the load of C finds previous = B and
  // current = C, so only A's entry goes. erase returns the next valid iterator, which keeps the
  // loop sound while it removes entries.
  for (auto it = priv->documentData.begin(); it != priv->documentData.end();)
    it = it->first == current || it->first == previous ? std::next(it)
                                                       : priv->documentData.erase(it);
  gtk_widget_queue_draw(GTK_WIDGET(view));
  // Announced last, so that a handler finds the view as the load left it.
  folio_web_view_set_load_status(view, loaded ? WEBKIT_LOAD_FINISHED : WEBKIT_LOAD_FAILED);
}

WebKitWebFrame* webkit_web_view_get_main_frame(WebKitWebView* view) {
  return view && view->priv ? view->priv->frame : nullptr;
}

WebKitDOMDocument* webkit_web_view_get_dom_document(WebKitWebView* view) {
  Frame* frame = webkit_web_view_get_main_frame(view);
  return frame ? frame->document() : nullptr;
}

void webkit_dom_document_set_data(WebKitWebView* view, WebKitDOMDocument* document, const char* key,
                                  intptr_t value) {
  if (!view || !view->priv || !document || !key) return;
  auto& entry = view->priv->documentData[document];
  // The map is keyed by address. Holding a reference keeps the document alive as long as its
  // entry, so a new document cannot appear at the same address and inherit old flags.
  entry.first = RefPtr<Document>(document);
  entry.second[key] = value;
}

intptr_t webkit_dom_document_get_data(WebKitWebView* view, WebKitDOMDocument* document,
                                      const char* key) {
  if (!view || !view->priv || !document || !key) return 0;
  // find is used, not operator[], so that asking for a flag does not create an entry. A stored 0
  // and a missing flag look the same.
  auto found = view->priv->documentData.find(document);
  if (found == view->priv->documentData.end()) return 0;
  auto value = found->second.second.find(key);
  return value == found->second.second.end() ? 0 : value->second;
}

void webkit_web_view_set_parser_start_count(WebKitWebView* view, long position) {
  if (Document* document = webkit_web_view_get_dom_document(view))
    document->setStartCount(static_cast<int>(position));
}

char* webkit_web_view_execute_script_return_str(WebKitWebView* view, const char* script) {
  Frame* frame = webkit_web_view_get_main_frame(view);
  if (!frame || !script || !frame->document()) return nullptr;
  ScriptController* controller = frame->script();
  if (!controller || !controller->canExecuteScripts()) return nullptr;
  // A script may insert images or frames whose loads must be credited to this view. The console is
  // prepared before the run so that the script's first message is already caught.
  FolioActiveViewScope active(view);
  folio_web_view_prepare_console(view, controller);
  ScriptValue value = controller->executeScript(fromUTF8(script));
  // Queued before the result is looked at, because a script without a value may still have changed
  // the document.
  gtk_widget_queue_draw(GTK_WIDGET(view));
  if (value.hasNoValue()) return nullptr;
  return g_strdup(toUTF8(value.toString()).c_str());
}

void webkit_web_view_execute_script(WebKitWebView* view, const char* script) {
  // g_free accepts null, so a script that gave no result or did not run needs no special case.
  g_free(webkit_web_view_execute_script_return_str(view, script));
}

char* webkit_web_view_get_dom_html(WebKitWebView* view) {
  Document* document = webkit_web_view_get_dom_document(view);
  Element* root = document ? document->documentElement() : nullptr;
  // An allocated empty string, not a literal, so that the caller can g_free the result in every
  // case.
  if (!root) return g_strdup("");
  return g_strdup(toUTF8(serializeNode(*root)).c_str());
}

char* webkit_web_view_dump_render_tree(WebKitWebView* view) {
  FrameView* frameView = engineView(view);
  return g_strdup(frameView ? renderTreeAsText(*frameView).c_str() : "");
}

void webkit_web_view_render_to_cairo_surface_full(WebKitWebView* view, cairo_surface_t* surface) {
  if (!view || !surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
  cairo_t* cr = cairo_create(surface);
  // The area painted is the surface's size, not the widget's, starting at the view's origin.
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  // The render calls scale images with the filter the quality hint asks for.
  paintInto(view, cr, {0, 0, width, height}, folioRenderHintFilter(surface));
  // Drawing is finished before the crop, which works on the surface itself. A crop hint of 0 means
  // no crop.
  cairo_destroy(cr);
  if (const intptr_t crop = folioRenderHint(surface, kFolioHintAutoCrop))
    folioApplyAutoCrop(surface, static_cast<int>(crop));
}

void webkit_web_view_render_to_cairo_surface_rects(WebKitWebView* view, cairo_surface_t* surface,
                                                   const cairo_rectangle_int_t* rects, int count) {
  if (!view || !surface || !rects || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
  cairo_t* cr = cairo_create(surface);
  for (int i = 0; i < count; ++i) {
    const cairo_rectangle_int_t& r = rects[i];
    if (r.width <= 0 || r.height <= 0) continue;
    // A clip can only shrink, so each rectangle needs its own save and restore. Without them, {0,
    // 0, 10, 10} followed by {20, 0, 10, 10} would leave an empty clip and the second would not be
    // painted.
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    paintInto(view, cr, {r.x, r.y, r.width, r.height}, folioRenderHintFilter(surface));
    cairo_restore(cr);
  }
  cairo_destroy(cr);
}

void webkit_web_view_set_page_width(WebKitWebView* view, int width) {
  if (Frame* frame = webkit_web_view_get_main_frame(view)) frame->setPageWidth(width);
}

void webkit_web_view_set_page_height(WebKitWebView* view, int height) {
  if (Frame* frame = webkit_web_view_get_main_frame(view)) frame->setPageHeight(height);
}

// The level is a static member of Frame, so it applies to every view whichever one is passed, and
// no redraw is queued here.
void webkit_web_view_set_lineHeight_level(WebKitWebView*, float level) {
  Frame::lineHeightLevel = level;
}

void webkit_web_view_set_scroll_position(WebKitWebView* view, int x, int y) {
  if (FrameView* frameView = engineView(view)) frameView->setScrollPosition({x, y});
}

// Unlike the height below, this runs no layout first.
int webkit_web_view_get_contents_width(WebKitWebView* view) {
  FrameView* frameView = engineView(view);
  return frameView ? frameView->pageWidth() : 0;
}

int webkit_web_view_get_contents_height(WebKitWebView* view) {
  FrameView* frameView = engineView(view);
  if (!frameView) return 0;
  // The layout brings the height up to date before it is read. It can trigger loads, hence the
  // scope.
  FolioActiveViewScope active(view);
  frameView->layout();
  return frameView->contentsHeight();
}

void webkit_web_view_set_zoom_level(WebKitWebView* view, float zoom) {
  // Written as !(zoom > 0) so that NaN is refused along with zero and negatives; zoom <= 0 would
  // let NaN through. The value is kept even without a frame, and the next load uses it.
  if (!view || !view->priv || !(zoom > 0)) return;
  view->priv->zoom = zoom;
  if (Frame* frame = view->priv->frame) frame->setTextZoomFactor(zoom);
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

float webkit_web_view_get_zoom_level(WebKitWebView* view) {
  return view && view->priv ? view->priv->zoom : 1;
}

bool webkit_web_view_emit_client_event(WebKitWebView* view) {
  if (!view) return false;
  GdkEvent* event = gdk_event_new(GDK_CLIENT_EVENT);
  GtkWidget* widget = GTK_WIDGET(view);
  // gdk_event_free releases the event's window, so the event needs a reference of its own. A view
  // not yet realised has no window and the field stays null.
  if (widget->window) event->client.window = GDK_WINDOW(g_object_ref(widget->window));
  event->client.send_event = TRUE;
  // Stays FALSE when no handler is connected.
  gboolean handled = FALSE;
  g_signal_emit_by_name(view, "client-event", event, &handled);
  gdk_event_free(event);
  return handled;
}

bool webkit_web_frame_is_loading(WebKitWebFrame* frame) {
  (void)frame;
  // The count is shared by all views, so the frame plays no part: a fetch for one view makes this
  // true for each.
  return folio_resource_loads_in_flight() > 0;
}

// The string is borrowed and lasts until the URI is next set. The request itself lives on the
// road's stack, so a handler must not keep it after returning.
const char* webkit_network_request_get_uri(WebKitNetworkRequest* request) {
  return request ? request->uri.c_str() : nullptr;
}

// The road reads the URI again once the handlers have returned, so the last value set here is the
// one checked against the resource base. Null leaves the URI as it was.
void webkit_network_request_set_uri(WebKitNetworkRequest* request, const char* uri) {
  if (request && uri) request->uri = uri;
}
