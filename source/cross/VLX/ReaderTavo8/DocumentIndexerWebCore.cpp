/*
 * Builds the page index of a reflowable book by having a paginator lay out one skeleton after
 * another and collecting the page starts. createIndex() runs this to the end with a paginator of
 * its own; the progressive pair keeps paginator_ and progressive_ between calls, so
 * createProgressiveIndex() must come first and its index must be passed back. In both ways a
 * failed load completes the index just as the end of the book does.
 */
#include "VLX/ReaderTavo8/DocumentIndexerWebCore.h"

#include "VLX/ReaderInternal/PositionUtils.h"

namespace VLX {
namespace ReaderInternal {

namespace {

// Grows the list by one and fills the new slot: with 3 entries the count becomes 4 and item 3 is
// written.
void append(PositionList& list, long long position) {
  const unsigned long count = list.getCount();
  list.setCount(count + 1);
  list.getItem(count) = PositionUtils::createPosition(position);
}

}  // namespace

std::unique_ptr<PositionList> DocumentIndexerWebCore::firstStarts() {
  auto starts = std::make_unique<PositionList>();
  if (seam_->hasBigCoverArt()) append(*starts, 0);
  return starts;
}

Reader::IDocumentIndex* DocumentIndexerWebCore::createIndex(
    const Reader::IRenderingSettings& settings, const Reader::IDocumentIndexerListener* listener) {
  std::unique_ptr<IWebCorePaginator> paginator = seam_->createPaginator(settings);
  if (!paginator) return nullptr;
  std::unique_ptr<PositionList> starts = firstStarts();
  const Reader::Position maxPosition = document_.getDocumentInfo().getMaxPositionId();
  // Before any skeleton is paginated the last loaded position stays
  // invalid.
  Reader::Position lastLoaded;
  Reader::IndexerProgressEvent event;
  while (true) {
    const long long next = paginator->getNextPosition();
    std::vector<long long> pages;
    long long last = 0;
    if (next < 0 || !paginator->paginateSkeleton(next, pages, last)) break;
    for (long long start : pages) append(*starts, start);
    lastLoaded = PositionUtils::createPosition(last);
    if (listener) {
      event.position = lastLoaded;
      event.maxPosition = maxPosition;
      // The count includes the cover's start: with a big cover, a first skeleton of 5 pages
      // reports 6.
      event.pageCount = static_cast<int>(starts->getCount());
      listener->onIndexerEvent(event);
    }
  }
  return new DocumentIndex(settings, starts.release(), lastLoaded, true, true, false);
}

Reader::IDocumentIndex* DocumentIndexerWebCore::createProgressiveIndex(
    const Reader::IRenderingSettings& settings) {
  paginator_ = seam_->createPaginator(settings);
  if (!paginator_) {
    progressive_ = nullptr;
    return nullptr;
  }
  // The index begins incomplete, holding at most the cover's start. The pointer is kept to
  // recognise and extend the index in later updates.
  progressive_ =
      new DocumentIndex(settings, firstStarts().release(), Reader::Position(), false, true, false);
  return progressive_;
}

bool DocumentIndexerWebCore::updateProgressiveIndex(Reader::IDocumentIndex& index) {
  // Compares identity, not content. The final step clears progressive_, so a further call for the
  // finished index returns false here.
  if (!progressive_ || &index != static_cast<Reader::IDocumentIndex*>(progressive_)) return false;
  if (index.isCompleteIndex()) return true;
  if (!paginator_) return false;
  const long long next = paginator_->getNextPosition();
  std::vector<long long> pages;
  long long last = 0;
  if (next >= 0 && paginator_->paginateSkeleton(next, pages, last)) {
    auto starts = std::make_unique<PositionList>();
    for (long long start : pages) append(*starts, start);
    const DocumentIndex step(index.getSettings(), starts.release(),
                             PositionUtils::createPosition(last), false, true, false);
    progressive_->appendIndex(step);
    return true;
  }
  // Nothing more can be loaded: an empty step carries the complete flag and repeats the index's
  // own last loaded position.
  const DocumentIndex step(index.getSettings(), new PositionList(), index.getLastLoadedPosition(),
                           true, true, false);
  progressive_->appendIndex(step);
  paginator_.reset();
  progressive_ = nullptr;
  return true;
}

}  // namespace ReaderInternal
}  // namespace VLX
