// The metadata provider: book metadata, EXTH values, covers, guide items,
// the metadata resource and metadata-document values; ImageUtils.
#include "tavo8sdk/MetadataProvider.h"

#include <new>

#include "TavoFormat/BrevelUri.h"
#include "TavoFormat/ResourceContainer.h"
#include "tavo8sdk/ErrorCodes.h"

namespace Tavo8SDK {

IMetadataProvider::~IMetadataProvider() = default;

const char* const MetadataProvider::loggerName = "Tavo8SDK::MetadataProvider";
ILogger* MetadataProvider::logger = nullptr;

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kExthResourceCount = 125;
constexpr uint32_t kExthMetadataResource = 129;
constexpr int kNoBigCover = 22;
constexpr int kNoGuideType = 23;
constexpr int kNoCover = 64;

std::string text_of(const UTF8EncodedString& text) {
  return std::string(reinterpret_cast<const char*>(text.to_bytes()), text.nb_bytes());
}

bool starts_with(const IResource& resource, const char* signature, uint32_t n, uint32_t least) {
  const unsigned char* bytes = resource.getContent();
  const uint32_t length = resource.getContentLength();
  if (!bytes || length < n || length < least) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (bytes[i] != static_cast<unsigned char>(signature[i])) return false;
  return true;
}

}  // namespace

bool ImageUtils::isImageResource(ManagedPtr<Resource> resource) {
  if (resource == nullptr) return false;
  return starts_with(*resource, "\xFF\xD8\xFF", 3, 4) || starts_with(*resource, "BM", 2, 2) ||
         starts_with(*resource, "GIF", 3, 3);
}

MetadataProvider::MetadataProvider() {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "MetadataProvider", "Created metadata provider instance");
}

int MetadataProvider::getInstance(ManagedPtr<MetadataProvider>& out,
                                  ManagedPtr<IBookStorage> storage) {
  MetadataProvider* made = new (std::nothrow) MetadataProvider();
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate metadata provider");
    return SDK_NO_MEMORY;
  }
  out = made;
  made->storage_ = storage;
  return storage == nullptr ? SDK_NULL_ARGUMENT : SDK_OK;
}

int MetadataProvider::getBookMetadata(ManagedPtr<IBookMetadata>& out) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getBookMetadata", "Get book metadata invoked");
  ManagedPtr<BookMetadata> made;
  const int result = BookMetadata::getInstance(made, storage_);
  if (result == SDK_OK) out = made.get();
  return result;
}

// ---- EXTH values by number ---------------------------------------------------

int MetadataProvider::getExtraHeaderValueAsString(std::string& out, uint32_t type) {
  UTF8EncodedString value;
  const int result = storage_->getExtraHeaderValueAsString(value, type);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_WARNING, "getExtraHeaderValueAsString",
              "Failed to get the extra header value for key " << type);
    return result;
  }
  out = text_of(value);
  TAVO8_LOG(logger, LEVEL_DEBUG, "getExtraHeaderValueAsString",
            "Get extra header value as string invoked with key " << type << " and returned value "
                                                                 << value);
  return SDK_OK;
}

int MetadataProvider::getExtraHeaderValueAsUINT32(uint32_t& out, uint32_t type) {
  uint32_t value = 0;
  const int result = storage_->getExtraHeaderValueAsUINT32(value, type);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_WARNING, "getExtraHeaderValueAsUINT32",
              "Get extra header value as uint32 failed for key " << type);
    return result;
  }
  out = value;
  TAVO8_LOG(
      logger, LEVEL_DEBUG, "getExtraHeaderValueAsUINT32",
      "Get extra header value as uint32 invoked with key " << type << " and returned " << value);
  return SDK_OK;
}

