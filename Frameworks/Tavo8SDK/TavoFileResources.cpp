// TavoFile: resources by index and by internal URI, and the headers of the
// resource record kinds.
//
// Resource record kinds (first four bytes; numbers big-endian):
//
//   kind          offset  size  field
//   "RESC"        4       u32   offset of the key-value text (UTF-8)
//                 8       u32   version, must be 1
//                 12      u32   length of the key-value text
//                 content from offset + length
//   "VIDE","AUDI" 4       u32   header length; content from there
//   "FONT"        4       u32   decoded size
//                 8       u32   flags: 0x1 zlib-compressed
//                 12      u32   header length; content from there
//   any other     the whole record is the content
#include <zlib.h>

#include <cstring>

#include "Foundation/Memory.h"
#include "TavoFormat/BrevelUri.h"
#include "TavoFormat/ResourceContainer.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"

namespace Tavo8SDK {

namespace {

constexpr uint32_t kFontCompressed = 0x1;

// A new array holding n bytes (at least one byte is allocated); null when
// memory runs out.
unsigned char* copy_bytes(const uint8_t* bytes, uint32_t n) {
  unsigned char* copy = static_cast<unsigned char*>(f_alloc(n ? n : 1));
  if (copy && n) std::memcpy(copy, bytes, n);
  return copy;
}

}  // namespace

int TavoFile::getResource(const unsigned char*& data, uint32_t& length, UTF8EncodedString& uri,
                          uint32_t index) {
  String embed;
  if (URIGenerator::generateEmbedURI(embed, index) != 0) return SDK_NO_MEMORY;
  const uint64_t record = static_cast<uint64_t>(firstResourceRecord_) + index;
  const uint32_t count = database_->RecordsCount();
  if (firstResourceRecord_ == 0xFFFFFFFFu || record >= count) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getResource",
              "Failed to get the resource in record "
                  << static_cast<uint64_t>(record)
                  << " since it is greater than total number of records (" << count << ")");
    return SDK_RESOURCE_NOT_FOUND;
  }
  PalmRecord* found = getAbsoluteRecord(static_cast<uint32_t>(record));
  if (!found) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getResource",
              "Failed fetching resource from record " << static_cast<uint64_t>(record));
    return SDK_RECORD_MISSING;
  }
  const BookBytes bytes(found->Lock(), found->GetSize());
  int result = SDK_OK;
  if (bytes.matches(0, "RESC", 4)) {
    if (bytes.u32(8) != 1) {
      result = SDK_RESOURCE_VERSION;
    } else {
      const uint8_t* list = bytes.at(bytes.u32(4), bytes.u32(12));
      if (list && bytes.u32(12) > 0) {
        String attributes;
        if (!attributes.copy(list, bytes.u32(12), String::ENC_UTF8)) result = SDK_NO_MEMORY;
        attributes.select_all();
        embed.select_all();
        // A list the URI cannot take (a "?" in it) leaves the URI bare.
        if (result == SDK_OK) (void)URIGenerator::addKeyValueList(embed, attributes);
      }
    }
  }
  unsigned char* content = const_cast<unsigned char*>(bytes.data());
  uint32_t content_length = bytes.size();
  if (result == SDK_OK)
    result = extractResourceContent(content, content_length, static_cast<uint32_t>(record));
  database_->ReleaseRecord(found, false);
  if (result != SDK_OK) return result;
  FBuffer<unsigned char> owned(content);

  embed.select_all();
  uint32_t size = content_length;
  if (!ResourceHelper::getValueFromURI(size, embed, String(ResourceHelper::SIZE)))
    size = content_length;
  if (size > content_length) {
    const UTF8EncodedString shown(embed);
    TAVO8_LOG(logger, LEVEL_ERROR, "getResource",
              " Invalid resource size through URI ("
                  << shown << ") specified as contentSize: " << size
                  << " is greator then resource size" << content_length);
    return SDK_RESOURCE_SIZE;
  }
  if (size < content_length) {
    std::memset(content + size, 0, content_length - size);
    content_length = size;
  }
  UTF8EncodedString resolved(embed);
  if (!resolved.is_ok()) return SDK_NO_MEMORY;
  uri = resolved;
  data = owned.release();
  length = content_length;
  return SDK_OK;
}

