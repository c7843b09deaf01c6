// The EXTH readers and the book record of TavoBookMetaDataUtils.
#include "tavo8sdk/TavoBookMetaDataUtils.h"

#include <cstdio>
#include <cstring>

#include "Foundation/Memory.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "Unicode/Escaping.h"
#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Logging.h"

namespace Tavo8SDK {

namespace {

// Calls visit(type, data, data_length) for each item of the block, at most
// count of them, until visit answers false. The walk ends at the first item
// the stepping cannot deliver and at an item shorter than its head.
template <typename Visit>
void walk_items(const uint8_t* block, uint32_t length, uint32_t count, Visit visit) {
  // A null block counts as one with no items, so the callers report their type as not found.
  if (!block) return;
  const uint8_t* position = block;
  uint32_t remaining = length;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t type = 0;
    uint32_t item_length = 0;
    // The step takes the item delivered last as its starting point, so position is later set to
    // the item itself and not to the byte after it.
    const uint8_t* item =
        ExtraHeaderData::get_next_dataitem(position, remaining, type, item_length);
    // This test has to come before the subtraction below: the lengths are unsigned, so an item
    // shorter than its head would give visit a data length close to 4 GiB.
    if (!item || item_length < ExtraHeaderData::kItemHeadSize) return;
    if (!visit(type, item + ExtraHeaderData::kItemHeadSize,
               item_length - ExtraHeaderData::kItemHeadSize))
      return;
    position = item;
  }
}

void log_not_found(uint32_t type) {
  TAVO8_LOG(LoggerUtils::fetchDefaultLogger(), LEVEL_INFO, "getExtraHeaderValue",
            "Extra header metadata not found for key " << type);
}

// The value of a number item; logs a malformed one.
uint32_t checked_number(const uint8_t* bytes, uint32_t n, uint32_t type, const char* function) {
  // The reader writes value on every path and its status is always SDK_OK, so 0xFFFFFFFF in the
  // value is the only sign of a malformed item.
  uint32_t value = 0;
  TavoBookMetaDataUtils::getExtraHeaderValueAsUINT32(value, bytes, n);
  if (value == 0xFFFFFFFFu)
    TAVO8_LOG(LoggerUtils::fetchDefaultLogger(), LEVEL_ERROR, function,
              "Extra header metadata is not 4 bytes long for key " << type);
  return value;
}

}  // namespace

// Fills out from raw item bytes. Memory failure is looked for in two places, the watch over the
// copy and the string's own state, and either one gives SDK_NO_MEMORY; out has been written to by
// then.
int TavoBookMetaDataUtils::getExtraHeaderValueAsString(UTF8EncodedString& out, const uint8_t* bytes,
                                                       uint32_t length,
                                                       String::EEncoding encoding) {
  RefusedAllocationWatch watch;
  out.copy(bytes, length, encoding);
  return watch.any_refused() || !out.is_ok() ? SDK_NO_MEMORY : SDK_OK;
}

// Folds up to four bytes, most significant first: 01 02 gives 0x01 << 8 | 0x02 = 0x0102, or 258.
// Null bytes or more than four give 0xFFFFFFFF. A length of zero skips the loop and gives 0, which
// is why the item reader below tests the length itself.
uint32_t TavoBookMetaDataUtils::getUINT32Value(const uint8_t* bytes, uint32_t length) {
  if (!bytes || length > 4) return 0xFFFFFFFFu;
  uint32_t value = 0;
  for (uint32_t i = 0; i < length; ++i) value = value << 8 | bytes[i];
  return value;
}

// Accepts items of one to four bytes; an empty or longer one sets out to 0xFFFFFFFF. The status is
// SDK_OK either way, so a caller has to look at the value to tell a malformed item.
int TavoBookMetaDataUtils::getExtraHeaderValueAsUINT32(uint32_t& out, const uint8_t* bytes,
                                                       uint32_t length) {
  out = length >= 1 && length <= 4 ? getUINT32Value(bytes, length) : 0xFFFFFFFFu;
  return SDK_OK;
}

