// TavoFile: the EXTH accessors, the book and cover records and the generic
// metadata document (the resource that EXTH 129 names).
#include <cstring>

#include "Foundation/Memory.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "TavoFormat/ResourceContainer.h"
#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoBookMetaDataUtils.h"
#include "tavo8sdk/TavoFile.h"

namespace Tavo8SDK {

using Utils = TavoBookMetaDataUtils;

// Reads a book's metadata from two places: the EXTH block in the header record and a separate
// metadata document. The EXTH queries locate the block anew through over_block and leave decoding
// to TavoBookMetaDataUtils. The by-name queries first call ensureGenericMetadata, which loads the
// document once into genericMetadata_ and then reuses it. That load itself depends on an EXTH
// query for the document's URI. genericMetadataFailed_ remembers a failed load so that it is not
// repeated.
int TavoFile::getExtraHeaderBlock(const uint8_t*& block, uint32_t& length, uint32_t& count) {
  block = ExtraHeaderData::get_datablock(header_.data(), header_.size(), length, count);
  if (block) return SDK_OK;
  TAVO8_LOG(logger, LEVEL_ERROR, "getExtraHeaderBlock",
            "Failed to fetch the extra header data block");
  return SDK_NO_EXTH_BLOCK;
}

namespace {

// Runs read(block, length, count) over the EXTH block of the header record;
// 20 when the record has none.
template <typename Read>
int over_block(TavoFile& book, Read read) {
  const uint8_t* block = nullptr;
  uint32_t length = 0;
  uint32_t count = 0;
  const int result = book.getExtraHeaderBlock(block, length, count);
  // read runs only when a block was found, so the callbacks need no null check of their own.
  return result != SDK_OK ? result : read(block, length, count);
}

}  // namespace

int TavoFile::getExtraHeaderValueAsResource(unsigned char*& data, uint32_t& length, uint32_t type) {
  // The callback captures the outputs by reference, which works because over_block runs it before
  // returning.
  return over_block(*this, [&](const uint8_t* block, uint32_t n, uint32_t count) {
    return Utils::getExtraHeaderValueAsBinaryResource(data, length, type, block, n, count);
  });
}

int TavoFile::getExtraHeaderValueAsString(UTF8EncodedString& value, uint32_t type) {
  return over_block(*this, [&](const uint8_t* block, uint32_t n, uint32_t count) {
    // encoding_ is the book's own encoding; the numeric queries have no need of it.
    return Utils::getExtraHeaderValueAsString(value, type, block, n, count, encoding_);
  });
}

int TavoFile::getExtraHeaderValueAsUINT32(uint32_t& value, uint32_t type) {
  return over_block(*this, [&](const uint8_t* block, uint32_t n, uint32_t count) {
    return Utils::getExtraHeaderValueAsUINT32(value, type, block, n, count);
  });
}

int TavoFile::getExtraHeaderStringValueAsList(CombStorage<UTF8EncodedString>& values,
                                              uint32_t type) {
  return over_block(*this, [&](const uint8_t* block, uint32_t n, uint32_t count) {
    return Utils::getExtraHeaderValuesAsString(values, type, block, n, count, encoding_, false);
  });
}

int TavoFile::getExtraHeaderUINT32ValueAsList(std::vector<uint32_t>& values, uint32_t type) {
  return over_block(*this, [&](const uint8_t* block, uint32_t n, uint32_t count) {
    return Utils::getExtraHeaderValuesAsUINT32(values, type, block, n, count, false);
  });
}

int TavoFile::getBookMetaData(BookDetails& details) {
  return over_block(*this, [&](const uint8_t* block, uint32_t length, uint32_t count) {
    return fillBookMetaData(details, block, length, count);
  });
}

int TavoFile::fillBookMetaData(
    BookDetails& details, const uint8_t* block, uint32_t length,
    uint32_t count) {  // A title range that leaves the header record gives an empty title.
  UTF8EncodedString full_name;
  // at gives null when the range does not fit the record, and the copy is then skipped.
  const uint8_t* title = header_.at(header_.u32(kTitleOffset), header_.u32(kTitleLength));
  if (title) full_name.copy(title, header_.u32(kTitleLength), encoding_);
  const char* name = database_->GetDatabaseName();
  // The length comes from strlen, so the database name must be null-terminated.
  const UTF8EncodedString database_name(name, static_cast<uint32_t>(std::strlen(name)), encoding_);
  // Building a string reports no error directly. Checking both here keeps a failed copy from
  // passing as an empty title or name.
  if (!full_name.is_ok() || !database_name.is_ok()) return SDK_NO_MEMORY;
  return Utils::getBookMetaData(details, block, length, count, header_, getTavoHeader(),
                                database_name, full_name, encoding_);
}

int TavoFile::getCoverImageMetaData(CoverImageMetaData& cover) {
  return over_block(*this, [&](const uint8_t* block, uint32_t length, uint32_t count) {
    return Utils::getCoverImageMetaData(cover, block, length, count);
  });
}

int TavoFile::loadGenericMDContent() {
  // An earlier lasting failure is answered at once, without reading the book again. The code is
  // SDK_RESOURCE_NOT_FOUND whatever the first failure returned, so a wrong type gives
  // SDK_METADATA_TYPE only the first time.
  if (genericMetadataFailed_) {
    TAVO8_LOG(logger, LEVEL_ERROR, "loadGenericMDContent",
              "Generic metadata record intialisation failed before");
    return SDK_RESOURCE_NOT_FOUND;
  }
  // Running out of memory is no fault of the book: the load is tried again
  // at the next request.
  genericMetadataFailed_ = true;
  UTF8EncodedString uri;
  int result = getExtraHeaderValueAsString(uri, Utils::EXTH_METADATA_RESOURCE_URI);
  if (result == SDK_NO_MEMORY) {
    genericMetadataFailed_ = false;
    return result;
  }
  // Other failures, including a header without an EXTH block, are merged into one code for the
  // caller.
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "loadGenericMDContent",
              "Failed to get Extra header HXDATA_MetadataResourceURI from tavo ");
    return SDK_RESOURCE_NOT_FOUND;
  }
  const unsigned char* data = nullptr;
  uint32_t length = 0;
  UTF8EncodedString mime;
  result = getResource(data, length, mime, uri);
  if (result == SDK_NO_MEMORY) {
    genericMetadataFailed_ = false;
    return result;
  }
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "loadGenericMDContent",
              "Failed to load the generic metadata record");
    return SDK_RESOURCE_NOT_FOUND;
  }
  // getResource hands over a buffer that the caller must free. Giving it to owned here covers
  // every return below, including the refusals for type and version. The cast is needed because
  // the pointer arrives as const.
  FBuffer<unsigned char> owned(const_cast<unsigned char*>(data));
  uint32_t value = 0;
  // The URI itself must carry the type, and it must be 1; a missing value and a different value
  // are refused alike. The version check below follows the same rule.
  if (!ResourceHelper::getValueFromURI(value, uri.str(), String(ResourceHelper::MD_TYPE)) ||
      value != 1) {
    TAVO8_LOG(logger, LEVEL_ERROR, "loadGenericMDContent",
              "Not able to fetch type property from metadata resource URI");
    return SDK_METADATA_TYPE;
  }
  if (!ResourceHelper::getValueFromURI(value, uri.str(), String(ResourceHelper::MD_VERSION)) ||
      value != 1) {
    TAVO8_LOG(logger, LEVEL_ERROR, "loadGenericMDContent",
              "Not able to fetch version property from metadata resource URI");
    return SDK_METADATA_VERSION;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "loadGenericMDContent",
            "Loaded the XML content in the generic metadata");
  if (!genericMetadata_.concat(data, length, String::ENC_UTF8)) {
    // A failed append may leave part of the text behind, and ensureGenericMetadata would take any
    // non-empty text for a loaded document.
    genericMetadata_.empty();
    genericMetadataFailed_ = false;
    return SDK_NO_MEMORY;
  }
  genericMetadata_.select_all();
  // Only a complete load gets here with the flag still raised, so it is lowered to mark success.
  genericMetadataFailed_ = false;
  return SDK_OK;
}

