// The in-memory book: tables of 50 fragments, skeletons and resources.
#include "tavo8sdk/TavoFileInMemory.h"

#include <cstring>
#include <new>

#include "Foundation/BookBytes.h"
#include "TavoFormat/BrevelUri.h"
#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoBookMetaDataUtils.h"

namespace Tavo8SDK {

namespace {

// Keeps one book entirely in memory and answers a reader's queries from it, through a single
// shared object that getInstance creates on first use. A caller fills the object first, with
// clear, the setters and the add methods, and then reads it back. Fragment and skeleton records
// lie in the order they were added, while their texts lie in separate tables indexed by the
// record's id. EXTH queries hand the stored block to TavoBookMetaDataUtils. A full table or an id
// out of range gives kRefused; other outcomes use the SDK codes.
constexpr int kRefused = 1;

}  // namespace

// Null until getInstance first succeeds; after that every caller is handed this same object.
ManagedPtr<TavoFileInMemory> TavoFileInMemory::tavoFile;

TavoFileInMemory::TavoFileInMemory() = default;
TavoFileInMemory::~TavoFileInMemory() = default;

// What one caller fills in is what the next one reads, because the book is shared. When the object
// cannot be allocated, out is left as it was.
int TavoFileInMemory::getInstance(ManagedPtr<TavoFileInMemory>& out) {
  if (tavoFile == nullptr) {
    // The nothrow form yields null when memory runs out, so the failure can travel as a return
    // code.
    TavoFileInMemory* made = new (std::nothrow) TavoFileInMemory();
    if (!made) return SDK_NO_MEMORY;
    tavoFile = made;
  }
  out = tavoFile;
  return SDK_OK;
}

// Assigning these strings reports no result; a failed copy shows only in is_ok. The setters and
// add methods go through here to turn that into SDK_NO_MEMORY.
int TavoFileInMemory::copyText(UTF8EncodedString& to, const UTF8EncodedString& from) {
  to = from;
  return to.is_ok() ? SDK_OK : SDK_NO_MEMORY;
}

// ---- Filling ----------------------------------------------------------------

void TavoFileInMemory::clear() {
  // Resetting the counts is enough to hide the old entries from the searches, which stop at them.
  // The records, texts and resource handles themselves stay in their slots until later additions
  // overwrite them.
  fragmentCount_ = 0;
  skeletonCount_ = 0;
  resourceCount_ = 0;
  // The block belongs to the caller of setXHData, so the pointer is dropped and not freed.
  exth_ = nullptr;
  exthLength_ = 0;
  exthCount_ = 0;
  encoding_ = String::ENC_UTF8;
  pdbName_.empty();
}

// Stored text is not converted. The value only tells the EXTH string queries and getBookMetaData
// how to read their bytes, and clear sets it back to UTF-8.
int TavoFileInMemory::setBookEncoding(String::EEncoding encoding) {
  encoding_ = encoding;
  return SDK_OK;
}

int TavoFileInMemory::setPDBName(const UTF8EncodedString& name) {
  return copyText(pdbName_, name);
}

int TavoFileInMemory::setBookTitle(const UTF8EncodedString& title) {
  return copyText(title_, title);
}

// The record goes into the next free slot and the text into the slot of the record's id. If ids 7
// and 3 are added first, the records sit in slots 0 and 1 but the texts in slots 7 and 3.
// Fragments must be added in ascending position, because the lookup by position relies on it.
// Adding an id again replaces its text, while searches by id still stop at the first record.
int TavoFileInMemory::addFragment(const FragmentMetaData& fragment, const UTF8EncodedString& text) {
  // The count guards the record table and the id guards the text table. With 50 slots, ids 0 to 49
  // pass and 50 is refused.
  if (fragmentCount_ >= kTableSize || fragment.id >= kTableSize) return kRefused;
  FragmentMetaData& slot = fragments_[fragmentCount_];
  slot = fragment;
  // The strings inside the record are copied too and can fail. The count goes up only after this
  // check, so a half-copied record stays out of the searches and the next addition reuses its
  // slot.
  if (!slot.linkType.is_ok() || !slot.selector.is_ok()) return SDK_NO_MEMORY;
  ++fragmentCount_;
  return copyText(fragmentTexts_[fragment.id], text);
}

// Uses the same layout as addFragment, but the order of addition does not matter for lookup, since
// getSkeletonMetaData searches by id.
int TavoFileInMemory::addSkeleton(const SkeletonMetaData& skeleton, const UTF8EncodedString& text) {
  if (skeletonCount_ >= kTableSize || skeleton.id >= kTableSize) return kRefused;
  SkeletonMetaData& slot = skeletons_[skeletonCount_];
  slot = skeleton;
  if (!slot.linkType.is_ok() || !slot.xpath.is_ok()) return SDK_NO_MEMORY;
  ++skeletonCount_;
  return copyText(skeletonTexts_[skeleton.id], text);
}

// A resource's index is its order of addition, starting at 0, and getResource takes that index.
// The id is copied first, so a failed copy leaves the count unchanged. A null resource is accepted
// here and later answers SDK_RESOURCE_NOT_FOUND.
int TavoFileInMemory::addResource(const UTF8EncodedString& id, ManagedPtr<Resource> resource) {
  if (resourceCount_ >= kTableSize) return kRefused;
  const int result = copyText(resourceIds_[resourceCount_], id);
  if (result != SDK_OK) return result;
  resources_[resourceCount_] = resource;
  ++resourceCount_;
  return SDK_OK;
}

// Keeps the pointer without copying the bytes. The caller must keep the block alive and unchanged
// for as long as EXTH, cover or book queries may run, until clear or another call replaces it.
int TavoFileInMemory::setXHData(const uint8_t* items, uint32_t length, uint32_t count) {
  exth_ = items;
  exthLength_ = length;
  exthCount_ = count;
  return SDK_OK;
}

// Unlike the EXTH block, the headers are copied, so the caller's buffers may go away afterwards. A
// non-null argument must point to at least kTextHeaderSize or kMainHeaderSize bytes respectively;
// a null one keeps the header stored before.
int TavoFileInMemory::setHeader(const uint8_t* textHeader, const uint8_t* mainHeader) {
  if (textHeader) std::memcpy(textHeader_, textHeader, kTextHeaderSize);
  if (mainHeader) std::memcpy(mainHeader_, mainHeader, kMainHeaderSize);
  return SDK_OK;
}

int TavoFileInMemory::getMetadataResource(ManagedPtr<Resource>&, uint32_t&, uint32_t&) {
  return SDK_NOT_SUPPORTED;
}

// ---- Fragments and skeletons ------------------------------------------------

int TavoFileInMemory::initializeContentLookup() {
  // There is nothing to build, since the lookups scan the tables directly.
  return SDK_OK;
}

// Finds the last fragment that begins at or before position. With fragments at 0, 100 and 250,
// position 120 moves on to the one at 100 and stops there because 250 is greater.
int TavoFileInMemory::getFragmentMetaData(FragmentMetaData& out, uint32_t position) {
  if (fragmentCount_ == 0) return SDK_NO_SUCH_FRAGMENT;
  // Starting at the first fragment means a position before it still answers that fragment. A
  // position beyond the last start answers the last one, as lengths are not checked.
  uint32_t i = 0;
  while (i + 1 < fragmentCount_ && fragments_[i + 1].position <= position) ++i;
  out = fragments_[i];
  return SDK_OK;
}

int TavoFileInMemory::getFragmentMetaData(FragmentMetaData&, UTF8EncodedString, uint32_t&) {
  return SDK_NOT_SUPPORTED;
}

// The neighbour is the next one in order of addition, not the next id. Only current.id is used to
// find the place. An unknown id and the last fragment give the same code, so a caller cannot tell
// them apart.
int TavoFileInMemory::getNextFragmentMetaData(FragmentMetaData& out,
                                              const FragmentMetaData& current) {
  for (uint32_t i = 0; i < fragmentCount_; ++i) {
    if (fragments_[i].id != current.id) continue;
    if (i + 1 >= fragmentCount_) return SDK_NO_SUCH_FRAGMENT;
    // current is not read after this assignment, so a caller may pass the same object for both
    // arguments to step through the book.
    out = fragments_[i + 1];
    return SDK_OK;
  }
  return SDK_NO_SUCH_FRAGMENT;
}

int TavoFileInMemory::getPreviousFragmentMetaData(FragmentMetaData& out,
                                                  const FragmentMetaData& current) {
  for (uint32_t i = 0; i < fragmentCount_; ++i) {
    if (fragments_[i].id != current.id) continue;
    // The first fragment has no predecessor, and i - 1 would wrap around on an unsigned index.
    if (i == 0) return SDK_NO_SUCH_FRAGMENT;
    out = fragments_[i - 1];
    return SDK_OK;
  }
  return SDK_NO_SUCH_FRAGMENT;
}

int TavoFileInMemory::getSkeletonMetaData(SkeletonMetaData& out, uint32_t skeletonId) {
  for (uint32_t i = 0; i < skeletonCount_; ++i) {
    if (skeletons_[i].id != skeletonId) continue;
    out = skeletons_[i];
    return SDK_OK;
  }
  return SDK_SKELETON_NOT_ADDED;
}

// Only skeleton.id is used, so the text comes from the table slot and not from the record's place
// among the skeletons.
int TavoFileInMemory::getSkeletonContent(UTF8EncodedString& text,
                                         const SkeletonMetaData& skeleton) {
  if (skeleton.id >= kTableSize) return kRefused;
  return copyText(text, skeletonTexts_[skeleton.id]);
}

int TavoFileInMemory::getFragmentContent(UTF8EncodedString& text,
                                         const FragmentMetaData& fragment) {
  if (fragment.id >= kTableSize) return kRefused;
  return copyText(text, fragmentTexts_[fragment.id]);
}

// ---- Resources --------------------------------------------------------------

int TavoFileInMemory::getResource(const unsigned char*& data, uint32_t& length,
                                  UTF8EncodedString& uri, uint32_t index) {
  // On success data receives a fresh copy that the caller owns and must release with f_free. The
  // outputs are written only at the end, so the failure returns leave them untouched.
  if (index >= resourceCount_ || resources_[index] == nullptr) return SDK_RESOURCE_NOT_FOUND;
  const Resource& resource = *resources_[index];
  String embed;
  if (URIGenerator::generateEmbedURI(embed, index) != 0) return SDK_NO_MEMORY;
  embed.select_all();
  const uint32_t n = resource.getContentLength();
  // An empty resource still gets a one-byte buffer. That keeps data non-null on success and lets a
  // null here mean only that memory ran out.
  unsigned char* copy = static_cast<unsigned char*>(f_alloc(n ? n : 1));
  if (!copy) return SDK_NO_MEMORY;
  if (n) std::memcpy(copy, resource.getContent(), n);
  UTF8EncodedString resolved(embed);
  if (!resolved.is_ok()) {
    // The buffer has not been handed to the caller yet, so leaving without this would leak it.
    f_free(copy);
    return SDK_NO_MEMORY;
  }
  uri = resolved;
  data = copy;
  length = n;
  return SDK_OK;
}

// Searches by the id given to addResource; compare answers true on a match, and the first of
// several equal ids wins. The unnamed string argument is left untouched, and the embed URI made by
// the other overload is discarded.
int TavoFileInMemory::getResource(const unsigned char*& data, uint32_t& length, UTF8EncodedString&,
                                  UTF8EncodedString& uri) {
  for (uint32_t i = 0; i < resourceCount_; ++i) {
    if (!resourceIds_[i].compare(uri)) continue;
    UTF8EncodedString ignored;
    return getResource(data, length, ignored, i);
  }
  return SDK_RESOURCE_NOT_FOUND;
}

// The link text is not examined: each link is reported as a position link.
int TavoFileInMemory::getLinkType(LinkType& type, const UTF8EncodedString&) {
  type = LINK_POSITION;
  return SDK_OK;
}

// ---- EXTH items and the book's record ---------------------------------------

int TavoFileInMemory::getExtraHeaderValueAsResource(unsigned char*& data, uint32_t& length,
                                                    uint32_t type) {
  // The stored block is passed on as it stands; after clear that is a null pointer with length and
  // count 0.
  return TavoBookMetaDataUtils::getExtraHeaderValueAsBinaryResource(data, length, type, exth_,
                                                                    exthLength_, exthCount_);
}

int TavoFileInMemory::getExtraHeaderValueAsString(UTF8EncodedString& value, uint32_t type) {
  // String values need the book's encoding as well, so setBookEncoding must come before the query.
  return TavoBookMetaDataUtils::getExtraHeaderValueAsString(value, type, exth_, exthLength_,
                                                            exthCount_, encoding_);
}

int TavoFileInMemory::getExtraHeaderValueAsUINT32(uint32_t& value, uint32_t type) {
  return TavoBookMetaDataUtils::getExtraHeaderValueAsUINT32(value, type, exth_, exthLength_,
                                                            exthCount_);
}

int TavoFileInMemory::getExtraHeaderStringValueAsList(CombStorage<UTF8EncodedString>& values,
                                                      uint32_t type) {
  return TavoBookMetaDataUtils::getExtraHeaderValuesAsString(values, type, exth_, exthLength_,
                                                             exthCount_, encoding_, false);
}

int TavoFileInMemory::getExtraHeaderUINT32ValueAsList(std::vector<uint32_t>& values,
                                                      uint32_t type) {
  return TavoBookMetaDataUtils::getExtraHeaderValuesAsUINT32(values, type, exth_, exthLength_,
                                                             exthCount_, false);
}

int TavoFileInMemory::getBookMetaData(BookDetails& details) {
  // Combines the EXTH block, both copied headers, the PDB name and the title, so each of them
  // should be set before this is called.
  return TavoBookMetaDataUtils::getBookMetaData(
      details, exth_, exthLength_, exthCount_, BookBytes(textHeader_, kTextHeaderSize),
      BookBytes(mainHeader_, kMainHeaderSize), pdbName_, title_, encoding_);
}

int TavoFileInMemory::getCoverImageMetaData(CoverImageMetaData& cover) {
  return TavoBookMetaDataUtils::getCoverImageMetaData(cover, exth_, exthLength_, exthCount_);
}

// ---- Not offered by the in-memory book ---------------------------------------

int TavoFileInMemory::getUserLocationForPosition(uint32_t&, uint32_t) {
  // From here to the end the methods give fixed answers, SDK_NOT_SUPPORTED or false. They read no
  // argument and write no output, so a caller must check the code before using a result.
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getPositionForUserLocation(uint32_t&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getGuideItemMetaData(GuideItemMetaData&, const UTF8EncodedString&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getAllGuideItemMetaData(CombStorage<GuideItemMetaData>&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getWordIterator(ManagedPtr<IWordIterator>&, uint32_t, bool) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getWordIteratorByType(ManagedPtr<IWordIterator>&, uint32_t,
                                            WordIteratorType) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getTavo8WordIterator(ManagedPtr<Tavo8WordIterator>&, uint32_t, bool) {
  return SDK_NOT_SUPPORTED;
}
// Answering false lets a caller that asks first skip the entry queries, which would refuse.
bool TavoFileInMemory::isTableOfContentsPresent() {
  return false;
}
bool TavoFileInMemory::isSecondaryTableOfContentsPresent() {
  return false;
}
int TavoFileInMemory::getTableOfContentsEntryData(TableOfContentsEntryData&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getTableOfContentsEntryData(TableOfContentsEntryData&, IndexState&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getImageResourcesByTagName(CombStorage<UTF8EncodedString>&,
                                                 UTF8EncodedString&, IndexState) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getStringsByTagName(CombStorage<UTF8EncodedString>&, UTF8EncodedString&,
                                          IndexState) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getStringMetadataList(CombStorage<UTF8EncodedString>&,
                                            CombStorage<UTF8EncodedString>&, IndexState) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getImageMetadataList(CombStorage<UTF8EncodedString>&,
                                           CombStorage<UTF8EncodedString>&, IndexState) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getTableOfContentsEntryDataByIndex(TableOfContentsEntryData&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getSecondaryTOCStartIndex(uint32_t&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getSecondaryTableOfContentsCount(uint32_t&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getFirstChildNodeIndex(uint32_t&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getSecondaryTOCLabel(UTF8EncodedString&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getSecondaryTOCClass(UTF8EncodedString&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
// Metadata by name is refused here; metadata by EXTH type number is available through the
// getExtraHeader methods.
int TavoFileInMemory::getMetadataValueAsString(UTF8EncodedString&, UTF8EncodedString&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getMetadataValueAsUINT32(uint32_t&, UTF8EncodedString&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getMetadataStringValueAsList(CombStorage<UTF8EncodedString>&,
                                                   UTF8EncodedString&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getMetadataUINT32ValueAsList(std::vector<uint32_t>&, UTF8EncodedString&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::getSpineMetadataValue(uint32_t, UTF8EncodedString&, UTF8EncodedString&) {
  return SDK_NOT_SUPPORTED;
}
// Matches the container methods below, which all refuse.
bool TavoFileInMemory::isResourceContainersPresent() {
  return false;
}
int TavoFileInMemory::fetchResourceContainersInfo(std::vector<ManagedPtr<IResourceContainer>>&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::fetchContainerResourceList(uint32_t, std::vector<std::string>&) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::fetchResourceFromContainer(const unsigned char*&, uint32_t&,
                                                 UTF8EncodedString&, UTF8EncodedString&, uint32_t) {
  return SDK_NOT_SUPPORTED;
}
int TavoFileInMemory::linkResourceContainer(const unsigned char*, ManagedPtr<IResourceContainer>&) {
  return SDK_NOT_SUPPORTED;
}

}  // namespace Tavo8SDK
