/*
 * Reads a render cache file back into memory and supplies the size encoding and integrity digest
 * that saving uses too. readCacheFile goes from the start of the stream through header, sizes,
 * packed parts, digest and decompression, and the first step that fails ends it with that step's
 * status. What was parsed until then stays in CacheFileContents, so a caller can still log the
 * header or digests of a refused file. The digest is compared before the decompressor sees any
 * data, and the raw parts are handed out only once both have reached their stated lengths.
 */
#include "server/cache/CacheFile.h"

#include <glib.h>
#include <lzo/lzo1x.h>
#include <sys/stat.h>

#include <cstring>

#include "server/cache/RenderCache.h"
#include "server/settings/FolioLensSettings.h"

namespace {

// The one reader of the head's bytes: a field past the end is a failure,
// never a read.
class HeadReader {
 public:
  HeadReader(const uint8_t* bytes, size_t length) : at_(bytes), left_(length) {}
  bool text(size_t n, std::string& out) {
    // Compared with what is left before anything is touched, so a failed call changes neither out
    // nor the position.
    if (n > left_) return false;
    out.assign(reinterpret_cast<const char*>(at_), n);
    skip(n);
    return true;
  }
  bool u32(uint32_t& out) {
    if (left_ < 4) return false;
    // Each byte is widened before its shift, so the top byte cannot overflow a signed int. The
    // bytes 10 02 00 00 (hexadecimal) give 16 + 512 = 528.
    out =
        uint32_t{at_[0]} | uint32_t{at_[1]} << 8 | uint32_t{at_[2]} << 16 | uint32_t{at_[3]} << 24;
    skip(4);
    return true;
  }
  bool skip(size_t n) {
    if (n > left_) return false;
    at_ += n;
    left_ -= n;
    return true;
  }

 private:
  const uint8_t* at_;
  size_t left_;
};

bool decodeHeader(const uint8_t* bytes, size_t length, CacheHead& head) {
  HeadReader reader(bytes, length);
  if (length < kCacheHeaderLength) return false;
  head.header.assign(reinterpret_cast<const char*>(bytes), kCacheHeaderLength);
  // The fields add up to 4 + 32 + 1 + 32 + 1 = 70 bytes. The two separators are skipped unread
  // here; readCacheFile checks them in the stored header.
  return reader.text(4, head.magic) && reader.text(32, head.settingsDigest) && reader.skip(1) &&
         reader.text(32, head.integrityDigest) && reader.skip(1);
}

bool decodeSizes(const uint8_t* bytes, size_t length, CacheHead& head) {
  HeadReader reader(bytes, length);
  return reader.u32(head.elementRawLength) && reader.u32(head.elementPackedLength) &&
         reader.u32(head.imageRawLength) && reader.u32(head.imagePackedLength);
}

bool validSize(uint32_t size) {
  return size >= 1 && size <= kCacheMaxPartSize;
}

bool readExactly(FILE* file, void* into, size_t length) {
  return std::fread(into, 1, length, file) == length;
}

void putSample(uint8_t* block, const uint8_t* part, uint32_t length) {
  // At 8 bytes the two halves just cover the whole part without overlapping. At 7 or fewer the
  // part is not read at all, so its pointer may be null.
  if (length > 7) {
    std::memcpy(block, part, 4);
    std::memcpy(block + 4, part + length - 4, 4);
  } else {
    std::memset(block, 0, 8);
  }
}

// Decompresses packed into a new buffer of exactly rawLength bytes.
uint8_t* decompress(const uint8_t* packed, uint32_t packedLength, uint32_t rawLength,
                    CacheReadStatus& status) {
  auto* raw = static_cast<uint8_t*>(g_try_malloc(rawLength));
  if (!raw) {
    status = CacheReadStatus::noMemory;
    return nullptr;
  }
  // Goes in as the buffer's capacity and comes back as the number of bytes produced.
  lzo_uint outLength = rawLength;
  const int result = lzo1x_decompress_safe(packed, packedLength, raw, &outLength, nullptr);
  // Output that is too short is refused as well, since the rest of the buffer would be
  // uninitialised.
  if (result != LZO_E_OK || outLength != rawLength) {
    g_free(raw);
    status = CacheReadStatus::badData;
    return nullptr;
  }
  return raw;
}

}  // namespace

const char* cacheReadStatusText(CacheReadStatus status) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a status is added.
  switch (status) {
    case CacheReadStatus::ok:
      return "ok";
    case CacheReadStatus::noHeader:
      return "Can't read header";
    case CacheReadStatus::badHeader:
      return "Not a render cache header";
    case CacheReadStatus::settingsMismatch:
      return "Compare Render Setting checksum failed";
    case CacheReadStatus::badSizes:
      return "Invalid size data from cache file";
    case CacheReadStatus::noMemory:
      return "Can't allocate memory";
    case CacheReadStatus::shortData:
      return "Read Data Failed";
    case CacheReadStatus::integrityMismatch:
      return "Suspecious Data Read";
    case CacheReadStatus::noLzo:
      return "Can't init LZO";
    case CacheReadStatus::badData:
      return "LZO Decompression Failed";
  }
  return "";
}

CacheFileContents::~CacheFileContents() {
  // Parts that were taken are null by now, and g_free ignores null.
  g_free(element);
  g_free(image);
}