int MetadataProvider::getExtraHeaderStringValueList(std::vector<std::string>& out, uint32_t type) {
  CombStorage<UTF8EncodedString> values;
  const int result = storage_->getExtraHeaderStringValueAsList(values, type);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_WARNING, "getExtraHeaderStringValueList",
              "Failed to get extra header values for key " << type);
    return result;
  }
  for (uint32_t i = 0; i < values.get_count(); ++i) out.push_back(text_of(values[i]));
  TAVO8_LOG(logger, LEVEL_DEBUG, "getExtraHeaderStringValueList",
            "Get extra header value as string list invoked with key "
                << type << " and returned " << static_cast<uint32_t>(out.size()) << " elements");
  return SDK_OK;
}

int MetadataProvider::getExtraHeaderValueAsResource(ManagedPtr<IResource>& out, uint32_t type) {
  unsigned char* data = nullptr;
  uint32_t length = 0;
  const int result = storage_->getExtraHeaderValueAsResource(data, length, type);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_WARNING, "getExtraHeaderValueAsResource",
              "Get extra header value as resource failed for key " << type);
    return result;
  }
  ManagedPtr<Resource> made;
  const int created = Resource::getInstance(made, data, length, nullptr, false);
  if (created == SDK_OK) out = made.get();
  return created;
}

int MetadataProvider::getExtraHeaderUINT32ValueList(std::vector<uint32_t>& out, uint32_t type) {
  const int result = storage_->getExtraHeaderUINT32ValueAsList(out, type);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_WARNING, "getExtraHeaderUINT32ValueList",
              "Get extra header value as uint32 list failed for key " << type);
    return result;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getExtraHeaderUINT32ValueList",
            "Get extra header value as uint32 list invoked with key "
                << type << " and returned " << static_cast<uint32_t>(out.size()) << " elements");
  return SDK_OK;
}

int MetadataProvider::getMetadataValueAsString(std::string& out, uint32_t type) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataValueAsString",
            "Invoking Extra Header metadata API for returning a String");
  return getExtraHeaderValueAsString(out, type);
}

int MetadataProvider::getMetadataValueAsUINT32(uint32_t& out, uint32_t type) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataValueAsUINT32",
            "Invoking Extra Header metadata API for returning a UINT32");
  return getExtraHeaderValueAsUINT32(out, type);
}

int MetadataProvider::getMetadataStringValueList(std::vector<std::string>& out, uint32_t type) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataStringValueList",
            "Invoking Extra Header metadata API for returning a String Value List");
  return getExtraHeaderStringValueList(out, type);
}

int MetadataProvider::getMetadataUINT32ValueList(std::vector<uint32_t>& out, uint32_t type) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataUINT32ValueList",
            "Invoking Extra Header metadata API for returning an UINT32 Value List");
  return getExtraHeaderUINT32ValueList(out, type);
}

int MetadataProvider::getMetadataValueAsResource(ManagedPtr<IResource>& out, uint32_t type) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataValueAsResource",
            "Invoking Extra Header metadata API for returning a binary resource");
  return getExtraHeaderValueAsResource(out, type);
}

// ---- Metadata-document values by name ----------------------------------------

int MetadataProvider::getMetadataValueAsString(std::string& out, const char* name) {
  if (!name) return SDK_NULL_ARGUMENT;
  UTF8EncodedString key(name, String::ENC_UTF8);
  UTF8EncodedString value;
  const int result = storage_->getMetadataValueAsString(value, key);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_WARNING, "getMetadataValueAsString",
              "Failed to get the generic metadata value for key " << name);
    return result;
  }
  out = text_of(value);
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataValueAsString",
            "Get generic metadata value as string invoked with key "
                << name << " and returned value " << value);
  return SDK_OK;
}

int MetadataProvider::getMetadataValueAsUINT32(uint32_t& out, const char* name) {
  if (!name) return SDK_NULL_ARGUMENT;
  UTF8EncodedString key(name, String::ENC_UTF8);
  uint32_t value = 0;
  const int result = storage_->getMetadataValueAsUINT32(value, key);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_WARNING, "getMetadataValueAsUINT32",
              "Failed to get the generic metadata value for key " << name);
    return result;
  }
  out = value;
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataValueAsUINT32",
            "Get generic metadata value as UINT32 invoked with key "
                << name << " and returned value " << value);
  return SDK_OK;
}

