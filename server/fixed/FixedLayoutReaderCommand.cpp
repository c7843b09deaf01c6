// The primitives of "/fixed/NAME?...": each request is checked (service
// ready, known primitive, a book open, numbers that parse and fit, the
// parameters it needs), takes the reader's one request record, applies the
// common parameters and acts; the reply is sent at once or, for a move that
// loads pages, by sendImageForPage once the template has shown them. Also
// the live markup of "/fixed/dom".
//
// Request states: not ready (503) | bad request (400) | answered at once |
// paused -> answered once by sendImageForPage. A request that arrives while
// another is still paused takes the record over; the older one is answered
// 503 at once, so that no message stays paused for ever.
#include <glib.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/webengine/Frame.h"
#include "server/cache/RenderCache.h"
#include "server/fixed/FixedLayoutReader.h"
#include "server/fixed/FixedReplyText.h"
#include "server/fixed/FixedScript.h"
#include "server/httpd/FolioLensDeferral.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/httpd/FolioLensParams.h"
#include "server/messages/FolioLensMessage.h"
#include "server/messages/PreDecodeImage.h"

namespace {

constexpr char kPagePrefix[] = "/fixed/";
constexpr char kDomPath[] = "/fixed/dom";
// Largest zoom ratio a request may ask for.
constexpr double kMaxZoomRatio = 100.0;

// Set by close_uri: every later request is answered 503.
bool s_serviceStopped = false;

enum class Primitive {
  unknown,
  openUri,
  closeUri,
  nextPage,
  previousPage,
  gotoPosition,
  goToSrl,
  jumpToLink,
  gotoPanel,
  exitPanel,
  zoom,
  pan,
  drawPage,
  setParameters,
};

Primitive primitiveOf(const char* name) {
  static const struct {
    const char* name;
    Primitive primitive;
  } kPrimitives[] = {
      {"open_uri", Primitive::openUri},
      {"close_uri", Primitive::closeUri},
      {"next_page", Primitive::nextPage},
      {"previous_page", Primitive::previousPage},
      {"goto_position", Primitive::gotoPosition},
      {"go_to_srl", Primitive::goToSrl},
      {"jump_to_link", Primitive::jumpToLink},
      {"goto_panel", Primitive::gotoPanel},
      {"exit_panel", Primitive::exitPanel},
      {"zoom", Primitive::zoom},
      {"pan", Primitive::pan},
      {"draw_page", Primitive::drawPage},
      {"set_parameters", Primitive::setParameters},
  };
  for (const auto& entry : kPrimitives)
    if (std::strcmp(name, entry.name) == 0) return entry.primitive;
  return Primitive::unknown;
}

// One request's query, read with the checks every value gets first.
struct FixedQuery {
  SoupMessage* message;
  GHashTable* table;

