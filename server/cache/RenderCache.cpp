/*
 * Saves a book's element list and page image from a cache_info slot to one file per book, and
 * loads them back. Saving checks the sizes, compresses, computes the integrity digest over the
 * compressed result and only then opens the file; loading leaves parsing and checking to
 * readCacheFile and moves the buffers into the slot. Both directions take the path from bookHash
 * and the settings digest from renderSettingStr, so a file saved under other render settings is
 * found but counts as a miss. Failures inside are passed up as text or status and logged once by
 * saveCache or readCache.
 */
#include "server/cache/RenderCache.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <lzo/lzo1x.h>

#include <cstring>
#include <string>

#include "server/cache/CacheFile.h"
#include "server/messages/FolioLensMessage.h"
#include "server/settings/FolioLensSettings.h"

namespace {

std::string cacheFilePath(const cache_info* slot) {
  // strnlen bounds the read, so a hash that fills its array without a terminator is still handled.
  // The render settings are not part of the name: saving a book again overwrites its earlier file.
  return folioLensSettings().cacheFolder + "/" +
         std::string(slot->bookHash, strnlen(slot->bookHash, sizeof slot->bookHash));
}

bool cacheFolderExists() {
  return g_file_test(folioLensSettings().cacheFolder.c_str(), G_FILE_TEST_IS_DIR);
}

// LZO1X-1's worst case for length input bytes.
size_t packedCapacity(size_t length) {
  // The compressor is given no output limit, so the buffer must hold the worst case: 160 input
  // bytes get 160 + 10 + 68 = 238.
  return length + length / 16 + 68;
}

int percent(lzo_uint packed, int raw) {
  // Widened to 64 bits before multiplying, and rounded down: 2 of 3 gives 66. Data that grows
  // gives more than 100. raw must not be zero, which saveCacheDo ensures.
  return static_cast<int>(static_cast<uint64_t>(packed) * 100 / static_cast<uint64_t>(raw));
}

// The buffers of one save, freed on every exit.
struct SaveBuffers {
  // Members not reached before a failure are still null, which g_free accepts.
  ~SaveBuffers() {
    g_free(work);
    g_free(element);
    g_free(image);
    g_free(settingsDigest);
    g_free(integrity);
  }
  void* work = nullptr;
  uint8_t* element = nullptr;
  uint8_t* image = nullptr;
  char* settingsDigest = nullptr;
  char* integrity = nullptr;
  lzo_uint elementLength = 0;
  lzo_uint imageLength = 0;
};

// Compresses both parts; null on success, else the failure's text.
const char* compressParts(const cache_info* slot, SaveBuffers& b) {
  if (lzo_init() != LZO_E_OK) return "Can't init LZO";
  // One work area serves both compressions, as they run one after the other.
  b.work = g_try_malloc(LZO1X_1_MEM_COMPRESS);
  b.element = static_cast<uint8_t*>(g_try_malloc(packedCapacity(slot->elementLength)));
  b.image = static_cast<uint8_t*>(g_try_malloc(packedCapacity(slot->imageLength)));
  if (!b.work || !b.element || !b.image) return "Can't allocate memory";
  if (lzo1x_1_compress(reinterpret_cast<const uint8_t*>(slot->element), slot->elementLength,
                       b.element, &b.elementLength, b.work) != LZO_E_OK ||
      lzo1x_1_compress(slot->image, slot->imageLength, b.image, &b.imageLength, b.work) != LZO_E_OK)
    return "LZO Compression failed";
  return nullptr;
}

// Writes head and parts; null on success, else the failure's text.
const char* writeFile(FILE* file, const cache_info* slot, const SaveBuffers& b) {
  // One byte more than the header, for the terminator that snprintf adds and that is not written
  // to the file.
  char header[kCacheHeaderLength + 1];
  const int written =
      std::snprintf(header, sizeof header, "ZQ8 %s %s ", b.settingsDigest, b.integrity);
  // The length test catches a digest of the wrong length: only 4 + 32 + 1 + 32 + 1 gives the 70
  // bytes at which the sizes must begin.
  if (written != static_cast<int>(kCacheHeaderLength) ||
      std::fwrite(header, 1, kCacheHeaderLength, file) != kCacheHeaderLength)
    return "Write Header Failed";
  const uint32_t sizes[4] = {
      static_cast<uint32_t>(slot->elementLength), static_cast<uint32_t>(b.elementLength),
      static_cast<uint32_t>(slot->imageLength), static_cast<uint32_t>(b.imageLength)};
  uint8_t encoded[kCacheSizesLength];
  encodeCacheSizes(sizes, encoded);
  if (std::fwrite(encoded, 1, sizeof encoded, file) != sizeof encoded) return "Write Size Failed";
  // The flush brings errors of buffered writes, such as a full disk, to light while they can still
  // be reported.
  if (std::fwrite(b.element, 1, b.elementLength, file) != b.elementLength ||
      std::fwrite(b.image, 1, b.imageLength, file) != b.imageLength || std::fflush(file) != 0)
    return "Write Data Failed";
  return nullptr;
}

const char* saveCacheDo(cache_info* slot, const char* renderSettingStr) {
  // Lengths of zero or below end here, so the conversions to unsigned further down keep their
  // values.
  if (!slot->element || slot->elementLength <= 0 || !slot->image || slot->imageLength <= 0)
    return "Book not opened or data to cache is empty. [OR no need to save for open book page]";
  if (static_cast<uint32_t>(slot->elementLength) > kCacheMaxPartSize ||
      static_cast<uint32_t>(slot->imageLength) > kCacheMaxPartSize)
    return "Data too large for the cache file";
  SaveBuffers b;
  b.settingsDigest = renderSettingStr
                         ? g_compute_checksum_for_string(G_CHECKSUM_MD5, renderSettingStr, -1)
                         : nullptr;
  // A null setting string ends here too, before it could reach the log line below.
  if (!b.settingsDigest) return "Can't allocate memory";
  foliolens_message(MSG_DEBUG, "saveCache", "Save Cache Info: [%s][%s]", renderSettingStr,
                    b.settingsDigest);
  const std::string& folder = folioLensSettings().cacheFolder;
  if (!cacheFolderExists()) g_mkdir_with_parents(folder.c_str(), 0777);
  // The folder is tested again instead of relying on the result of creating it, so one that
  // another process made in the meantime is accepted.
  if (!cacheFolderExists()) return "Can't access cache folder";
  if (const char* failure = compressParts(slot, b)) return failure;
  foliolens_message(MSG_DEBUG, "saveCache", "E: %d->%d (%d%%); I: %d->%d (%d%%)",
                    slot->elementLength, static_cast<int>(b.elementLength),
                    percent(b.elementLength, slot->elementLength), slot->imageLength,
                    static_cast<int>(b.imageLength), percent(b.imageLength, slot->imageLength));
  // The raw sizes passed this limit already, but data that does not compress grows: a part of
  // 1048575 raw bytes can end up above it.
  if (b.elementLength > kCacheMaxPartSize || b.imageLength > kCacheMaxPartSize)
    return "Data too large for the cache file";
  b.integrity = getCacheSecretHash(static_cast<uint32_t>(slot->elementLength),
                                   static_cast<uint32_t>(b.elementLength),
                                   static_cast<uint32_t>(slot->imageLength),
                                   static_cast<uint32_t>(b.imageLength), b.element, b.image);
  if (!b.integrity) return "Can't obtain secret hash";

  const std::string path = cacheFilePath(slot);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return "Can't open cache file";
  const char* failure = writeFile(file, slot, b);
  // The file is closed whether or not writing failed. An error on closing counts as a failed
  // write, but does not replace an earlier reason.
  if (std::fclose(file) != 0 && !failure) failure = "Write Data Failed";
  // The reader would refuse a half-written file: it is removed.
  if (failure) {
    g_remove(path.c_str());
    return failure;
  }
  foliolens_message(MSG_DEBUG, "saveCache", "Cache Saved to %s", path.c_str());
  return nullptr;
}

}  // namespace