int MetadataProvider::getMetadataStringValueList(std::vector<std::string>& out, const char* name) {
  if (!name) return SDK_NULL_ARGUMENT;
  UTF8EncodedString key(name, String::ENC_UTF8);
  CombStorage<UTF8EncodedString> values;
  const int result = storage_->getMetadataStringValueAsList(values, key);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_WARNING, "getMetadataStringValueList",
              "Failed to get the generic metadata value for key " << name);
    return result;
  }
  for (uint32_t i = 0; i < values.get_count(); ++i) out.push_back(text_of(values[i]));
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataStringValueList",
            "Get Generic metadata value as string list invoked with key "
                << name << " and returned " << static_cast<uint32_t>(out.size()) << " elements");
  return SDK_OK;
}

int MetadataProvider::getMetadataUINT32ValueList(std::vector<uint32_t>& out, const char* name) {
  if (!name) return SDK_NULL_ARGUMENT;
  UTF8EncodedString key(name, String::ENC_UTF8);
  const int result = storage_->getMetadataUINT32ValueAsList(out, key);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_WARNING, "getMetadataUINT32ValueList",
              "Failed to get the generic metadata value for key " << name);
    return result;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataUINT32ValueList",
            "Get Generic metadata value as UINT32 list invoked with key "
                << name << " and returned " << static_cast<uint32_t>(out.size()) << " elements");
  return SDK_OK;
}

int MetadataProvider::getMetadataValueAsResource(ManagedPtr<IResource>&, const char*) {
  return SDK_NOT_SUPPORTED;
}

// ---- Covers ----------------------------------------------------------------------

int MetadataProvider::initCoverImageMetaData() {
  return storage_->getCoverImageMetaData(cover_);
}

bool MetadataProvider::hasBigCoverArt() {
  const bool present = initCoverImageMetaData() == SDK_OK && cover_.coverIndex != kNone;
  TAVO8_LOG(logger, LEVEL_DEBUG, "hasBigCoverArt", "Returning has big cover art? " << present);
  return present;
}

int MetadataProvider::getBigCoverArt(ManagedPtr<IResource>& out) {
  if (!hasBigCoverArt()) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getBigCoverArt", "Failed to get big cover art");
    return kNoBigCover;
  }
  ManagedPtr<Resource> made;
  const int result = Resource::getInstance(made, storage_, cover_.coverIndex);
  if (result == SDK_OK) out = made.get();
  return result;
}

int MetadataProvider::getBigCoverArtResourceIdOnly(std::string& out) {
  if (!hasBigCoverArt()) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getBigCoverArtResourceIdOnly", "Failed to get big cover art");
    return kNoBigCover;
  }
  String uri;
  if (URIGenerator::generateEmbedURI(uri, cover_.coverIndex) != 0) return SDK_NO_MEMORY;
  uri.select_all();
  const UTF8EncodedString text(uri);
  if (!text.is_ok()) return SDK_NO_MEMORY;
  out = text_of(text);
  return SDK_OK;
}

