/*
 * Builds paginators that work through a book one skeleton at a time, and answers whether the book
 * has big cover art. createPaginator converts the reader settings, has the factory make a viewer
 * and gives that viewer a fragment loader over the book's content. A successful paginateSkeleton
 * leaves its fragments in that loader, from which getNextPosition then reads where to go on.
 */
#include "VLX/ReaderInternal/IndexingSeamWebCore.h"

#include "VLX/ReaderInternal/DocumentViewerWebCore.h"
#include "VLX/ReaderInternal/FragmentLoader.h"

namespace VLX {
namespace ReaderInternal {

namespace {

class SeamPaginator : public IWebCorePaginator {
 public:
  explicit SeamPaginator(std::unique_ptr<IPageViewerWebCore> viewer) : viewer_(std::move(viewer)) {}

  long long getNextPosition() override {
    IFragmentLoader* loader = viewer_->getFragmentLoader();
    if (!loader) return -1;
    // Before the first successful pagination there is no loaded fragment to continue from, so the
    // start is position 0.
    if (!loaded_) return 0;
    return loader->getNextPosition();
  }

  bool paginateSkeleton(long long start, std::vector<long long>& pageStarts,
                        long long& lastPosition) override {
    // Filled locally so that a failure leaves the caller's list untouched; on success, {0, 40}
    // with new starts {90} becomes {0, 40, 90}.
    std::vector<long long> starts;
    long long end = 0;
    if (!viewer_->paginateSkeleton(start, starts, end)) return false;
    loaded_ = true;
    pageStarts.insert(pageStarts.end(), starts.begin(), starts.end());
    IFragmentLoader* loader = viewer_->getFragmentLoader();
    lastPosition = loader ? loader->getLastLoadedPosition() : end;
    return true;
  }

 private:
  std::unique_ptr<IPageViewerWebCore> viewer_;
  bool loaded_ = false;
};

}  // namespace

IndexingSeamWebCore::IndexingSeamWebCore(const BrevelDocument& document,
                                         Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> bookManager,
                                         IPageViewerFactoryWebCore& factory)
    : document(document), bookManager(bookManager), factory(factory) {
  selector.setBookmanager(bookManager);
}

std::unique_ptr<IWebCorePaginator> IndexingSeamWebCore::createPaginator(
    const Reader::IRenderingSettings& settings) {
  if (bookManager == nullptr) return nullptr;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  if (bookManager->getContentProvider(content) != 0 || content == nullptr) return nullptr;
  const Reader::IDocumentInfo& info = document.getDocumentInfo();
  WebCoreRenderingSettings webCore;
  if (!DocumentViewerWebCore::convertToWebCoreSettings(settings, webCore, info)) return nullptr;
  std::unique_ptr<IPageViewerWebCore> viewer =
      factory.createViewer(webCore, info.isFixedLayout(), info.getBaseLanguage());
  if (!viewer) return nullptr;
  // The selector is shared by reference with every loader made here, so this object must outlive
  // its paginators.
  selector.setPreferContainer(settings.isHDContentPreferred());
  viewer->setFragmentLoader(new FragmentLoader(viewer->createDOMUpdater(), content, selector));
  return std::make_unique<SeamPaginator>(std::move(viewer));
}

bool IndexingSeamWebCore::hasBigCoverArt() {
  Tavo8SDK::ManagedPtr<Tavo8SDK::IMetadataProvider> metadata;
  // A result of 0 means success, yet the pointer is still checked before use.
  return bookManager != nullptr && bookManager->getMetadataProvider(metadata) == 0 &&
         metadata != nullptr && metadata->hasBigCoverArt();
}

}  // namespace ReaderInternal
}  // namespace VLX