// The slot's buffers are released whether or not the save worked, so the caller must not use them
// afterwards. The outcome shows only in the log.
void saveCache(cache_info* slot, const char* renderSettingStr) {
  if (!slot) return;
  if (const char* failure = saveCacheDo(slot, renderSettingStr))
    foliolens_message(MSG_ERROR, "saveCache", "Cache Save Err: %s", failure);
  releaseCacheBuffers(slot);
}

// Returns 1 with the slot filled, or 0 on a miss or failure. The slot's old buffers are released
// before the file is looked for, so they are gone in either case.
int readCache(cache_info* slot, const char* renderSettingStr) {
  if (!slot) return 0;
  releaseCacheBuffers(slot);
  const char* failure = nullptr;
  FILE* file = nullptr;
  if (!cacheFolderExists()) {
    failure = "Can't access cache folder";
  } else if (!(file = std::fopen(cacheFilePath(slot).c_str(), "rb"))) {
    failure = "Can't access cache file";
  }
  if (failure) {
    foliolens_message(MSG_ERROR, "readCache", "Cache Read Result: %s", failure);
    return 0;
  }
  char* digest = renderSettingStr
                     ? g_compute_checksum_for_string(G_CHECKSUM_MD5, renderSettingStr, -1)
                     : nullptr;
  CacheFileContents contents;
  // Stands as the result if no digest could be made and the file was therefore not read.
  CacheReadStatus status = CacheReadStatus::noMemory;
  if (digest) {
    foliolens_message(MSG_DEBUG, "readCache", "Expect Cache Info: [%s][%s]", renderSettingStr,
                      digest);
    status = readCacheFile(file, digest, contents);
  }
  std::fclose(file);

  const CacheHead& head = contents.head;
  if (status == CacheReadStatus::settingsMismatch) {
    // digest is not null here, because this status comes only from readCacheFile, which runs only
    // with a digest.
    const std::string expected = std::string("ZQ8 ") + digest + " ";
    // The header is cut to the 4 + 32 + 1 characters that were compared, so the log shows both
    // sides at equal length.
    foliolens_message(MSG_INFO, "readCache",
                      "Cache Miss: Compare Render Setting checksum failed [%s]:[%s]",
                      head.header.substr(0, expected.size()).c_str(), expected.c_str());
  } else if (status == CacheReadStatus::integrityMismatch) {
    foliolens_message(MSG_ERROR, "readCache",
                      "Suspecious Data Read. User might changed the cache file. Cache Skipped. "
                      "[%s]:[%s]",
                      contents.computedIntegrity.c_str(), head.integrityDigest.c_str());
  } else if (status != CacheReadStatus::ok) {
    foliolens_message(MSG_ERROR, "readCache", "Cache Read Result: %s", cacheReadStatusText(status));
  }
  g_free(digest);
  if (status != CacheReadStatus::ok) return 0;

  slot->element = contents.element;
  // The sizes were checked against kCacheMaxPartSize, so they fit an int.
  slot->elementLength = static_cast<int>(head.elementRawLength);
  slot->image = contents.image;
  slot->imageLength = static_cast<int>(head.imageRawLength);
  // The slot owns the buffers now; without these two lines the destructor of contents would free
  // them on return.
  contents.element = nullptr;
  contents.image = nullptr;
  foliolens_message(MSG_DEBUG, "readCache", "Cache Read OK from %s", cacheFilePath(slot).c_str());
  return 1;
}
