// The completion of a command: the reply's body (element list, then page
// image, or the error text) with the offset and length of each part, the
// timing, status and memory headers, and what runs once the reply is sent.
// Also the render cache's early reply, its background rendering and the
// replay of the request delayed behind it, and the test book's reply.
#include <glib.h>

#include <cstring>

#include "server/httpd/FolioLensCommandState.h"
#include "server/httpd/FolioLensCommands.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/imaging/GreyBmp.h"
#include "server/messages/FolioLensMessage.h"
#include "server/messages/MemoryHooks.h"
#include "server/reader/FolioLens.h"

namespace {

constexpr int kMemoryLimitKB = 92161;
constexpr char kCannedElements[] = "1234 1238 100 10 200 200 0 tavo8 |\nPrePage True NextPage True";

int elapsedMs(double since) {
  return static_cast<int>((folioLensHttpd_now() - since) * 1000);
}

// Appends one part (taken by the message) and its "OFFSET LENGTH" header.
void appendPart(SoupMessage* message, const char* header, void* bytes, int length, int& offset) {
  char value[64];
  std::snprintf(value, sizeof value, "%d %d", offset, length);
  soup_message_headers_append(message->response_headers, header, value);
  if (bytes && length > 0)
    soup_message_body_append(message->response_body, SOUP_MEMORY_TAKE, bytes, length);
  else
    g_free(bytes);
  offset += length;
}

// Copies length bytes into a cache buffer, reusing it when its length is
// the same.
template <class T>
void keepCopy(T*& buffer, int& bufferLength, const void* bytes, int length) {
  if (!bytes || length <= 0) return;
  if (!buffer || bufferLength != length) {
    g_free(buffer);
    buffer = static_cast<T*>(g_malloc(length));
    bufferLength = length;
  }
  std::memcpy(buffer, bytes, length);
}

// Moves a fresh part into an empty cache buffer, or copies it over the
// kept one; the fresh part is gone afterwards.
template <class T>
void refresh(T*& buffer, int& bufferLength, T*& fresh, int& freshLength) {
  if (!buffer) {
    buffer = fresh;
    bufferLength = freshLength;
    fresh = nullptr;
  } else {
    keepCopy(buffer, bufferLength, fresh, freshLength);
    g_free(fresh);
    fresh = nullptr;
  }
  freshLength = 0;
}

void soupMessageFinishedCallback(SoupMessage*, gpointer overLimit) {
  if (overLimit) {
    foliolens_message(MSG_ERROR, __func__, "Terminate");
    if (gtk_main_level() > 0) gtk_main_quit();
    return;
  }
  FolioLens* reader = s_folioLens;
  if (!reader) return;
  reader->setBGLoadComplete(false);
  g_timeout_add_full(180, 50, FolioLens::bgLoadMoreFragments,
                     reinterpret_cast<gpointer>(FolioLens::kBgLoadTag), nullptr);
}

void cacheSoupMessageFinishedCallback(SoupMessage*, gpointer) {
  FolioLens* reader = s_folioLens;
  if (!reader) return;
  foliolens_message(MSG_DEBUG, __func__, ">>> HTTP REQUEST DONE [CACHE USED] <<< (%d ms)",
                    elapsedMs(reader->pendingRequest().startTime));
  const int result = reader->gotoFragment();
  if (result != 0) {
    // No page will come: the delayed request must not wait for it.
    foliolens_message(MSG_ERROR, __func__, "Background rendering failed: %d", result);
    http_request_info& r = reader->pendingRequest();
    r.cache.servedFromCache = 0;
    if (r.delayedMessage) g_timeout_add(0, delayDoneFunc, &r);
  }
}

// Step 3 of the completion: a background rendering after a cached reply
// ended; its page becomes the cache's.
void finishBackground(http_request_info& r) {
  refresh(r.cache.element, r.cache.elementLength, r.element, r.elementLength);
  refresh(r.cache.image, r.cache.imageLength, r.image, r.imageLength);
  g_free(r.errorText);
  r.errorText = nullptr;
  r.errorLength = 0;
  foliolens_message(MSG_DEBUG, __func__,
                    ">>> BACKGROUND RENDERING AFTER CACHED RESPONSE DONE <<< (%d ms)",
                    elapsedMs(r.startTime));
  r.cache.servedFromCache = 0;
  if (r.delayedMessage) g_timeout_add(0, delayDoneFunc, &r);
}

}  // namespace

void soupHeaderAddProfileInfo(SoupMessage* message, profile_info* p) {
  p->tDomOperation += p->tSkeletonLoad;
  const struct {
    const char* name;
    double value;
  } timings[] = {
      {"FolioLens_tCairoRender", p->tCairoRender},
      {"FolioLens_tImageProcess", p->tImageProcess},
      {"FolioLens_tElementObtain", p->tElementObtain},
      {"FolioLens_tDomOperation", p->tDomOperation},
      {"FolioLens_tJavascript", p->tJavascript},
      {"FolioLens_tPagination", p->tPagination},
      {"FolioLens_tResource", p->tResource},
  };
  for (const auto& timing : timings) {
    char value[16];
    std::snprintf(value, sizeof value, "%.6f", timing.value);
    soup_message_headers_append(message->response_headers, timing.name, value);
  }
}