// Collects the texts of the items of one type in block order. Empty texts are skipped and do not
// count as a find, so firstOnly stops at the first text that holds something, and a type with only
// empty items answers SDK_EXTH_NOT_FOUND.
int TavoBookMetaDataUtils::getExtraHeaderValuesAsString(CombStorage<UTF8EncodedString>& out,
                                                        uint32_t type, const uint8_t* block,
                                                        uint32_t length, uint32_t count,
                                                        String::EEncoding encoding,
                                                        bool firstOnly) {
  out.truncate(0);
  int result = SDK_OK;
  walk_items(block, length, count, [&](uint32_t item_type, const uint8_t* data, uint32_t n) {
    if (item_type != type) return true;
    UTF8EncodedString text;
    // The lambda can only answer whether to go on, so a failure is kept in result and the walk is
    // stopped.
    if (getExtraHeaderValueAsString(text, data, n, encoding) != SDK_OK) {
      result = SDK_NO_MEMORY;
      return false;
    }
    if (text.is_empty()) return true;
    if (out.push(text) == CombTable::kNoIndex) {
      result = SDK_NO_MEMORY;
      return false;
    }
    return !firstOnly;
  });
  // A list cut short by lack of memory is emptied, so a caller does not take it for the full set
  // of values.
  if (result != SDK_OK) {
    out.truncate(0);
    return result;
  }
  if (out.get_count() != 0) return SDK_OK;
  log_not_found(type);
  return SDK_EXTH_NOT_FOUND;
}

// The single-value form: runs the list reader with firstOnly set and hands over its one entry.
// SDK_OK from that reader means the list is not empty, which makes values[0] valid.
int TavoBookMetaDataUtils::getExtraHeaderValueAsString(UTF8EncodedString& out, uint32_t type,
                                                       const uint8_t* block, uint32_t length,
                                                       uint32_t count, String::EEncoding encoding) {
  CombStorage<UTF8EncodedString> values;
  const int result =
      getExtraHeaderValuesAsString(values, type, block, length, count, encoding, true);
  if (result != SDK_OK) return result;
  RefusedAllocationWatch watch;
  // The copy is made and tested before out is assigned, so a failure up to here leaves the
  // caller's old value in place.
  UTF8EncodedString found(values[0]);
  if (watch.any_refused() || !found.is_ok()) return SDK_NO_MEMORY;
  out = found;
  return out.is_ok() ? SDK_OK : SDK_NO_MEMORY;
}

// Unlike the text reader, this one keeps malformed items: each is logged and stored as 0xFFFFFFFF.
// An item of the wrong length therefore still counts as found, and with firstOnly set it ends the
// walk even if a well-formed one follows.
int TavoBookMetaDataUtils::getExtraHeaderValuesAsUINT32(std::vector<uint32_t>& out, uint32_t type,
                                                        const uint8_t* block, uint32_t length,
                                                        uint32_t count, bool firstOnly) {
  out.clear();
  walk_items(block, length, count, [&](uint32_t item_type, const uint8_t* data, uint32_t n) {
    if (item_type != type) return true;
    out.push_back(checked_number(data, n, type, "getExtraHeaderValuesAsUINT32"));
    return !firstOnly;
  });
  if (!out.empty()) return SDK_OK;
  log_not_found(type);
  return SDK_EXTH_NOT_FOUND;
}

int TavoBookMetaDataUtils::getExtraHeaderValueAsUINT32(uint32_t& out, uint32_t type,
                                                       const uint8_t* block, uint32_t length,
                                                       uint32_t count) {
  std::vector<uint32_t> values;
  const int result = getExtraHeaderValuesAsUINT32(values, type, block, length, count, true);
  // On failure out keeps what the caller put there; it is not set to 0xFFFFFFFF.
  if (result == SDK_OK) out = values.front();
  return result;
}

