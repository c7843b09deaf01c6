#include "server/httpd/FolioLensDeferral.h"

#include <utility>

namespace {

struct DeferredRequest {
  FolioLensDeferred request;
  std::function<void(const FolioLensDeferred&)> run;
  std::function<bool()> wait;
  bool finished = false;  // the message was finished (its client went away)
  gulong finishedHandler = 0;
};

void deferredFinished(SoupMessage*, gpointer data) {
  static_cast<DeferredRequest*>(data)->finished = true;
}

gboolean runDeferred(gpointer data) {
  auto* d = static_cast<DeferredRequest*>(data);
  if (!d->finished && d->wait && d->wait()) {
    // Look again in a millisecond rather than spin.
    g_timeout_add_full(G_PRIORITY_DEFAULT, 1, runDeferred, d, nullptr);
    return G_SOURCE_REMOVE;
  }
  g_signal_handler_disconnect(d->request.message, d->finishedHandler);
  if (!d->finished) d->run(d->request);
  if (d->request.query) g_hash_table_unref(d->request.query);
  g_object_unref(d->request.message);
  delete d;
  return G_SOURCE_REMOVE;
}

}  // namespace

void folioLensHttpd_defer(SoupServer* server, SoupMessage* message, const char* path,
                          GHashTable* query, SoupClientContext* client,
                          std::function<void(const FolioLensDeferred&)> run,
                          std::function<bool()> wait) {
  auto* d = new DeferredRequest{
      {server, message, path ? path : "", query ? g_hash_table_ref(query) : nullptr, client},
      std::move(run),
      std::move(wait)};
  g_object_ref(message);
  d->finishedHandler = g_signal_connect(message, "finished", G_CALLBACK(deferredFinished), d);
  soup_server_pause_message(server, message);
  g_idle_add_full(G_PRIORITY_DEFAULT, runDeferred, d, nullptr);
}
