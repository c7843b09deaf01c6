// TavoFile: the content lookup, skeletons and fragments from their
// indexes, and the texts of skeletons, fragments and flows.
//
// Fragment index entries (key: the insert position, ten decimal digits):
//   tag 6  offset after the skeleton's text, length of the text
//   tag 2  pool offset of the selector: "P-" or "S-" and an XPath
//   tag 3  skeleton id;  tag 4  fragment id
// Skeleton index entries (key: "SKEL" and the id, ten decimal digits):
//   tag 6  start of the skeleton's text, its length
//   tag 1  number of fragments;  tag 3  parent skeleton id (optional)
#include <cstdio>

#include "TavoFormat/BrevelUri.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"

namespace Tavo8SDK {

namespace {

constexpr int32_t kTextBookEncoding = 1252;
constexpr int32_t kLookupNotTried = 0;
constexpr int32_t kLookupReady = 1;
constexpr int32_t kLookupFailed = 2;

// A decimal key: "SKEL" (when skeleton) and the number in ten digits.
struct LookupKey {
  // Zero padding to ten digits makes the byte order of the keys the same as the order of the
  // numbers. Number 1234 gives "0000001234" and skeleton 7 gives "SKEL0000000007", 14 characters,
  // which fit in text together with the closing zero.
  char text[16];
  StrDescriptor key;
  LookupKey(uint32_t number, bool skeleton) {
    const int n = std::snprintf(text, sizeof text, skeleton ? "SKEL%010u" : "%010u", number);
    (void)key.attach(reinterpret_cast<const unsigned char*>(text), static_cast<uint32_t>(n));
  }
};

// The leading decimal digits of bytes from skip on, clamped to 32 bits.
uint32_t decimal(const StrDescriptor& text, uint32_t skip) {
  // A text with no digit at skip gives 0; "SKEL0000000007" with skip 4 gives 7. The 64-bit sum is
  // tested after each digit, so it cannot overflow before the clamp: "4294967296" gives
  // 0xFFFFFFFF.
  uint64_t value = 0;
  for (uint32_t i = skip; i < text.get_length(); ++i) {
    const unsigned char c = text.get_data()[i];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

// Opens the text book, the stream reader and the two indexes that the metadata and content methods
// below work on. The work is tried once: a call after success returns at once, and one after a
// failure answers SDK_EARLIER_FAILURE without trying again.
int TavoFile::initializeContentLookup() {
  if (contentLookupState_ == kLookupReady) return SDK_OK;
  if (contentLookupState_ == kLookupFailed) {
    TAVO8_LOG(logger, LEVEL_ERROR, "initializeContentLookup",
              "Initialize Content lookup failed due to earlier failures");
    return SDK_EARLIER_FAILURE;
  }
  // Marked failed before the work starts, so each early return below leaves that state behind;
  // only the last step changes it to kLookupReady.
  contentLookupState_ = kLookupFailed;
  if (!database_) {
    TAVO8_LOG(logger, LEVEL_ERROR, "initializeContentLookup",
              "Failed to initialize content lookup - PDB not initialized");
    return SDK_NO_DATABASE;
  }
  textBook_ = f_make<EBookPDB>();
  if (!textBook_) {
    TAVO8_LOG(logger, LEVEL_ERROR, "initializeContentLookup", "Failed to instantiate ebook pdb");
    return SDK_NO_MEMORY;
  }
  const EOpenError opened = textBook_->open(database_.get(), false, kTextBookEncoding);
  if (opened != OPEN_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "initializeContentLookup",
              "Failed to open the ebook pdb: " << static_cast<int32_t>(opened));
    return opened == OPEN_NO_MEMORY ? SDK_NO_MEMORY : SDK_TEXT_BOOK_OPEN;
  }
  const int reader = TavoStreamReader::getInstance(streamReader_, textBook_.get());
  if (reader != SDK_OK) return reader;
  // An index that fails to open while this watch has seen a refused allocation is reported as
  // SDK_NO_MEMORY; only otherwise is the index itself blamed.
  RefusedAllocationWatch watch;
  const uint16_t fragments = getHeaderRecordNumber(kFragmentIndex);
  fragmentIndex_ = f_make<Index>();
  if (!fragmentIndex_) return SDK_NO_MEMORY;
  if (fragmentIndex_->open(database_.get(), fragments).failed()) {
    if (watch.any_refused()) return SDK_NO_MEMORY;
    TAVO8_LOG(logger, LEVEL_ERROR, "initializeContentLookup",
              "Failed to load fragment index from record " << static_cast<uint32_t>(fragments));
    return SDK_FRAGMENT_INDEX;
  }
  const uint16_t skeletons = getHeaderRecordNumber(kSkeletonIndex);
  skeletonIndex_ = f_make<Index>();
  if (!skeletonIndex_) return SDK_NO_MEMORY;
  if (skeletonIndex_->open(database_.get(), skeletons).failed()) {
    if (watch.any_refused()) return SDK_NO_MEMORY;
    TAVO8_LOG(logger, LEVEL_ERROR, "initializeContentLookup",
              "Failed to load skeleton index from record " << static_cast<uint32_t>(skeletons));
    return SDK_SKELETON_INDEX;
  }
  // The controls are built on the opened indexes, so they come last. The watch is asked once more,
  // because a control may have been made although an allocation on the way was refused.
  fragmentControl_ = f_make<IndexEntryControl>(*fragmentIndex_);
  skeletonControl_ = f_make<IndexEntryControl>(*skeletonIndex_);
  if (!fragmentControl_ || !skeletonControl_ || watch.any_refused()) return SDK_NO_MEMORY;
  contentLookupState_ = kLookupReady;
  return SDK_OK;
}

// Checks only; it does not start the lookup, so initializeContentLookup must have succeeded
// before. The methods below call this first because they use the indexes, controls and stream
// reader without null tests. function only names the caller in the log.
int TavoFile::requireContentLookup(const char* function) {
  if (contentLookupState_ == kLookupReady) return SDK_OK;
  TAVO8_LOG(logger, LEVEL_ERROR, function, "The content lookup is not initialized");
  return SDK_NO_DATABASE;
}

// Reads n values of one tag from the entry the control was last set to, so set_entry must come
// first. get_next_sub takes no tag: it goes by the subgroup chosen just before it. SDK_TAG_MISSING
// stands for an absent or empty tag, SDK_TAG_UNREADABLE for one whose values cannot be read.
int TavoFile::readTag(IndexEntryControl& control, uint8_t tag, uint32_t* values, uint32_t n) {
  uint32_t length = 0;
  uint32_t per_element = 0;
  if (control.get_tagged_subgroup(tag, length, per_element).failed() || length == 0)
    return SDK_TAG_MISSING;
  if (control.get_next_sub(values, n).failed()) return SDK_TAG_UNREADABLE;
  return SDK_OK;
}

// Cuts "S-//p" into type "S" and path "//p". A first byte other than 'S' counts as "P", and so
// does an empty link; byte 1 is skipped without a look. With two bytes or fewer the path is
// emptied. False means that a copy failed.
bool TavoFile::splitLink(const StrDescriptor& link, UTF8EncodedString& type,
                         UTF8EncodedString& xpath) {
  const unsigned char* bytes = link.get_data();
  const uint32_t n = link.get_length();
  const char* kind = n > 0 && bytes[0] == 'S' ? "S" : "P";
  if (!type.copy(kind, String::ENC_UTF8)) return false;
  if (n <= 2) {
    xpath.empty();
    return true;
  }
  return xpath.copy(bytes + 2, n - 2, String::ENC_UTF8);
}

// Reads one fragment entry: the position from its key, the rest from tags 6, 2, 3 and 4, each of
// them required. The values gather in found and out is assigned only at the end, so a missing or
// unreadable tag leaves out unchanged.
int TavoFile::getFragmentMetaData(FragmentMetaData& out, const IndexState& state) {
  const int ready = requireContentLookup("getFragmentMetaData");
  if (ready != SDK_OK) return ready;
  StrDescriptor key;
  if (fragmentIndex_->get_entry_text(state, key, true).failed() || key.get_length() == 0 ||
      fragmentControl_->set_entry(state).failed()) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentMetaData",
              "Failed to get position from fragment entry");
    return SDK_FRAGMENT_INDEX;
  }
  FragmentMetaData found;
  found.position = decimal(key, 0);
  uint32_t scope[2] = {0, 0};
  int result = readTag(*fragmentControl_, 6, scope, 2);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentMetaData",
              (result == SDK_TAG_MISSING ? "Failed to get fragment scope - Table column missing"
                                         : "Failed to get fragment scope - Invalid index"));
    return result;
  }
  uint32_t selector = 0;
  result = readTag(*fragmentControl_, 2, &selector, 1);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentMetaData",
              (result == SDK_TAG_MISSING ? "Failed to get xpath - Table column missing"
                                         : "Failed to get xpath - Invalid index"));
    return result;
  }
  uint32_t skeleton = 0;
  uint32_t id = 0;
  if ((result = readTag(*fragmentControl_, 3, &skeleton, 1)) != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentMetaData",
              "Failed to get skeleton id - Table column missing");
    return result;
  }
  if ((result = readTag(*fragmentControl_, 4, &id, 1)) != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentMetaData",
              "Failed to get fragment id - Table column missing");
    return result;
  }
  StrDescriptor link;
  // The failure below is either an unreadable pool string or a failed copy in splitLink; the watch
  // tells lack of memory from a bad entry.
  RefusedAllocationWatch watch;
  if (fragmentControl_->get_pool_string(selector, link, false).failed() ||
      !splitLink(link, found.linkType, found.selector)) {
    if (watch.any_refused()) return SDK_NO_MEMORY;
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentMetaData",
              "Failed to store skeleton link from descriptor");
    return SDK_LINK_NOT_STORED;
  }
  found.scopeStart = scope[0];
  found.scopeLength = scope[1];
  found.skeletonId = skeleton;
  found.id = id;
  found.indexState = state;
  out = found;
  if (!out.linkType.is_ok() || !out.selector.is_ok()) return SDK_NO_MEMORY;
  return SDK_OK;
}

