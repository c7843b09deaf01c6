// Resources and resource containers.
#include "tavo8sdk/Resource.h"

#include <cstring>
#include <new>

#include "tavo8sdk/ErrorCodes.h"

namespace Tavo8SDK {

// Wraps the bytes of one book resource, with its id and MIME type, in an object that frees them
// when it dies, and pairs a container's id with its fidelity text. Each factory stores the new
// object in out first and fills it afterwards, so a failing call can leave a partly filled object
// there and callers must go by the returned code. The bytes come from book storage, from a copy of
// the caller's array or from that array itself, and the getters only read what the factory stored.
IResource::~IResource() = default;
IResourceContainer::~IResourceContainer() = default;

const char* const Resource::loggerName = "Tavo8SDK::Resource";
ILogger* Resource::logger = nullptr;

Resource::Resource() {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "Resource", "Created resource instance");
}

Resource::~Resource() {
  TAVO8_LOG(logger, LEVEL_DEBUG, "~Resource", "Resource is being cleaned up");
  // Whatever a factory puts in content_ ends here, so it must be a block that f_free can release
  // and that nobody else frees.
  f_free(content_);
}

Resource* Resource::create(ManagedPtr<Resource>& out) {
  Resource* made = new (std::nothrow) Resource();
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate resource");
    return nullptr;
  }
  // From here out holds the object and the raw pointer only serves to fill it, so later error
  // returns need no delete.
  out = made;
  return made;
}

// Loads by index: storage fills in the id, while the MIME type is not set on this path.
int Resource::getInstance(ManagedPtr<Resource>& out, ManagedPtr<IBookStorage> storage,
                          uint32_t index) {
  Resource* made = create(out);
  if (!made) return SDK_NO_MEMORY;
  if (storage == nullptr) return SDK_NULL_ARGUMENT;
  const unsigned char* data = nullptr;
  uint32_t length = 0;
  const int result = storage->getResource(data, length, made->id_, index);
  if (result != SDK_OK) return result;
  // The cast drops const because the resource takes over the buffer and frees it in its
  // destructor.
  made->content_ = const_cast<unsigned char*>(data);
  made->length_ = length;
  return SDK_OK;
}

int Resource::getInstance(ManagedPtr<Resource>& out, const unsigned char* bytes, uint32_t length,
                          const char* id) {
  Resource* made = create(out);
  if (!made) return SDK_NO_MEMORY;
  if (length != 0 && bytes == nullptr) return SDK_NULL_ARGUMENT;
  // One byte is requested for length 0, so an empty resource still has non-null content while
  // length_ stays 0.
  made->content_ = static_cast<unsigned char*>(f_alloc(length ? length : 1));
  if (!made->content_) return SDK_NO_MEMORY;
  if (length) std::memcpy(made->content_, bytes, length);
  made->length_ = length;
  if (id && !made->id_.copy(id, String::ENC_UTF8)) return SDK_NO_MEMORY;
  return SDK_OK;
}

// With copy true the caller keeps its array. With copy false the array is handed over, and the
// caller must not free it even after an error.
int Resource::getInstance(ManagedPtr<Resource>& out, unsigned char* bytes, uint32_t length,
                          const char* id, bool copy) {
  if (copy) return getInstance(out, static_cast<const unsigned char*>(bytes), length, id);
  Resource* made = create(out);
  if (!made) {
    // The array was handed over: it is freed although no resource took it.
    f_free(bytes);
    return SDK_NO_MEMORY;
  }
  made->content_ = bytes;
  made->length_ = length;
  // A failed id copy needs no f_free here: content_ already holds the array and the destructor
  // releases it.
  if (id && !made->id_.copy(id, String::ENC_UTF8)) return SDK_NO_MEMORY;
  return SDK_OK;
}

int Resource::getInstance(ManagedPtr<Resource>& out, ManagedPtr<IBookStorage> storage,
                          const char* name, uint32_t container) {
  Resource* made = create(out);
  if (!made) return SDK_NO_MEMORY;
  if (storage == nullptr || name == nullptr) return SDK_NULL_ARGUMENT;
  UTF8EncodedString uri(name, String::ENC_UTF8);
  if (!uri.is_ok()) return SDK_NO_MEMORY;
  const unsigned char* data = nullptr;
  uint32_t length = 0;
  const int result =
      storage->fetchResourceFromContainer(data, length, made->mimeType_, uri, container);
  if (result == SDK_OK) {
    made->content_ = const_cast<unsigned char*>(data);
    made->length_ = length;
  }
  // The id is recorded even when the lookup failed, so the object in out still tells which name
  // was asked for.
  made->id_ = uri;
  return result;
}

int Resource::getInstance(ManagedPtr<Resource>& out, ManagedPtr<IBookStorage> storage,
                          const char* name) {
  Resource* made = create(out);
  if (!made) return SDK_NO_MEMORY;
  if (storage == nullptr || name == nullptr) return SDK_NULL_ARGUMENT;
  UTF8EncodedString uri(name, String::ENC_UTF8);
  if (!uri.is_ok()) return SDK_NO_MEMORY;
  const unsigned char* data = nullptr;
  uint32_t length = 0;
  const int result = storage->getResource(data, length, made->mimeType_, uri);
  if (result == SDK_OK) {
    made->content_ = const_cast<unsigned char*>(data);
    made->length_ = length;
  }
  made->id_ = uri;
  return result;
}

const unsigned char* Resource::getContent() const {
  return content_;
}

uint32_t Resource::getContentLength() const {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getContentLength", "Returning content length as " << length_);
  return length_;
}

const char* Resource::getMimeType() const {
  if (mimeType_.nb_bytes() == 0) {
    TAVO8_LOG(logger, LEVEL_INFO, "getMimeType", "No mimetype found for resource");
    return nullptr;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMimeType", "Returning mimetype as " << mimeType_);
  return mimeType_.to_char();
}

const char* Resource::getResourceId() const {
  return id_.to_char();
}

// ---- ResourceContainer ------------------------------------------------------

const char* const ResourceContainer::loggerName = "Tavo8SDK::ResourceContainer";
ILogger* ResourceContainer::logger = nullptr;

ResourceContainer::ResourceContainer() {
  LoggerUtils::fetchLogger(logger, loggerName);
}

int ResourceContainer::getInstance(ManagedPtr<ResourceContainer>& out, const String& fidelity,
                                   uint32_t id) {
  ResourceContainer* made = new (std::nothrow) ResourceContainer();
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate resource container");
    return SDK_NO_MEMORY;
  }
  out = made;
  // The parameter is const and select_all acts on the string it is called on, so a local copy is
  // adjusted and then stored.
  String whole(fidelity);
  whole.select_all();
  made->fidelity_ = whole;
  if (!whole.is_ok() || !made->fidelity_.is_ok()) return SDK_NO_MEMORY;
  made->id_ = id;
  return SDK_OK;
}

uint32_t ResourceContainer::getResourceContainerId() {
  return id_;
}

const char* ResourceContainer::getResourceContainerFidelity() {
  return fidelity_.to_char();
}

}  // namespace Tavo8SDK
