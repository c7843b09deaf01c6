// The document information of a version-8 book. The version-8 builder
// fills the common values once from the content SDK's metadata (see
// BrevelDocumentBuilderWebCore); afterwards the metadata queries ask the
// SDK's metadata provider on demand, fetching it from the shared book
// manager on first use.
//
// Ownership: shares the builder's book manager; results of the create
// operations are new and the caller's (texts freed with delete[]).
// Failure: every SDK failure gives null (or the invalid position's value);
// nothing is logged. Thread safety: none.
#pragma once

#include <string>

#include "Foundation/Memory.h"
#include "VLX/ReaderInternal/DocumentInfo.h"
#include "tavo8sdk/BookManager.h"

namespace VLX {
namespace ReaderInternal {

class DocumentInfoTavo8 : public DocumentInfo, public FAllocated {
 public:
  explicit DocumentInfoTavo8(Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> bookManager);
  ~DocumentInfoTavo8() override;

  char* createStringFromMetadata(const char* name) const override;
  char* createStringFromMetadata(int type) const override;
  int* createIntFromMetadata(const char* name) const override;
  int* createIntFromMetadata(int type) const override;
  // "StartPositionId" and "EndPositionId" give the byte forms of position 0
  // and of the last position without asking the SDK.
  ZTM::Foundation::IBuffer* createBufferFromMetadata(const char* name) const override;
  ZTM::Foundation::IBuffer* createBufferFromMetadata(int type) const override;
  ZTM::Foundation::IArray<ZTM::Foundation::UString>* createStringListFromMetadata(
      const char* name) const override;
  ZTM::Foundation::IArray<ZTM::Foundation::UString>* createStringListFromMetadata(
      int type) const override;
  ZTM::Foundation::IArray<int>* createIntListFromMetadata(const char* name) const override;
  ZTM::Foundation::IArray<int>* createIntListFromMetadata(int type) const override;
  Reader::Position getMaxPositionId() const override { return maxPositionId; }
  // The user location of a position in [0, last position]; the invalid
  // position's value otherwise or when the SDK cannot tell.
  long long getLocationFromPositionId(const Reader::Position& position) const override;
  bool hasAudioMedia() const override { return false; }
  bool hasVideoMedia() const override { return false; }
  bool isFixedLayout() const override { return fixedLayout; }
  int getOriginalWidth() const override { return originalWidth; }
  int getOriginalHeight() const override { return originalHeight; }
  // 0 for the writing modes "horizontal-rl" and "vertical-rl" (exactly),
  // 1 for every other one and for none.
  int getReadingDirection() const override;
  int getBookFileType() const override { return 2; }
  const char* getMultimediaContentReference() const { return multimediaContentReference.c_str(); }

  void setFixedLayout(bool fixed) { fixedLayout = fixed; }
  void setIsMasterTavo(bool master) { masterTavo = master; }
  bool isMasterTavo() const { return masterTavo; }
  void setOriginalWidth(int width) { originalWidth = width; }
  void setOriginalHeight(int height) { originalHeight = height; }
  void setMultimediaContentReference(const char* text) {
    multimediaContentReference = text ? text : "";
  }
  void setMaxPositionId(const Reader::Position& position) { maxPositionId = position; }

  const Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager>& getBookManager() const {
    return infoBookManager;
  }

 private:
  // The metadata provider, fetched once; null when the SDK cannot give it.
  Tavo8SDK::IMetadataProvider* provider() const;

  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> infoBookManager;
  mutable Tavo8SDK::ManagedPtr<Tavo8SDK::IMetadataProvider> metadataProvider;
  std::string multimediaContentReference;
  Reader::Position maxPositionId;
  bool fixedLayout = false;
  bool masterTavo = false;
  int originalWidth = 0;
  int originalHeight = 0;
};

}  // namespace ReaderInternal
}  // namespace VLX
