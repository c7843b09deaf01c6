// Skeletons, skeleton links and extracted content.
#include "tavo8sdk/Skeleton.h"

#include <new>

#include "tavo8sdk/ErrorCodes.h"

namespace Tavo8SDK {

// Loads one skeleton of a book from storage, with its metadata, its text and, if it has a parent,
// the link to that parent, and answers property and metadata queries on it. Skeleton's factory
// reads everything except spine metadata up front; property and metadata calls go back to storage
// each time, through the storage pointer kept by the skeleton. Factories set out before they fill
// the object, so only SDK_OK means that it is complete. ParsedContent is a separate holder for a
// piece of text and its two positions.
ISkeletonLink::~ISkeletonLink() = default;
ISkeleton::~ISkeleton() = default;
IParsedContent::~IParsedContent() = default;

// ---- SkeletonLink -----------------------------------------------------------

const char* const SkeletonLink::loggerName = "Tavo8SDK::SkeletonLink";
ILogger* SkeletonLink::logger = nullptr;
const UTF8EncodedString SkeletonLink::parentType("P", String::ENC_UTF8);
const UTF8EncodedString SkeletonLink::siblingType("S", String::ENC_UTF8);

SkeletonLink::SkeletonLink() {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "SkeletonLink", "Created skeleton link instance");
}

int SkeletonLink::getInstance(ManagedPtr<SkeletonLink>& out, const UTF8EncodedString& xpath,
                              const UTF8EncodedString& linkType) {
  SkeletonLink* made = new (std::nothrow) SkeletonLink();
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate skeleton link");
    return SDK_NO_MEMORY;
  }
  out = made;
  made->xpath_ = xpath;
  if (!made->xpath_.is_ok()) return SDK_NO_MEMORY;
  // The compare call is true on a match, unlike strcmp. "P" gives link type 0, "S" gives 1, and
  // any other text ends in SDK_BAD_LINK_TYPE with the link object already in out.
  if (linkType.compare(parentType)) {
    made->linkType_ = 0;
  } else if (linkType.compare(siblingType)) {
    made->linkType_ = 1;
  } else {
    return SDK_BAD_LINK_TYPE;
  }
  return SDK_OK;
}

// An empty path is reported as null and logged as an error, so callers must check before using the
// text.
const char* SkeletonLink::getXPath() const {
  if (xpath_.nb_bytes() == 0) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getXPath", "Returning empty xpath");
    return nullptr;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getXPath", "Returning XPath value as " << xpath_);
  return xpath_.to_char();
}

int SkeletonLink::getLinkType() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getLinkType", "Returning skeleton link type " << linkType_);
  return linkType_;
}

// ---- Skeleton ---------------------------------------------------------------

const char* const Skeleton::loggerName = "Tavo8SDK::Skeleton";
ILogger* Skeleton::logger = nullptr;

Skeleton::Skeleton() {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "Skeleton", "Created skeleton instance");
}

int Skeleton::getInstance(ManagedPtr<Skeleton>& out, ManagedPtr<IBookStorage> storage,
                          uint32_t skeletonId) {
  Skeleton* made = new (std::nothrow) Skeleton();
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to create skeleton instance");
    return SDK_NO_MEMORY;
  }
  out = made;
  if (storage == nullptr) return SDK_NULL_ARGUMENT;
  // Metadata has to come first: getSkeletonContent takes it as input, and the parent test below
  // reads it too.
  int result = storage->getSkeletonMetaData(made->metadata_, skeletonId);
  if (result != SDK_OK) return result;
  result = storage->getSkeletonContent(made->content_, made->metadata_);
  if (result != SDK_OK) return result;
  // A parent id of 0xFFFFFFFF means no parent. Such a skeleton gets no link, and its linkType text
  // is not looked at, so it cannot cause SDK_BAD_LINK_TYPE.
  if (made->metadata_.parentId != 0xFFFFFFFFu) {
    result = SkeletonLink::getInstance(made->parentLink_, made->metadata_.xpath,
                                       made->metadata_.linkType);
    if (result != SDK_OK) return result;
  }
  // Set last, so a skeleton whose loading failed has no storage and its property and metadata
  // queries return early.
  made->storage_ = storage;
  return SDK_OK;
}

uint32_t Skeleton::id() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "id", "Returning skeleton id " << metadata_.id);
  return metadata_.id;
}

bool Skeleton::hasParentSkeleton() const {
  const bool has = metadata_.parentId != 0xFFFFFFFFu;
  TAVO8_LOG(logger, LEVEL_DEBUG, "hasParentSkeleton", "Returning has parent skeleton?" << has);
  return has;
}

// Returns the marker 0xFFFFFFFF when there is no parent, so ask hasParentSkeleton before using the
// value as an id.
uint32_t Skeleton::getParentSkeletonId() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getParentSkeletonId",
            "Returning parent skeleton id " << metadata_.parentId);
  return metadata_.parentId;
}

