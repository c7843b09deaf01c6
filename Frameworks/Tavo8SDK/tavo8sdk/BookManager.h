// The entry of the content SDK. BookManagerFactory::getBookManager opens a
// version-8 book by path and hands out an IBookManager for it; the manager
// owns the book's storage (chosen by BookStorageFactory's mode), hands out
// content and metadata providers over it, converts positions and user
// locations, and gives access to the book's resource containers.
//
// Ownership: every provider and object handed out holds the storage, so
// the book stays open while any of them lives and closes with the last.
// Two managers of one path each open their own storage.
//
// Failure: getBookManager answers 0 and fills out, or a code (2 no memory,
// 1 invalid storage mode, the storage's opening codes) and leaves out as it
// was; a half-opened book is closed before it returns.
//
// Thread safety: none; one thread at a time. The storage mode is a
// process-wide value.
#pragma once

#include <cstdint>
#include <vector>

#include "Unicode/FilenameString.h"
#include "tavo8sdk/ContentProvider.h"
#include "tavo8sdk/IBookStorage.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/MetadataProvider.h"
#include "tavo8sdk/Resource.h"

namespace Tavo8SDK {

class IBookManager : public ManagedObject {
 public:
  ~IBookManager() override;
  virtual int getContentProvider(ManagedPtr<IContentProvider>& out) = 0;
  virtual int getUserLocationForPosition(uint32_t& location, uint32_t position) = 0;
  virtual int getPositionForUserLocation(uint32_t& position, uint32_t location) = 0;
  virtual int getMetadataProvider(ManagedPtr<IMetadataProvider>& out) = 0;
  virtual bool bookContainsResourceContainers() = 0;
  virtual int getResourceContainersInfo(std::vector<ManagedPtr<IResourceContainer>>& out) = 0;
  virtual int attachResourceContainer(const unsigned char* path,
                                      ManagedPtr<IResourceContainer>& out) = 0;
};

class BookManager : public IBookManager {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // Makes the manager into out and opens its storage: 0, 2 when it cannot
  // be made, or the storage's code (out then holds the half-made manager).
  static int getInstance(ManagedPtr<BookManager>& out, const char* path);

  // A new provider every call.
  int getContentProvider(ManagedPtr<IContentProvider>& out) override;
  int getUserLocationForPosition(uint32_t& location, uint32_t position) override;
  int getPositionForUserLocation(uint32_t& position, uint32_t location) override;
  int getMetadataProvider(ManagedPtr<IMetadataProvider>& out) override;
  bool bookContainsResourceContainers() override;
  int getResourceContainersInfo(std::vector<ManagedPtr<IResourceContainer>>& out) override;
  int attachResourceContainer(const unsigned char* path,
                              ManagedPtr<IResourceContainer>& out) override;

 private:
  BookManager();
  ManagedPtr<IBookStorage> storage_;
};

class BookManagerFactory {
 public:
  static int getBookManager(ManagedPtr<IBookManager>& out, const char* path);
};

class BookStorageFactory {
 public:
  enum StorageMode : int32_t {
    TAVO = 0,
    TEXTFILE = 1,
    INMEMORY = 2,
  };
  static void setMode(StorageMode mode);
  static StorageMode getMode() { return mode; }
  // By the mode: a TavoFile or TavoFileText over the file at path, or the
  // shared in-memory storage; 1 for any other mode. out only on success.
  static int getBookStorage(ManagedPtr<IBookStorage>& out, FilenameString& path);

 private:
  static StorageMode mode;
};

}  // namespace Tavo8SDK