// Hands out a copy of the first matching item, made with f_alloc and owned by the caller from then
// on. Whatever pointer out held before is overwritten, not released. Both outputs are written only
// on success.
int TavoBookMetaDataUtils::getExtraHeaderValueAsBinaryResource(unsigned char*& out,
                                                               uint32_t& outLength, uint32_t type,
                                                               const uint8_t* block,
                                                               uint32_t length, uint32_t count) {
  const uint8_t* found = nullptr;
  uint32_t found_length = 0;
  // Kept apart from the length because an item with a head and no data is still a find: it gives
  // SDK_OK with a null pointer and length 0.
  bool present = false;
  walk_items(block, length, count, [&](uint32_t item_type, const uint8_t* data, uint32_t n) {
    if (item_type != type) return true;
    // Points into the block, not to a copy, so it is good only while the block's bytes are; the
    // copy below removes that tie for the caller.
    found = data;
    found_length = n;
    present = true;
    return false;
  });
  if (!present) {
    log_not_found(type);
    return SDK_EXTH_NOT_FOUND;
  }
  unsigned char* copy = nullptr;
  if (found_length > 0) {
    copy = static_cast<unsigned char*>(f_alloc(found_length));
    if (!copy) return SDK_NO_MEMORY;
    std::memcpy(copy, found, found_length);
  }
  out = copy;
  outLength = found_length;
  TAVO8_LOG(LoggerUtils::fetchDefaultLogger(), LEVEL_DEBUG, "getExtraHeaderValueAsBinaryResource",
            "Extra header metadata found for key " << type);
  return SDK_OK;
}

// Looks up each number in a walk of its own. A missing item and a malformed one both end as
// 0xFFFFFFFF in their field, and the status is SDK_OK even when none is present.
int TavoBookMetaDataUtils::getCoverImageMetaData(CoverImageMetaData& out, const uint8_t* block,
                                                 uint32_t length, uint32_t count) {
  const uint32_t types[3] = {EXTH_COVER_INFO, EXTH_COVER_INDEX, EXTH_THUMBNAIL_INDEX};
  // Paired with types by position: entry i of one belongs to entry i of the other, so both must be
  // changed together.
  uint32_t* fields[3] = {&out.coverInfo, &out.coverIndex, &out.thumbnailIndex};
  for (int i = 0; i < 3; ++i) {
    std::vector<uint32_t> values;
    *fields[i] = getExtraHeaderValuesAsUINT32(values, types[i], block, length, count, true) == 0
                     ? values.front()
                     : 0xFFFFFFFFu;
  }
  return SDK_OK;
}

namespace {

// The text field an item replaces, or null.
UTF8EncodedString* text_field(BookDetails& d, uint32_t type) {
  using U = TavoBookMetaDataUtils;
  // The pointers lead into d itself, so writing through one changes the record. This table is
  // asked before number_field, so a type listed in both would be read as text.
  switch (type) {
    case U::EXTH_PUBLISHER:
      return &d.publisher;
    case U::EXTH_DESCRIPTION:
      return &d.description;
    case U::EXTH_PUBLICATION_DATE:
      return &d.publicationDate;
    case U::EXTH_RIGHTS:
      return &d.rights;
    case U::EXTH_CTID:
      return &d.ctid;
    case U::EXTH_WATERMARK:
      return &d.watermark;
    case U::EXTH_CDE_TYPE:
      return &d.cdeType;
    case U::EXTH_TITLE:
      return &d.title;
    case U::EXTH_CDE_KEY:
      return &d.cdeKey;
    default:
      return nullptr;
  }
}

// The number field an item replaces, or null.
uint32_t* number_field(BookDetails& d, uint32_t type) {
  using U = TavoBookMetaDataUtils;
  switch (type) {
    case U::EXTH_VERSION:
      return &d.version;
    case U::EXTH_SAMPLE:
      return &d.sampleFlag;
    case U::EXTH_START_READING:
      return &d.startReadingLocation;
    case U::EXTH_TSC:
      return &d.tscFlag;
    case U::EXTH_CREATOR_SOFTWARE:
      return &d.creatorSoftware;
    case U::EXTH_CREATOR_MAJOR:
      return &d.creatorMajorVersion;
    case U::EXTH_CREATOR_MINOR:
      return &d.creatorMinorVersion;
    case U::EXTH_CREATOR_BUILD:
      return &d.creatorBuildNumber;
    case U::EXTH_CLIPPING_LIMIT:
      return &d.clippingLimit;
    case U::EXTH_PUBLISHER_LIMIT:
      return &d.publisherLimitFlag;
    case U::EXTH_TTS:
      return &d.ttsFlag;
    case U::EXTH_LOCATIONS_MATCH:
      return &d.locationsMatchFlag;
    case U::EXTH_SAMPLE_START:
      return &d.sampleStartLocation;
    case U::EXTH_SAMPLE_END:
      return &d.sampleEndLocation;
    default:
      return nullptr;
  }
}

}  // namespace

