// "/fixed/driver?op=...": a driver for tests of the reader's page records,
// frames and pre-decoding below the "/fixed" primitives ("decode" runs the
// pre-decoder as a resource-count decrease would). It is served only when the environment sets
// FOLIOLENS_FIXED_DRIVER=1. A navigation (open, turn, goto, link, srl,
// size) answers once the template reports the shown pages loaded, with
// the reader's state as JSON; "state", "frame" (a frame's document),
// "frameinfo" (a template callback), "predecode" (the pre-decode list) and
// "close" answer at once; "shot" answers the view's top-left width x height
// (the reader's size) painted now, as PNG.
#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameTree.h"
#include "platform/webengine/Markup.h"
#include "platform/webengine/SurfacePNG.h"
#include "server/fixed/FixedLayoutReader.h"
#include "server/messages/PreDecodeImage.h"

namespace {

// A navigation waits at most this long for the template's callback.
constexpr guint kDriverWaitMs = 20000;

// The one navigation whose answer is still due. A null message means the slot is free; server and
// message are borrowed, and timeout is the id of the waiting timer, or 0.
struct PendingDriverReply {
  SoupServer* server = nullptr;
  SoupMessage* message = nullptr;
  bool paused = false;
  bool answered = false;
  guint timeout = 0;
  int result = 0;
};
PendingDriverReply g_pending;

void jsonText(std::string& out, const char* text) {
  out += '"';
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text ? text : ""); *c; ++c) {
    if (*c == '"' || *c == '\\') {
      out += '\\';
      out += static_cast<char>(*c);
    } else if (*c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", *c);
      out += escaped;
    } else {
      out += static_cast<char>(*c);
    }
  }
  out += '"';
}

// Only reads the reader, so it can be called while a navigation is pending. The result is the
// caller's; operations that do not navigate pass 0.
std::string stateJson(const FixedLayoutReader& reader, int result) {
  std::string out = "{\"result\":" + std::to_string(result);
  out += ",\"open\":" + std::string(reader.isBookOpen() ? "true" : "false");
  out += ",\"width\":" + std::to_string(reader.width());
  out += ",\"height\":" + std::to_string(reader.height());
  out += ",\"two\":" + std::string(isActualTwoPageView(reader) ? "true" : "false");
  out += ",\"active\":" + std::to_string(reader.getActivePage());
  out += ",\"left\":" + std::to_string(reader.skeletonIdForLeftPage());
  out += ",\"right\":" + std::to_string(reader.skeletonIdForRightPage());
  out += ",\"bookType\":";
  jsonText(out, reader.bookType());
  out += ",\"hasPanels\":" + std::string(reader.hasPanels() ? "true" : "false");
  out += ",\"contentWidth\":" + std::to_string(reader.contentWidth());
  out += ",\"contentHeight\":" + std::to_string(reader.contentHeight());
  out += ",\"hash\":";
  jsonText(out, reader.bookHash());
  out += ",\"templateLoaded\":" + std::to_string(reader.templateLoadedFlag());
  out += ",\"skeletons\":[";
  bool first = true;
  for (const auto& entry : reader.skeletonMap()) {
    if (!first) out += ',';
    first = false;
    out += std::to_string(entry.first);
  }
  out += "],\"pageData\":{";
  first = true;
  for (const auto& entry : reader.pageData()) {
    if (!first) out += ',';
    first = false;
    out += '"' + std::to_string(entry.first) + "\":{\"ids\":[";
    for (size_t i = 0; i < entry.second.ids.size(); ++i) {
      if (i) out += ',';
      jsonText(out, entry.second.ids[i].c_str());
    }
    out += "],\"images\":[";
    for (size_t i = 0; i < entry.second.images.size(); ++i) {
      if (i) out += ',';
      jsonText(out, entry.second.images[i].c_str());
    }
    out += "]}";
  }
  // The page each frame shows, from its document's address ("brevel:N?..."),
  // read without running a script (a script would queue a draw).
  out += "},\"frames\":{";
  WebCore::Frame* main = webkit_web_view_get_main_frame(reader.webView());
  for (int i = 1; i <= 4; ++i) {
    const std::string id = "frameQuen51-" + std::to_string(i);
    WebCore::Frame* frame = main ? main->tree()->find(id) : nullptr;
    const std::string url =
        frame && frame->document() ? frame->document()->url().string() : std::string();
    const size_t at = url.find("brevel:");
    // The 7 skips "brevel:", and atoi stops at the first character that is no digit: "brevel:12?a"
    // gives 12. A frame that is absent, has no document or shows another address gives -1.
    const int page = at == std::string::npos ? -1 : std::atoi(url.c_str() + at + 7);
    out += std::string(i > 1 ? "," : "") + "\"" + id + "\":" + std::to_string(page);
  }
  out += "},\"records\":[";
  for (size_t i = 0; i < reader.pageInfo().size(); ++i) {
    const PAGE_INFO* info = reader.pageInfo()[i];
    if (i) out += ',';
    out += "{\"skeleton\":" + std::to_string(info->skeleton);
    out += ",\"status\":" + std::to_string(info->status);
    out += ",\"base\":" + std::string(info->base ? "true" : "false");
    out += ",\"property\":";
    jsonText(out, info->property);
    out += ",\"frame\":";
    jsonText(out, info->frameId);
    out += '}';
  }
  out += "]}";
  return out;
}

