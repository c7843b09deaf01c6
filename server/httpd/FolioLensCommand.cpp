// "/command/PRIMITIVE": turns one request into calls on the reader. The
// reply is assembled by the completion (FolioLensCompletion.cpp) once the
// reader has the page's element list and image; until then the message is
// paused in the server.
#include <glib.h>

#include <cstring>
#include <string>

#include "server/cache/RenderCache.h"
#include "server/httpd/FolioLensCommandState.h"
#include "server/httpd/FolioLensCommands.h"
#include "server/httpd/FolioLensDeferral.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/httpd/FolioLensParams.h"
#include "server/messages/FolioLensMessage.h"
#include "server/messages/PreDecodeImage.h"
#include "server/reader/FolioLens.h"

namespace {

// Compared with the whole last path component of "uri": the directory does not matter, the
// extension and letter case do.
constexpr char kTestBookName[] = "TAVO8_TEST_BOOK_NOP_RENDERING.qxj3";
// The prefix is 9 characters, so "/command/next_page" + 9 points at "next_page".
constexpr int kCommandPrefixLength = 9;  // "/command/"

// State that outlives a single request. In the four nop fields 0 means "not set yet". Nothing in
// this file clears stopService once it is set.
struct CommandStatics {
  int stopService = 0;   // "close_uri" ran: every later command is refused
  int isNopRequest = 0;  // the last "open_uri" named the test book
  int nopW = 0, nopH = 0;
  int nopLMargin = 0, nopRMargin = 0;
  // Set by the first takeRecord. Until then the record's zero "replied" flag means "never used",
  // not "still unanswered".
  int beenHere = 0;
};

CommandStatics& commandStatics() {
  static CommandStatics statics;
  return statics;
}

// The flag shadows the mutex so that a release can tell whether there is anything to unlock;
// unlocking a GMutex that is not locked is undefined.
struct BusyGuard {
  GMutex mutex;
  bool held = false;
};

BusyGuard& busyGuard() {
  // Static storage is zero-filled, which is all a GMutex needs: no g_mutex_init call is required.
  static BusyGuard guard;
  return guard;
}

bool has(GHashTable* query, const char* name) {
  return folioLensParam_text(query, name) != nullptr;
}

bool is(const char* primitive, const char* name) {
  return std::strcmp(primitive, name) == 0;
}

// One of the four parameters is enough; queryLayout fills in the others from the values its caller
// passes.
bool hasLayout(GHashTable* query) {
  return has(query, "width") || has(query, "height") || has(query, "left_margin") ||
         has(query, "right_margin");
}

// The last path component of a uri.
std::string lastComponent(const char* uri) {
  // "/a/b.x" gives "b.x", a uri without a slash is returned whole and one ending in a slash gives
  // an empty string. The uri must not be null.
  const char* slash = std::strrchr(uri, '/');
  return slash ? slash + 1 : uri;
}

// The test book's canned reply; its size and margins follow the request or
// keep their last values.
void cannedReply(SoupMessage* message, GHashTable* query, double start) {
  CommandStatics& s = commandStatics();
  FolioLens* reader = s_folioLens;
  const int widgetW = reader ? reader->getWidgetWidth() : 600;
  const int widgetH = reader ? reader->getWidgetHeight() : 800;
  // The order of choice is the request, then the last value, then a default. On an 800 high widget
  // a first request without "height" gives 740; after one with height=500, later ones without it
  // give 500.
  s.nopW = folioLensParam_int(query, "width", s.nopW ? s.nopW : widgetW);
  s.nopH = folioLensParam_int(query, "height", s.nopH ? s.nopH : widgetH - 60);
  s.nopLMargin = folioLensParam_int(query, "left_margin", s.nopLMargin ? s.nopLMargin : 40);
  s.nopRMargin = folioLensParam_int(query, "right_margin", s.nopRMargin ? s.nopRMargin : 40);
  folioLensCommand_sendCannedReply(message, s.nopW, s.nopH, !has(query, "use_8bit"), start);
}

// Checks the primitive's required parameters and logs it. The reason of a
// bad request, or null.
const char* checkPrimitive(const char* primitive, GHashTable* query) {
  // Fetched once for all branches, but only those that need a position refuse a null one. The
  // reasons returned are string literals, so the caller may keep the pointer.
  const char* position = folioLensParam_text(query, "position");
  if (is(primitive, "draw_page")) {
    foliolens_message(MSG_DEBUG, __func__, "[C] Draw Page");
  } else if (is(primitive, "next_page")) {
    foliolens_message(MSG_DEBUG, __func__, "[C] Next Page");
  } else if (is(primitive, "previous_page")) {
    foliolens_message(MSG_DEBUG, __func__, "[C] Previous Page");
  } else if (is(primitive, "move_table_left")) {
    if (!position) return "Parameter 'position' need to be set for move_table_left";
    foliolens_message(MSG_DEBUG, __func__, "[S] Move table left for position=%s", position);
  } else if (is(primitive, "move_table_right")) {
    if (!position) return "Parameter 'position' need to be set for move_table_right";
    foliolens_message(MSG_DEBUG, __func__, "[S] Move table right for position=%s", position);
  } else if (is(primitive, "reset_table")) {
    if (!position) return "Parameter 'position' need to be set for reset_table";
    foliolens_message(MSG_DEBUG, __func__, "[S] Reset table for position=%s", position);
  } else if (is(primitive, "set_parameters")) {
    // libsoup passes a null query when the uri has no "?", so null is tested before the table is
    // measured.
    if (!query || g_hash_table_size(query) == 0) return "'set_parameters' needs a query";
    foliolens_message(MSG_DEBUG, __func__, "[C] Set Parameters");
  } else if (is(primitive, "open_uri")) {
    if (!has(query, "uri")) return "'uri' needs to be set for open_uri";
    foliolens_message(MSG_DEBUG, __func__, "[C] Open Uri");
  } else if (is(primitive, "close_uri")) {
  } else if (is(primitive, "goto_position")) {
    if (!position) return "'position' needs to be set for goto_position";
    foliolens_message(MSG_DEBUG, __func__, "[C] Goto Position: position=%s", position);
  } else if (is(primitive, "go_to_srl")) {
  } else if (is(primitive, "jump_to_link")) {
    const char* uri = folioLensParam_text(query, "uri");
    if (!uri) return "'URI' needs to be set for jump_to_link";
    foliolens_message(MSG_DEBUG, __func__, "[C] Jump To Link: URI=%s", uri);
  } else {
    // Also reached by the bare path "/command/", whose primitive is the empty string.
    return "Unknown primitive";
  }
  return nullptr;
}

void logLayout(int width, int height, int left, int right) {
  foliolens_message(MSG_DEBUG, "commandHandlerFunc",
                    "[S] Set width=%d; height=%d; leftMargin=%d; rightMargin=%d", width, height,
                    left, right);
}

// The layout of the query; parameters it lacks keep the given values.
void queryLayout(GHashTable* query, int& width, int& height, int& left, int& right) {
  width = folioLensParam_int(query, "width", width);
  height = folioLensParam_int(query, "height", height);
  left = folioLensParam_int(query, "left_margin", left);
  right = folioLensParam_int(query, "right_margin", right);
}

// Step 15: the settings parameters of a command other than "open_uri".
// True when a change needs a redraw.
bool applySettings(FolioLens& reader, const char* primitive, GHashTable* query) {
  bool redraw = false;
  http_request_info& r = reader.pendingRequest();
  // The other commands update the parameter state here; "open_uri" skips this function and starts
  // the state afresh with paramInit at the end of handleCommand.
  r.state.paramUpdate(query);
  // Page turns leave the layout to turnWithLayout, which must place it before or after the turn.
  // Applying it here too would change the layout ahead of "next_page". Font and spacing changes
  // are still made here, before the turn.
  const bool turn = is(primitive, "next_page") || is(primitive, "previous_page");
  if (!turn && hasLayout(query)) {
    int width = reader.getWidgetWidth(), height = reader.getWidgetHeight();
    int left = reader.marginLeft(), right = reader.marginRight();
    queryLayout(query, width, height, left, right);
    logLayout(width, height, left, right);
    reader.changeLayout(width, height, left, right);
    redraw = true;
  }
  // A size that does not parse leaves the font alone and asks for no redraw.
  float size = 0;
  if (const char* text = folioLensParam_text(query, "font_size");
      text && folioLensParam_parseFontSize(text, size)) {
    foliolens_message(MSG_DEBUG, __func__, "[S] Set Font Size=%f", size);
    reader.changeWebkitFontSize(size);
    redraw = true;
  }
  if (const char* family = folioLensParam_text(query, "font_family")) {
    foliolens_message(MSG_DEBUG, __func__, "[S] Set Font Family=%s", family);
    reader.changeWebkitFontFamily(family);
    redraw = true;
  }
  if (has(query, "line_spacing")) {
    const int spacing = folioLensParam_int(query, "line_spacing", 0);
    foliolens_message(MSG_DEBUG, __func__, "[S] Set Line Spacing=%d", spacing);
    reader.changeWebkitLineSpacing(spacing);
    redraw = true;
  }
  if (has(query, "scroll_horizontally")) {
    const int scroll = folioLensParam_int(query, "scroll_horizontally", 0);
    foliolens_message(MSG_DEBUG, __func__, "[S] Scroll Horizontally=%d", scroll);
    reader.scrollHorizontally(scroll);
    // Drops the redraw even if a layout or font change above asked for one. handleCommand repeats
    // the test on its side, because a false result here does not undo a redraw it had already
    // decided on.
    redraw = false;
  }
  return redraw;
}

// A page turn with the layout change that "next_page" applies after and
// "previous_page" before it.
int turnWithLayout(FolioLens& reader, int delta, GHashTable* query) {
  // The layout is read from the reader when the lambda runs, not when it is made, so after a
  // "next_page" the missing parameters take the values in force after the turn.
  auto layout = [&] {
    if (!hasLayout(query)) return;
    int width = reader.getWidgetWidth(), height = reader.getWidgetHeight();
    int left = reader.marginLeft(), right = reader.marginRight();
    queryLayout(query, width, height, left, right);
    logLayout(width, height, left, right);
    reader.changeLayout(width, height, left, right);
  };
  if (delta < 0) layout();
  // With next_page?width=500 the reader steps forward in the old layout and is then resized; with
  // previous_page?width=500 it is resized first and steps back in the new one. The layout call
  // does not affect the result, and it follows a failed forward turn as well.
  const int result = reader.turnPage(delta);
  if (delta > 0) layout();
  return result;
}

// The open sequence of "open_uri".
int openSequence(FolioLens& reader, SoupMessage* message, GHashTable* query) {
  // Everything is set on the reader before openBook, through the plain setters; applySettings uses
  // the change functions instead, for a book that is already open. The settings must also precede
  // readCache, which is given the render setting string.
  reader.reset();
  int width = reader.getWidgetWidth(), height = reader.getWidgetHeight();
  // Only the default is shortened: 800 becomes 740, 200 stays 200. A height in the query replaces
  // the result and is used as given.
  if (height > 200) height -= 60;
  // An open starts from margins of 40, not from the reader's current ones as applySettings does.
  int left = 40, right = 40;
  if (!hasLayout(query)) {
    foliolens_message(MSG_DEBUG, __func__,
                      "Open Book without layout setting. Use default [%dx%d %d::%d]", width, height,
                      left, right);
  } else {
    queryLayout(query, width, height, left, right);
    logLayout(width, height, left, right);
  }
  reader.setLayout(width, height, left, right);
  float size = 0;
  if (const char* text = folioLensParam_text(query, "font_size");
      text && folioLensParam_parseFontSize(text, size)) {
    foliolens_message(MSG_DEBUG, __func__, "[S] Set Font Size=%f", size);
    reader.setFontSize(size);
  }
  if (const char* family = folioLensParam_text(query, "font_family")) {
    foliolens_message(MSG_DEBUG, __func__, "[S] Set Font Family=%s", family);
    reader.setFontFamily(family);
  }
  if (has(query, "line_spacing")) {
    const int spacing = folioLensParam_int(query, "line_spacing", 0);
    foliolens_message(MSG_DEBUG, __func__, "[S] Set Line Spacing=%d", spacing);
    reader.setLineSpacing(spacing);
  }
  const char* positionText = folioLensParam_text(query, "position");
  // "position" may hold the word "go_to_srl" in place of a number. The offset is then 0 and the
  // flag tells openBook which case it is.
  const bool srl = positionText && std::strcmp(positionText, "go_to_srl") == 0;
  const int position = srl ? 0 : folioLensParam_int(query, "position", 0);
  const char* uri = folioLensParam_text(query, "uri");
  const char* container = folioLensParam_text(query, "conturi");
  foliolens_message(MSG_DEBUG, __func__, "Open uri=%s conturi=%s position=%d go_to_srl=%d", uri,
                    container ? container : "", position, srl ? 1 : 0);
  int result = reader.openBook(uri, container, position, srl);
  // The error goes back through runPrimitive to prepareResponseOnError, and the cache is not
  // consulted for a book that failed to open.
  if (result != 0) return result;
  http_request_info& r = reader.pendingRequest();
  // On a hit the cached reply answers the message and gotoFragment is not called here. With
  // "skip_cache", whatever its value, or on a miss, the page is produced by gotoFragment and
  // answered later by the completion.
  if (!has(query, "skip_cache") && readCache(&r.cache, reader.getRenderSettingStr()) == 1) {
    folioLensCommand_sendCachedReply(r, message);
    return 0;
  }
  return reader.gotoFragment();
}

void terminateFunc(SoupMessage*, gpointer) {
  // The reader is looked up again when the message finishes, since it may be gone by then.
  if (FolioLens* reader = s_folioLens) webkit_web_view_emit_client_event(reader->webKitWebView());
}

// The close sequence of "close_uri"; the process leaves its main loop once
// the reply has been sent.
void closeSequence(FolioLens& reader, SoupMessage* message) {
  // The cache is saved before closeBook, while the reader still has the book whose render settings
  // go with the slot. This path does not use takeRecord, so the whole reply is built here and in
  // handleCommand.
  http_request_info& r = reader.pendingRequest();
  FolioLens::closeViewer();
  if (reader.isBookShown() && reader.doSaveCache())
    saveCache(&r.cache, reader.getRenderSettingStr());
  reader.closeBook();
  foliolens_message(MSG_DEBUG, __func__, "[C] Close URI\n");
  soup_message_headers_append(message->response_headers, "FolioLens_Element", "0 0");
  soup_message_headers_append(message->response_headers, "FolioLens_Image", "0 0");
  soup_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, "", 0);
  // Ending the loop at once would drop the reply: the end waits for it.
  g_signal_connect(message, "finished", G_CALLBACK(terminateFunc), nullptr);
  // From here on handleCommand answers 503, including to a delayed request that is replayed
  // afterwards.
  commandStatics().stopService = 1;
}

