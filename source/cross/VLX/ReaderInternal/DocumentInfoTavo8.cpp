#include "VLX/ReaderInternal/DocumentInfoTavo8.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "VLX/ReaderInternal/PageSpreadProperties.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "ZTM/Foundation/Buffer.h"
#include "ZTM/Foundation/VectorArray.h"

namespace VLX {
namespace ReaderInternal {

using Tavo8SDK::IMetadataProvider;
using Tavo8SDK::IResource;
using Tavo8SDK::ManagedPtr;
using ZTM::Foundation::IArray;
using ZTM::Foundation::IBuffer;
using ZTM::Foundation::UString;
using ZTM::Foundation::VectorArray;

namespace {

char* newText(const std::string& text) {
  char* copy = new (std::nothrow) char[text.size() + 1];
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

template <typename Key>
char* stringFrom(IMetadataProvider* provider, Key key) {
  std::string value;
  if (!provider || provider->getMetadataValueAsString(value, key) != 0) return nullptr;
  return newText(value);
}

template <typename Key>
int* intFrom(IMetadataProvider* provider, Key key) {
  uint32_t value = 0;
  if (!provider || provider->getMetadataValueAsUINT32(value, key) != 0) return nullptr;
  return new (std::nothrow) int(static_cast<int>(value));
}

// A new array of the values, each stored by put; null when memory runs out.
template <typename T, typename V, typename Put>
IArray<T>* arrayOf(const std::vector<V>& values, Put put) {
  auto* list = new (std::nothrow) VectorArray<T>();
  if (!list) return nullptr;
  try {
    list->setCount(values.size());
  } catch (const std::bad_alloc&) {
    delete list;
    return nullptr;
  }
  for (size_t i = 0; i < values.size(); ++i) put(list->getItem(i), values[i]);
  return list;
}

template <typename Key>
IArray<UString>* stringListFrom(IMetadataProvider* provider, Key key) {
  std::vector<std::string> values;
  if (!provider || provider->getMetadataStringValueList(values, key) != 0) return nullptr;
  return arrayOf<UString>(values,
                          [](UString& item, const std::string& v) { item.copyFrom(v.c_str()); });
}

template <typename Key>
IArray<int>* intListFrom(IMetadataProvider* provider, Key key) {
  std::vector<uint32_t> values;
  if (!provider || provider->getMetadataUINT32ValueList(values, key) != 0) return nullptr;
  return arrayOf<int>(values, [](int& item, uint32_t v) { item = static_cast<int>(v); });
}

template <typename Key>
IBuffer* bufferFrom(IMetadataProvider* provider, Key key) {
  ManagedPtr<IResource> resource;
  if (!provider || provider->getMetadataValueAsResource(resource, key) != 0 || resource == nullptr)
    return nullptr;
  return new (std::nothrow)
      ZTM::Foundation::Buffer(resource->getContent(), resource->getContentLength());
}

}  // namespace

DocumentInfoTavo8::DocumentInfoTavo8(ManagedPtr<Tavo8SDK::IBookManager> bookManager)
    : infoBookManager(bookManager) {}

DocumentInfoTavo8::~DocumentInfoTavo8() = default;

IMetadataProvider* DocumentInfoTavo8::provider() const {
  if (metadataProvider == nullptr && infoBookManager != nullptr) {
    ManagedPtr<IMetadataProvider> fetched;
    if (infoBookManager->getMetadataProvider(fetched) == 0) metadataProvider = fetched;
  }
  return metadataProvider.get();
}

char* DocumentInfoTavo8::createStringFromMetadata(const char* name) const {
  return name ? stringFrom(provider(), name) : nullptr;
}

char* DocumentInfoTavo8::createStringFromMetadata(int type) const {
  return stringFrom(provider(), static_cast<uint32_t>(type));
}

int* DocumentInfoTavo8::createIntFromMetadata(const char* name) const {
  return name ? intFrom(provider(), name) : nullptr;
}

int* DocumentInfoTavo8::createIntFromMetadata(int type) const {
  return intFrom(provider(), static_cast<uint32_t>(type));
}

IBuffer* DocumentInfoTavo8::createBufferFromMetadata(const char* name) const {
  if (!name) return nullptr;
  if (!std::strcmp(name, "StartPositionId"))
    return PositionUtils::createPosition(0).serializeToBuffer();
  if (!std::strcmp(name, "EndPositionId")) return maxPositionId.serializeToBuffer();
  return bufferFrom(provider(), name);
}

IBuffer* DocumentInfoTavo8::createBufferFromMetadata(int type) const {
  return bufferFrom(provider(), static_cast<uint32_t>(type));
}

IArray<UString>* DocumentInfoTavo8::createStringListFromMetadata(const char* name) const {
  return name ? stringListFrom(provider(), name) : nullptr;
}

IArray<UString>* DocumentInfoTavo8::createStringListFromMetadata(int type) const {
  return stringListFrom(provider(), static_cast<uint32_t>(type));
}

IArray<int>* DocumentInfoTavo8::createIntListFromMetadata(const char* name) const {
  return name ? intListFrom(provider(), name) : nullptr;
}

IArray<int>* DocumentInfoTavo8::createIntListFromMetadata(int type) const {
  return intListFrom(provider(), static_cast<uint32_t>(type));
}

long long DocumentInfoTavo8::getLocationFromPositionId(const Reader::Position& position) const {
  const long long id = position.getData().getInt64();
  const long long invalid = Reader::kInvalidPositionId.getData().getInt64();
  if (id < 0 || id > maxPositionId.getData().getInt64() || infoBookManager == nullptr)
    return invalid;
  uint32_t location = 0;
  if (infoBookManager->getUserLocationForPosition(location, static_cast<uint32_t>(id)) != 0)
    return invalid;
  return location;
}

int DocumentInfoTavo8::getReadingDirection() const {
  return Tavo8WritingModes::readingDirection(getPrimaryWritingMode());
}

}  // namespace ReaderInternal
}  // namespace VLX