int TavoFile::getResource(const unsigned char*& data, uint32_t& length, UTF8EncodedString& mimeType,
                          UTF8EncodedString& uri) {
  BrevelURIFormat::URIType type = BrevelURIFormat::URI_INVALID;
  (void)BrevelURIFormat::getURIType(type, uri.str());
  if (type != BrevelURIFormat::URI_EMBED && type != BrevelURIFormat::URI_FLOW) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getResource",
              "Resource is of type " << static_cast<uint32_t>(type)
                                     << " and not embed or flow as expected");
    return SDK_WRONG_URI_TYPE;
  }
  const URIDataExtractor extractor(uri.str());
  String mime;
  if (extractor.getMimeType(mime) != 0) return SDK_NO_MEMORY;
  mime.select_all();
  if (type == BrevelURIFormat::URI_FLOW) {
    uint32_t flow = 0;
    if (extractor.getURIObjectIndex(flow) != 0) return SDK_WRONG_URI_TYPE;
    UTF8EncodedString text;
    const int result = getFlowContent(text, flow);
    if (result != SDK_OK) return result;
    unsigned char* copy = copy_bytes(text.to_bytes(), text.nb_bytes());
    if (!copy) return SDK_NO_MEMORY;
    mimeType = mime;
    data = copy;
    length = text.nb_bytes();
    return SDK_OK;
  }
  uint32_t number = 0;
  if (extractor.getURIObjectIndex(number) != 0 || number == 0) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getResource",
              "Failed to get the binary resource whose offset is " << number);
    return SDK_RESOURCE_NOT_FOUND;
  }
  UTF8EncodedString resolved;
  const int result = getResource(data, length, resolved, number - 1);
  if (!mime.is_empty() && !resolved.is_empty()) {
    resolved.select_all();
    (void)URIGenerator::addMimeType(resolved.str(), mime);
    resolved.select_all();
    resolved.str().terminate_with_null();
  }
  uri = resolved;
  mimeType = mime;
  return result;
}

int TavoFile::getLinkType(LinkType& type, const UTF8EncodedString& uri) {
  BrevelURIFormat::URIType kind = BrevelURIFormat::URI_INVALID;
  if (BrevelURIFormat::getURIType(kind, uri.str()) != 0) {
    type = LINK_OTHER;
    return SDK_NULL_ARGUMENT;
  }
  type = kind == BrevelURIFormat::URI_EMBED || kind == BrevelURIFormat::URI_FLOW ? LINK_RESOURCE
                                                                                 : LINK_POSITION;
  return SDK_OK;
}

int TavoFile::extractResourceContent(unsigned char*& data, uint32_t& length, uint32_t record) {
  const BookBytes bytes(data, length);
  uint32_t header_length = 0;
  const bool resc = bytes.matches(0, "RESC", 4);
  const bool font = bytes.matches(0, "FONT", 4);
  if (resc || font || bytes.matches(0, "VIDE", 4) || bytes.matches(0, "AUDI", 4)) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "extractResourceContent",
              "Font/Audio/Video/Resource record found - Stripping the resource header");
    const uint64_t end = resc   ? static_cast<uint64_t>(bytes.u32(4)) + bytes.u32(12)
                         : font ? bytes.u32(12)
                                : bytes.u32(4);
    if (end >= length) {
      TAVO8_LOG(logger, LEVEL_ERROR, "extractResourceContent", "Corrupted Resource record in tavo");
      return SDK_CORRUPT_RESOURCE;
    }
    header_length = static_cast<uint32_t>(end);
  }
  if (font) {
    const uint8_t* header = data;
    data += header_length;
    length -= header_length;
    return handleFontResource(header, data, length, record);
  }
  unsigned char* copy = copy_bytes(data + header_length, length - header_length);
  if (!copy) return SDK_NO_MEMORY;
  data = copy;
  length -= header_length;
  return SDK_OK;
}

int TavoFile::handleFontResource(const uint8_t* header, unsigned char*& data, uint32_t& length,
                                 uint32_t record) {
  // The header is what lies before the content; its fields past that are
  // not there (a record shorter than a whole header reads as uncompressed).
  const uint64_t header_length = static_cast<uint64_t>(data - header);
  const BookBytes head(header, header_length < 16 ? static_cast<uint32_t>(header_length) : 16);
  if ((head.u32(8) & kFontCompressed) == 0) {
    unsigned char* copy = copy_bytes(data, length);
    if (!copy) return SDK_NO_MEMORY;
    data = copy;
    return SDK_OK;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "handleFontResource",
            "Compression observed for Font record - Uncompressing the font resource");
  // The declared size is the book's word: past the limit nothing is
  // allocated, and a stream that inflates past it fails. A stream that
  // inflates to less leaves the rest of the declared size zero.
  const uint32_t size = head.u32(4);
  FBuffer<unsigned char> inflated(size != 0 && size <= kMaxFontResourceSize
                                      ? static_cast<unsigned char*>(f_alloc(size))
                                      : nullptr);
  uLongf produced = size;
  if (size != 0 && size <= kMaxFontResourceSize && !inflated) return SDK_NO_MEMORY;
  if (!inflated || uncompress(inflated.get(), &produced, data, length) != Z_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "handleFontResource",
              "Failed to uncompress the font resource record : " << record);
    return SDK_FONT_INFLATE_FAILED;
  }
  if (produced < size) std::memset(inflated.get() + produced, 0, size - produced);
  data = inflated.release();
  length = size;
  return SDK_OK;
}

}  // namespace Tavo8SDK
