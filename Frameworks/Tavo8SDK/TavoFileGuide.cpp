// TavoFile: the guide index and its items.
//
// Guide index entries (key: the guide type text):
//   tag 6  fragment number and offset of the target (two values)
//   tag 2  resource index of the target, used when tag 6 is absent
//   tag 3  MIME type of that resource (pool offset)
//   tag 1  title (pool offset)
#include "TavoFormat/BrevelUri.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"

namespace Tavo8SDK {

namespace {

constexpr uint8_t kTagTitle = 1;
constexpr uint8_t kTagResource = 2;
constexpr uint8_t kTagMime = 3;
constexpr uint8_t kTagTarget = 6;

// An empty tag counts as absent. The call also changes which subgroup the control stands on, so a
// tag is selected again before its values are read.
bool has_tag(IndexEntryControl& control, uint8_t tag) {
  uint32_t length = 0;
  uint32_t width = 0;
  return control.get_tagged_subgroup(tag, length, width).ok() && length > 0;
}

}  // namespace

// Answers 53 when the header has no guide index (0xFFFF) and 54 when the index cannot be opened.
// Both members are set together at the end, so a failed call leaves them as they were, and a
// guideIndex_ set here comes with its guideControl_.
int TavoFile::initGuideItemIndex() {
  const uint16_t record = getHeaderRecordNumber(kGuideIndex);
  if (record == 0xFFFF) {
    TAVO8_LOG(logger, LEVEL_INFO, "initGuideItemIndex", "Guide item index not found in TAVO file");
    return 53;
  }
  FOwned<Index> index = f_make<Index>();
  FOwned<IndexEntryControl> control;
  if (index && index->open(database_.get(), record).ok())
    control = f_make<IndexEntryControl>(*index);
  if (!control || !control->is_valid()) {
    TAVO8_LOG(
        logger, LEVEL_ERROR, "initGuideItemIndex",
        "Failed opening guide item index table from record " << static_cast<uint32_t>(record));
    return 54;
  }
  guideIndex_ = std::move(index);
  guideControl_ = std::move(control);
  return SDK_OK;
}

// Builds a guide item from one entry. A position (tag 6) wins over a resource (tag 2), and an
// entry with neither is refused. guideControl_ is used without a test, so initGuideItemIndex must
// have succeeded before. item is assigned only at the end.
int TavoFile::readGuideItemFromIndex(GuideItemMetaData& item, const IndexState& state) {
  static const char* const kFunction = "readGuideItemFromIndex";
  IndexEntryControl& control = *guideControl_;
  if (control.set_entry(state).failed()) return SDK_TAG_UNREADABLE;
  GuideItemMetaData read;
  String uri;
  if (has_tag(control, kTagTarget)) {
    // target serves twice: first it takes the subgroup's length and width, which are not used,
    // then the two values. Values 12 and 340 give fragment 12, offset 340.
    uint32_t target[2] = {0, 0};
    (void)control.get_tagged_subgroup(kTagTarget, target[0], target[1]);
    if (control.get_next_sub(target, 2).failed()) {
      TAVO8_LOG(logger, LEVEL_ERROR, kFunction,
                "Failed to read the position information for guide item");
      return SDK_TAG_UNREADABLE;
    }
    URIGenerator::URIPosition position;
    position.fragment_id = target[0];
    position.offset = target[1];
    position.type = URIGenerator::URIType::URI_POSITION_FRAGMENT;
    if (URIGenerator::generatePositionURI(uri, position) != 0) return SDK_NO_MEMORY;
  } else if (has_tag(control, kTagResource)) {
    uint32_t index = 0;
    if (getTaggedIntValue(index, kTagResource, control) != SDK_OK) {
      TAVO8_LOG(logger, LEVEL_ERROR, kFunction,
                "Failed to read the embed record index for guide item");
      return SDK_TAG_UNREADABLE;
    }
    if (URIGenerator::generateEmbedURI(uri, index) != 0) return SDK_NO_MEMORY;
    UTF8EncodedString mime;
    // A resource target must come with its MIME type; without one the whole entry fails, not just
    // the type.
    const int result = getTaggedStringValue(mime, kTagMime, control);
    if (result == SDK_TAG_MISSING)
      TAVO8_LOG(logger, LEVEL_ERROR, kFunction, "Failed to fetch the guide item mime type ");
    if (result != SDK_OK) return result;
    uri.select_all();
    if (URIGenerator::addMimeType(uri, mime.str()) != 0) return SDK_NO_MEMORY;
  } else {
    TAVO8_LOG(logger, LEVEL_ERROR, kFunction,
              "Unexpected error - Did not find position nor embed index for guide item");
    return SDK_TAG_MISSING;
  }
  const int title = getTaggedStringValue(read.title, kTagTitle, control);
  if (title == SDK_TAG_MISSING)
    TAVO8_LOG(logger, LEVEL_ERROR, kFunction,
              "Failed to fetch the guide title - Table column missing");
  else if (title == SDK_TAG_UNREADABLE)
    TAVO8_LOG(logger, LEVEL_ERROR, kFunction, "Failed to fetch the guide title - Invalid index");
  if (title != SDK_OK) return title;
  StrDescriptor key;
  RefusedAllocationWatch watch;
  if (guideIndex_->get_entry_text(state, key, false).failed())
    return watch.any_refused() ? SDK_NO_MEMORY : SDK_TAG_UNREADABLE;
  // An empty key is no error and leaves type empty.
  if (key.get_length() > 0 && !read.type.copy(key.get_data(), key.get_length(), String::ENC_UTF8))
    return SDK_NO_MEMORY;
  uri.select_all();
  read.resourceId = uri;
  if (!read.resourceId.is_ok()) return SDK_NO_MEMORY;
  item = read;
  if (!item.title.is_ok() || !item.type.is_ok() || !item.resourceId.is_ok()) return SDK_NO_MEMORY;
  return SDK_OK;
}

// A guide entry that could not be read for want of memory answers 2, not
// the code of a damaged entry.
int TavoFile::readGuideItem(GuideItemMetaData& item, const IndexState& state) {
  // The watch has to stand before the read, since it is to notice the allocations made during it.
  RefusedAllocationWatch watch;
  const int result = readGuideItemFromIndex(item, state);
  return result != SDK_OK && watch.any_refused() ? SDK_NO_MEMORY : result;
}

int TavoFile::getGuideItemMetaData(GuideItemMetaData& item, const UTF8EncodedString& type) {
  IndexState state;
  RefusedAllocationWatch watch;
  // An unset index or an empty type skips the search and ends as not found, answer 23. The watch
  // was made before the search, so one that failed for want of memory is not reported as a missing
  // type.
  if (guideIndex_ && type.nb_bytes() > 0 &&
      guideIndex_->search(type.to_bytes(), type.nb_bytes(), state, true, String::ENC_WESTERN, true,
                          false, false, 0))
    return readGuideItem(item, state);
  if (watch.any_refused()) return SDK_NO_MEMORY;
  TAVO8_LOG(logger, LEVEL_ERROR, "getGuideItemMetaData",
            "Could not find the guide item for type " << type);
  return 23;
}

// A book without a guide index is no error and leaves items as it was. Entries are appended, and
// those pushed before a failing entry stay in items.
int TavoFile::getAllGuideItemMetaData(CombStorage<GuideItemMetaData>& items) {
  if (!guideIndex_) return SDK_OK;
  IndexState state;
  RefusedAllocationWatch watch;
  // From the unset state the first step leads to the first entry; each later step goes on from the
  // entry just read.
  while (guideIndex_->canonize(state, 1) == 0) {
    GuideItemMetaData item;
    const int result = readGuideItem(item, state);
    if (result != SDK_OK) return result;
    if (items.push(item) == CombTable::kNoIndex) return SDK_NO_MEMORY;
  }
  // A data record that could not be had ends the walk early.
  return watch.any_refused() ? SDK_NO_MEMORY : SDK_OK;
}

}  // namespace Tavo8SDK
