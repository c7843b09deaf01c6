// Resource: a block of bytes of a book (image, font, style sheet, audio,
// video, metadata item, container entry) with its MIME type and its id,
// the internal URI by which the book names it; ResourceContainer: one
// resource container of a book, by its id and fidelity text.
//
// Ownership: held through ManagedPtr; a resource owns its bytes (an array
// from f_alloc, given back with f_free) and frees them when it dies.
// Thread safety: none (one thread per process uses the SDK).
#pragma once

#include <cstdint>

#include "tavo8sdk/IBookStorage.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/ManagedObject.h"
#include "tavo8sdk/UTF8EncodedString.h"

namespace Tavo8SDK {

class IResource : public ManagedObject {
 public:
  ~IResource() override;
  virtual const unsigned char* getContent() const = 0;
  virtual uint32_t getContentLength() const = 0;
  // Null when the resource has no MIME type.
  virtual const char* getMimeType() const = 0;
  virtual const char* getResourceId() const = 0;
};

class Resource : public IResource {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // Each form puts the new resource into out before filling it and answers
  // the storage's code, or 2 when it cannot be made ("Failed to
  // instantiate resource").
  // The book's resource of that index (its URI becomes the id).
  static int getInstance(ManagedPtr<Resource>& out, ManagedPtr<IBookStorage> storage,
                         uint32_t index);
  // A copy of length bytes with id (UTF-8; null: empty).
  static int getInstance(ManagedPtr<Resource>& out, const unsigned char* bytes, uint32_t length,
                         const char* id);
  // With copy false the resource takes bytes (an f_alloc array) itself.
  static int getInstance(ManagedPtr<Resource>& out, unsigned char* bytes, uint32_t length,
                         const char* id, bool copy);
  // The resource name names in container (fetchResourceFromContainer).
  static int getInstance(ManagedPtr<Resource>& out, ManagedPtr<IBookStorage> storage,
                         const char* name, uint32_t container);
  // The resource an embed or flow URI names.
  static int getInstance(ManagedPtr<Resource>& out, ManagedPtr<IBookStorage> storage,
                         const char* name);
  ~Resource() override;

  const unsigned char* getContent() const override;
  uint32_t getContentLength() const override;
  const char* getMimeType() const override;
  const char* getResourceId() const override;

 private:
  Resource();
  static Resource* create(ManagedPtr<Resource>& out);

  unsigned char* content_ = nullptr;
  uint32_t length_ = 0;
  UTF8EncodedString mimeType_;
  UTF8EncodedString id_;
};

class IResourceContainer : public ManagedObject {
 public:
  ~IResourceContainer() override;
  virtual uint32_t getResourceContainerId() = 0;
  virtual const char* getResourceContainerFidelity() = 0;
};

class ResourceContainer : public IResourceContainer {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // 0, or 2 ("Failed to instantiate resource container").
  static int getInstance(ManagedPtr<ResourceContainer>& out, const String& fidelity, uint32_t id);
  uint32_t getResourceContainerId() override;
  const char* getResourceContainerFidelity() override;

 private:
  ResourceContainer();
  UTF8EncodedString fidelity_;
  uint32_t id_ = 0xFFFFFFFFu;
};

}  // namespace Tavo8SDK