// Finds the fragment a text position belongs to. Take fragments at 1000 with length 200 and at
// 1500: position 1100 falls within the first, since 100 < 200; position 1300 lies beyond it, so
// the entry at 1500 is answered. When there is no next entry, the last fragment is answered even
// if the position lies past its text.
int TavoFile::getFragmentMetaData(FragmentMetaData& out, uint32_t position) {
  int result = requireContentLookup("getFragmentMetaData");
  if (result != SDK_OK) return result;
  if (position >= bookSize_) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentMetaData",
              "Failed to get fragment metadata for position "
                  << position << " since it is greater than book size " << bookSize_);
    return SDK_POSITION_PAST_END;
  }
  const LookupKey key(position, false);
  IndexState state;
  if (!fragmentIndex_->search(key.key, state, true)) {
    if (state.is_none()) {
      TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentMetaData",
                "Failed to get fragment entry from index table for position " << position);
      return SDK_NO_SUCH_FRAGMENT;
    }
    // Without an exact match state may stand on the entry after the wanted one, so a step back is
    // tried on a copy; if there is no earlier entry, state stays where it is.
    IndexState before = state;
    if (fragmentIndex_->canonize(before, -1) == 0) state = before;
  }
  FragmentMetaData found;
  result = getFragmentMetaData(found, state);
  if (result != SDK_OK) return result;
  if (position < found.position || position - found.position < found.scopeLength) {
    out = found;
    return out.linkType.is_ok() && out.selector.is_ok() ? SDK_OK : SDK_NO_MEMORY;
  }
  IndexState next = state;
  if (fragmentIndex_->canonize(next, 1) != 0) {
    out = found;
    return out.linkType.is_ok() && out.selector.is_ok() ? SDK_OK : SDK_NO_MEMORY;
  }
  return getFragmentMetaData(out, next);
}