// A message whose connection ended is forgotten by the record, so that
// nothing answers or resumes it afterwards.
void forgetFinished(SoupMessage* message, gpointer data) {
  // The comparisons matter because the record may have moved on to a newer message, which the end
  // of an older one must not disturb. A delayed and then replayed message has this handler
  // connected twice; the second call finds nothing left to clear. The record has to outlive the
  // messages it is connected to.
  http_request_info* r = static_cast<http_request_info*>(data);
  if (r->message == message) {
    r->message = nullptr;
    r->paused = 0;
  }
  if (r->delayedMessage == message) {
    r->delayedMessage = nullptr;
    r->delayedServer = nullptr;
    r->delayedClient = nullptr;
  }
}

// Step 14: the record takes this request.
void takeRecord(http_request_info& r, SoupServer* server, SoupMessage* message,
                const char* primitive, GHashTable* query, bool paused, double start) {
  CommandStatics& s = commandStatics();
  // This must come before the fields are overwritten, as r.server and r.message still name the
  // earlier request. If that one is unanswered and paused it gets its 503 now; once r.message is
  // replaced, nothing here could resume it.
  if (s.beenHere && (!r.replied || r.element || r.image)) {
    foliolens_message(MSG_ERROR, __func__, "HTTP Request might be messed up. Please Check");
    if (!r.replied && r.paused && r.message && r.message != message)
      folioLensCommand_supersede(r.server, r.message);
  }
  s.beenHere = 1;
  r.replied = 0;
  r.useColor = has(query, "use_color");
  r.startTime = start;
  r.paused = paused ? 1 : 0;
  r.server = server;
  r.message = message;
  // Connected after r.message is set. If the client disconnects while the page is rendering, the
  // record drops the message and the final checks of handleCommand no longer match it.
  g_signal_connect(message, "finished", G_CALLBACK(forgetFinished), &r);
  // g_free ignores null. The pointers are cleared right after, so the next request cannot free
  // them twice, and the ready flags with them, so old parts do not count for the new reply.
  g_free(r.element);
  g_free(r.errorText);
  g_free(r.image);
  r.element = r.errorText = nullptr;
  r.image = nullptr;
  r.elementLength = r.errorLength = r.imageLength = 0;
  r.elementReady = r.errorSet = r.imageReady = 0;
  r.fourBitImage = has(query, "use_8bit") ? 0 : 1;
  // The record carries the guard, so code that has only the record can release it; a second
  // release has no effect.
  r.busyLock = folioLensCommand_busyGuard();
  r.onComplete = asyncCommandSentOnLast;
  r.skipRendering = has(query, "skip_rendering");
  r.cache.servedFromCache = 0;
  // Moving a table left or right is excluded from storing; "reset_table" is not.
  r.cache.storeReply =
      is(primitive, "move_table_left") || is(primitive, "move_table_right") ? 0 : 1;
  r.pageTurn = is(primitive, "next_page") || is(primitive, "previous_page");
}