  const char* text(const char* key) const { return folioLensParam_text(table, key); }
  bool has(const char* key) const { return fixedQueryHasKey(message, table, key); }
  // Only for values that fixedFirstInvalid accepted.
  int number(const char* key, int fallback = 0) const {
    return folioLensParam_int(table, key, fallback);
  }
  float ratio() const {
    const char* value = text("zoom_ratio");
    return value ? static_cast<float>(g_ascii_strtod(value, nullptr)) : 0.0f;
  }
};

// The name of the first parameter whose value is not a number in its
// range, or null. "panel" is a number only where it names a panel by its
// ordinal (with "fit_screen"); with "zoom_ratio" it is a panel's name.
const char* fixedFirstInvalid(const FixedQuery& q, Primitive primitive) {
  struct Range {
    const char* name;
    long min, max;
  };
  static const Range kRanges[] = {
      {"width", 0, kFolioLensMaxPageSide},
      {"height", 0, kFolioLensMaxPageSide},
      {"dither", INT_MIN, INT_MAX},
      {"ltr", INT_MIN, INT_MAX},
      {"position", INT_MIN, INT_MAX},
      {"x", INT_MIN, INT_MAX},
      {"y", INT_MIN, INT_MAX},
      {"fit_screen", INT_MIN, INT_MAX},
      {"page", INT_MIN, INT_MAX},
      {"centerX", INT_MIN, INT_MAX},
      {"centerY", INT_MIN, INT_MAX},
      {"deltaX", INT_MIN, INT_MAX},
      {"deltaY", INT_MIN, INT_MAX},
      {"frame", INT_MIN, INT_MAX},
      {"total_frames", INT_MIN, INT_MAX},
      {"src_page", INT_MIN, INT_MAX},
      {"crop_margin", INT_MIN, INT_MAX},
      {"max_stretched", INT_MIN, INT_MAX},
  };
  int ignored = 0;
  for (const Range& range : kRanges) {
    const char* value = q.text(range.name);
    if (!value) continue;
    if (primitive == Primitive::openUri && std::strcmp(range.name, "position") == 0 &&
        std::strcmp(value, "go_to_srl") == 0)
      continue;
    if (!folioLensParam_parseInt(value, range.min, range.max, ignored)) return range.name;
  }
  if (q.text("fit_screen") && q.text("panel") &&
      !folioLensParam_parseInt(q.text("panel"), INT_MIN, INT_MAX, ignored))
    return "panel";
  if (const char* value = q.text("zoom_ratio")) {
    char* end = nullptr;
    const double ratio = g_ascii_strtod(value, &end);
    if (!*value || *end || !std::isfinite(ratio) || ratio <= 0 || ratio > kMaxZoomRatio)
      return "zoom_ratio";
  }
  return nullptr;
}

// The message of a request that lacks a parameter it needs, or null.
const char* missingParameter(const FixedQuery& q, Primitive primitive) {
  switch (primitive) {
    case Primitive::openUri:
      return q.text("uri") ? nullptr : "Open parameters need a valid uri";
    case Primitive::zoom:
      return q.text("centerX") && q.text("centerY") && q.text("zoom_ratio")
                 ? nullptr
                 : "Zoom parameters are not complete";
    case Primitive::pan:
      return q.text("deltaX") && q.text("deltaY") ? nullptr : "Pan parameters are not complete";
    case Primitive::gotoPosition:
      return q.text("position") ? nullptr : "Goto position must specify a position";
    case Primitive::jumpToLink:
      return q.text("uri") ? nullptr : "Jump to link must specify an uri";
    case Primitive::gotoPanel:
      if (q.text("x") && q.text("y") && q.text("fit_screen")) return nullptr;
      return q.text("page") && q.text("panel") ? nullptr : "Goto panel request is malformed";
    default:
      return nullptr;
  }
}

void addSecondsHeader(SoupMessage* message, const char* name, double seconds) {
  gchar* value = g_strdup_printf("%f", seconds);
  soup_message_headers_append(message->response_headers, name, value);
  g_free(value);
}

void answerNow(SoupServer* server, SoupMessage* message) {
  soup_server_unpause_message(server, message);
}

void badRequest(FixedLayoutReader& reader, SoupServer* server, SoupMessage* message,
                const char* reason, double arrival) {
  foliolens_message(MSG_ERROR, __func__, "Bad Request[%s]. Bailing out early.", reason);
  soup_message_body_truncate(message->response_body);
  gchar* body = g_strdup_printf("[%f] Bad Request (%s)", folioLensHttpd_now(), reason);
  soup_message_set_response(message, "text/plain", SOUP_MEMORY_TAKE, body, std::strlen(body));
  soup_message_headers_append(message->response_headers, "FixedLayoutReader_Status", "Error");
  addSecondsHeader(message, "FixedLayoutReader_Duration", folioLensHttpd_now() - arrival);
  soup_message_set_status(message, SOUP_STATUS_BAD_REQUEST);
  reader.setBusy(false);
  answerNow(server, message);
}

void statusOnly(SoupServer* server, SoupMessage* message, double arrival) {
  soup_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, "", 0);
  soup_message_headers_append(message->response_headers, "FixedLayoutReader_Status", "OK");
  addSecondsHeader(message, "FixedLayoutReader_Duration", folioLensHttpd_now() - arrival);
  soup_message_set_status(message, SOUP_STATUS_OK);
  answerNow(server, message);
}

