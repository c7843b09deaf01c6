// The book manager, its factory and the book storage factory.
#include "tavo8sdk/BookManager.h"

#include <new>

#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"
#include "tavo8sdk/TavoFileInMemory.h"

namespace Tavo8SDK {

IBookManager::~IBookManager() = default;

const char* const BookManager::loggerName = "Tavo8SDK::BookManager";
ILogger* BookManager::logger = nullptr;
BookStorageFactory::StorageMode BookStorageFactory::mode = BookStorageFactory::TAVO;

BookManager::BookManager() {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "BookManager", "Created book manager instance");
}

int BookManager::getInstance(ManagedPtr<BookManager>& out, const char* path) {
  BookManager* made = new (std::nothrow) BookManager();
  if (!made) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate book manager");
    return SDK_NO_MEMORY;
  }
  out = made;
  if (!path) return SDK_CANNOT_OPEN_BOOK;
  // A name that does not convert is left to the storage, which refuses it
  // as a book it cannot open; only a refused allocation fails here.
  RefusedAllocationWatch watch;
  String text;
  const uint32_t n = static_cast<uint32_t>(std::char_traits<char>::length(path));
  if (n > 0) (void)text.copy(path, n, String::ENC_UTF8);
  text.select_all();
  FilenameString name(text);
  name.select_all();
  if (n > 0) (void)name.convert_to_system();
  if (watch.any_refused()) return SDK_NO_MEMORY;
  return BookStorageFactory::getBookStorage(made->storage_, name);
}

int BookManager::getContentProvider(ManagedPtr<IContentProvider>& out) {
  ManagedPtr<ContentProvider> made;
  const int result = ContentProvider::getInstance(made, storage_);
  if (result == SDK_OK) out = made.get();
  return result;
}

int BookManager::getMetadataProvider(ManagedPtr<IMetadataProvider>& out) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "getMetadataProvider", "Get metadata provider");
  ManagedPtr<MetadataProvider> made;
  const int result = MetadataProvider::getInstance(made, storage_);
  if (result == SDK_OK) out = made.get();
  return result;
}

int BookManager::getUserLocationForPosition(uint32_t& location, uint32_t position) {
  const int result = storage_->getUserLocationForPosition(location, position);
  TAVO8_LOG(logger, LEVEL_DEBUG, "getUserLocationForPosition",
            "Returning user location " << location << " for position " << position);
  return result;
}

int BookManager::getPositionForUserLocation(uint32_t& position, uint32_t location) {
  const int result = storage_->getPositionForUserLocation(position, location);
  TAVO8_LOG(logger, LEVEL_DEBUG, "getPositionForUserLocation",
            "Returning position " << position << " for location " << location);
  return result;
}

bool BookManager::bookContainsResourceContainers() {
  return storage_->isResourceContainersPresent();
}

int BookManager::getResourceContainersInfo(std::vector<ManagedPtr<IResourceContainer>>& out) {
  return storage_->fetchResourceContainersInfo(out);
}

int BookManager::attachResourceContainer(const unsigned char* path,
                                         ManagedPtr<IResourceContainer>& out) {
  return storage_->linkResourceContainer(path, out);
}

int BookManagerFactory::getBookManager(ManagedPtr<IBookManager>& out, const char* path) {
  ILogger* logger = LoggerUtils::fetchDefaultLogger();
  TAVO8_LOG(logger, LEVEL_DEBUG, "getBookManager",
            "Get Book Manager invoked with ebook " << (path ? path : ""));
  ManagedPtr<BookManager> made;
  const int result = BookManager::getInstance(made, path);
  if (result != SDK_OK) return result;
  out = made.get();
  return SDK_OK;
}

void BookStorageFactory::setMode(StorageMode value) {
  ILogger* logger = LoggerUtils::fetchDefaultLogger();
  TAVO8_LOG(logger, LEVEL_DEBUG, "setMode", "Setting storage mode " << static_cast<int32_t>(value));
  mode = value;
}

int BookStorageFactory::getBookStorage(ManagedPtr<IBookStorage>& out, FilenameString& path) {
  ILogger* logger = LoggerUtils::fetchDefaultLogger();
  int result = SDK_OK;
  switch (mode) {
    case TAVO: {
      TAVO8_LOG(logger, LEVEL_DEBUG, "getBookStorage",
                "Get book storage returns an instance for type TAVO");
      ManagedPtr<TavoFile> made;
      result = TavoFile::getInstance(made, path);
      if (result == SDK_OK) out = made.get();
      return result;
    }
    case TEXTFILE: {
      TAVO8_LOG(logger, LEVEL_DEBUG, "getBookStorage",
                "Get book storage returns an instance for type TEXTFILE");
      ManagedPtr<TavoFileText> made;
      result = TavoFileText::getInstance(made, path);
      if (result == SDK_OK) out = made.get();
      return result;
    }
    case INMEMORY: {
      TAVO8_LOG(logger, LEVEL_DEBUG, "getBookStorage",
                "Get book storage returns an instance for type INMEMORY");
      ManagedPtr<TavoFileInMemory> made;
      result = TavoFileInMemory::getInstance(made);
      if (result == SDK_OK) out = made.get();
      return result;
    }
  }
  TAVO8_LOG(logger, LEVEL_ERROR, "getBookStorage",
            "Get book storage invoked while invalid storage type is set");
  return SDK_INVALID_STORAGE_MODE;
}

}  // namespace Tavo8SDK
