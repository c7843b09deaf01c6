// Fragments and their neighbours; guide items.
#include "tavo8sdk/Fragment.h"

#include <new>

#include "tavo8sdk/ErrorCodes.h"

namespace Tavo8SDK {

IFragment::~IFragment() = default;
IGuideItem::~IGuideItem() = default;

const char* const Fragment::loggerName = "Tavo8SDK::Fragment";
ILogger* Fragment::logger = nullptr;

Fragment::Fragment() {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "Fragment", "Created fragment instance");
}

bool Fragment::create(ManagedPtr<Fragment>& out, ManagedPtr<IBookStorage>& storage) {
  Fragment* made = new (std::nothrow) Fragment();
  if (!made) return false;
  out = made;
  made->storage_ = storage;
  return true;
}

int Fragment::fillContentAndLink() {
  const int result = storage_->getFragmentContent(content_, metadata_);
  if (result != SDK_OK) return result;
  return SkeletonLink::getInstance(skeletonLink_, metadata_.selector, metadata_.linkType);
}

int Fragment::getInstance(ManagedPtr<Fragment>& out, ManagedPtr<IBookStorage> storage,
                          uint32_t position) {
  if (!create(out, storage)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate fragment");
    return SDK_NO_MEMORY;
  }
  if (storage == nullptr) return SDK_NULL_ARGUMENT;
  Fragment& made = *out;
  const int result = storage->getFragmentMetaData(made.metadata_, position);
  if (result != SDK_OK) return result;
  if (position >= made.metadata_.position) {
    const uint32_t d = position - made.metadata_.position;
    made.offset_ = d > made.metadata_.scopeLength ? made.metadata_.scopeLength - 1 : d;
  }
  return made.fillContentAndLink();
}

int Fragment::getInstance(ManagedPtr<Fragment>& out, ManagedPtr<IBookStorage> storage,
                          const char* link) {
  if (!create(out, storage)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate fragment");
    return SDK_NO_MEMORY;
  }
  if (storage == nullptr || link == nullptr) return SDK_NULL_ARGUMENT;
  Fragment& made = *out;
  UTF8EncodedString uri(link, String::ENC_UTF8);
  if (!uri.is_ok()) return SDK_NO_MEMORY;
  uint32_t offset = 0;
  const int result = storage->getFragmentMetaData(made.metadata_, uri, offset);
  if (result != SDK_OK) return result;
  made.offset_ = offset;
  return made.fillContentAndLink();
}

int Fragment::getInstance(ManagedPtr<Fragment>& out, ManagedPtr<IBookStorage> storage,
                          ManagedPtr<Fragment> origin, bool next) {
  if (!create(out, storage)) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to get fragment instance");
    return SDK_NO_MEMORY;
  }
  if (storage == nullptr || origin == nullptr) return SDK_NULL_ARGUMENT;
  Fragment& made = *out;
  const int result = next ? storage->getNextFragmentMetaData(made.metadata_, origin->metadata_)
                          : storage->getPreviousFragmentMetaData(made.metadata_, origin->metadata_);
  if (result != SDK_OK) return result;
  return made.fillContentAndLink();
}

int Fragment::loadNeighbour(bool next) {
  int32_t& state = next ? nextState_ : previousState_;
  if (state == kLoaded) return SDK_OK;
  if (state == kFailed) {
    if (next) {
      TAVO8_LOG(logger, LEVEL_ERROR, "loadNextFragment",
                "Next fragment could not be fetched due to earlier failures");
    } else {
      TAVO8_LOG(logger, LEVEL_ERROR, "loadPreviousFragment",
                "Previous fragment could not be fetched due to earlier failures");
    }
    return SDK_EARLIER_FAILURE;
  }
  ManagedPtr<Fragment>& neighbour = next ? nextFragment_ : previousFragment_;
  const int result = getInstance(neighbour, storage_, ManagedPtr<Fragment>(this), next);
  state = result == SDK_OK ? kLoaded : kFailed;
  // A half-made neighbour is not kept: it would hold the storage for
  // nothing.
  if (result != SDK_OK) neighbour = nullptr;
  return result;
}

