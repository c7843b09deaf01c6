// The render cache file: the element list and page image of a book's last
// page, LZO1X-1 compressed behind an 86-byte head. Written by saveCache and
// read by readCacheFile (RenderCache.h); tests/oracles/zq8cache.py reads
// and writes the same layout.
//
//   offset  size  content
//   0       4     "ZQ8 "
//   4       32    settings digest: MD5 of the render setting string, 32
//                 lower-case hexadecimal digits
//   36      1     " "
//   37      32    integrity digest (below), 32 lower-case hexadecimal digits
//   69      1     " "
//   70      4     element list length before compression (u32 LE)
//   74      4     element list length after compression (u32 LE)
//   78      4     image length before compression (u32 LE)
//   82      4     image length after compression (u32 LE)
//   86      ...   element list, LZO1X-1 compressed
//   then    ...   image, LZO1X-1 compressed
//
// Each of the four sizes lies in 1..kCacheMaxPartSize; the writer refuses
// to write what the reader would refuse.
//
// Integrity digest: MD5 over 40 bytes: the 8-byte tag (the setting
// FolioLensSettings::cacheDigestTag, zero-padded), the four sizes as above,
// the first and last 4 bytes of the compressed element list, the first and
// last 4 bytes of the compressed image (8 zero bytes for a compressed part
// of 7 bytes or fewer).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline constexpr size_t kCacheHeaderLength = 70;  // magic, digests, spaces
inline constexpr size_t kCacheSizesLength = 16;
inline constexpr size_t kCacheHeadLength = kCacheHeaderLength + kCacheSizesLength;
// Largest size of each part, raw and compressed.
inline constexpr uint32_t kCacheMaxPartSize = 0xFFFFF;

struct CacheHead {
  std::string header;  // the first 70 bytes as read
  std::string magic;
  std::string settingsDigest;
  std::string integrityDigest;
  uint32_t elementRawLength = 0;
  uint32_t elementPackedLength = 0;
  uint32_t imageRawLength = 0;
  uint32_t imagePackedLength = 0;
};

enum class CacheReadStatus {
  ok,
  noHeader,          // fewer than 70 bytes
  badHeader,         // magic or separators wrong (no settings to compare)
  settingsMismatch,  // another render setting string, or a separator wrong
  badSizes,          // sizes missing or outside 1..kCacheMaxPartSize
  noMemory,
  shortData,          // the compressed parts are cut short
  integrityMismatch,  // the integrity digest differs
  noLzo,
  badData,  // a part does not decompress to its stated length
};

// The reason's text as the server logs it.
const char* cacheReadStatusText(CacheReadStatus status);

// What readCacheFile found; the raw parts are g_malloc'd and owned here
// until taken (set to null).
struct CacheFileContents {
  CacheFileContents() = default;
  ~CacheFileContents();
  CacheFileContents(const CacheFileContents&) = delete;
  CacheFileContents& operator=(const CacheFileContents&) = delete;

  CacheHead head;
  bool hasHeader = false;
  bool hasSizes = false;
  std::string computedIntegrity;  // empty until the data was read
  char* element = nullptr;
  uint8_t* image = nullptr;
};

// Reads a cache file from its start in four steps (header, sizes, two data
// blocks) and decompresses it with the bounds-checking decompressor. With
// expectedDigest (the settings digest of a render setting string), the
// header must carry it; without, only the magic and separators are
// checked. The sizes are checked against the bytes the file still holds
// before anything is allocated.
CacheReadStatus readCacheFile(FILE* file, const char* expectedDigest, CacheFileContents& out);

// The 16 bytes of the four sizes, little-endian.
void encodeCacheSizes(const uint32_t sizes[4], uint8_t out[kCacheSizesLength]);
