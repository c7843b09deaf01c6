// Readers of a book's metadata, shared by the storages: the EXTH items of a
// header record (read through the framework's EXTH stepping, at most the
// block's item count, ending at the first item it cannot deliver or whose
// length is below 8), the book and cover records made of them, and the
// lookups in the book's metadata document (an XML text read one node at a
// time by the markup parser's incremental mode).
//
// EXTH values: texts are converted from the book's encoding to UTF-8;
// numbers of 1 to 4 bytes are big-endian, any other length gives
// 0xFFFFFFFF.
//
// Results are codes of tavo8sdk/ErrorCodes.h: 21 when no item of the type
// holds a value, 76 when the document holds no value for a name, 2 when
// memory ran out on the way (nothing is then handed out in part).
//
// The readers only read: the block and the document belong to the caller.
// A lookup moves the document's cursor and puts it back to the start
// (String::reset) before it returns, so two lookups must not run over one
// document at once.
//
// Thread safety: none (one thread per process uses the SDK).
#pragma once

#include <cstdint>
#include <vector>

#include "Foundation/BookBytes.h"
#include "Foundation/CombStorage.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "tavo8sdk/UTF8EncodedString.h"

namespace Tavo8SDK {

struct BookDetails;

struct CoverImageMetaData {
  uint32_t coverInfo = 0xFFFFFFFFu;       // EXTH 203
  uint32_t coverIndex = 0xFFFFFFFFu;      // EXTH 201
  uint32_t thumbnailIndex = 0xFFFFFFFFu;  // EXTH 202
};

class TavoBookMetaDataUtils {
 public:
  // EXTH items with a meaning of their own.
  enum ExthItem : uint32_t {
    EXTH_AUTHOR = 100,
    EXTH_PUBLISHER = 101,
    EXTH_DESCRIPTION = 103,
    EXTH_PUBLICATION_DATE = 106,
    EXTH_RIGHTS = 109,
    EXTH_CTID = 113,
    EXTH_VERSION = 114,
    EXTH_SAMPLE = 115,
    EXTH_START_READING = 116,
    EXTH_TSC = 120,
    EXTH_V8_START_RECORD = 121,
    EXTH_METADATA_RESOURCE_URI = 129,
    EXTH_COVER_INDEX = 201,
    EXTH_THUMBNAIL_INDEX = 202,
    EXTH_COVER_INFO = 203,
    EXTH_CREATOR_SOFTWARE = 204,
    EXTH_CREATOR_MAJOR = 205,
    EXTH_CREATOR_MINOR = 206,
    EXTH_CREATOR_BUILD = 207,
    EXTH_WATERMARK = 208,
    EXTH_CLIPPING_LIMIT = 401,
    EXTH_PUBLISHER_LIMIT = 402,
    EXTH_TTS = 404,
    EXTH_LOCATIONS_MATCH = 450,
    EXTH_SAMPLE_START = 452,
    EXTH_SAMPLE_END = 453,
    EXTH_CDE_TYPE = 501,
    EXTH_TITLE = 503,
    EXTH_CDE_KEY = 504,
    EXTH_CONTAINERS = 536,
  };

  // ---- EXTH readers (block: its first byte, "E" of "EXTH") -----------------
  // Every non-empty text of the type (only the first with firstOnly); out is
  // emptied first.
  static int getExtraHeaderValuesAsString(CombStorage<UTF8EncodedString>& out, uint32_t type,
                                          const uint8_t* block, uint32_t length, uint32_t count,
                                          String::EEncoding encoding, bool firstOnly);
  // The first non-empty text of the type; out unchanged on failure.
  static int getExtraHeaderValueAsString(UTF8EncodedString& out, uint32_t type,
                                         const uint8_t* block, uint32_t length, uint32_t count,
                                         String::EEncoding encoding);
  // Every number of the type (a malformed value counts, as 0xFFFFFFFF).
  static int getExtraHeaderValuesAsUINT32(std::vector<uint32_t>& out, uint32_t type,
                                          const uint8_t* block, uint32_t length, uint32_t count,
                                          bool firstOnly);
  static int getExtraHeaderValueAsUINT32(uint32_t& out, uint32_t type, const uint8_t* block,
                                         uint32_t length, uint32_t count);
  // A copy of the first item's value of the type, from f_alloc; the caller
  // frees it with f_free. A value of length 0 gives null and 0.
  static int getExtraHeaderValueAsBinaryResource(unsigned char*& out, uint32_t& outLength,
                                                 uint32_t type, const uint8_t* block,
                                                 uint32_t length, uint32_t count);
  // EXTH 203, 201 and 202; a missing one stays 0xFFFFFFFF. 0.
  static int getCoverImageMetaData(CoverImageMetaData& out, const uint8_t* block, uint32_t length,
                                   uint32_t count);

  // ---- Decoders of one value ----------------------------------------------
  static int getExtraHeaderValueAsString(UTF8EncodedString& out, const uint8_t* bytes,
                                         uint32_t length, String::EEncoding encoding);
  // The bytes as a big-endian number; 0xFFFFFFFF for more than 4 bytes.
  static uint32_t getUINT32Value(const uint8_t* bytes, uint32_t length);
  // The number rule above; 0.
  static int getExtraHeaderValueAsUINT32(uint32_t& out, const uint8_t* bytes, uint32_t length);

  // ---- The book's record --------------------------------------------------
  // Fills details from the EXTH items and the headers (textHeader: record 0
  // from its start; mainHeader: from byte 16, "TAVO"). 0, or 2 when memory
  // ran out on the way.
  static int getBookMetaData(BookDetails& details, const uint8_t* block, uint32_t length,
                             uint32_t count, const BookBytes& textHeader,
                             const BookBytes& mainHeader, const UTF8EncodedString& databaseName,
                             const UTF8EncodedString& fullName, String::EEncoding encoding);

  // ---- Metadata document lookups ------------------------------------------
  // Whether the node just parsed (node 1 of parser) holds the value of name:
  // a "meta" element whose "name" is name with a non-empty "content", or an
  // element named name followed by a non-empty text (which this parses).
  static bool getMetadataFromXmlDOMNode(XmlParser& parser, ParsedString& document,
                                        const XmlNode& node, const String& name, String& out);
  // The first value of name; 76 when none.
  static int getMetadataValueAsString(ParsedString& document, const UTF8EncodedString& name,
                                      UTF8EncodedString& out);
  // The first value read as a signed decimal number.
  static int getMetadataValueAsUINT32(ParsedString& document, const UTF8EncodedString& name,
                                      uint32_t& out);
  // Every value, appended (out not emptied); 76 when out is still empty.
  static int getMetadataValueAsUINT32(ParsedString& document, const UTF8EncodedString& name,
                                      std::vector<uint32_t>& out);
  // Every value (out emptied first); 76 when none.
  static int getMetadataValueAsString(ParsedString& document, const UTF8EncodedString& name,
                                      CombStorage<UTF8EncodedString>& out);
  // The attribute of the first "itemref" whose "skelid" is skeleton and
  // that has it with a non-empty value; 76 when none.
  static int getSpineMetadataValue(ParsedString& document, uint32_t skeleton,
                                   const UTF8EncodedString& attribute, UTF8EncodedString& out);
};

}  // namespace Tavo8SDK
