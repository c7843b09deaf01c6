/*
 * Opens a book with the content SDK, copies its metadata into a new DocumentInfoTavo8 and, on
 * request, builds a BrevelDocumentWebCore over it. Both public create methods go through
 * createDocumentInfoInternal, which has fillDocumentInfo do the filling. The error value, not the
 * returned pointer, says whether the information is complete. createBrevelDocument owns the
 * information until a document takes it over, and deletes it when none does.
 */
#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Foundation/Language.h"
#include "VLX/GraphicsInternal/ImageBuffer.h"
#include "VLX/Reader/BrevelDocumentFactory.h"
#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "ZTM/Foundation/Buffer.h"
#include "ZTM/FoundationInternal/Instrumentation/Logging.h"

namespace VLX {
namespace ReaderInternal {

using Reader::EDocumentErrorType;
using Tavo8SDK::IBookManager;
using Tavo8SDK::IBookMetadata;
using Tavo8SDK::IGuideItem;
using Tavo8SDK::IMetadataProvider;
using Tavo8SDK::IResource;
using Tavo8SDK::ManagedPtr;
using ZTM::FoundationInternal::Instrumentation::g_globalLogger;

namespace {

// EXTH items the information reads by number.
enum MetadataItem : int {
  kPublisher = 101,
  kPublishingDate = 106,
  kFixedLayout = 122,
  kOriginalResolution = 126,
  kMultimediaReference = 420,
  kPrimaryWritingMode = 525,
};

// The SDK's special feature of a master book.
constexpr uint32_t kMasterFeature = 11;

// Content types other than 257, 258 and 259 count as an ordinary book: 258 gives the feed type, 0
// the ebook type.
const char* mimeTypeFor(uint32_t contentType) {
  switch (contentType) {
    case 257:
      return "application/x-tavo8-subscription";
    case 258:
      return "application/x-tavo8-subscription-feed";
    case 259:
      return "application/x-tavo8-subscription-magazine";
    default:
      return "application/x-tavo8-ebook";
  }
}

// Stores the item's text with the setter when the book has it.
void setFromItem(DocumentInfoTavo8& info, int item, void (DocumentInfo::*setter)(const char*)) {
  // The text is a new array that is freed right after the setter returns, so the setter must copy
  // what it keeps. Null leaves the field as it was, and delete[] accepts it.
  char* text = info.createStringFromMetadata(item);
  if (text) (info.*setter)(text);
  delete[] text;
}

void fillCover(DocumentInfoTavo8& info, IMetadataProvider& metadata) {
  ManagedPtr<IResource> cover;
  // Tested left to right, so the cover is fetched only when the metadata announces one, and a zero
  // code with a null resource still counts as no cover. A missing cover is not an error.
  if (!metadata.hasBigCoverArt() || metadata.getBigCoverArt(cover) != 0 || cover == nullptr) return;
  auto* bytes =
      new (std::nothrow) ZTM::Foundation::Buffer(cover->getContent(), cover->getContentLength());
  if (!bytes) return;
  Graphics::IImageBuffer* image = GraphicsInternal::ImageBuffer::createImageBuffer(bytes, nullptr);
  if (image) info.setCover(image, cover->getResourceId());
}

void fillFromBookMetadata(DocumentInfoTavo8& info, IMetadataProvider& metadata,
                          const IBookMetadata& book) {
  info.setIsMasterTavo(book.hasSpecialFeature(kMasterFeature));
  info.setTitle(book.getTitle());
  info.setCtid(book.getCTID());
  // Language 0 leaves the base language as it was, while a language without a tag sets it to an
  // empty string. The tag comes with a length, so exactly that many characters go into a
  // terminated copy, which lives until the setter returns.
  if (const uint32_t language = book.getContentLanguage()) {
    uint32_t length = 0;
    const char* tag = f_get_iso639_language_string(language, length);
    info.setBaseLanguage(tag ? std::string(tag, length).c_str() : "");
  }
  info.setMimeType(mimeTypeFor(book.getContentType()));
  setFromItem(info, kPublishingDate, &DocumentInfo::setPublishingDate);
  setFromItem(info, kPrimaryWritingMode, &DocumentInfo::setPrimaryWritingMode);
  setFromItem(info, kPublisher, &DocumentInfo::setPublisher);
  std::vector<std::string> authors;
  book.getAuthors(authors);
  // Authors A and B become "A; B"; an empty list leaves the field unset.
  if (!authors.empty()) {
    std::string joined = authors.front();
    for (size_t i = 1; i < authors.size(); ++i) joined += "; " + authors[i];
    info.setAuthor(joined.c_str());
  }
  info.setGuid(book.getGUID());
  info.setSample(book.isSample());
  std::string reference;
  if (metadata.getExtraHeaderValueAsString(reference, kMultimediaReference) == 0)
    info.setMultimediaContentReference(reference.c_str());
  // Positions count from 0, so the last one is the size less one: a size of 1000 gives 999.
  // Casting to a signed 64-bit type before subtracting makes an empty book give -1 instead of
  // wrapping round.
  info.setMaxPositionId(
      PositionUtils::createPosition(static_cast<long long>(book.getBookSize()) - 1));
  // Must come after setMaxPositionId, because it reads back the position stored there.
  info.setMaxLocation(info.getLocationFromPositionId(info.getMaxPositionId()));
  char* fixed = info.createStringFromMetadata(kFixedLayout);
  // Case does not matter, so "True" counts as well; a missing item or other text means not fixed.
  info.setFixedLayout(fixed && !strcasecmp(fixed, "true"));
  delete[] fixed;
  char* resolution = info.createStringFromMetadata(kOriginalResolution);
  int width = 0;
  int height = 0;
  // Both numbers must be read and be positive: "600x800" sets width 600 and height 800, while
  // "600" or "600x0" sets neither.
  if (resolution && std::sscanf(resolution, "%ix%i", &width, &height) == 2 && width > 0 &&
      height > 0) {
    info.setOriginalWidth(width);
    info.setOriginalHeight(height);
  }
  delete[] resolution;
}

}  // namespace

Reader::IDocumentInfo* BrevelDocumentBuilderWebCore::createDocumentInfo(
    const char* path, EDocumentErrorType& error) const {
  return createDocumentInfoInternal(path, error);
}

Reader::IBrevelDocument* BrevelDocumentBuilderWebCore::createBrevelDocument(
    const char* path, EDocumentErrorType& error) const {
  error = Reader::kDocumentErrorCannotCreate;
  DocumentInfoTavo8* info = createDocumentInfoInternal(path, error);
  BrevelDocumentWebCore* document = nullptr;
  // The error has to be tested here, not the pointer: when the book record is missing, the
  // information is non-null although the error is set.
  if (error == Reader::kDocumentErrorNone)
    document = BrevelDocumentWebCore::create(info, path, error);
  // A document that could not be made never took the information over.
  if (!document) delete info;
  if (error != Reader::kDocumentErrorNone) {
    delete document;
    return nullptr;
  }
  return document;
}

DocumentInfoTavo8* BrevelDocumentBuilderWebCore::createDocumentInfoInternal(
    const char* path, EDocumentErrorType& error) const {
  error = Reader::kDocumentErrorNone;
  ManagedPtr<IBookManager> manager;
  // The null test comes first, so the SDK is not called without a path.
  if (!path || Tavo8SDK::BookManagerFactory::getBookManager(manager, path) != 0 ||
      manager == nullptr) {
    error = Reader::kDocumentErrorCannotOpen;
    return nullptr;
  }
  ManagedPtr<IMetadataProvider> metadata;
  if (manager->getMetadataProvider(metadata) != 0 || metadata == nullptr) {
    g_globalLogger.log(2, "createDocumentInfoInternal(%s) - Could not get Metadata provider", path);
    error = Reader::kDocumentErrorCannotOpen;
    return nullptr;
  }
  auto* info = new (std::nothrow) DocumentInfoTavo8(manager);
  if (!info) {
    error = Reader::kDocumentErrorCannotCreate;
    return nullptr;
  }
  // The one failure that still returns a non-null pointer, so a caller has to take or delete the
  // information even when the error is set.
  if (!fillDocumentInfo(*info, *metadata)) {
    g_globalLogger.log(2, "createDocumentInfoInternal(%s) - Could not get Book Metadata", path);
    error = Reader::kDocumentErrorCannotOpen;
  }
  return info;
}

bool BrevelDocumentBuilderWebCore::fillDocumentInfo(DocumentInfoTavo8& info,
                                                    IMetadataProvider& metadata) {
  ManagedPtr<IGuideItem> toc;
  info.setTocPage(metadata.getGuideItem(toc, "toc") == 0 && toc != nullptr);
  fillCover(info, metadata);
  ManagedPtr<IBookMetadata> book;
  if (metadata.getBookMetadata(book) != 0 || book == nullptr) return false;
  fillFromBookMetadata(info, metadata, *book);
  return true;
}

Reader::IBrevelDocumentBuilder* BrevelDocumentBuilderWebCore::make() {
  return new (std::nothrow) BrevelDocumentBuilderWebCore();
}

void BrevelDocumentBuilderWebCore::install() {
  // Registers the function, not a builder; a builder comes into being when make is called.
  Reader::BrevelDocumentFactory::setBuiltInBuilder(Reader::BrevelDocumentFactory::kBuilderVersion8,
                                                   &BrevelDocumentBuilderWebCore::make);
}

}  // namespace ReaderInternal
}  // namespace VLX
