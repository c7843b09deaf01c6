// The render cache: per book, the element list and page image of the page
// that was showing when the book was closed, in the file
// FolioLensSettings::cacheFolder + "/" + the slot's book hash (layout in
// CacheFile.h). A file matches only the exact render setting string it was
// saved with. No failure reaches the client: a failed read is a miss and a
// failed save is only logged ("Cache Read Result: %s", "Cache Save Err:
// %s" at level 1). Single-threaded (GTK main loop).
#pragma once

#include <cstdint>

#include "server/request/HttpRequestInfo.h"

// Writes the slot's buffers to the book's cache file, then empties the
// slot (in every case). Nothing is written when a buffer is missing or
// empty, or too large for the file; a file left half written is removed.
void saveCache(cache_info* slot, const char* renderSettingStr);

// Empties the slot, then fills its buffers from the book's cache file: 1
// when the file was valid for renderSettingStr, 0 otherwise.
int readCache(cache_info* slot, const char* renderSettingStr);

// The integrity digest of the four sizes and the compressed parts (each
// of its stated length): a new g_malloc'd text, or null when a part with a
// non-zero length is missing.
char* getCacheSecretHash(uint32_t elementRawLength, uint32_t elementPackedLength,
                         uint32_t imageRawLength, uint32_t imagePackedLength,
                         const uint8_t* packedElement, const uint8_t* packedImage);