// Resolves a position URI. The fragment id serves as the entry's place in the index, not as a key:
// from an unset state, id 0 moves one step to the first entry and id 5 moves six steps to the
// sixth. out and offset stay untouched unless the entry could be read.
int TavoFile::getFragmentMetaData(FragmentMetaData& out, UTF8EncodedString uri, uint32_t& offset) {
  int result = requireContentLookup("getFragmentMetaData");
  if (result != SDK_OK) return result;
  BrevelURIFormat::URIType type = BrevelURIFormat::URI_INVALID;
  (void)BrevelURIFormat::getURIType(type, uri.str());
  if (type != BrevelURIFormat::URI_POSITION_FRAGMENT) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentMetaData",
              "Failed to parse URI. URI is of type " << static_cast<uint32_t>(type));
    return SDK_WRONG_URI_TYPE;
  }
  const URIDataExtractor extractor(uri.str());
  BrevelURIFormat::URIPosition where;
  if (extractor.getURIPosition(where) != 0) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentMetaData",
              "Failed to get URI position from resource " << uri);
    return SDK_WRONG_URI_TYPE;
  }
  IndexState state;
  // The id plus 1 must fit in an int32_t, so 0x7FFFFFFE is the largest id let through.
  if (where.fragment_id >= 0x7FFFFFFFu ||
      fragmentIndex_->canonize(state, static_cast<int32_t>(where.fragment_id + 1)) != 0) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentMetaData",
              "Failed to canonize fragment index for fragId " << where.fragment_id);
    return SDK_TAG_UNREADABLE;
  }
  FragmentMetaData found;
  result = getFragmentMetaData(found, state);
  if (result != SDK_OK) return result;
  out = found;
  if (!out.linkType.is_ok() || !out.selector.is_ok()) return SDK_NO_MEMORY;
  offset = found.scopeLength < where.offset ? found.scopeLength - 1 : where.offset;
  return SDK_OK;
}

