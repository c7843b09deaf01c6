/*
 * Serves one opened book: resources, images, word iterators, navigation, viewers and indexers all
 * draw on the book manager that create obtains and the constructor shares with the resource
 * selector. One viewer factory serves every document and must be set before a viewer or a
 * reflowable indexer is asked for. Attaching a resource container tells the registered listeners
 * that resources changed. Const methods cache the start-reading position and edit the listener
 * list, which is why both are mutable.
 */
#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"

#include <algorithm>
#include <new>

#include "VLX/GraphicsInternal/ImageBuffer.h"
#include "VLX/ReaderInternal/DocumentViewerWebCore.h"
#include "VLX/ReaderInternal/IndexingSeamWebCore.h"
#include "VLX/ReaderInternal/NavigationControlTavo8.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/WordIteratorTavo8.h"
#include "VLX/ReaderTavo8/DocumentIndexerWebCore.h"
#include "VLX/ReaderTavo8/DocumentIndexerWebCoreFixedLayout.h"
#include "ZTM/FoundationInternal/Instrumentation/Logging.h"
#include "tavo8sdk/ErrorCodes.h"

namespace VLX {
namespace ReaderInternal {

using Tavo8SDK::IContentProvider;
using Tavo8SDK::IFragment;
using Tavo8SDK::IGuideItem;
using Tavo8SDK::IMetadataProvider;
using Tavo8SDK::ManagedPtr;
using ZTM::FoundationInternal::Instrumentation::g_globalLogger;

namespace {

// A fragment's position plus the offset of the target inside it.
Reader::Position targetOf(IFragment& fragment) {
  // The cast makes the sum 64-bit: a fragment at 1000 with offset 24 gives 1024.
  return PositionUtils::createPosition(static_cast<long long>(fragment.getPosition()) +
                                       fragment.getOffset());
}

// Zero counts as "nothing found", just like the invalid id, so that the search for a start
// position goes on to its next source. The invalid id is compared first, before the data is read.
bool invalidOrZero(const Reader::Position& position) {
  return position == Reader::kInvalidPositionId || position.getData().getInt64() == 0;
}

// Shared by all documents and null until setViewerFactory is called.
IPageViewerFactoryWebCore* g_viewerFactory = nullptr;

}  // namespace

BrevelDocumentWebCore* BrevelDocumentWebCore::create(DocumentInfoTavo8* info, const char* path,
                                                     Reader::EDocumentErrorType& error) {
  // On each failure path the information is left undeleted, because the caller still owns it and
  // deletes it when it gets null.
  if (!info) {
    g_globalLogger.log(2, "BrevelDocumentWebCore::create DocumentInfo is NULL");
    error = Reader::kDocumentErrorCannotCreate;
    return nullptr;
  }
  ManagedPtr<Tavo8SDK::IBookManager> manager;
  const int code = path ? Tavo8SDK::BookManagerFactory::getBookManager(manager, path)
                        : static_cast<int>(Tavo8SDK::SDK_NULL_ARGUMENT);
  // Success needs both a zero code and a manager, so EC=0 in the log means that the SDK reported
  // success but gave no manager.
  if (code != 0 || manager == nullptr) {
    g_globalLogger.log(2, "BrevelDocumentWebCore::create getBookManager Failed - EC=%d", code);
    error = Reader::kDocumentErrorCannotCreate;
    return nullptr;
  }
  error = Reader::kDocumentErrorNone;
  auto* document = new (std::nothrow) BrevelDocumentWebCore(info, path, manager);
  if (!document) {
    g_globalLogger.log(2, "BrevelDocumentWebCore::create  new BrevelDocumentWebCore Failed");
    error = Reader::kDocumentErrorCannotCreate;
  }
  return document;
}

BrevelDocumentWebCore::BrevelDocumentWebCore(DocumentInfoTavo8* info, const char* path,
                                             ManagedPtr<Tavo8SDK::IBookManager> manager)
    : BrevelDocument(info, path), bookManager(manager) {
  resourceSelector.setBookmanager(manager);
}

BrevelDocumentWebCore::~BrevelDocumentWebCore() = default;

ZTM::Foundation::IBuffer* BrevelDocumentWebCore::createResource(const char* name) const {
  ManagedPtr<IContentProvider> content;
  const int code = bookManager->getContentProvider(content);
  // A content provider is requested afresh on each call and released when the call ends.
  if (code != 0 || content == nullptr) {
    g_globalLogger.log(2, "BrevelDocumentWebCore::createResource  getContentProvider failed EC=%d",
                       code);
    return nullptr;
  }
  return resourceSelector.getTargetedResource(name, content);
}

Graphics::IImageBuffer* BrevelDocumentWebCore::createImage(const char* name) const {
  ZTM::Foundation::IBuffer* buffer = createResource(name);
  // When the content provider is what failed, the log holds two messages, one from createResource
  // and this one.
  if (!buffer) {
    g_globalLogger.log(2, "BrevelDocumentWebCore::createImage  createResource failed");
    return nullptr;
  }
  return GraphicsInternal::ImageBuffer::createImageBuffer(buffer, this);
}

Reader::IWordIterator* BrevelDocumentWebCore::createWordIterator(
    const Reader::Position& position) const {
  const long long max = getDocumentInfo().getMaxPositionId().getData().getInt64();
  // The range is handed on as 32-bit values, so a last position that does not fit gives null
  // instead of being cut short. The unsigned shift catches negatives too: 4294967296 leaves 1, and
  // the -1 of an empty book leaves a nonzero value as well.
  if ((static_cast<unsigned long long>(max) >> 32) != 0) return nullptr;
  ManagedPtr<IContentProvider> content;
  if (bookManager->getContentProvider(content) != 0 || content == nullptr) return nullptr;
  ManagedPtr<Tavo8SDK::IWordIterator> words;
  if (content->getWordIterator(words, 0, true) != 0 || words == nullptr) return nullptr;
  uint32_t start = 0;
  // The invalid position means "from the beginning" and keeps start at 0; another position must
  // pass the same 32-bit test.
  if (position != Reader::kInvalidPositionId) {
    const long long id = position.getData().getInt64();
    if ((static_cast<unsigned long long>(id) >> 32) != 0) return nullptr;
    start = static_cast<uint32_t>(id);
  }
  const uint32_t end = static_cast<uint32_t>(max);
  // A start equal to the end is still accepted; with a last position of 999, a start of 999 works
  // and 1000 gives null.
  if (end < start) return nullptr;
  return WordIteratorTavo8::create(getPath().getData(), words, start, end);
}

Reader::INavigationControl* BrevelDocumentWebCore::createNavigationControl() const {
  return NavigationControlTavo8::create(bookManager);
}

Reader::Position BrevelDocumentWebCore::getStartReadingPositionId() const {
  // Only the invalid id triggers the computation. A result of 0 is kept, while a failed search
  // that leaves the id invalid is repeated on the next call.
  if (startReadingPosition == Reader::kInvalidPositionId) computeStartReadingPosition();
  return startReadingPosition;
}

// Tries three sources in turn, each later one only if the position is still invalid or 0. With a
// stored location of 0 and a "text" guide item whose fragment is at 500 with offset 20, the result
// is 520 and fragment 0 is not read. Without a content provider nothing is stored at all.
void BrevelDocumentWebCore::computeStartReadingPosition() const {
  ManagedPtr<IContentProvider> content;
  if (bookManager->getContentProvider(content) != 0 || content == nullptr) return;
  ManagedPtr<IMetadataProvider> metadata;
  const bool haveMetadata = bookManager->getMetadataProvider(metadata) == 0 && metadata != nullptr;
  if (haveMetadata) {
    ManagedPtr<Tavo8SDK::IBookMetadata> book;
    if (metadata->getBookMetadata(book) == 0 && book != nullptr)
      startReadingPosition = PositionUtils::createPosition(book->getStartReadingLocation());
  }
  if (invalidOrZero(startReadingPosition) && haveMetadata) {
    ManagedPtr<IGuideItem> text;
    ManagedPtr<IFragment> fragment;
    // The order matters: the item must exist before its resource id is read, and the link must be
    // a position link before it is resolved to a fragment.
    if (metadata->getGuideItem(text, "text") == 0 && text != nullptr &&
        content->getLinkType(text->getResourceId()) == IContentProvider::LINK_TYPE_POSITION &&
        content->getFragmentForLink(fragment, text->getResourceId()) == 0 && fragment != nullptr)
      startReadingPosition = targetOf(*fragment);
  }
  // Also the path taken when there is no metadata. If this fails too, the earlier value, invalid
  // or 0, stays.
  if (invalidOrZero(startReadingPosition)) {
    ManagedPtr<IFragment> fragment;
    if (content->getFragment(fragment, 0) == 0 && fragment != nullptr)
      startReadingPosition = targetOf(*fragment);
  }
}

bool BrevelDocumentWebCore::attachResourceContainer(const char* path) {
  if (!path) return false;
  ManagedPtr<Tavo8SDK::IResourceContainer> container;
  if (bookManager->attachResourceContainer(reinterpret_cast<const unsigned char*>(path),
                                           container) != 0)
    return false;
  // Listeners are told only after the SDK accepted the container, and all of them have been called
  // by the time this returns true.
  notifyBrevelDocumentChangedListeners();
  return true;
}

// A new factory affects later requests only; viewers already made were given a reference to the
// earlier one. Null makes createViewer return null again.
void BrevelDocumentWebCore::setViewerFactory(IPageViewerFactoryWebCore* factory) {
  g_viewerFactory = factory;
}

IPageViewerFactoryWebCore* BrevelDocumentWebCore::getViewerFactory() {
  return g_viewerFactory;
}

Reader::IDocumentViewer* BrevelDocumentWebCore::createViewer(
    const Reader::IRenderingSettings& settings, Reader::IJavascriptCallbacks*,
    bool openAtFirstPage) const {
  if (!g_viewerFactory) return nullptr;
  // The viewer registers itself as a listener: the only change it makes.
  auto& self = const_cast<BrevelDocumentWebCore&>(*this);
  return DocumentViewerWebCore::create(self, settings, bookManager, openAtFirstPage,
                                       *g_viewerFactory);
}

Reader::IDocumentViewer* BrevelDocumentWebCore::createViewer(Reader::IDocumentIndex* index,
                                                             Reader::IJavascriptCallbacks*,
                                                             bool openAtFirstPage) const {
  if (!g_viewerFactory) {
    // The caller gave the index away with the call, so it has to be deleted here, where no viewer
    // can take it over.
    delete index;
    return nullptr;
  }
  auto& self = const_cast<BrevelDocumentWebCore&>(*this);
  DocumentViewerWebCore* viewer =
      DocumentViewerWebCore::create(self, index, bookManager, openAtFirstPage, *g_viewerFactory);
  // The index form registers the viewer once more; deregistering removes
  // every entry.
  if (viewer) registerBrevelDocumentChangedListener(viewer);
  return viewer;
}

Reader::IDocumentIndexer* BrevelDocumentWebCore::createIndexer() const {
  // Checked before the factory, because the fixed-layout indexer does not use it and so works
  // without one.
  if (getDocumentInfo().isFixedLayout())
    return new (std::nothrow) DocumentIndexerWebCoreFixedLayout(*this, bookManager);
  if (!g_viewerFactory) return nullptr;
  return new (std::nothrow) DocumentIndexerWebCore(
      *this, std::make_unique<IndexingSeamWebCore>(*this, bookManager, *g_viewerFactory));
}

void BrevelDocumentWebCore::registerBrevelDocumentChangedListener(
    IBrevelDocumentChangedListener* listener) const {
  changeListeners.push_back(listener);
}

void BrevelDocumentWebCore::deregisterBrevelDocumentChangedListener(
    IBrevelDocumentChangedListener* listener) const {
  // Removing a from the list a, b, a leaves b; a listener that is not in the list changes nothing.
  changeListeners.erase(std::remove(changeListeners.begin(), changeListeners.end(), listener),
                        changeListeners.end());
}

// A listener that stands in the list twice is told twice. Because of the copy, one removed during
// the walk is still called when its turn comes, so it must stay alive until the walk ends, and one
// added during the walk is not called.
void BrevelDocumentWebCore::notifyBrevelDocumentChangedListeners() {
  // A listener may deregister while it is told: walk a copy.
  const std::vector<IBrevelDocumentChangedListener*> listeners = changeListeners;
  for (IBrevelDocumentChangedListener* listener : listeners) listener->notifyResourcesChanged();
}

}  // namespace ReaderInternal
}  // namespace VLX