// Non-empty text is the sign that the document is loaded. A document of length zero therefore
// counts as not loaded and is fetched again at the next request.
int TavoFile::ensureGenericMetadata() {
  if (!genericMetadata_.is_empty()) return SDK_OK;
  const int result = loadGenericMDContent();
  if (result != SDK_OK)
    TAVO8_LOG(logger, LEVEL_ERROR, "ensureGenericMetadata",
              "Failed to load the generic metadata record from tavo");
  return result;
}

// The load result goes back unchanged, so a caller may see resource, type, version or memory codes
// as well as those of the lookup. Note that the helper takes the name before the value, the
// reverse of this method.
int TavoFile::getMetadataValueAsString(UTF8EncodedString& value, UTF8EncodedString& name) {
  const int result = ensureGenericMetadata();
  return result != SDK_OK ? result : Utils::getMetadataValueAsString(genericMetadata_, name, value);
}

int TavoFile::getMetadataValueAsUINT32(uint32_t& value, UTF8EncodedString& name) {
  const int result = ensureGenericMetadata();
  return result != SDK_OK ? result : Utils::getMetadataValueAsUINT32(genericMetadata_, name, value);
}

int TavoFile::getMetadataStringValueAsList(CombStorage<UTF8EncodedString>& values,
                                           UTF8EncodedString& name) {
  const int result = ensureGenericMetadata();
  // The helper has the same name as for a single value; the container type of values selects the
  // overload that collects a list.
  return result != SDK_OK ? result
                          : Utils::getMetadataValueAsString(genericMetadata_, name, values);
}

int TavoFile::getMetadataUINT32ValueAsList(std::vector<uint32_t>& values, UTF8EncodedString& name) {
  const int result = ensureGenericMetadata();
  return result != SDK_OK ? result
                          : Utils::getMetadataValueAsUINT32(genericMetadata_, name, values);
}

int TavoFile::getSpineMetadataValue(uint32_t index, UTF8EncodedString& first,
                                    UTF8EncodedString& second) {
  // Like the by-name queries, this needs the document in memory before the lookup; first and
  // second are not touched if the load fails.
  const int result = ensureGenericMetadata();
  return result != SDK_OK ? result
                          : Utils::getSpineMetadataValue(genericMetadata_, index, first, second);
}

}  // namespace Tavo8SDK