// Step 17: the primitive's reader call.
int runPrimitive(FolioLens& reader, const char* primitive, SoupMessage* message,
                 GHashTable* query) {
  // A result of 0 means no error; handleCommand hands other values to prepareResponseOnError.
  // "draw_page" and "set_parameters" match nothing below and return 0, leaving the work to
  // applySettings and the queued draw.
  const char* position = folioLensParam_text(query, "position");
  const int offset = folioLensParam_int(query, "position", 0);
  if (is(primitive, "next_page")) return turnWithLayout(reader, 1, query);
  if (is(primitive, "previous_page")) return turnWithLayout(reader, -1, query);
  // The second argument is the direction: 1 for left, -1 for right, 0 for reset.
  if (is(primitive, "move_table_left") && position) return reader.moveTable(offset, 1);
  if (is(primitive, "move_table_right") && position) return reader.moveTable(offset, -1);
  if (is(primitive, "reset_table") && position) return reader.moveTable(offset, 0);
  if (is(primitive, "open_uri")) return openSequence(reader, message, query);
  if (is(primitive, "goto_position")) return reader.gotoBytePosition(offset);
  if (is(primitive, "go_to_srl")) return reader.gotoSRL();
  if (is(primitive, "jump_to_link")) return reader.jumpToLink(folioLensParam_text(query, "uri"));
  return 0;
}

