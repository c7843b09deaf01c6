// MetadataProvider: what a book says about itself: the BookMetadata
// snapshot, single EXTH values by item number, the cover and thumbnail
// images, the guide items, the metadata resource and values of the book's
// metadata document by name. ImageUtils tells image resources by their
// first bytes.
//
// Ownership: made by IBookManager::getMetadataProvider; holds the storage.
// Its only state besides the storage is the cover record, refilled by every
// cover operation. Out-parameters are filled only on success, except as
// each operation says.
//
// Thread safety: none; one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/Fragment.h"
#include "tavo8sdk/IBookStorage.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/Resource.h"
#include "tavo8sdk/TavoBookMetaDataUtils.h"

namespace Tavo8SDK {

class IMetadataProvider : public ManagedObject {
 public:
  ~IMetadataProvider() override;
  virtual int getBookMetadata(ManagedPtr<IBookMetadata>& out) = 0;
  virtual int getExtraHeaderValueAsString(std::string& out, uint32_t type) = 0;
  virtual int getExtraHeaderValueAsUINT32(uint32_t& out, uint32_t type) = 0;
  virtual int getExtraHeaderStringValueList(std::vector<std::string>& out, uint32_t type) = 0;
  virtual int getExtraHeaderValueAsResource(ManagedPtr<IResource>& out, uint32_t type) = 0;
  virtual int getExtraHeaderUINT32ValueList(std::vector<uint32_t>& out, uint32_t type) = 0;
  virtual bool hasBigCoverArt() = 0;
  virtual int getBigCoverArt(ManagedPtr<IResource>& out) = 0;
  virtual int getBigCoverArtResourceIdOnly(std::string& out) = 0;
  virtual int getCoverArt(ManagedPtr<IResource>& out) = 0;
  virtual int getGuideItems(std::vector<ManagedPtr<IGuideItem>>& out) = 0;
  virtual int getGuideItem(ManagedPtr<IGuideItem>& out, const char* type) = 0;
  virtual int getMetadataResource(ManagedPtr<IResource>& out, uint32_t& type,
                                  uint32_t& version) = 0;
  virtual int getMetadataValueAsString(std::string& out, uint32_t type) = 0;
  virtual int getMetadataValueAsString(std::string& out, const char* name) = 0;
  virtual int getMetadataValueAsUINT32(uint32_t& out, uint32_t type) = 0;
  virtual int getMetadataValueAsUINT32(uint32_t& out, const char* name) = 0;
  virtual int getMetadataStringValueList(std::vector<std::string>& out, uint32_t type) = 0;
  virtual int getMetadataStringValueList(std::vector<std::string>& out, const char* name) = 0;
  virtual int getMetadataUINT32ValueList(std::vector<uint32_t>& out, uint32_t type) = 0;
  virtual int getMetadataUINT32ValueList(std::vector<uint32_t>& out, const char* name) = 0;
  virtual int getMetadataValueAsResource(ManagedPtr<IResource>& out, uint32_t type) = 0;
  virtual int getMetadataValueAsResource(ManagedPtr<IResource>& out, const char* name) = 0;
};

class ImageUtils {
 public:
  // True when the content starts with a JPEG (FF D8 FF, in at least four
  // bytes), BMP ("BM") or GIF ("GIF") signature.
  static bool isImageResource(ManagedPtr<Resource> resource);
};

class MetadataProvider : public IMetadataProvider {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // 0, or 2 ("Failed to instantiate metadata provider").
  static int getInstance(ManagedPtr<MetadataProvider>& out, ManagedPtr<IBookStorage> storage);

  int getBookMetadata(ManagedPtr<IBookMetadata>& out) override;
  int getExtraHeaderValueAsString(std::string& out, uint32_t type) override;
  int getExtraHeaderValueAsUINT32(uint32_t& out, uint32_t type) override;
  // Appends every non-empty item of the type.
  int getExtraHeaderStringValueList(std::vector<std::string>& out, uint32_t type) override;
  int getExtraHeaderValueAsResource(ManagedPtr<IResource>& out, uint32_t type) override;
  // Replaces out (empty when the item is not found).
  int getExtraHeaderUINT32ValueList(std::vector<uint32_t>& out, uint32_t type) override;
  bool hasBigCoverArt() override;
  // 22 without a cover image.
  int getBigCoverArt(ManagedPtr<IResource>& out) override;
  int getBigCoverArtResourceIdOnly(std::string& out) override;
  // The thumbnail (EXTH 202), else the first image resource; 64 when none.
  int getCoverArt(ManagedPtr<IResource>& out) override;
  // Appends every guide item; on failure keeps those appended.
  int getGuideItems(std::vector<ManagedPtr<IGuideItem>>& out) override;
  // 23 for a null type.
  int getGuideItem(ManagedPtr<IGuideItem>& out, const char* type) override;
  // The resource EXTH 129 names with its "type" and "version" (71, 70 when
  // missing; type may be filled when only version is).
  int getMetadataResource(ManagedPtr<IResource>& out, uint32_t& type, uint32_t& version) override;
  int getMetadataValueAsString(std::string& out, uint32_t type) override;
  int getMetadataValueAsString(std::string& out, const char* name) override;
  int getMetadataValueAsUINT32(uint32_t& out, uint32_t type) override;
  int getMetadataValueAsUINT32(uint32_t& out, const char* name) override;
  int getMetadataStringValueList(std::vector<std::string>& out, uint32_t type) override;
  int getMetadataStringValueList(std::vector<std::string>& out, const char* name) override;
  int getMetadataUINT32ValueList(std::vector<uint32_t>& out, uint32_t type) override;
  // Appends to out; fails only when out is still empty afterwards.
  int getMetadataUINT32ValueList(std::vector<uint32_t>& out, const char* name) override;
  int getMetadataValueAsResource(ManagedPtr<IResource>& out, uint32_t type) override;
  // Not supported: 18, out untouched.
  int getMetadataValueAsResource(ManagedPtr<IResource>& out, const char* name) override;

 private:
  MetadataProvider();
  int initCoverImageMetaData();

  ManagedPtr<IBookStorage> storage_;
  CoverImageMetaData cover_;
};

}  // namespace Tavo8SDK
