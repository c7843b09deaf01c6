#include "tavo8sdk/BookMetadata.h"

#include <new>

#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/IBookStorage.h"

namespace Tavo8SDK {

namespace {

const char* text_of(const UTF8EncodedString& text) {
  const char* bytes = text.to_char();
  return bytes ? bytes : "";
}

}  // namespace

const char* const BookMetadata::loggerName = "Tavo8SDK::BookMetadata";
ILogger* BookMetadata::logger = nullptr;

IBookMetadata::~IBookMetadata() = default;

BookMetadata::BookMetadata() {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "BookMetadata", "Created book metadata instance");
}

int BookMetadata::getInstance(ManagedPtr<BookMetadata>& out, ManagedPtr<IBookStorage> storage) {
  BookMetadata* made = new (std::nothrow) BookMetadata();
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate book metadata");
    return SDK_NO_MEMORY;
  }
  out = made;
  return storage->getBookMetaData(made->details);
}

const char* BookMetadata::getTitle() const {
  return text_of(details.title);
}

uint32_t BookMetadata::getBookSize() const {
  return details.bookSize;
}

void BookMetadata::getAuthors(std::vector<std::string>& out) const {
  for (uint32_t i = 0; i < details.authors.nb_elem(); ++i) {
    const UTF8EncodedString& author = details.authors[i];
    out.emplace_back(text_of(author), author.nb_bytes());
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getAuthors",
            "Returning author list with count: " << static_cast<uint32_t>(out.size()));
}

const char* BookMetadata::getPublicationDate() const {
  return text_of(details.publicationDate);
}

const char* BookMetadata::getRights() const {
  return text_of(details.rights);
}

const char* BookMetadata::getCTID() const {
  return text_of(details.ctid);
}

const char* BookMetadata::getCdeKey() const {
  if (!details.cdeKey.is_empty()) return text_of(details.cdeKey);
  TAVO8_LOG(logger, LEVEL_DEBUG, "getCdeKey", "Returning CTID since CDE key is empty");
  return getCTID();
}

const char* BookMetadata::getCdeType() const {
  return text_of(details.cdeType);
}

const char* BookMetadata::getPublisher() const {
  return text_of(details.publisher);
}

const char* BookMetadata::getGUID() const {
  return text_of(details.guid);
}

const char* BookMetadata::getBookDescription() const {
  return text_of(details.description);
}

bool BookMetadata::isSample() const {
  const bool result = details.sampleFlag == 1;
  TAVO8_LOG(logger, LEVEL_DEBUG, "isSample", "Returning is sample value? " << result);
  return result;
}

uint32_t BookMetadata::getClippingLimit() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getClippingLimit",
            "Returning clipping limit: " << details.clippingLimit);
  return details.clippingLimit;
}

bool BookMetadata::isPublisherLimit() const {
  const bool result = details.publisherLimitFlag == 1;
  TAVO8_LOG(logger, LEVEL_DEBUG, "isPublisherLimit", "Returning is publisher limit? " << result);
  return result;
}

uint32_t BookMetadata::getContentLanguage() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getContentLanguage",
            "Returning content language id: " << details.contentLanguage);
  return details.contentLanguage;
}

bool BookMetadata::isTTSMetadataPresent() const {
  const bool result = details.ttsFlag != kAbsent;
  TAVO8_LOG(logger, LEVEL_DEBUG, "isTTSMetadataPresent",
            "Returning is metadata present? " << result);
  return result;
}

bool BookMetadata::isTTSAllowed() const {
  const bool result = details.ttsFlag == 0;
  TAVO8_LOG(logger, LEVEL_DEBUG, "isTTSAllowed", "Returning is tts allowed? " << result);
  return result;
}

const char* BookMetadata::getWatermark() const {
  return text_of(details.watermark);
}

bool BookMetadata::isTSC() const {
  const bool result = details.tscFlag == 1;
  TAVO8_LOG(logger, LEVEL_DEBUG, "isTSC", "Returning is tsc? " << result);
  return result;
}

bool BookMetadata::isLocationsMatch() const {
  return details.locationsMatchFlag == 1;
}

uint32_t BookMetadata::getSampleStartLocation() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getSampleStartLocation",
            "Returning sample start location: " << details.sampleStartLocation);
  return details.sampleStartLocation;
}

uint32_t BookMetadata::getSampleEndLocation() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getSampleEndLocation",
            "Returning sample end location: " << details.sampleEndLocation);
  return details.sampleEndLocation;
}

uint32_t BookMetadata::getVersion() const {
  return details.version;
}

uint32_t BookMetadata::getStartReadingLocation() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getStartReadingLocation",
            "Returning SRL: " << details.startReadingLocation);
  return details.startReadingLocation == kAbsent ? 0 : details.startReadingLocation;
}

uint32_t BookMetadata::getCreatorSoftware() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getCreatorSoftware",
            "Returning creator software: " << details.creatorSoftware);
  return details.creatorSoftware;
}

uint32_t BookMetadata::getCreatorMajorVersion() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getCreatorMajorVersion",
            "Returning creator major version: " << details.creatorMajorVersion);
  return details.creatorMajorVersion;
}

uint32_t BookMetadata::getCreatorMinorVersion() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getCreatorMinorVersion",
            "Returning creator minor version: " << details.creatorMinorVersion);
  return details.creatorMinorVersion;
}

uint32_t BookMetadata::getCreatorBuildNumber() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getCreatorBuildNumber",
            "Returning creator build number: " << details.creatorBuildNumber);
  return details.creatorBuildNumber;
}

uint32_t BookMetadata::getContentType() const {
  return details.contentType;
}

bool BookMetadata::hasSpecialFeature(uint32_t key) const {
  const bool result = key < 32 && ((details.specialFeatures >> key) & 1u) != 0;
  TAVO8_LOG(logger, LEVEL_DEBUG, "hasSpecialFeature",
            "hasSpecialFeature invoked with key " << key << ", Returning: " << result);
  return result;
}

}  // namespace Tavo8SDK
