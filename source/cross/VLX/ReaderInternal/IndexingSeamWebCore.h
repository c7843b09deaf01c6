// What the reflowable version-8 indexer lays its pages out with: a viewer
// of the viewer library (from the installed factory) over a fragment
// loader of the book, under the settings converted for the book.
//
// Ownership: the document and the factory are borrowed and outlive the
// seam. Thread safety: the caller's thread.
#pragma once

#include "VLX/ReaderInternal/BrevelDocument.h"
#include "VLX/ReaderInternal/IPageViewerWebCore.h"
#include "VLX/ReaderInternal/TargetedResourceSelector.h"
#include "VLX/ReaderTavo8/DocumentIndexerWebCore.h"
#include "tavo8sdk/BookManager.h"

namespace VLX {
namespace ReaderInternal {

class IndexingSeamWebCore : public IWebCoreIndexingSeam {
 public:
  IndexingSeamWebCore(const BrevelDocument& document,
                      Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> bookManager,
                      IPageViewerFactoryWebCore& factory);

  std::unique_ptr<IWebCorePaginator> createPaginator(
      const Reader::IRenderingSettings& settings) override;
  bool hasBigCoverArt() override;

 private:
  const BrevelDocument& document;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> bookManager;
  IPageViewerFactoryWebCore& factory;
  TargetedResourceSelector selector;
};

}  // namespace ReaderInternal
}  // namespace VLX
