// The base of the document classes of every kind of book: it owns the
// document information and keeps the book's path, and answers with
// neutral values (null, false, kInvalidPositionId) what a kind adds
// nothing to.
#pragma once

#include "VLX/Reader/IBrevelDocument.h"
#include "ZTM/Foundation/UString.h"

namespace VLX {
namespace ReaderInternal {

class BrevelDocument : public virtual Reader::IBrevelDocument {
 public:
  // Takes the information over and copies the path.
  BrevelDocument(Reader::IDocumentInfo* info, const char* path);
  BrevelDocument(const BrevelDocument&) = delete;
  BrevelDocument& operator=(const BrevelDocument&) = delete;
  ~BrevelDocument() override;

  ZTM::Foundation::IBuffer* createResource(const char*) const override { return nullptr; }
  const Reader::IDocumentInfo& getDocumentInfo() const override { return *info_; }
  Reader::IDocumentViewer* createViewer(const Reader::IRenderingSettings&,
                                        Reader::IJavascriptCallbacks*, bool) const override {
    return nullptr;
  }
  // No kind of book supports chapters.
  Reader::IDocumentViewer* createChapter(const Reader::IRenderingSettings&, unsigned int,
                                         bool) const override {
    return nullptr;
  }
  Reader::IDocumentViewer* createViewer(Reader::IDocumentIndex*, Reader::IJavascriptCallbacks*,
                                        bool) const override {
    return nullptr;
  }
  Reader::IDocumentIndexer* createIndexer() const override { return nullptr; }
  Reader::IWordIterator* createWordIterator(const Reader::Position&) const override {
    return nullptr;
  }
  Reader::INavigationControl* createNavigationControl() const override { return nullptr; }
  ZTM::Foundation::IArray<Reader::IDictionaryLookup>* createDictionaryLookups() const override {
    return nullptr;
  }
  Reader::IRandomAccessInputStream* createAudioStream(const char*) const override {
    return nullptr;
  }
  Reader::IRandomAccessInputStream* createVideoStream(const char*) const override {
    return nullptr;
  }
  Graphics::IImageBuffer* createImage(const char*) const override { return nullptr; }
  Reader::Position getStartReadingPositionId() const override { return Reader::kInvalidPositionId; }
  // The span added through the document's own word iterator (snapping to
  // words), up to the information's last position.
  Reader::Position addSpanToPositionId(const Reader::Position& position, float span) const override;
  bool attachResourceContainer(const char*) override { return false; }

  const ZTM::Foundation::UString& getPath() const { return path_; }

 private:
  Reader::IDocumentInfo* info_;
  ZTM::Foundation::UString path_;
};

}  // namespace ReaderInternal
}  // namespace VLX