// Steps on from the index state that getFragmentMetaData saved in current; a state that is none
// gets SDK_NO_SUCH_FRAGMENT, as does the last fragment. The state is copied first and out is
// written last, so out may be the same object as current.
int TavoFile::getNextFragmentMetaData(FragmentMetaData& out, const FragmentMetaData& current) {
  const int result = requireContentLookup("getNextFragmentMetaData");
  if (result != SDK_OK) return result;
  IndexState state = current.indexState;
  if (state.is_none() || fragmentIndex_->canonize(state, 1) != 0) {
    TAVO8_LOG(logger, LEVEL_INFO, "getNextFragmentMetaData",
              "Next fragment not available. Given fragment id: " << current.id);
    return SDK_NO_SUCH_FRAGMENT;
  }
  return getFragmentMetaData(out, state);
}

// Works as getNextFragmentMetaData does, one entry back; the first fragment gets
// SDK_NO_SUCH_FRAGMENT.
int TavoFile::getPreviousFragmentMetaData(FragmentMetaData& out, const FragmentMetaData& current) {
  const int result = requireContentLookup("getPreviousFragmentMetaData");
  if (result != SDK_OK) return result;
  IndexState state = current.indexState;
  if (state.is_none() || fragmentIndex_->canonize(state, -1) != 0) {
    TAVO8_LOG(logger, LEVEL_INFO, "getPreviousFragmentMetaData",
              "Previous fragment not available. Given fragment id: " << current.id);
    return SDK_NO_SUCH_FRAGMENT;
  }
  return getFragmentMetaData(out, state);
}

// Unlike a fragment position, a skeleton id must match a key exactly; no neighbouring entry is
// taken.
int TavoFile::getSkeletonMetaData(SkeletonMetaData& out, uint32_t skeletonId) {
  const int result = requireContentLookup("getSkeletonMetaData");
  if (result != SDK_OK) return result;
  const LookupKey key(skeletonId, true);
  IndexState state;
  if (!skeletonIndex_->search(key.key, state, true)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getSkeletonMetaData",
              "Failed to get the index entry for skeleton id " << skeletonId);
    return SDK_NO_SUCH_SKELETON;
  }
  return getSkeletonMetaData(out, state);
}

// The scope and the fragment count are required, the parent is optional. An entry with a parent is
// refused before out is assigned, so after success parentId is 0xFFFFFFFF, the value for no
// parent.
int TavoFile::getSkeletonMetaData(SkeletonMetaData& out, const IndexState& state) {
  const int ready = requireContentLookup("getSkeletonMetaData");
  if (ready != SDK_OK) return ready;
  StrDescriptor key;
  if (skeletonIndex_->get_entry_text(state, key, true).failed() || key.get_length() == 0 ||
      skeletonControl_->set_entry(state).failed()) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getSkeletonMetaData",
              "Failed to get skeleton id from index entry");
    return SDK_SKELETON_INDEX;
  }
  SkeletonMetaData found;
  found.id = decimal(key, 4);
  uint32_t scope[2] = {0, 0};
  int result = readTag(*skeletonControl_, 6, scope, 2);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getSkeletonMetaData",
              (result == SDK_TAG_MISSING ? "Failed to get skeleton scope - Table column missing"
                                         : "Failed to get skeleton scope - Invalid index"));
    return result;
  }
  uint32_t parent = 0xFFFFFFFFu;
  // Set again because a read that failed midway may have left something in parent.
  if (readTag(*skeletonControl_, 3, &parent, 1) != SDK_OK) parent = 0xFFFFFFFFu;
  uint32_t count = 0;
  if ((result = readTag(*skeletonControl_, 1, &count, 1)) != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getSkeletonMetaData",
              "Failed to get total fragments - Table column missing");
    return result;
  }
  found.start = scope[0];
  found.length = scope[1];
  found.parentId = parent;
  found.fragmentCount = count;
  // getFragmentContent answers SDK_NO_FRAGMENT_SKELETON in this case, so the fragments of such a
  // skeleton cannot be fetched either.
  if (parent != 0xFFFFFFFFu) {
    // The index has no column for a parented skeleton's link text.
    TAVO8_LOG(logger, LEVEL_ERROR, "getSkeletonMetaData", "Failed to load the skeleton link");
    return SDK_NO_SKELETON_LINK;
  }
  out = found;
  return SDK_OK;
}

