// The record that carries one command through the server: filled from the
// request by the HTTP interface, given its element list, page image or
// error by the reader, and completed by its onComplete call. It holds the
// command's profile timings, the render-cache slot and the reader state
// of the opening request, and the members the fixed-layout reader uses.
//
// Ownership: element, errorText and image (and the cache slot's buffers)
// are g_malloc'd and owned by the record until they are handed to the HTTP
// library with a reply (which frees them; the pointers are then cleared).
// Whatever the record still owns when it is destroyed is freed. The
// libsoup objects are not owned. Single-threaded (GTK main loop).
#pragma once

#include <cstdint>

#include "server/state/FolioLensState.h"

typedef struct _SoupServer SoupServer;
typedef struct _SoupMessage SoupMessage;
typedef struct SoupClientContext SoupClientContext;

// Seconds spent per kind of work in one command; zeroed at the start of
// every command and summed by the reader's operations.
struct profile_info {
  double tCairoRender = 0;    // drawing the page surface
  double tImageProcess = 0;   // grey conversion, dithering and encoding
  double tElementObtain = 0;  // element extraction and listing
  double tDomOperation = 0;   // fragment insertion and removal
  double tJavascript = 0;     // injected scripts
  double tPagination = 0;     // engine pagination
  double tResource = 0;       // the "/resource" handler
  double tSkeletonLoad = 0;   // skeleton load until the first draw
};

// The render-cache slot: the last page of the book, as the cache file of
// bookHash holds it (see server/cache/RenderCache.h).
struct cache_info {
  int servedFromCache = 0;   // the reply came from the cache; a background rendering runs
  char bookHash[64] = {};    // 32 hexadecimal digits: the cache file's name
  int storeReply = 0;        // copy the reply's element list and image into the buffers
  uint8_t* image = nullptr;  // last page image (BMP bytes as sent)
  int imageLength = 0;
  char* element = nullptr;  // last element list
  int elementLength = 0;
};

// Frees the slot's buffers (owned by the slot, whatever their lengths) and
// sets both pointers and lengths to empty.
void releaseCacheBuffers(cache_info* slot);

struct http_request_info;
using http_request_complete_func = void (*)(http_request_info* request);

struct http_request_info {
  http_request_info() = default;
  ~http_request_info();
  http_request_info(const http_request_info&) = delete;
  http_request_info& operator=(const http_request_info&) = delete;

  int replied = 0;       // the reply of the current request has been assembled
  int useColor = 0;      // the request carried "use_color"
  double startTime = 0;  // timer value when the command arrived
  int paused = 0;        // the message is paused and must be resumed when answered
  SoupServer* server = nullptr;
  SoupMessage* message = nullptr;
  int elementReady = 0;  // the element list is final
  char* element = nullptr;
  int elementLength = 0;
  int errorSet = 0;  // an error reply is wanted
  char* errorText = nullptr;
  int errorLength = 0;
  int imageReady = 0;  // the page image is final
  uint8_t* image = nullptr;
  int imageLength = 0;
  void* busyLock = nullptr;  // the command handler's mutex
  http_request_complete_func onComplete = nullptr;
  int skipRendering = 0;  // "skip_rendering": the element list stays empty
  int fourBitImage = 0;   // 1 unless "use_8bit": the image goes out as 4-bit grey
  profile_info profile;
  cache_info cache;
  // Members of the fixed-layout reader.
  int cacheable = 0;              // the page may be kept in the render cache
  int useRenderCache = 0;         // the request may be answered from the render cache
  char renderSignature[64] = {};  // the kept render setting string of the page
  // The one request put aside while a background rendering runs.
  SoupServer* delayedServer = nullptr;
  SoupMessage* delayedMessage = nullptr;
  SoupClientContext* delayedClient = nullptr;
  FolioLensState state;  // parameters of the open request, for the restore URL
  int pageTurn = 0;      // "next_page" or "previous_page"
  int preRender = 0;     // the fixed-layout reader renders the page ahead
};