void answer(SoupMessage* message, guint status, const std::string& body, const char* type) {
  // SOUP_MEMORY_COPY makes libsoup take its own copy, so callers may pass a temporary string as
  // body.
  soup_message_set_response(message, type, SOUP_MEMORY_COPY, body.data(), body.size());
  soup_message_set_status(message, status);
}

void scheduleBackgroundLoad(SoupMessage*, gpointer data) {
  // Priority 180 lets default-priority sources (0) go first but still comes before default idle
  // work (200). The timer fires about every 50 ms until bgLoadMoreFrames returns false.
  g_timeout_add_full(180, 50, FixedLayoutReader::bgLoadMoreFrames, data, nullptr);
}

void sendPending(FixedLayoutReader& reader, guint status) {
  // The reader's response sender and the timer both end up here; whichever comes first answers,
  // and a later call finds no message and returns.
  if (!g_pending.message || g_pending.answered) return;
  g_pending.answered = true;
  if (g_pending.timeout) g_source_remove(g_pending.timeout);
  g_pending.timeout = 0;
  answer(g_pending.message, status, stateJson(reader, g_pending.result), "application/json");
  // Connected before the message is unpaused, so that its "finished" signal cannot be missed:
  // background loading starts only once the answer is out.
  g_signal_connect(g_pending.message, "finished", G_CALLBACK(scheduleBackgroundLoad), &reader);
  reader.setBusy(false);
  if (g_pending.paused) soup_server_unpause_message(g_pending.server, g_pending.message);
  // Frees the slot, which lets runDriver accept the next navigation.
  g_pending = PendingDriverReply();
}

gboolean driverTimedOut(gpointer data) {
  // Returning G_SOURCE_REMOVE already ends this source, so the id is cleared first to keep
  // sendPending from removing it a second time.
  g_pending.timeout = 0;
  sendPending(*static_cast<FixedLayoutReader*>(data), SOUP_STATUS_GATEWAY_TIMEOUT);
  return G_SOURCE_REMOVE;
}

int intValue(GHashTable* query, const char* key, int fallback) {
  const char* text = query ? static_cast<const char*>(g_hash_table_lookup(query, key)) : nullptr;
  // A missing key gives the fallback, but a value that is not a number gives 0.
  return text ? std::atoi(text) : fallback;
}

const char* textValue(GHashTable* query, const char* key) {
  return query ? static_cast<const char*>(g_hash_table_lookup(query, key)) : nullptr;
}

