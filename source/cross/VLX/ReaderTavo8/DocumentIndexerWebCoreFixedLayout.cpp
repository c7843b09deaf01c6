/*
 * Indexes a fixed-layout book by walking its chain of fragments and taking the fragment that opens
 * a skeleton as a page start. round() handles one candidate: determineFragmentPosition() decides
 * whether it is a page and where to go on, then the start is recorded and the current fragment
 * moves. createIndex() repeats rounds until the book ends. The progressive pair keeps current_ and
 * progressive_ between calls, so createProgressiveIndex() must come before any update.
 */
#include "VLX/ReaderTavo8/DocumentIndexerWebCoreFixedLayout.h"

#include <string>
#include <vector>

#include "VLX/GraphicsInternal/PageRenderingHelper.h"
#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/PositionUtils.h"

namespace VLX {
namespace ReaderInternal {

namespace {

using Reader::IDocumentPage;
using Tavo8SDK::IFragment;
using Tavo8SDK::ManagedPtr;

void append(PositionList& list, long long position) {
  const unsigned long count = list.getCount();
  list.setCount(count + 1);
  list.getItem(count) = PositionUtils::createPosition(position);
}

// Walks from `from` past the fragments of its skeleton: `to` becomes the
// first fragment of the next skeleton (true), or the book's last fragment
// when none follows (false).
bool walkPastSkeleton(const ManagedPtr<IFragment>& from, ManagedPtr<IFragment>& to) {
  const unsigned int skeleton = from->getSkeletonId();
  to = from;
  while (true) {
    ManagedPtr<IFragment> following;
    // An error and a null successor both count as the end of the book; `to` then stays on the last
    // fragment reached, so it is not null.
    if (to->getNextFragment(following) != 0 || following.get() == nullptr) return false;
    to = following;
    // With skeleton ids 4, 4, 5 and a start on the first fragment, the walk stops on the third.
    if (to->getSkeletonId() != skeleton) return true;
  }
}

// The position just past the fragment: 100 with a length of 20 gives 120. The cast comes before
// the sum, so the addition is done in 64 bits.
long long endOf(const ManagedPtr<IFragment>& fragment) {
  return static_cast<long long>(fragment->getPosition()) + fragment->getContentLength();
}

}  // namespace

bool DocumentIndexerWebCoreFixedLayout::determineFragmentPosition(
    IFixedLayoutContent& content, const Reader::IDocumentInfo& info,
    const Reader::IRenderingSettings& settings, ManagedPtr<IFragment>& current,
    ManagedPtr<IFragment>& next, bool& endOfBook, bool& hasNext) {
  endOfBook = false;
  // The last skeleton is a page whatever its properties say, even a blank one in single-page
  // display. hasNext stays false here, which tells round() to leave the current fragment where it
  // is.
  if (!walkPastSkeleton(current, next)) {
    endOfBook = true;
    return true;
  }
  hasNext = true;

  unsigned int pageType = IDocumentPage::kPageTypeUnknown;
  ManagedPtr<Tavo8SDK::ISkeleton> skeleton;
  std::vector<std::string> properties;
  if (content.getSkeleton(skeleton, current->getSkeletonId()) == 0 && skeleton.get() &&
      skeleton->getPropertyList(properties) == 0) {
    for (const std::string& property : properties) {
      pageType = GraphicsInternal::PageRenderingHelper::getPageTypeFromMetadata(info, property);
      // The first property with a known page type wins; later ones are not looked at.
      if (pageType != IDocumentPage::kPageTypeUnknown) break;
    }
  }

  const int columns = settings.getColumnCount();
  if (columns == 2 &&
      (pageType & IDocumentPage::kPageTypeFixedLayoutFacingPagesOrDoublePageSpread)) {
    // The page pairs with the following skeleton.
    ManagedPtr<IFragment> pastPair;
    // When the second half of the pair closes the book, `next` becomes that skeleton's last
    // fragment while hasNext is already true.
    if (!walkPastSkeleton(next, pastPair)) endOfBook = true;
    next = pastPair;
    return true;
  }
  // A blank page is not a page of its own in single-page display.
  if (columns == 1 && (pageType & DocumentPage::kPageTypeFixedLayoutBlank)) return false;
  return true;
}

bool DocumentIndexerWebCoreFixedLayout::round(const Reader::IRenderingSettings& settings,
                                              ManagedPtr<IFragment>& current, PositionList& starts,
                                              const Reader::IDocumentIndexerListener* listener) {
  bool endOfBook = false, hasNext = false;
  ManagedPtr<IFragment> next;
  const Reader::IDocumentInfo& info = document_.getDocumentInfo();
  // A blank page in single-page display is neither recorded nor reported, but the code below still
  // moves past it.
  if (determineFragmentPosition(*content_, info, settings, current, next, endOfBook, hasNext)) {
    append(starts, current->getPosition());
    if (listener) {
      Reader::IndexerProgressEvent event;
      // Taken before `current` moves on, so this is the end of the fragment that opens the page.
      event.position = PositionUtils::createPosition(endOf(current));
      event.maxPosition = info.getMaxPositionId();
      event.pageCount = static_cast<int>(starts.getCount());
      listener->onIndexerEvent(event);
    }
  }
  if (endOfBook) {
    // Both flags are set only when a pair closes the book. Moving on to its last fragment makes
    // the callers' end position cover the second half too.
    if (hasNext) current = next;
    return true;
  }
  current = next;
  return false;
}

void DocumentIndexerWebCoreFixedLayout::addCoverStart(const ManagedPtr<IFragment>& first,
                                                      PositionList& starts) {
  // A first fragment at 0 can add that start in its own round, so adding it here as well would
  // list 0 twice.
  if (content_->hasBigCoverArt() && first->getPosition() != 0) append(starts, 0);
}

Reader::IDocumentIndex* DocumentIndexerWebCoreFixedLayout::createIndex(
    const Reader::IRenderingSettings& settings, const Reader::IDocumentIndexerListener* listener) {
  ManagedPtr<IFragment> current;
  if (content_->getFragment(current, 0) != 0 || current.get() == nullptr) return nullptr;
  auto starts = std::make_unique<PositionList>();
  addCoverStart(current, *starts);
  // Each round moves `current` itself; after the last one it stands on the fragment whose end
  // becomes the index's last loaded position.
  while (!round(settings, current, *starts, listener)) {
  }
  return new DocumentIndex(settings, starts.release(),
                           PositionUtils::createPosition(endOf(current)), true, true, true);
}

Reader::IDocumentIndex* DocumentIndexerWebCoreFixedLayout::createProgressiveIndex(
    const Reader::IRenderingSettings& settings) {
  // Cleared before anything can fail, so an unsuccessful start leaves no earlier index open to
  // updates.
  progressive_ = nullptr;
  current_ = nullptr;
  ManagedPtr<IFragment> first;
  if (content_->getFragment(first, 0) != 0 || first.get() == nullptr) return nullptr;
  current_ = first;
  auto starts = std::make_unique<PositionList>();
  addCoverStart(first, *starts);
  progressive_ =
      new DocumentIndex(settings, starts.release(), Reader::Position(), false, true, true);
  return progressive_;
}

bool DocumentIndexerWebCoreFixedLayout::updateProgressiveIndex(Reader::IDocumentIndex& index) {
  if (!progressive_ || &index != static_cast<Reader::IDocumentIndex*>(progressive_)) return false;
  if (current_.get() == nullptr) return false;
  auto starts = std::make_unique<PositionList>();
  bool endOfBook = false;
  // Skipped blank pages use up steps too, so an update can add fewer than 20 starts even in the
  // middle of the book.
  for (int n = 0; n < kStepsPerUpdate && !endOfBook; ++n)
    endOfBook = round(index.getSettings(), current_, *starts, nullptr);
  const DocumentIndex step(index.getSettings(), starts.release(),
                           PositionUtils::createPosition(endOf(current_)), endOfBook, true, true);
  progressive_->appendIndex(step);
  // Once the index is complete the walk's state is dropped, and later updates for it return false.
  if (progressive_->isCompleteIndex()) {
    progressive_ = nullptr;
    current_ = nullptr;
  }
  return true;
}

}  // namespace ReaderInternal
}  // namespace VLX