// Fills the record in one walk over the block, then from the two headers and the names. Authors
// add up, while for other fields a later item of the same type replaces the earlier one. Fields
// whose item is absent keep what details held on entry. On SDK_NO_MEMORY the record may be partly
// filled.
int TavoBookMetaDataUtils::getBookMetaData(BookDetails& details, const uint8_t* block,
                                           uint32_t length, uint32_t count,
                                           const BookBytes& textHeader, const BookBytes& mainHeader,
                                           const UTF8EncodedString& databaseName,
                                           const UTF8EncodedString& fullName,
                                           String::EEncoding encoding) {
  // A value that could not be kept for want of memory fails the whole
  // record instead of leaving a field out in silence.
  RefusedAllocationWatch watch;
  walk_items(block, length, count, [&](uint32_t type, const uint8_t* data, uint32_t n) {
    if (type == EXTH_AUTHOR) {
      UTF8EncodedString author(data, n, encoding);
      // Indexing at the current element count is what appends; empty names are left out.
      if (!author.is_empty()) details.authors[details.authors.nb_elem()] = author;
    } else if (UTF8EncodedString* field = text_field(details, type)) {
      // The result of the copy is not looked at here; a refused allocation shows in the watch at
      // the end.
      field->copy(data, n, encoding);
    } else if (uint32_t* number = number_field(details, type)) {
      getExtraHeaderValueAsUINT32(*number, data, n);
    }
    return true;
  });
  // The fallback comes before the decoding, so character references in fullName are decoded as
  // well.
  if (details.title.is_empty()) details.title = fullName;
  String decoded;
  if (!details.title.is_empty()) {
    // A reference that is not recognised stays as written (the result then
    // says failed, yet holds the rest decoded).
    (void)f_html_entities_code(details.title.str(), decoded, false);
    if (decoded.is_ok()) details.title = decoded;
  }

  // The second argument stands in when the header is too short to hold the field. It is kAbsent
  // for the numbers, but 0 for specialFeatures.
  details.bookSize = textHeader.u32(4, kAbsent);
  details.uniqueId = mainHeader.u32(16, kAbsent);
  details.contentLanguage = mainHeader.u32(76, kAbsent);
  details.databaseName = databaseName;
  details.contentType = mainHeader.u32(8, kAbsent);
  details.specialFeatures = mainHeader.u32(112, 0);

  // Ten bytes are an exact fit: the colon, eight hex digits and the terminator. An id of 0x1A2B
  // gives ":00001A2B", and the concat below takes the 9 characters without the terminator. A
  // longer format needs both numbers changed.
  char digits[10];
  std::snprintf(digits, sizeof digits, ":%08X", details.uniqueId);
  details.guid = details.databaseName;
  details.guid.concat(digits, 9, String::ENC_UTF8);
  // Checked once for the whole record, so this must stay after the last string is built.
  return watch.any_refused() || !details.authors.is_ok() ? SDK_NO_MEMORY : SDK_OK;
}

}  // namespace Tavo8SDK
