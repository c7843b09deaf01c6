/*
 * Builds page indexes by turning the pages of a viewer from position 0 and noting where each page
 * begins. The whole book can be indexed in one call, or in steps of up to ten pages that share a
 * viewer kept between calls. The caller owns the index, while the indexer keeps a bare pointer to
 * it during a progressive run, so the index must stay alive until it is complete or a new run
 * begins.
 */
#include "VLX/ReaderInternal/DocumentIndexer.h"

#include "VLX/Reader/IDocumentInfo.h"
#include "VLX/ReaderInternal/DocumentIndex.h"
#include "VLX/ReaderInternal/PositionUtils.h"

namespace VLX {
namespace ReaderInternal {

namespace {

void append(PositionList& list, const Reader::Position& position) {
  const unsigned long count = list.getCount();
  list.setCount(count + 1);
  list.getItem(count) = position;
}

}  // namespace

std::unique_ptr<Reader::IDocumentViewer> DocumentIndexer::openViewer(
    const Reader::IRenderingSettings& settings) const {
  std::unique_ptr<Reader::IDocumentViewer> viewer(document_.createViewer(settings, nullptr, true));
  if (!viewer || !viewer->gotoPageStartingWith(PositionUtils::createPosition(0))) return nullptr;
  return viewer;
}

Reader::IDocumentIndex* DocumentIndexer::createIndex(
    const Reader::IRenderingSettings& settings, const Reader::IDocumentIndexerListener* listener) {
  std::unique_ptr<Reader::IDocumentViewer> viewer = openViewer(settings);
  if (!viewer) return nullptr;
  const Reader::Position maxPosition = document_.getDocumentInfo().getMaxPositionId();
  auto starts = std::make_unique<PositionList>();
  Reader::IndexerProgressEvent event;
  do {
    const Reader::IDocumentPage* page = viewer->getCurrentPage();
    if (!page) break;
    // The list takes the page's top position, while the listener is told its first position.
    append(*starts, page->getTopPositionId());
    if (listener) {
      event.position = page->getFirstPositionId();
      event.maxPosition = maxPosition;
      event.pageCount = static_cast<int>(starts->getCount());
      listener->onIndexerEvent(event);
    }
  } while (viewer->nextPage());
  return new DocumentIndex(settings, starts.release(), maxPosition, true, true, false);
}

Reader::IDocumentIndex* DocumentIndexer::createProgressiveIndex(
    const Reader::IRenderingSettings& settings) {
  // Starting a new run replaces the viewer, so an earlier unfinished index can no longer be
  // updated.
  viewer_ = openViewer(settings);
  if (!viewer_) {
    progressive_ = nullptr;
    return nullptr;
  }
  progressive_ =
      new DocumentIndex(settings, new PositionList(), Reader::Position(), false, true, false);
  return progressive_;
}

bool DocumentIndexer::updateProgressiveIndex(Reader::IDocumentIndex& index) {
  // Only the index of the current run is accepted. The pointer is cleared on completion, so a
  // later call with the finished index returns false.
  if (!progressive_ || &index != static_cast<Reader::IDocumentIndex*>(progressive_)) return false;
  if (index.isCompleteIndex()) return true;
  if (!viewer_) return false;
  auto starts = std::make_unique<PositionList>();
  // These values assume that the book ends in this step; only a successful turn after the tenth
  // page changes them. A book of 23 pages takes steps of 10, 10 and 3, and one of 20 pages is
  // complete after the second.
  Reader::Position last = document_.getDocumentInfo().getMaxPositionId();
  bool complete = true;
  for (int n = 0; n < kPagesPerStep; ++n) {
    const Reader::IDocumentPage* page = viewer_->getCurrentPage();
    if (!page) break;
    append(*starts, page->getTopPositionId());
    if (!viewer_->nextPage()) break;
    if (n + 1 == kPagesPerStep) {
      // The eleventh page starts the next step.
      const Reader::IDocumentPage* next = viewer_->getCurrentPage();
      last = next ? next->getLastPositionId() : last;
      complete = false;
    }
  }
  const DocumentIndex step(index.getSettings(), starts.release(), last, complete, true, false);
  // The step's page starts are copied, so the temporary index can go away afterwards.
  progressive_->appendIndex(step);
  if (index.isCompleteIndex()) {
    viewer_.reset();
    progressive_ = nullptr;
  }
  return true;
}

}  // namespace ReaderInternal
}  // namespace VLX