int MetadataProvider::getCoverArt(ManagedPtr<IResource>& out) {
  const int read = initCoverImageMetaData();
  if (read != SDK_OK) return read;
  if (cover_.thumbnailIndex != kNone) {
    const uint32_t index = cover_.thumbnailIndex;
    TAVO8_LOG(logger, LEVEL_DEBUG, "getCoverArt",
              "Getting cover art thumbnail with record offset " << index);
    ManagedPtr<Resource> made;
    const int result = Resource::getInstance(made, storage_, index);
    if (result != SDK_OK) {
      TAVO8_LOG(
          logger, LEVEL_ERROR, "getCoverArt",
          "Failed to fetch cover image from record offset " << index << " with code " << result);
      return kNoCover;
    }
    out = made.get();
    return SDK_OK;
  }
  uint32_t count = 0;
  if (getExtraHeaderValueAsUINT32(count, kExthResourceCount) != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getCoverArt",
              "Failed to get the number of embed records in TAVO file");
    return kNoCover;
  }
  for (uint32_t i = 0; i < count; ++i) {
    ManagedPtr<Resource> made;
    const int result = Resource::getInstance(made, storage_, i);
    if (result != SDK_OK) {
      TAVO8_LOG(logger, LEVEL_ERROR, "getCoverArt",
                "Failed to fetch resource " << i << " with code " << result
                                            << " - Hence quitting attempt to find cover image");
      return kNoCover;
    }
    if (ImageUtils::isImageResource(made)) {
      out = made.get();
      return SDK_OK;
    }
  }
  TAVO8_LOG(logger, LEVEL_INFO, "getCoverArt", "Failed to find a image record in TAVO");
  return kNoCover;
}

// ---- Guide items and the metadata resource -------------------------------------

int MetadataProvider::getGuideItems(std::vector<ManagedPtr<IGuideItem>>& out) {
  CombStorage<GuideItemMetaData> items;
  const int result = storage_->getAllGuideItemMetaData(items);
  if (result != SDK_OK) return result;
  for (uint32_t i = 0; i < items.get_count(); ++i) {
    ManagedPtr<GuideItem> item;
    const int made = GuideItem::getInstance(item, items[i]);
    if (made != SDK_OK) return made;
    out.push_back(item.get());
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getGuideItems",
            "Returning guide items list with " << static_cast<uint32_t>(out.size()) << " elements");
  return SDK_OK;
}

int MetadataProvider::getGuideItem(ManagedPtr<IGuideItem>& out, const char* type) {
  if (!type) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getGuideItem", "Get guide item invoked with type as NULL");
    return kNoGuideType;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getGuideItem", "Get guide item invoked with type " << type);
  const UTF8EncodedString key(type, String::ENC_UTF8);
  GuideItemMetaData item;
  const int result = storage_->getGuideItemMetaData(item, key);
  if (result != SDK_OK) return result;
  ManagedPtr<GuideItem> made;
  const int created = GuideItem::getInstance(made, item);
  out = made.get();
  return created;
}

int MetadataProvider::getMetadataResource(ManagedPtr<IResource>& out, uint32_t& type,
                                          uint32_t& version) {
  UTF8EncodedString uri;
  int result = storage_->getExtraHeaderValueAsString(uri, kExthMetadataResource);
  if (result != SDK_OK) {
    TAVO8_LOG(
        logger, LEVEL_DEBUG, "getMetadataResource",
        "Cannot find metadata resource brevel uri from extra header data error code " << result);
    return result;
  }
  ManagedPtr<Resource> made;
  if ((result = Resource::getInstance(made, storage_, uri.to_char())) != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataResource", "Not able to fetch metadata resource");
    return result;
  }
  const char* id = made->getResourceId();
  String resourceId;
  if (id && !resourceId.copy(id, static_cast<uint32_t>(std::char_traits<char>::length(id)),
                             String::ENC_UTF8))
    return SDK_NO_MEMORY;
  resourceId.select_all();
  if (!ResourceHelper::getValueFromURI(type, resourceId, String(ResourceHelper::MD_TYPE))) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataResource",
              "Not able to fetch type property from metadata resource URI");
    return SDK_METADATA_TYPE;
  }
  if (!ResourceHelper::getValueFromURI(version, resourceId, String(ResourceHelper::MD_VERSION))) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataResource",
              "Not able to fetch version property from metadata resource URI");
    return SDK_METADATA_VERSION;
  }
  out = made.get();
  return SDK_OK;
}

}  // namespace Tavo8SDK
