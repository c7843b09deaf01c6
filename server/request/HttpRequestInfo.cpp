#include "server/request/HttpRequestInfo.h"

#include <glib.h>

void releaseCacheBuffers(cache_info* slot) {
  if (!slot) return;
  // The slot owns both buffers: one of length 0 is freed too.
  g_free(slot->element);
  g_free(slot->image);
  slot->element = nullptr;
  slot->elementLength = 0;
  slot->image = nullptr;
  slot->imageLength = 0;
}

http_request_info::~http_request_info() {
  g_free(element);
  g_free(errorText);
  g_free(image);
  releaseCacheBuffers(&cache);
}