ManagedPtr<ISkeletonLink> Skeleton::getParentSkeletonLink() const {
  return ManagedPtr<ISkeletonLink>(parentLink_);
}

uint32_t Skeleton::getFragmentCount() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getFragmentCount",
            "Returning fragment count " << metadata_.fragmentCount);
  return metadata_.fragmentCount;
}

uint32_t Skeleton::getSubSkeletonCount() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getSubSkeletonCount",
            "Returning sub skeleton count " << metadata_.subSkeletonCount);
  return metadata_.subSkeletonCount;
}

const char* Skeleton::getContent() const {
  return content_.to_char();
}

uint32_t Skeleton::getContentLength() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getContentLength",
            "Returning content length " << content_.nb_bytes());
  return content_.nb_bytes();
}

// Shared by isPropertySet and getPropertyList: reads the "properties" value of this skeleton from
// storage and splits it at spaces. The function argument only names the caller in the log.
int Skeleton::propertyPieces(Storage_d<UTF8EncodedString>& pieces, const char* function) {
  if (storage_ == nullptr) return SDK_NULL_ARGUMENT;
  UTF8EncodedString key("properties", String::ENC_UTF8);
  UTF8EncodedString value;
  const int result = storage_->getSpineMetadataValue(metadata_.id, key, value);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_WARNING, function, "Failed to get the spine skeleton properties");
    return result;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, function,
            "Found the following list of property associated with skeleton" << value);
  value.split(String(" "), pieces, false);
  // The state of value is tested after the split, so that a failure there is not taken for a short
  // list.
  if (!value.is_ok()) return SDK_NO_MEMORY;
  TAVO8_LOG(logger, LEVEL_DEBUG, function,
            "The number of properties associated with this skeleton" << pieces.nb_elem());
  return SDK_OK;
}

// False means either that the property is absent or that the list could not be read; use
// getPropertyList when the error code matters.
bool Skeleton::isPropertySet(const char* name) {
  Storage_d<UTF8EncodedString> pieces;
  if (propertyPieces(pieces, "isPropertySet") != SDK_OK) return false;
  const UTF8EncodedString wanted(name, String::ENC_UTF8);
  for (uint32_t i = 0; i < pieces.nb_elem(); ++i) {
    if (pieces[i].compare(wanted)) {
      TAVO8_LOG(logger, LEVEL_DEBUG, "isPropertySet", "Found the input property at location " << i);
      return true;
    }
  }
  return false;
}

int Skeleton::getPropertyList(std::vector<std::string>& list) {
  // Cleared before the lookup, so on an error the caller sees an empty list and not old entries.
  list.clear();
  Storage_d<UTF8EncodedString> pieces;
  const int result = propertyPieces(pieces, "getPropertyList");
  if (result != SDK_OK) return result;
  // Empty pieces are dropped: "a", "" and "b" give a list of two names.
  for (uint32_t i = 0; i < pieces.nb_elem(); ++i)
    if (pieces[i].nb_bytes() != 0) list.emplace_back(pieces[i].to_char(), pieces[i].nb_bytes());
  return SDK_OK;
}

// On an error value keeps its old content, as it is assigned only after a successful lookup.
int Skeleton::getMetadata(std::string& value, const char* key) {
  if (storage_ == nullptr) return SDK_NULL_ARGUMENT;
  UTF8EncodedString name(key, String::ENC_UTF8);
  UTF8EncodedString found;
  const int result = storage_->getSpineMetadataValue(metadata_.id, name, found);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_WARNING, "getMetadata", "Failed to get the spine metadata" << name);
    return result;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadata", "Get Spine metadata returned a value" << found);
  // An empty string may have no buffer, so "" stands in for a possible null pointer. Passing the
  // byte count keeps zero bytes inside the value.
  value.assign(found.nb_bytes() ? found.to_char() : "", found.nb_bytes());
  return SDK_OK;
}

// ---- ParsedContent ----------------------------------------------------------

int ParsedContent::getInstance(ManagedPtr<ParsedContent>& out, const String& text, uint32_t start,
                               uint32_t end) {
  ParsedContent* made = new (std::nothrow) ParsedContent();
  if (!made) return SDK_NO_MEMORY;
  out = made;
  made->content_ = text;
  if (!made->content_.is_ok()) return SDK_NO_MEMORY;
  // Both positions are stored as given; nothing here checks their order or compares them with the
  // length of the text.
  made->start_ = start;
  made->end_ = end;
  return SDK_OK;
}

const char* ParsedContent::getContent() const {
  // An empty text is "" (it has no buffer of its own).
  const char* text = content_.to_char();
  return text ? text : "";
}
uint32_t ParsedContent::getStartPosition() const {
  return start_;
}
uint32_t ParsedContent::getEndPosition() const {
  return end_;
}
// This is the number of bytes in the text, not the distance between the start and end positions.
uint32_t ParsedContent::getContentLength() const {
  return content_.nb_bytes();
}

}  // namespace Tavo8SDK