// A message whose connection ended is forgotten by the record, so that
// nothing answers or resumes it afterwards.
void forgetFinishedMessage(SoupMessage* message, gpointer data) {
  auto* r = static_cast<http_request_info*>(data);
  if (r->message != message) return;
  r->message = nullptr;
  r->paused = 0;
}

// The older paused request of the record is answered before this one
// takes the record.
void supersedePending(http_request_info& r) {
  if (r.replied || !r.message || !r.paused) return;
  static const char kReason[] = "Superseded by a newer request";
  foliolens_message(MSG_WARNING, __func__, "%s", kReason);
  soup_message_set_response(r.message, "text/plain", SOUP_MEMORY_STATIC, kReason,
                            sizeof kReason - 1);
  soup_message_set_status(r.message, SOUP_STATUS_SERVICE_UNAVAILABLE);
  soup_server_unpause_message(r.server, r.message);
  r.message = nullptr;
  r.paused = 0;
}

// Step 8: the record takes this request (the message is paused).
void takeRecord(FixedLayoutReader& reader, SoupServer* server, SoupMessage* message,
                const FixedQuery& q, Primitive primitive, double arrival) {
  http_request_info& r = reader.request();
  supersedePending(r);
  reader.setPanMode(false);
  reader.setUseCacheImage(false);
  r.replied = 0;
  r.paused = 1;
  r.errorSet = 0;
  g_free(r.errorText);
  g_free(r.element);
  g_free(r.image);
  r.errorText = r.element = nullptr;
  r.image = nullptr;
  r.errorLength = r.elementLength = r.imageLength = 0;
  r.server = server;
  r.message = message;
  g_signal_connect(message, "finished", G_CALLBACK(forgetFinishedMessage), &r);
  r.skipRendering = q.has("skip_rendering") ? 1 : 0;
  r.preRender = q.has("pre_render") ? 1 : 0;
  r.startTime = arrival;
  const bool turn = primitive == Primitive::nextPage || primitive == Primitive::previousPage;
  r.pageTurn = turn ? 1 : 0;
  reader.setTurnPageMode(turn);
  r.useRenderCache = r.cacheable = 0;
}

// Step 9: the common parameters; whether the view size changed.
bool applyCommonParameters(FixedLayoutReader& reader, const FixedQuery& q) {
  if (q.text("dither")) {
    reader.setDither(q.number("dither"));
    foliolens_message(MSG_INFO, __func__, "[D] Dither mode=%d", reader.dither());
  }
  const int width = q.number("width"), height = q.number("height");
  if (q.text("width")) foliolens_message(MSG_INFO, __func__, "[S] Set Width=%d", width);
  if (q.text("height")) foliolens_message(MSG_INFO, __func__, "[S] Set Height=%d", height);
  if (q.text("ltr")) reader.setLTR(q.number("ltr") != 0);
  if (const char* lock = q.text("lock")) reader.setLock(lock);
  if (q.has("crop_margin")) {
    const bool crop = q.number("crop_margin") != 0 && q.text("max_stretched");
    reader.setAutoCrop(crop ? q.number("max_stretched") : 0);
  }
  return (width != 0 || height != 0) && reader.changeSize(width, height);
}

// After the close reply the program stops once no request has come for
// a short while, so that the requests already on their way (sent with the
// close, still unread) are answered 503 rather than cut off.
constexpr guint kQuietBeforeEndMs = 150;
guint s_endTimer = 0;
gpointer s_endView = nullptr;

