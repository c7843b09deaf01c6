// The document information every kind of book shares: stored texts and
// flags with their setters. The kinds' own information classes derive from
// it and answer the operations that read the container.
#pragma once

#include "VLX/Reader/IDocumentInfo.h"
#include "VLX/ReaderInternal/InnerNavigationOrientation.h"
#include "ZTM/Foundation/ArrayAdaptor.h"

namespace VLX {
namespace ReaderInternal {

// Adds no members to the interface; it is the element type that DocumentInfo stores by pointer and
// deletes.
class ChapterMetadata : public virtual Reader::IChapterMetadata {};

// Lets the chapter list store pointers while its readers see references to the interface. Items
// are dereferenced without a test, so a null pointer must not be put in the list.
struct ChapterMetadataConverter {
  static const Reader::IChapterMetadata& convert(ChapterMetadata* const& item) { return *item; }
  static Reader::IChapterMetadata& convert(ChapterMetadata*& item) { return *item; }
};

// Getters return what the setters stored and compute nothing, apart from the cover test and the
// span. The span needs the maximum position, which this class does not define itself, so a derived
// class has to supply it.
class DocumentInfo : public virtual Reader::IDocumentInfo {
 public:
  DocumentInfo() = default;
  // Copying is disabled because the object owns its cover and chapters through raw pointers; two
  // copies would delete the same objects.
  DocumentInfo(const DocumentInfo&) = delete;
  DocumentInfo& operator=(const DocumentInfo&) = delete;
  // Deletes the cover and the chapter metadata.
  ~DocumentInfo() override;

  // The text getters return the data of the member strings, so the caller must not free the
  // pointers.
  const char* getTitle() const override { return title_.getData(); }
  const char* getAuthor() const override { return author_.getData(); }
  const char* getPublisher() const override { return publisher_.getData(); }
  const char* getPublishingDate() const override { return publishingDate_.getData(); }
  const char* getPrimaryWritingMode() const override { return writingMode_.getData(); }
  const char* getCtid() const override { return ctid_.getData(); }
  const char* getGuid() const override { return guid_.getData(); }
  const char* getBaseLanguage() const override { return baseLanguage_.getData(); }
  const char* getMimeType() const override { return mimeType_.getData(); }
  bool isSample() const override { return sample_; }
  float getClippingLimit() const override { return clippingLimit_; }
  float getSpanForRange(const Reader::Position& start, const Reader::Position& end) const override;
  long long getMaxLocation() const override { return maxLocation_; }
  // The image stays owned by this object. The pointer dies with it, or earlier when setCover
  // stores a different image.
  const Graphics::IImageBuffer* getCover() const override { return cover_; }
  const char* getCoverId() const override { return coverId_.getData(); }
  // Derived from the stored image, so it cannot disagree with getCover; the next two are plain
  // flags that a setter has to turn on.
  bool hasCoverPage() const override { return cover_ != nullptr; }
  bool hasTocPage() const override { return tocPage_; }
  bool hasDictionaryLookups() const override { return dictionaryLookups_; }
  // The returned array is the member itself and lives as long as this object.
  const ZTM::Foundation::IArray<Reader::IChapterMetadata>& getChapterMetadatas() const override {
    return chapters_;
  }
  const Reader::IInnerNavigationOrientation& getInnerNavigationOrientation() const override {
    return orientation_;
  }
  // Books have no location labels unless a kind adds them.
  char* createLabelFromLocation(long long) const override { return nullptr; }
  // Answers -1 for every label, as a location of 0 could be a real one.
  long long getLocationFromLabel(const char*) const override { return -1; }

  // Each copies the UTF-8 text; null stores the empty text.
  void setTitle(const char* text) { title_.copyFrom(text); }
  void setAuthor(const char* text) { author_.copyFrom(text); }
  void setPublisher(const char* text) { publisher_.copyFrom(text); }
  void setPublishingDate(const char* text) { publishingDate_.copyFrom(text); }
  void setPrimaryWritingMode(const char* text) { writingMode_.copyFrom(text); }
  void setCtid(const char* text) { ctid_.copyFrom(text); }
  void setGuid(const char* text) { guid_.copyFrom(text); }
  void setBaseLanguage(const char* text) { baseLanguage_.copyFrom(text); }
  void setMimeType(const char* text) { mimeType_.copyFrom(text); }
  void setSample(bool sample) { sample_ = sample; }
  void setClippingLimit(float limit) { clippingLimit_ = limit; }
  // The value is stored unchecked and is separate from the maximum position used for spans.
  void setMaxLocation(long long location) { maxLocation_ = location; }
  void setTocPage(bool toc) { tocPage_ = toc; }
  void setDictionaryLookups(bool lookups) { dictionaryLookups_ = lookups; }
  // Deletes the stored cover, takes the image over (null clears it) and
  // copies the id.
  void setCover(Graphics::IImageBuffer* image, const char* coverId);

 private:
  using ChapterList = ZTM::Foundation::ArrayWithAdaptor<Reader::IChapterMetadata, ChapterMetadata*,
                                                        ChapterMetadataConverter>;

  ZTM::Foundation::UString title_;
  ZTM::Foundation::UString author_;
  ZTM::Foundation::UString publisher_;
  ZTM::Foundation::UString publishingDate_;
  ZTM::Foundation::UString writingMode_;
  ZTM::Foundation::UString ctid_;
  ZTM::Foundation::UString guid_;
  ZTM::Foundation::UString baseLanguage_;
  ZTM::Foundation::UString mimeType_;
  bool sample_ = false;
  // The limit reported until setClippingLimit is called.
  float clippingLimit_ = -1.1f;
  long long maxLocation_ = 0;
  // Owned; null means that the book has no cover.
  Graphics::IImageBuffer* cover_ = nullptr;
  ZTM::Foundation::UString coverId_;
  bool tocPage_ = false;
  bool dictionaryLookups_ = false;
  InnerNavigationOrientation orientation_;
  // Holds owned pointers. The list is not relied on to free them: the destructor deletes them one
  // by one, so a chapter must be in it only once.
  ChapterList chapters_;
};

}  // namespace ReaderInternal
}  // namespace VLX