// Runs a navigation; false when it failed or will not load a page.
bool navigate(FixedLayoutReader& reader, const std::string& op, GHashTable* query, int& result) {
  const int width = intValue(query, "width", 0), height = intValue(query, "height", 0);
  if (op == "open") {
    // Lock, reading direction and size are set before openBook, so that the book opens with them.
    // Without a "book" value they are still applied and the result is -1.
    if (const char* lock = textValue(query, "lock")) reader.setLock(lock);
    reader.setLTR(intValue(query, "ltr", 1) != 0);
    reader.changeSize(width, height);
    const char* book = textValue(query, "book");
    result = book ? reader.openBook(book, textValue(query, "container"),
                                    intValue(query, "position", 0), intValue(query, "srl", 0))
                  : -1;
  } else if (op == "turn") {
    result = reader.turnPage(intValue(query, "dir", 1), intValue(query, "restore", 0) != 0);
  } else if (op == "goto") {
    result = reader.gotoBytePosition(intValue(query, "position", 0));
  } else if (op == "link") {
    const char* uri = textValue(query, "uri");
    result = reader.jumpToLink(uri);
    // Only a link to a position in the book leaves the request waiting for a page; a link of
    // another type is answered at once, even when jumpToLink returned 0.
    return result == 0 && uri && reader.contentProvider().get() &&
           reader.contentProvider()->getLinkType(uri) ==
               Tavo8SDK::IContentProvider::LINK_TYPE_POSITION;
  } else if (op == "srl") {
    result = reader.gotoSRL();
  } else if (op == "size") {
    if (const char* lock = textValue(query, "lock")) reader.setLock(lock);
    result = reader.changeSize(width, height) ? 0 : 1;
    // Returning false makes runDriver answer straight away, unless the response sender has already
    // done so during changeSize.
    return false;
  } else if (!fixedDriverPanelTurn(reader, op, query, result)) {
    result = -1;
  }
  return result == 0;
}

std::string frameDocument(FixedLayoutReader& reader, const char* id) {
  WebCore::Frame* main = webkit_web_view_get_main_frame(reader.webView());
  WebCore::Frame* frame = main && id ? main->tree()->find(id) : nullptr;
  WebCore::Document* document = frame ? frame->document() : nullptr;
  WebCore::Element* root = document ? document->documentElement() : nullptr;
  // A missing id, frame, document or root element gives an empty string, which the "frame"
  // operation still answers with status 200.
  return root ? WebCore::toUTF8(WebCore::serializeNode(*root)) : std::string();
}

// The reader's view as shown, its size the reader's own.
std::string viewShot(FixedLayoutReader& reader) {
  const int width = reader.width(), height = reader.height();
  // The limit bounds the memory for the surface: 8192 by 8192 pixels at 4 bytes each is 256 MiB.
  // The empty string returned here becomes a 500 answer.
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return std::string();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  // A new image surface is all zero, which is black in this format; the white ground shows
  // wherever the view paints nothing.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  webkit_web_view_render_to_cairo_surface_full(reader.webView(), surface);
  std::string png = WebCore::encodeSurfacePNG(surface);
  cairo_surface_destroy(surface);
  return png;
}

// One driver request, run from a main-loop callback with its message paused:
// libsoup calls handlers inside its listening socket's event, during which
// the engine's fetches from this server would not be accepted.
struct DriverRequest {
  // The request owns a reference on message and, when there is one, on query, both dropped at the
  // end of runDriverRequest. The server and the reader are borrowed.
  SoupServer* server;
  SoupMessage* message;
  GHashTable* query;
  FixedLayoutReader* reader;
  bool finished = false;
  gulong finishedHandler = 0;
};

void driverFinished(SoupMessage*, gpointer data) {
  // Notes that the message ended while the request was still waiting for its turn;
  // runDriverRequest then neither runs nor unpauses it, and only cleans up.
  static_cast<DriverRequest*>(data)->finished = true;
}

