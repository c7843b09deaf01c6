// libFuzzer target for the render cache reader: arbitrary bytes as a cache
// file, read by readCache for a fixed render setting string. A hit must
// give buffers of the stated lengths; any crash, leak, overrun or
// sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   srvcache_fuzzer -malloc_limit_mb=64 -rss_limit_mb=2048 fuzz/corpus/srvcache
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "server/cache/RenderCache.h"
#include "server/messages/FolioLensMessage.h"
#include "server/settings/FolioLensSettings.h"

namespace {

const char kSettings[] = "p=0;w=600;h=800;ml=0;mr=0;fs=1.00000;ff=serif;lh=0";

// This process's cache folder, removed with what the reader left in it
// when the process ends.
const std::string& folder() {
  static const struct Folder {
    std::string path;
    bool made = false;
    Folder() {
      char name[] = "/tmp/srvcache-fuzz-XXXXXX";
      made = mkdtemp(name) != nullptr;
      path = made ? name : "/tmp";
    }
    ~Folder() {
      std::error_code ignored;
      if (made) std::filesystem::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  foliolens_message_set_level(-1);
  folioLensSettings().cacheFolder = folder();
  cache_info slot;
  std::strcpy(slot.bookHash, "0123456789abcdef0123456789abcdef");
  const std::string path = folder() + "/" + slot.bookHash;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  if (readCache(&slot, kSettings) == 1) {
    if (slot.elementLength < 1 || slot.imageLength < 1) __builtin_trap();
    // Touch every byte that the slot claims.
    unsigned sum = 0;
    for (int i = 0; i < slot.elementLength; ++i) sum += static_cast<uint8_t>(slot.element[i]);
    for (int i = 0; i < slot.imageLength; ++i) sum += slot.image[i];
    if (sum == ~0u) __builtin_trap();
  }
  releaseCacheBuffers(&slot);
  unlink(path.c_str());
  return 0;
}