bool Fragment::hasNextFragment() {
  const bool has = loadNeighbour(true) == SDK_OK;
  TAVO8_LOG(logger, LEVEL_DEBUG, "hasNextFragment", "Returning has next fragment? " << has);
  return has;
}

bool Fragment::hasPreviousFragment() {
  const bool has = loadNeighbour(false) == SDK_OK;
  TAVO8_LOG(logger, LEVEL_DEBUG, "hasPreviousFragment", "Returning has previous fragment? " << has);
  return has;
}

int Fragment::getNextFragment(ManagedPtr<IFragment>& out) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getNextFragment", "Get next fragment of " << metadata_.id);
  if (!hasNextFragment()) return SDK_NO_SUCH_FRAGMENT;
  out = nextFragment_.get();
  return SDK_OK;
}

int Fragment::getPreviousFragment(ManagedPtr<IFragment>& out) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getPreviousFragment",
            "Get previous fragment of " << metadata_.id);
  if (!hasPreviousFragment()) return SDK_NO_SUCH_FRAGMENT;
  out = previousFragment_.get();
  return SDK_OK;
}

uint32_t Fragment::id() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "id", "Returning fragment id " << metadata_.id);
  return metadata_.id;
}

uint32_t Fragment::getPosition() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getPosition",
            "Returning fragment position " << metadata_.position);
  return metadata_.position;
}

uint32_t Fragment::getOffset() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getOffset", "Returning fragment offset " << offset_);
  return offset_;
}

uint32_t Fragment::getSkeletonId() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getSkeletonId", "Returning skeleton id " << metadata_.skeletonId);
  return metadata_.skeletonId;
}

ManagedPtr<ISkeletonLink> Fragment::getSkeletonLink() {
  return ManagedPtr<ISkeletonLink>(skeletonLink_);
}

const char* Fragment::getContent() const {
  return content_.to_char();
}

uint32_t Fragment::getContentLength() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getContentLength",
            "Returning content length " << content_.nb_bytes());
  return content_.nb_bytes();
}

// ---- GuideItem --------------------------------------------------------------

const char* const GuideItem::loggerName = "Tavo8SDK::GuideItem";
ILogger* GuideItem::logger = nullptr;

GuideItem::GuideItem() {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "GuideItem", "Created guide item instance");
}

int GuideItem::getInstance(ManagedPtr<GuideItem>& out, const GuideItemMetaData& description) {
  GuideItem* made = new (std::nothrow) GuideItem();
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate guide item ");
    return SDK_NO_MEMORY;
  }
  out = made;
  made->metadata_.title = description.title;
  made->metadata_.type = description.type;
  made->metadata_.resourceId = description.resourceId;
  if (!made->metadata_.title.is_ok() || !made->metadata_.type.is_ok() ||
      !made->metadata_.resourceId.is_ok())
    return SDK_NO_MEMORY;
  return SDK_OK;
}

const char* GuideItem::getTitle() const {
  if (metadata_.title.nb_bytes() == 0) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getTitle", "Returning NULL guide item title");
    return nullptr;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getTitle", "Returning guide item title as " << metadata_.title);
  return metadata_.title.to_char();
}

const char* GuideItem::getType() const {
  if (metadata_.type.nb_bytes() == 0) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getType", "Returning NULL guide item type");
    return nullptr;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getType", "Returning guide item type as " << metadata_.type);
  return metadata_.type.to_char();
}

const char* GuideItem::getResourceId() const {
  if (metadata_.resourceId.nb_bytes() == 0) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getResourceId", "Returning NULL resource id");
    return nullptr;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getResourceId",
            "Returning resource id as " << metadata_.resourceId);
  return metadata_.resourceId.to_char();
}

}  // namespace Tavo8SDK