void encodeCacheSizes(const uint32_t sizes[4], uint8_t out[kCacheSizesLength]) {
  // Shifting makes the result independent of the host's byte order: 528 becomes 10 02 00 00 in
  // hexadecimal.
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(sizes[i] >> (8 * b));
}

// The result is a new string that the caller releases with g_free.
char* getCacheSecretHash(uint32_t elementRawLength, uint32_t elementPackedLength,
                         uint32_t imageRawLength, uint32_t imagePackedLength,
                         const uint8_t* packedElement, const uint8_t* packedImage) {
  // The limit of 7 must agree with the one in putSample, which reads a part only when it is
  // longer.
  if ((elementPackedLength > 7 && !packedElement) || (imagePackedLength > 7 && !packedImage))
    return nullptr;
  uint8_t block[40] = {};
  const std::string& tag = folioLensSettings().cacheDigestTag;
  // A longer tag is cut to 8 bytes; a shorter one is padded by the zeros already in block, so "AB"
  // takes two bytes and leaves six zeros.
  std::memcpy(block, tag.data(), tag.size() < 8 ? tag.size() : 8);
  const uint32_t sizes[4] = {elementRawLength, elementPackedLength, imageRawLength,
                             imagePackedLength};
  encodeCacheSizes(sizes, block + 8);
  putSample(block + 24, packedElement, elementPackedLength);
  putSample(block + 32, packedImage, imagePackedLength);
  return g_compute_checksum_for_data(G_CHECKSUM_MD5, block, sizeof block);
}

CacheReadStatus readCacheFile(FILE* file, const char* expectedDigest, CacheFileContents& out) {
  uint8_t head[kCacheHeadLength];
  if (!readExactly(file, head, kCacheHeaderLength) ||
      !decodeHeader(head, kCacheHeaderLength, out.head))
    return CacheReadStatus::noHeader;
  // Set before the content is judged: the header counts as read even when it turns out to be the
  // wrong one.
  out.hasHeader = true;
  const std::string& header = out.head.header;
  // Index 36 follows the 4 + 32 bytes of magic and settings digest, index 69 the 32 digits that
  // start at 37.
  const bool separators = header[36] == ' ' && header[69] == ' ';
  if (expectedDigest) {
    const std::string expected = std::string("ZQ8 ") + expectedDigest + " ";
    if (header.compare(0, expected.size(), expected) != 0 || !separators)
      return CacheReadStatus::settingsMismatch;
  } else if (out.head.magic != "ZQ8 " || !separators) {
    return CacheReadStatus::badHeader;
  }

  if (!readExactly(file, head + kCacheHeaderLength, kCacheSizesLength) ||
      !decodeSizes(head + kCacheHeaderLength, kCacheSizesLength, out.head))
    return CacheReadStatus::badSizes;
  const CacheHead& h = out.head;
  if (!validSize(h.elementRawLength) || !validSize(h.elementPackedLength) ||
      !validSize(h.imageRawLength) || !validSize(h.imagePackedLength))
    return CacheReadStatus::badSizes;
  out.hasSizes = true;

  // Nothing is allocated for data that the file does not hold.
  struct stat info;
  const uint64_t packed = uint64_t{h.elementPackedLength} + h.imagePackedLength;
  // Parts of 300 and 700 bytes need a file of at least 1086; one of 1085 stops here. Streams that
  // are not regular files have no usable size and are caught by the short read below.
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<uint64_t>(info.st_size) < kCacheHeadLength + packed)
    return CacheReadStatus::shortData;
  auto* packedElement = static_cast<uint8_t*>(g_try_malloc(h.elementPackedLength));
  auto* packedImage = static_cast<uint8_t*>(g_try_malloc(h.imagePackedLength));
  CacheReadStatus status = CacheReadStatus::ok;
  if (!packedElement || !packedImage) {
    status = CacheReadStatus::noMemory;
  } else if (!readExactly(file, packedElement, h.elementPackedLength) ||
             !readExactly(file, packedImage, h.imagePackedLength)) {
    status = CacheReadStatus::shortData;
  } else {
    char* digest = getCacheSecretHash(h.elementRawLength, h.elementPackedLength, h.imageRawLength,
                                      h.imagePackedLength, packedElement, packedImage);
    out.computedIntegrity = digest ? digest : "";
    g_free(digest);
    // Also refuses a file for which no digest could be made, because the stored one always has 32
    // characters at this point.
    if (out.computedIntegrity != h.integrityDigest) {
      status = CacheReadStatus::integrityMismatch;
    } else if (lzo_init() != LZO_E_OK) {
      status = CacheReadStatus::noLzo;
    } else {
      uint8_t* element =
          decompress(packedElement, h.elementPackedLength, h.elementRawLength, status);
      // The image is tried only after the element list succeeded, so status keeps the first
      // failure.
      uint8_t* image = element
                           ? decompress(packedImage, h.imagePackedLength, h.imageRawLength, status)
                           : nullptr;
      if (element && image) {
        out.element = reinterpret_cast<char*>(element);
        out.image = image;
      } else {
        // The image is null in this branch, so the element list is the only buffer that can be
        // left to free.
        g_free(element);
      }
    }
  }
  g_free(packedElement);
  g_free(packedImage);
  return status;
}
