// The indexer of reflowable version-8 books: it drives a paginating viewer
// of its own skeleton by skeleton, one skeleton per progressive update.
//
// The viewer lies behind a narrow seam that the version-8 binding fills:
// it converts the settings for the book, creates the viewer library's
// viewer with its fragment loader, and answers the loader's next position
// and the viewer's pagination of one skeleton.
#pragma once

#include <memory>
#include <vector>

#include "VLX/Reader/IBrevelDocument.h"
#include "VLX/Reader/IDocumentIndexer.h"
#include "VLX/ReaderInternal/DocumentIndex.h"

namespace VLX {
namespace ReaderInternal {

// A viewer with its fragment loader, as made for one set of settings.
class IWebCorePaginator {
 public:
  virtual ~IWebCorePaginator() = default;
  // The position of the next fragment to load: 0 before the first load,
  // negative when the last loaded fragment has no successor.
  virtual long long getNextPosition() = 0;
  // Lays out the skeleton of the fragment at `start`: appends every page
  // start and sets the last loaded position; false, outputs untouched,
  // when the load fails.
  virtual bool paginateSkeleton(long long start, std::vector<long long>& pageStarts,
                                long long& lastPosition) = 0;
};

class IWebCoreIndexingSeam {
 public:
  virtual ~IWebCoreIndexingSeam() = default;
  // Null when the settings cannot be converted, the book has no content
  // provider or the viewer cannot be made.
  virtual std::unique_ptr<IWebCorePaginator> createPaginator(
      const Reader::IRenderingSettings& settings) = 0;
  // The book's metadata names a loadable big cover image.
  virtual bool hasBigCoverArt() = 0;
};

class DocumentIndexerWebCore : public virtual Reader::IDocumentIndexer {
 public:
  // The document is borrowed; the seam is the indexer's.
  DocumentIndexerWebCore(const Reader::IBrevelDocument& document,
                         std::unique_ptr<IWebCoreIndexingSeam> seam)
      : document_(document), seam_(std::move(seam)) {}

  Reader::IDocumentIndex* createIndex(const Reader::IRenderingSettings& settings,
                                      const Reader::IDocumentIndexerListener* listener) override;
  Reader::IDocumentIndex* createProgressiveIndex(
      const Reader::IRenderingSettings& settings) override;
  bool updateProgressiveIndex(Reader::IDocumentIndex& index) override;

 private:
  // The cover page's start when the book has a big cover.
  std::unique_ptr<PositionList> firstStarts();

  const Reader::IBrevelDocument& document_;
  std::unique_ptr<IWebCoreIndexingSeam> seam_;
  std::unique_ptr<IWebCorePaginator> paginator_;  // during progressive indexing
  DocumentIndex* progressive_ = nullptr;          // not owned
};

}  // namespace ReaderInternal
}  // namespace VLX