// The view's client event ends the main loop.
gboolean endAfterClose(gpointer view) {
  s_endTimer = 0;
  webkit_web_view_emit_client_event(static_cast<WebKitWebView*>(view));
  return G_SOURCE_REMOVE;
}

void endWhenQuiet() {
  if (s_endTimer) g_source_remove(s_endTimer);
  s_endTimer =
      g_timeout_add_full(G_PRIORITY_LOW, kQuietBeforeEndMs, endAfterClose, s_endView, nullptr);
}

void closeReplySent(SoupMessage*, gpointer view) {
  s_endView = view;
  endWhenQuiet();
}

// A request answered after the close: the end waits until its reply has
// gone out and the connections are quiet again.
void stoppedReplySent(SoupMessage*, gpointer) {
  if (s_endView) endWhenQuiet();
}

// close_uri with a book open: the render cache saved when the shown page
// is the kept one, the book closed, and the server stopped once the reply
// has gone out.
void closeAndStop(FixedLayoutReader& reader, SoupServer* server, SoupMessage* message,
                  double arrival) {
  http_request_info& r = reader.request();
  supersedePending(r);
  if (r.renderSignature[0] &&
      std::strcmp(r.renderSignature, reader.getFullPageRenderSettingStr()) == 0) {
    soup_message_headers_append(message->response_headers, "FixedLayoutReader_CacheSaved", "YES");
    saveCache(&r.cache, r.renderSignature);
  }
  reader.closeBook();
  soup_message_headers_append(message->response_headers, "FixedLayoutReader_Element", "0 0");
  soup_message_headers_append(message->response_headers, "FixedLayoutReader_Image", "0 0");
  g_signal_connect(message, "finished", G_CALLBACK(closeReplySent), reader.webView());
  s_serviceStopped = true;
  reader.setBusy(false);
  statusOnly(server, message, arrival);
}

int turn(FixedLayoutReader& reader, int direction, const FixedQuery& q) {
  if (q.text("panel") && q.text("fit_screen"))
    return reader.turnPage(direction, q.number("panel"), q.number("fit_screen") != 0);
  if (q.text("panel") && q.text("zoom_ratio"))
    return reader.turnPage(direction, q.text("panel"), q.ratio());
  return reader.turnPage(direction, q.has("restore_request"));
}

int gotoPanel(FixedLayoutReader& reader, const FixedQuery& q) {
  if (q.text("x") && q.text("y") && q.text("fit_screen"))
    return reader.gotoPanelAtLocation(q.number("x"), q.number("y"), q.number("fit_screen") != 0);
  const int page = q.number("page");
  if (q.text("fit_screen"))
    return reader.gotoPanel(page, q.number("panel"), q.number("fit_screen") != 0);
  if (!q.text("zoom_ratio")) return 0;
  if (q.text("frame") && q.text("total_frames") && q.text("src_panel") && q.text("src_page"))
    return reader.gotoPanel(page, q.text("panel"), q.number("src_page"), q.text("src_panel"),
                            q.ratio(), q.number("frame"), q.number("total_frames"));
  return reader.gotoPanel(page, q.text("panel"), q.ratio());
}

// Step 10 for the primitives whose reply waits for the template; the
// primitive's result.
int actAndWait(FixedLayoutReader& reader, Primitive primitive, const char* path,
               const FixedQuery& q) {
  http_request_info& r = reader.request();
  switch (primitive) {
    case Primitive::openUri: {
      const char* position = q.text("position");
      const bool srl = position && std::strcmp(position, "go_to_srl") == 0;
      reader.keepImage(nullptr, 0, 0, 0);  // the last book's page is no longer shown
      const int code =
          reader.openBook(q.text("uri"), q.text("conturi"), srl ? 0 : q.number("position"), srl);
      r.state.paramInit(path, q.table);
      r.useRenderCache = q.has("skip_cache") ? 0 : 1;
      r.cacheable = 1;
      return code;
    }
    case Primitive::nextPage:
      return turn(reader, 1, q);
    case Primitive::previousPage:
      return turn(reader, -1, q);
    case Primitive::gotoPosition:
      return reader.gotoBytePosition(q.number("position"));
    case Primitive::goToSrl:
      return reader.gotoSRL();
    case Primitive::jumpToLink:
      return reader.jumpToLink(q.text("uri"));
    case Primitive::gotoPanel: {
      const int code = gotoPanel(reader, q);
      // A failed move is answered at once below: no timeout may answer
      // it again.
      if (code == 0)
        g_timeout_add_full(200, 10, FixedLayoutReader::finishResponse, &reader, nullptr);
      return code;
    }
    default:
      return 0;
  }
}

