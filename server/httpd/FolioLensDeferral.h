// A request answered from the main loop rather than from inside libsoup's
// listening-socket event. Path handlers are called from that event, during
// which no new connection is accepted, while the engine fetches the book's
// resources from this very server in nested main-loop iterations; handlers
// that drive the engine therefore run from an idle callback, their message
// paused meanwhile.
#pragma once

#include <libsoup/soup.h>

#include <functional>
#include <string>

struct FolioLensDeferred {
  SoupServer* server;
  SoupMessage* message;
  std::string path;
  GHashTable* query;  // a reference of its own, or null
  SoupClientContext* client;
};

// Pauses the message and runs `run` from an idle callback, unless the
// client went away first. While `wait` (if given) returns true, the run is
// tried again a millisecond later.
void folioLensHttpd_defer(SoupServer* server, SoupMessage* message, const char* path,
                          GHashTable* query, SoupClientContext* client,
                          std::function<void(const FolioLensDeferred&)> run,
                          std::function<bool()> wait = {});