// Answers at once (false) or leaves the message to sendPending (true).
bool runDriver(SoupServer* server, SoupMessage* message, GHashTable* query,
               FixedLayoutReader* reader) {
  // The operations that answer at once are tested before the checks for a loaded template and a
  // pending navigation, so "state" or "frame" can be asked while a navigation waits.
  const std::string op = textValue(query, "op") ? textValue(query, "op") : "";
  if (op == "state") {
    answer(message, SOUP_STATUS_OK, stateJson(*reader, 0), "application/json");
  } else if (op == "frame") {
    answer(message, SOUP_STATUS_OK, frameDocument(*reader, textValue(query, "id")), "text/html");
  } else if (op == "shot") {
    const std::string png = viewShot(*reader);
    answer(message, png.empty() ? SOUP_STATUS_INTERNAL_SERVER_ERROR : SOUP_STATUS_OK, png,
           "image/png");
  } else if (op == "frameinfo") {
    const char* id = textValue(query, "id");
    reader->onFrameInfo(intValue(query, "page", -1), id ? id : "");
    answer(message, SOUP_STATUS_OK, stateJson(*reader, 0), "application/json");
  } else if (op == "reset") {
    reader->resetLoadStatus();
    answer(message, SOUP_STATUS_OK, stateJson(*reader, 0), "application/json");
  } else if (op == "predecode" || op == "decode") {
    // "decode": what a resource-count decrease does, now.
    if (op == "decode") reader->preDecodeNeighbours();
    std::string out = "[";
    for (const std::string& id : preDecodeImage_entries()) {
      // The opening bracket alone has size 1, so the comma appears from the second entry on.
      if (out.size() > 1) out += ',';
      jsonText(out, id.c_str());
    }
    answer(message, SOUP_STATUS_OK, out + "]", "application/json");
  } else if (op == "close") {
    reader->closeBook();
    answer(message, SOUP_STATUS_OK, stateJson(*reader, 0), "application/json");
  } else if (fixedDriverPanelOp(*reader, op, query, message)) {
  } else if (!reader->templateLoadedFlag()) {
    answer(message, SOUP_STATUS_SERVICE_UNAVAILABLE, "{}", "application/json");
  } else if (g_pending.message) {
    // Navigations are not queued: there is a single pending slot, and a second request is told
    // that the reader is busy.
    answer(message, SOUP_STATUS_SERVICE_UNAVAILABLE, "{\"busy\":true}", "application/json");
  } else {
    // The slot and the sender are filled in before navigate runs, because the reader may report
    // its pages loaded from inside that call and sendPending needs them then.
    g_pending.server = server;
    g_pending.message = message;
    g_pending.paused = true;
    reader->setBusy(true);
    preDecodeImage_stop();
    reader->setResponseSender([](FixedLayoutReader& r) { sendPending(r, SOUP_STATUS_OK); });
    int result = 0;
    const bool waits = navigate(*reader, op, query, result);
    // An answer given during navigate has reset the slot, so its message no longer matches; going
    // on would start a timer for a request that is already done.
    if (g_pending.message != message) return true;  // answered already
    g_pending.result = result;
    if (!waits) {
      // sendPending unpauses the message itself, so this path also returns true, which keeps
      // runDriverRequest from unpausing it again.
      sendPending(*reader, SOUP_STATUS_OK);
    } else {
      // Only a navigation that waits gets the timer; when it fires, the state is sent with status
      // 504.
      g_pending.timeout = g_timeout_add(kDriverWaitMs, driverTimedOut, reader);
    }
    return true;
  }
  return false;
}

gboolean runDriverRequest(gpointer data) {
  auto* d = static_cast<DriverRequest*>(data);
  // Not while a load turns the main loop inside the engine: a new page for
  // a frame would take the document that is being parsed away.
  WebCore::Frame* main = webkit_web_view_get_main_frame(d->reader->webView());
  // G_SOURCE_CONTINUE keeps the 1 ms timer going, so the request tries again until the main frame
  // is idle. A request whose message has finished skips the wait.
  if (!d->finished && main && webkit_web_frame_is_loading(main)) return G_SOURCE_CONTINUE;
  // The handler's data is d, so it must be disconnected before d is deleted below.
  g_signal_handler_disconnect(d->message, d->finishedHandler);
  if (!d->finished && !runDriver(d->server, d->message, d->query, d->reader))
    soup_server_unpause_message(d->server, d->message);
  if (d->query) g_hash_table_unref(d->query);
  g_object_unref(d->message);
  delete d;
  return G_SOURCE_REMOVE;
}

}  // namespace

bool fixedDriverHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                            GHashTable* query, SoupClientContext*, gpointer data) {
  // The environment is read once, at the first call; changing the variable later has no effect
  // until the process restarts.
  static const bool enabled = g_strcmp0(g_getenv("FOLIOLENS_FIXED_DRIVER"), "1") == 0;
  auto* reader = static_cast<FixedLayoutReader*>(data);
  // False tells the caller that the request was not taken; nothing has been paused or allocated by
  // then.
  if (!enabled || !reader || g_strcmp0(path, "/fixed/driver") != 0) return false;
  // The request runs after this handler has returned, so it takes its own references to the query
  // table and the message.
  auto* d = new DriverRequest{server, message, query ? g_hash_table_ref(query) : nullptr, reader};
  g_object_ref(message);
  d->finishedHandler = g_signal_connect(message, "finished", G_CALLBACK(driverFinished), d);
  // Without the pause libsoup would send a response as soon as the handler returned, before the
  // timer below has run the request.
  soup_server_pause_message(server, message);
  g_timeout_add_full(G_PRIORITY_DEFAULT, 1, runDriverRequest, d, nullptr);
  return true;
}