// Commands that get a redraw even when applySettings reports no change. For a "draw_page" without
// settings, the queued draw is the only rendering that handleCommand starts.
bool queuesOwnDraw(const char* primitive) {
  return is(primitive, "draw_page") || is(primitive, "move_table_left") ||
         is(primitive, "move_table_right") || is(primitive, "reset_table") ||
         is(primitive, "set_parameters");
}

}  // namespace

void* folioLensCommand_busyGuard() {
  // Handed out untyped, because BusyGuard is private to this file. folioLensCommand_releaseBusy
  // casts it back, so it accepts this pointer or null and nothing else.
  return &busyGuard();
}

bool folioLensCommand_tryBusy() {
  BusyGuard& guard = busyGuard();
  // The flag is tested first because commands share the main-loop thread: one that arrives during
  // another's reader call would try a mutex its own thread holds, which GMutex leaves undefined.
  if (guard.held || !g_mutex_trylock(&guard.mutex)) return false;
  guard.held = true;
  return true;
}

void folioLensCommand_releaseBusy(void* lock) {
  BusyGuard* guard = static_cast<BusyGuard*>(lock);
  // Null and an already released guard are ignored, so both the handler and the holder of the
  // record may call this. The flag is cleared while the mutex is still locked.
  if (!guard || !guard->held) return;
  guard->held = false;
  g_mutex_unlock(&guard->mutex);
}

