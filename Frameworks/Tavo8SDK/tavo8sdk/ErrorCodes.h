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
  SDK_CANNOT_OPEN_BOOK = 6,    // the record database does not open
  SDK_RECORD_MISSING = 7,      // a header or resource record is missing or too short;
                               // a text buffer cannot be had
  SDK_TEXT_BOOK_OPEN = 8,      // the text book does not open
  SDK_SKELETON_NOT_ADDED = 9,  // the in-memory book holds no skeleton of the id
  SDK_SKELETON_TEXT = 10,      // a skeleton's text cannot be read (or lies past the book)
  SDK_NO_SUCH_SKELETON = 11,
  SDK_TAG_MISSING = 12,     // a required tag of an index entry is absent
  SDK_FRAGMENT_INDEX = 13,  // the fragment index does not open; an entry without key
  SDK_SKELETON_INDEX = 14,  // the skeleton index does not open; an entry without key
  SDK_TAG_UNREADABLE = 15,  // a tag's value; a fragment number past the index; a
                            // location-index lookup
  SDK_LINK_NOT_STORED = 16,
  SDK_FRAGMENT_TEXT = 17,   // a fragment's text cannot be read (or lies past the book)
  SDK_NOT_SUPPORTED = 18,   // the storage does not offer the operation
  SDK_NO_EXTH_BLOCK = 20,   // the header record carries no EXTH block
  SDK_EXTH_NOT_FOUND = 21,  // no EXTH item of the type; a containers list that does not parse
  SDK_NOT_A_V8_BOOK = 24,
  SDK_NO_FRAGMENT_SKELETON = 25,  // the fragment's skeleton cannot be found
  SDK_NO_SKELETON_LINK = 26,      // a skeleton with a parent has no usable link
  SDK_RESOURCE_NOT_FOUND = 27,
  SDK_NULL_ARGUMENT = 28,  // also: a link that does not parse (getLinkType)
  SDK_NO_FLOW = 30,
  SDK_POSITION_PAST_END = 32,
  SDK_NO_DATABASE = 41,    // no database; the content lookup is not ready
  SDK_NO_MORE_WORDS = 42,  // no further word; a position with no word
  SDK_WRONG_URI_TYPE = 48,
  SDK_NO_LOCATION_MAP = 51,
  SDK_LOCATION_INDEX = 52,
  SDK_FONT_INFLATE_FAILED = 59,  // also: a font declaring more than the limit
  SDK_ICU_BREAK_ITERATOR = 60,   // no word break iterator for the language
  SDK_ICU_OPEN_TEXT = 62,        // a word record's text does not open in ICU
  SDK_ICU_SET_TEXT = 63,         // the break iterator does not take the text
  SDK_END_BEFORE_START = 66,
  SDK_CORRUPT_RESOURCE = 67,
  SDK_RESOURCE_VERSION = 69,
  SDK_METADATA_VERSION = 70,  // the metadata resource URI has no "version" 1
  SDK_METADATA_TYPE = 71,     // the metadata resource URI has no "type" 1
  SDK_RESOURCE_SIZE = 74,
  SDK_NO_VISUAL_CONTENT = 75,   // a word or a range without visible text
  SDK_METADATA_NOT_FOUND = 76,  // the metadata document has no value for the name
  SDK_TRUNCATED_BOOK = 77,      // the truncation guard is missing or altered
  SDK_NO_CONTAINERS = 78,
  SDK_NO_CONTAINER_ID = 79,  // a container file without item 538
  SDK_BAD_CONTAINER_ID = 80,
  SDK_CANNOT_LINK = 81,  // a combined book; refused; item 542 missing or different
  SDK_ALREADY_LINKED = 82,
  SDK_CONTAINER_OPEN = 83,  // the container file does not open
  SDK_CONTAINER_NO_RECORD0 = 84,
  SDK_NO_HD_START = 85,
};

}  // namespace Tavo8SDK
