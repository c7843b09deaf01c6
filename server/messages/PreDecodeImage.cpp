#include "server/messages/PreDecodeImage.h"

#include <deque>

#include "server/messages/FolioLensMessage.h"

namespace {

// Memory use above which decoded images may always be dropped (KB).
constexpr int kPruneMemoryKB = 71679;

std::deque<std::string> g_images;
bool g_active = false;
// The last recorded memory use in KB; this build never records one.
int g_lastMemoryKB = 0;
PreDecodeImageDecoder g_decoder = nullptr;

}  // namespace

void preDecodeImage_setDecoder(PreDecodeImageDecoder decoder) {
  g_decoder = decoder;
}

void preDecodeImage_clearImages() {
  if (!g_images.empty())
    foliolens_message(MSG_DEBUG, "preDecodeImage_clearImages", "Clear decode image list");
  g_images.clear();
}

void preDecodeImage_prependImageWithId(const char* id) {
  if (!id) return;
  g_images.push_front(std::string("?") + id);
  foliolens_message(MSG_DEBUG, "preDecodeImage_prependImageWithId",
                    "prepend Image to pre-decode: %s", id);
}

void preDecodeImage_appendImageWithId(const char* id) {
  if (!id) return;
  g_images.push_back(std::string("?") + id);
  foliolens_message(MSG_DEBUG, "preDecodeImage_appendImageWithId", "Append Image to pre-decode: %s",
                    id);
}

void preDecodeImage_start() {
  if (g_images.empty()) return;
  foliolens_message(MSG_DEBUG, "preDecodeImage_start", "Start to queue pre-decode");
  g_active = true;
  g_idle_add_full(300, predecodeImageFunc, nullptr, nullptr);
}

void preDecodeImage_stop() {
  if (!g_active) return;
  foliolens_message(MSG_DEBUG, "preDecodeImage_stop", "Cancel the pre-decode");
  g_active = false;
}

gboolean predecodeImageFunc(gpointer /*unused*/) {
  bool decodedAny = false;
  if (g_active) {
    for (std::string& entry : g_images) {
      if (entry[0] != '?') continue;
      const char* id = entry.c_str() + 1;
      foliolens_message(MSG_DEBUG, "predecodeImageFunc", "Start to pre-decode image: %s", id);
      if (g_decoder) g_decoder(id);
      foliolens_message(MSG_DEBUG, "predecodeImageFunc", "Completed pre-decode image: %s", id);
      entry[0] = '#';
      decodedAny = true;
    }
  }
  if (!decodedAny) {
    g_active = false;
    return FALSE;
  }
  return TRUE;
}

bool preDecodeImage_shouldPruneCallBackFunc(const char* id) {
  foliolens_message(MSG_DEBUG, "preDecodeImage_shouldPruneCallBackFunc",
                    "Webkit ask about whether to clear decoded image: %s", id ? id : "");
  if (g_lastMemoryKB > kPruneMemoryKB) return true;
  if (!id) return true;
  for (const std::string& entry : g_images) {
    if (entry.compare(1, std::string::npos, id) == 0) {
      foliolens_message(MSG_DEBUG, "preDecodeImage_shouldPruneCallBackFunc",
                        "Ask webkit do NOT clear image: %s", id);
      return false;
    }
  }
  return true;
}

std::vector<std::string> preDecodeImage_entries() {
  return {g_images.begin(), g_images.end()};
}

bool preDecodeImage_isActive() {
  return g_active;
}