// Positions the stream reader at the skeleton's start in flow 0 and reads its length from there.
// getFragmentContent and getFlowContent share the same reader, so each of the three has to
// position it before it reads.
int TavoFile::getSkeletonContent(UTF8EncodedString& text, const SkeletonMetaData& skeleton) {
  const int result = requireContentLookup("getSkeletonContent");
  if (result != SDK_OK) return result;
  // In 64 bits, start 0xFFFFFFF0 and length 0x20 give 0x100000010, above any 32-bit size; a 32-bit
  // sum would wrap to 0x10 and pass the test.
  const uint64_t end = uint64_t{skeleton.start} + skeleton.length;
  if (end > bookSize_ || !streamReader_->initTavoStream(skeleton.start, 0)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getSkeletonContent",
              "Failed to fetch the content for skeleton id " << skeleton.id);
    return SDK_SKELETON_TEXT;
  }
  const int read = streamReader_->consumeStreamTillLength(text, skeleton.length);
  if (read == SDK_NO_MEMORY) return read;
  if (read != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getSkeletonContent",
              "Failed to fetch the content for skeleton id " << skeleton.id);
    return SDK_SKELETON_TEXT;
  }
  return SDK_OK;
}

int TavoFile::getFragmentContent(UTF8EncodedString& text, const FragmentMetaData& fragment) {
  int result = requireContentLookup("getFragmentContent");
  if (result != SDK_OK) return result;
  SkeletonMetaData skeleton;
  result = getSkeletonMetaData(skeleton, fragment.skeletonId);
  if (result == SDK_NO_MEMORY) return result;
  if (result != SDK_OK) return SDK_NO_FRAGMENT_SKELETON;
  // scopeStart counts from the end of the skeleton's own text, which is why the skeleton is looked
  // up first. A skeleton at 1000 with length 300 and a fragment with scopeStart 50 and scopeLength
  // 80 give 1350 to 1430. end is compared before start is cast, so only a start within the book is
  // cut to 32 bits.
  const uint64_t start = uint64_t{skeleton.start} + skeleton.length + fragment.scopeStart;
  const uint64_t end = start + fragment.scopeLength;
  if (end > bookSize_ || !streamReader_->initTavoStream(static_cast<uint32_t>(start), 0)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentContent",
              "Failed to fetch the content for fragment id " << fragment.id);
    return SDK_FRAGMENT_TEXT;
  }
  const int read = streamReader_->consumeStreamTillLength(text, fragment.scopeLength);
  if (read == SDK_NO_MEMORY) return read;
  if (read != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFragmentContent",
              "Failed to fetch the content for fragment id " << fragment.id);
    return SDK_FRAGMENT_TEXT;
  }
  return SDK_OK;
}

// A flow is read from its own offset 0, so range serves only to work out the length. The reader's
// result code is returned unchanged, where the skeleton and fragment methods replace all but
// SDK_NO_MEMORY by a code of their own.
int TavoFile::getFlowContent(UTF8EncodedString& text, uint32_t flow) {
  const int result = requireContentLookup("getFlowContent");
  if (result != SDK_OK) return result;
  BookRange range;
  if (!textBook_->get_flow_range(flow, range) || range.end < range.start ||
      !streamReader_->initTavoStream(0, flow)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getFlowContent", "Failed to get the text flow " << flow);
    return SDK_NO_FLOW;
  }
  return streamReader_->consumeStreamTillLength(
      text, static_cast<uint32_t>(int64_t{range.end} - range.start));
}

}  // namespace Tavo8SDK
