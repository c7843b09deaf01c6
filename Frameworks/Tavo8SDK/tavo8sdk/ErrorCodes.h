// The content SDK's result codes: one numbering for every operation, 0 for
// success. Codes of lower layers pass up unchanged.
#pragma once

namespace Tavo8SDK {

enum SDKResult : int {
  SDK_OK = 0,
  SDK_INVALID_STORAGE_MODE = 1,
  SDK_NO_MEMORY = 2,  // an object could not be created
  SDK_BAD_LINK_TYPE = 3,
  SDK_NO_SUCH_FRAGMENT = 4,
  SDK_EARLIER_FAILURE = 5,
  SDK_CANNOT_OPEN_BOOK = 6,  // the record database does not open
  SDK_RECORD_MISSING = 7,    // a header or resource record is missing or too short
  SDK_NOT_SUPPORTED = 18,    // the storage does not offer the operation
  SDK_NO_EXTH_BLOCK = 20,    // the header record carries no EXTH block
  SDK_EXTH_NOT_FOUND = 21,   // no EXTH item of the type; a containers list that does not parse
  SDK_NOT_A_V8_BOOK = 24,
  SDK_RESOURCE_NOT_FOUND = 27,
  SDK_NULL_ARGUMENT = 28,
  SDK_WRONG_URI_TYPE = 48,
  SDK_FONT_INFLATE_FAILED = 59,
  SDK_CORRUPT_RESOURCE = 67,
  SDK_RESOURCE_VERSION = 69,
  SDK_METADATA_VERSION = 70,  // the metadata resource URI has no "version" 1
  SDK_METADATA_TYPE = 71,     // the metadata resource URI has no "type" 1
  SDK_RESOURCE_SIZE = 74,
  SDK_METADATA_NOT_FOUND = 76,  // the metadata document has no value for the name
  SDK_TRUNCATED_BOOK = 77,      // the truncation guard is missing or altered
  SDK_NO_HD_START = 85,
};

}  // namespace Tavo8SDK