// Step 10 for the primitives answered at once; their result.
int actAtOnce(FixedLayoutReader& reader, Primitive primitive, const FixedQuery& q, bool changed) {
  switch (primitive) {
    case Primitive::exitPanel:
      return reader.gotoStandardView();
    case Primitive::zoom:
      return reader.zoomViewAt(q.number("centerX"), q.number("centerY"),
                               g_ascii_strtod(q.text("zoom_ratio"), nullptr));
    case Primitive::pan:
      reader.setPanMode(true);
      return reader.panView(q.number("deltaX"), q.number("deltaY"));
    case Primitive::drawPage:
      reader.setUseCacheImage(true);
      return 0;
    case Primitive::setParameters:
      reader.request().cacheable = changed ? 1 : 0;
      return 0;
    default:
      return 0;
  }
}

bool answeredAtOnce(Primitive primitive) {
  return primitive == Primitive::exitPanel || primitive == Primitive::zoom ||
         primitive == Primitive::pan || primitive == Primitive::drawPage ||
         primitive == Primitive::setParameters;
}

bool updatesState(Primitive primitive) {
  return primitive == Primitive::nextPage || primitive == Primitive::previousPage ||
         primitive == Primitive::gotoPosition || primitive == Primitive::setParameters ||
         primitive == Primitive::drawPage || primitive == Primitive::goToSrl;
}

}  // namespace

void fixedPageHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                          GHashTable* query, SoupClientContext*, gpointer data) {
  auto* reader = static_cast<FixedLayoutReader*>(data);
  if (s_serviceStopped || !reader || !reader->templateLoadedFlag()) {
    foliolens_message(MSG_ERROR, __func__, "Service not ready yet");
    soup_message_set_status(message, SOUP_STATUS_SERVICE_UNAVAILABLE);
    if (s_serviceStopped) {
      if (s_endTimer) {
        g_source_remove(s_endTimer);
        s_endTimer = 0;
      }
      g_signal_connect(message, "finished", G_CALLBACK(stoppedReplySent), nullptr);
    }
    return answerNow(server, message);
  }
  const double arrival = folioLensHttpd_now();
  const char* name =
      path && g_str_has_prefix(path, kPagePrefix) ? path + sizeof kPagePrefix - 1 : "";
  const Primitive primitive = primitiveOf(name);
  http_request_info& r = reader->request();
  r.profile = profile_info();
  reader->setBusy(true);
  preDecodeImage_stop();
  const FixedQuery q{message, query};
  if (primitive == Primitive::unknown)
    return badRequest(*reader, server, message, "Unknown primitive", arrival);
  if (primitive == Primitive::closeUri && !reader->isBookOpen()) {
    foliolens_message(MSG_DEBUG, __func__, "Ignore the close without open");
    reader->setBusy(false);
    return statusOnly(server, message, arrival);
  }
  if (primitive != Primitive::openUri && !reader->isBookOpen())
    return badRequest(*reader, server, message, "Book not shown yet", arrival);
  if (const char* bad = fixedFirstInvalid(q, primitive)) {
    foliolens_message(MSG_ERROR, __func__, "Invalid value of '%s'", bad);
    return badRequest(*reader, server, message, "Invalid parameter value", arrival);
  }
  if (const char* missing = missingParameter(q, primitive))
    return badRequest(*reader, server, message, missing, arrival);
  folioLensHttpd_urlHistoryFunc(message);
  if (updatesState(primitive)) r.state.paramUpdate(query);
  if (primitive == Primitive::closeUri) return closeAndStop(*reader, server, message, arrival);

  takeRecord(*reader, server, message, q, primitive, arrival);
  reader->setResponseSender([](FixedLayoutReader& fixed) { fixed.sendImageForPage(); });
  const bool changed = applyCommonParameters(*reader, q);
  int code = 0;
  if (answeredAtOnce(primitive)) {
    code = actAtOnce(*reader, primitive, q, changed);
  } else {
    code = actAndWait(*reader, primitive, path, q);
    if (code == 0) return;  // sendImageForPage answers once the pages are shown
  }
  if (code != 0 && !r.replied && r.message == message) {
    r.errorSet = 1;
    reader->prepareResponseOnError(code);
    foliolens_message(MSG_INFO, __func__, "Error sent back in response to reader");
  }
  if (r.message == message) reader->sendImageForPage();
}