void folioLensCommand_supersede(SoupServer* server, SoupMessage* message) {
  // An array, not a pointer, so that sizeof gives the text's length plus its terminator. It is
  // static because SOUP_MEMORY_STATIC makes libsoup keep the pointer instead of copying the text.
  static const char kReason[] = "Superseded by a newer request";
  foliolens_message(MSG_WARNING, __func__, "%s: %p", kReason, static_cast<void*>(message));
  soup_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, kReason, sizeof kReason - 1);
  soup_message_set_status(message, SOUP_STATUS_SERVICE_UNAVAILABLE);
  // Last, because resuming lets libsoup send whatever the response holds. The message must be
  // paused when this is called.
  soup_server_unpause_message(server, message);
}

namespace {

// One command. record: write it to the history; paused: the message is
// paused already and stays so until it is answered, whichever step
// answers it.
void handleCommand(SoupServer* server, SoupMessage* message, const char* path, GHashTable* query,
                   SoupClientContext* client, bool record, bool paused) {
  // The checks run in a fixed order: those up to the busy guard answer without touching the
  // record's message, those after it must release the guard, and only a request that passes them
  // all takes over the record.
  CommandStatics& s = commandStatics();
  const double start = folioLensHttpd_now();
  // Needed before each early return: a paused message that is not resumed would never be sent. An
  // unpaused one goes out when the handler returns.
  auto answered = [&] {
    if (paused) soup_server_unpause_message(server, message);
  };
  FolioLens* reader = s_folioLens;
  if (s.stopService || !reader) {
    foliolens_message(MSG_ERROR, __func__, "Service not ready yet");
    soup_message_set_status(message, SOUP_STATUS_SERVICE_UNAVAILABLE);
    return answered();
  }
  // A replay was written to the history when it first arrived.
  if (record) {
    foliolens_message(MSG_DEBUG, __func__, ">>> RECEIVED HTTP REQUEST <<<");
    folioLensHttpd_urlHistoryFunc(message);
  }
  http_request_info& r = reader->pendingRequest();
  r.profile = profile_info();
  preDecodeImage_stop();
  // A path shorter than the prefix gives an empty primitive instead of a pointer past the end of
  // the string; the method and path check further down refuses it.
  const char* primitive =
      path && std::strlen(path) >= kCommandPrefixLength ? path + kCommandPrefixLength : "";

  const bool open = is(primitive, "open_uri");
  if (const char* bad = folioLensParams_firstInvalid(query, open)) {
    foliolens_message(MSG_ERROR, __func__, "Invalid value of '%s'", bad);
    folioLensHttpd_badRequest(message, "Invalid parameter value", start);
    return answered();
  }
  // Only an "open_uri" with a uri changes the flag, so after the test book has been opened the
  // following commands get canned replies until another book is opened.
  if (open && has(query, "uri"))
    s.isNopRequest = lastComponent(folioLensParam_text(query, "uri")) == kTestBookName;
  // "close_uri" is let through so that it gets its ordinary handling even after the test book.
  if (s.isNopRequest && !is(primitive, "close_uri")) {
    cannedReply(message, query, start);
    return answered();
  }
  // Answered 200 without setting stopService, so the service stays usable and a later "open_uri"
  // still works.
  if (is(primitive, "close_uri") && !reader->isBookShown()) {
    foliolens_message(MSG_DEBUG, __func__, "Ignore the close without open");
    folioLensHttpd_addStatusHeaders(message, start, true);
    soup_message_set_status(message, SOUP_STATUS_OK);
    return answered();
  }
  if (!open && !reader->isBookShown()) {
    folioLensHttpd_badRequest(message, "Book not shown yet", start);
    return answered();
  }
  // A command that follows a cached reply waits until it is replayed. There is one waiting place:
  // with A delayed and B arriving, A is answered 503 and B takes its place. This happens before
  // the busy guard is taken, so a waiting command does not hold it.
  if (r.cache.servedFromCache) {
    foliolens_message(MSG_DEBUG, __func__, "DELAY CURRENT REQUEST (%p %p %p)",
                      static_cast<void*>(server), static_cast<void*>(message),
                      static_cast<void*>(client));
    // The second test keeps a replayed message that is delayed again from superseding itself.
    if (r.delayedMessage && r.delayedMessage != message)
      folioLensCommand_supersede(r.delayedServer, r.delayedMessage);
    if (!paused) soup_server_pause_message(server, message);
    r.delayedServer = server;
    r.delayedMessage = message;
    r.delayedClient = client;
    g_signal_connect(message, "finished", G_CALLBACK(forgetFinished), &r);
    return;
  }
  if (!folioLensCommand_tryBusy()) {
    folioLensHttpd_badRequest(message, "Still Working on previous request. Skip this request.",
                              start);
    return answered();
  }
  void* guard = folioLensCommand_busyGuard();
  // Once the guard is held, refusals go through here. Returning with answered() alone would leave
  // the guard held and turn later commands away as busy.
  auto refuse = [&](const char* reason) {
    folioLensHttpd_badRequest(message, reason, start);
    folioLensCommand_releaseBusy(guard);
    answered();
  };
  soup_message_headers_replace(message->response_headers, "Content-Type", "text/plain");
  // Comparing the method by pointer works because libsoup interns its method names.
  if (message->method != SOUP_METHOD_GET || !path || std::strlen(path) < kCommandPrefixLength)
    return refuse("Request has to be HTTP GET with valid primitive or server internal error");
  if (const char* reason = checkPrimitive(primitive, query)) return refuse(reason);
  const bool close = is(primitive, "close_uri");
  if (is(primitive, "next_page") || is(primitive, "previous_page") ||
      is(primitive, "goto_position") || is(primitive, "jump_to_link"))
    reader->SetIsStartOrEndOfBookNonRenderable(false);
  if (close) {
    closeSequence(*reader, message);
    folioLensHttpd_addStatusHeaders(message, start, true);
    soup_message_set_status(message, SOUP_STATUS_OK);
    folioLensCommand_releaseBusy(guard);
    return answered();
  }
  // The file can disappear while the book is shown. "open_uri" is exempt, since it names a new
  // book.
  const char* book = reader->getCurrentBookFilePath();
  if (!open && (!book || !g_file_test(book, G_FILE_TEST_EXISTS)))
    return refuse("Cannot access the book.");

  // After the last refusal, so a rejected request does not displace one that is still waiting for
  // its page.
  takeRecord(r, server, message, primitive, query, paused, start);
  bool redraw = queuesOwnDraw(primitive);
  if (!open && query && applySettings(*reader, primitive, query)) redraw = true;
  // draw_page?scroll_horizontally=10 shows why this is separate: queuesOwnDraw has already set
  // redraw, and the false from applySettings would not clear it.
  if (!open && has(query, "scroll_horizontally")) redraw = false;
  const int result = runPrimitive(*reader, primitive, message, query);
  if (result != 0) reader->prepareResponseOnError(result);
  // This only schedules the draw; the widget is painted later from the main loop, after the
  // message has been paused below.
  if (redraw) gtk_widget_queue_draw(reader->getWebView());
  // An unanswered message must be paused on return, or libsoup would send it incomplete. One that
  // came in paused and is still unanswered matches neither branch and waits for the completion.
  // The message is compared because it may have finished during the reader call.
  if (!r.replied && r.message == message && !r.paused) {
    soup_server_pause_message(server, message);
    r.paused = 1;
  } else if (r.replied && r.message == message && r.paused) {
    // Answered without the completion (the render cache's reply).
    soup_server_unpause_message(server, message);
    r.paused = 0;
  }
  if (open) {
    reader->setIsBookShown(true);
    r.state.paramInit(path, query);
  }
  // The guard covers the handler's run, not the wait for the page. A command that arrives during
  // that wait can therefore get in, and takeRecord then supersedes the waiting message.
  folioLensCommand_releaseBusy(guard);
}

// Handlers that drive the engine run from the main loop (see
// FolioLensDeferral.h); a null handler is the command.
void defer(SoupServer* server, SoupMessage* message, const char* path, GHashTable* query,
           SoupClientContext* client, SoupServerCallback handler) {
  // The lambda captures only the handler, by value, because it runs after this function has
  // returned; the request's data comes from d.
  folioLensHttpd_defer(server, message, path, query, client, [handler](const FolioLensDeferred& d) {
    if (!handler) {
      // Told that the message is paused, handleCommand decides itself when to resume it, as the
      // reply may come much later. The other handlers finish their reply before returning, so
      // theirs is resumed at once.
      handleCommand(d.server, d.message, d.path.c_str(), d.query, d.client, true, true);
    } else {
      // The data argument is null because that slot carried the handler's own address on the way
      // in.
      handler(d.server, d.message, d.path.c_str(), d.query, d.client, nullptr);
      soup_server_unpause_message(d.server, d.message);
    }
  });
}

}  // namespace

void commandHandlerFunc(SoupServer* server, SoupMessage* message, const char* path,
                        GHashTable* query, SoupClientContext* client, gpointer data) {
  // Null data means a new request: recorded and not yet paused. A replay passes its message, which
  // was recorded and paused earlier.
  handleCommand(server, message, path, query, client, data == nullptr, data != nullptr);
}

void folioLensHttpd_commandEntry(SoupServer* server, SoupMessage* message, const char* path,
                                 GHashTable* query, SoupClientContext* client, gpointer) {
  defer(server, message, path, query, client, nullptr);
}

void folioLensHttpd_deferredEntry(SoupServer* server, SoupMessage* message, const char* path,
                                  GHashTable* query, SoupClientContext* client, gpointer data) {
  // The registered data must be the handler's function pointer; null would run the request as a
  // command.
  defer(server, message, path, query, client, reinterpret_cast<SoupServerCallback>(data));
}