void asyncCommandSentOnLast(http_request_info* request) {
  http_request_info& r = *request;
  if (r.replied && !r.cache.servedFromCache)
    foliolens_message(MSG_ERROR, __func__, "HTTP Request might be messed up. Please Check");
  if (!r.errorSet && !(r.elementReady && r.imageReady)) {
    foliolens_message(MSG_DEBUG, __func__,
                      "Still wait for all the objects to be ready before reply: Element:%d "
                      "Image:%d Error:%d",
                      r.element ? 1 : 0, r.image ? 1 : 0, r.errorText ? 1 : 0);
    return;
  }
  if (r.cache.servedFromCache) return finishBackground(r);
  SoupMessage* message = r.message;
  if (r.replied || !message) return;
  int offset = 0;
  if (r.errorSet) {
    appendPart(message, "FolioLens_ErrorID", r.errorText, r.errorLength, offset);
    r.errorText = nullptr;
    r.errorLength = 0;
  } else {
    if (r.cache.storeReply) {
      keepCopy(r.cache.element, r.cache.elementLength, r.element, r.elementLength);
      keepCopy(r.cache.image, r.cache.imageLength, r.image, r.imageLength);
    }
    appendPart(message, "FolioLens_Element", r.element, r.elementLength, offset);
    appendPart(message, "FolioLens_Image", r.image, r.imageLength, offset);
    r.element = nullptr;
    r.image = nullptr;
    r.elementLength = r.imageLength = 0;
  }
  soupHeaderAddProfileInfo(message, &r.profile);
  folioLensHttpd_addStatusHeaders(message, r.startTime, true);
  soup_message_set_status(message, SOUP_STATUS_OK);
  int usedKB = 0;
  isMemoryUnderLimit(0, usedKB);
  char memory[16];
  std::snprintf(memory, sizeof memory, "%d", usedKB);
  soup_message_headers_append(message->response_headers, "FolioLens_Memory", memory);
  const bool overLimit = usedKB >= kMemoryLimitKB;
  if (r.pageTurn && overLimit && s_folioLens) {
    if (char* url = r.state.stateURL(s_folioLens->getCurrentPosition())) {
      soup_message_headers_append(message->response_headers, "FolioLens_RestoreURL", url);
      g_free(url);
    }
  }
  g_signal_connect(message, "finished", G_CALLBACK(soupMessageFinishedCallback),
                   GINT_TO_POINTER(overLimit ? 1 : 0));
  if (r.paused) {
    soup_server_unpause_message(r.server, message);
    r.paused = 0;
  }
  r.replied = 1;
  folioLensCommand_releaseBusy(r.busyLock);
  foliolens_message(MSG_DEBUG, __func__, ">>> HTTP REQUEST DONE <<< (%d ms)",
                    elapsedMs(r.startTime));
}

void folioLensCommand_sendCachedReply(http_request_info& r, SoupMessage* message) {
  r.cache.servedFromCache = 1;
  int offset = 0;
  appendPart(message, "FolioLens_Element", r.cache.element, r.cache.elementLength, offset);
  appendPart(message, "FolioLens_Image", r.cache.image, r.cache.imageLength, offset);
  r.cache.element = nullptr;
  r.cache.image = nullptr;
  r.cache.elementLength = r.cache.imageLength = 0;
  soupHeaderAddProfileInfo(message, &r.profile);
  folioLensHttpd_addStatusHeaders(message, r.startTime, true);
  soup_message_set_status(message, SOUP_STATUS_OK);
  g_signal_connect(message, "finished", G_CALLBACK(cacheSoupMessageFinishedCallback), nullptr);
  r.replied = 1;
}

void folioLensCommand_sendCannedReply(SoupMessage* message, int width, int height, bool fourBit,
                                      double startTime) {
  uint8_t* bmp = nullptr;
  uint8_t* pixels = nullptr;
  int32_t length = 0, stride = 0;
  int offset = 0;
  char* element = g_strdup(kCannedElements);
  appendPart(message, "FolioLens_Element", element, static_cast<int>(std::strlen(element)), offset);
  if (folioLensImageUtility_createBMPGray(width, height, &bmp, &length, &pixels, &stride)) {
    folioLensImageUtility_drawRandomSquareInRawBuffer(pixels, stride, height, 16, 2);
    if (fourBit) length = folioLensImageUtility_BMPInPlace8BitTo4Bit(bmp, length);
  }
  appendPart(message, "FolioLens_Image", bmp, bmp ? length : 0, offset);
  folioLensHttpd_addStatusHeaders(message, startTime, true);
  soup_message_set_status(message, SOUP_STATUS_OK);
  foliolens_message(MSG_DEBUG, __func__, ">>> NOP HTTP REQUEST DONE <<<");
}

gboolean delayDoneFunc(gpointer data) {
  http_request_info& r = *static_cast<http_request_info*>(data);
  SoupServer* server = r.delayedServer;
  SoupMessage* message = r.delayedMessage;
  SoupClientContext* client = r.delayedClient;
  r.delayedServer = nullptr;
  r.delayedMessage = nullptr;
  r.delayedClient = nullptr;
  if (!message) return FALSE;
  foliolens_message(MSG_DEBUG, __func__, "Call Handler Function with (%p %p %p)",
                    static_cast<void*>(server), static_cast<void*>(message),
                    static_cast<void*>(client));
  SoupURI* uri = soup_message_get_uri(message);
  GHashTable* query = uri && uri->query ? soup_form_decode(uri->query) : nullptr;
  commandHandlerFunc(server, message, uri ? uri->path : "", query, client, message);
  if (query) g_hash_table_destroy(query);
  foliolens_message(MSG_DEBUG, __func__, "Call Handler Function DONE");
  return FALSE;
}