// --- Live markup ------------------------------------------------------------

void fixedLiveDOMHandlerFunc(SoupServer* server, SoupMessage* message, const char*,
                             GHashTable* query, SoupClientContext*, gpointer data) {
  auto* reader = static_cast<FixedLayoutReader*>(data);
  const char* type = folioLensParam_text(query, "type");
  const char* frame = folioLensParam_text(query, "frame");
  char* markup = nullptr;
  WebKitWebView* view = reader ? reader->webView() : nullptr;
  if (view && g_strcmp0(type, "frame") != 0) {
    markup = webkit_web_view_get_dom_html(view);
    if (g_strcmp0(type, "assemble") == 0)
      markup =
          regExReplace("brevel:[0-9]+\\?mime=text/html", "/fixed/resource/\\0&remote=1", markup);
    else
      markup =
          regExReplace("(id=\"(frameQuen51-[0-9])\"[^>]*?src=\")brevel:[0-9]+\\?mime=text/html",
                       "\\1/fixed/dom?type=frame&frame=\\2", markup);
    markup = regExReplace("template\\.js", "/fixed/resource/template.js", markup);
  } else if (view && frame) {
    char script[512];
    if (fixedScript_format(script, sizeof script,
                           "document.getElementById('%s').contentDocument.documentElement."
                           "outerHTML;",
                           fixedScript_escape(frame).c_str())) {
      markup = webkit_web_view_execute_script_return_str(view, script);
      markup = regExReplace("brevel:", "/fixed/resource/brevel:", markup);
    }
  }
  const size_t length = markup ? std::strlen(markup) : 0;
  soup_message_set_response(message, "text/html;charset=UTF-8", SOUP_MEMORY_TAKE,
                            markup ? markup : g_strdup(""), length);
  soup_message_set_status(message, SOUP_STATUS_OK);
  answerNow(server, message);
}

// --- Deferral -----------------------------------------------------------------

void fixedDeferRequest(SoupServer* server, SoupMessage* message, const char* path,
                       GHashTable* query, SoupClientContext* client, gpointer data) {
  auto* reader = static_cast<FixedLayoutReader*>(data);
  folioLensHttpd_defer(
      server, message, path, query, client,
      [reader](const FolioLensDeferred& d) {
        if (g_str_has_prefix(d.path.c_str(), kDomPath))
          fixedLiveDOMHandlerFunc(d.server, d.message, d.path.c_str(), d.query, d.client, reader);
        else
          fixedPageHandlerFunc(d.server, d.message, d.path.c_str(), d.query, d.client, reader);
      },
      // Not while a load turns the main loop inside the engine: a new page
      // for a frame would take away the document that is being parsed.
      [reader] {
        WebCore::Frame* main = reader ? webkit_web_view_get_main_frame(reader->webView()) : nullptr;
        return main && webkit_web_frame_is_loading(main);
      });
}
