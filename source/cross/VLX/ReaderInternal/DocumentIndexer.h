// The generic indexer: pages through the book with an ordinary viewer of
// the document (version-7 and page-image books), up to 10 pages per
// progressive step.
#pragma once

#include <memory>

#include "VLX/Reader/IBrevelDocument.h"
#include "VLX/Reader/IDocumentIndexer.h"
#include "VLX/Reader/IDocumentViewer.h"

namespace VLX {
namespace ReaderInternal {

class DocumentIndex;

class DocumentIndexer : public virtual Reader::IDocumentIndexer {
 public:
  static constexpr int kPagesPerStep = 10;

  // The document is borrowed and must outlive the indexer.
  explicit DocumentIndexer(const Reader::IBrevelDocument& document) : document_(document) {}

  Reader::IDocumentIndex* createIndex(const Reader::IRenderingSettings& settings,
                                      const Reader::IDocumentIndexerListener* listener) override;
  Reader::IDocumentIndex* createProgressiveIndex(
      const Reader::IRenderingSettings& settings) override;
  bool updateProgressiveIndex(Reader::IDocumentIndex& index) override;

 private:
  // A viewer on the book's first position; null when there is none.
  std::unique_ptr<Reader::IDocumentViewer> openViewer(
      const Reader::IRenderingSettings& settings) const;

  const Reader::IBrevelDocument& document_;
  std::unique_ptr<Reader::IDocumentViewer> viewer_;  // during progressive indexing
  DocumentIndex* progressive_ = nullptr;             // not owned
};

}  // namespace ReaderInternal
}  // namespace VLX
