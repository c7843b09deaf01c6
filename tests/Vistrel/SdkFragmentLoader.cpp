/*
 * Splices a run of neighbouring book fragments into a reader view's document and keeps track of
 * what was inserted. A load either rebuilds the document around the fragment's skeleton, joins the
 * fragment to one end of the run, or starts the run over inside the same skeleton. Markup goes in
 * through the updater, which hands back a range that can later take it out. Position queries,
 * growing and trimming all work from the two ends of run_, whose pieces must stay in book order
 * and belong to skeleton_. The reported change is separate from the return value: a refused
 * insertion returns false and may still report a change.
 */
#include "SdkFragmentLoader.h"

#include <new>
#include <string_view>
#include <vector>

#include "VLX/ReaderTavo8/ContentResource.h"
#include "Vistrel/WebCoreDOMUpdater.h"
#include "tavo8sdk/BookManager.h"

namespace vistrel_test {

using Tavo8SDK::IFragment;
using Tavo8SDK::ManagedPtr;
using VLX::ReaderInternal::IDOMUpdater;
using VLX::ReaderInternal::kDomFragmentsChanged;
using VLX::ReaderInternal::kDomNoChange;
using VLX::ReaderInternal::kDomSkeletonReplaced;

namespace {

// What goes in for a fragment of nothing but white space, which the engine
// would otherwise drop and so lose the fragment's place.
constexpr std::string_view kBlankFragment =
    "<span rel='tavo8-all-white-space-range-placeholder' "
    "style='visibility:hidden !important'/>";

// Null or empty text counts as white space too, so such a fragment also gets the placeholder.
bool onlyWhiteSpace(const char* text, uint32_t length) {
  for (uint32_t i = 0; text && i < length; ++i) {
    const char c = text[i];
    if (c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != ' ') return false;
  }
  return true;
}

int64_t startOf(const IFragment& fragment) {
  return fragment.getPosition();
}

// The last position is inclusive: a fragment at 100 with 50 bytes ends at 149. The sum is cut to
// 32 bits before it is widened, so the result is never negative and cannot be confused with the -1
// that means none.
int64_t lastOf(const IFragment& fragment) {
  return static_cast<uint32_t>(fragment.getPosition() + fragment.getContentLength() - 1u);
}

}  // namespace

// Gives null for a null name, a missing provider, a resource the book cannot supply (any non-zero
// code) or a failed allocation. Otherwise the result is a newly allocated object.
ZTM::Foundation::IBuffer* SdkResourceProvider::createResource(const char* name) const {
  if (!name || content_ == nullptr) return nullptr;
  ManagedPtr<Tavo8SDK::IResource> resource;
  if (content_->getResource(resource, name) != 0) return nullptr;
  return new (std::nothrow) ContentResource(resource);
}

// Two calls can fail, each with its own message and the code it returned. On success error is left
// as it was, so callers should go by the return value.
bool SdkFragmentLoader::openBook(const char* path, ManagedPtr<Tavo8SDK::IContentProvider>& out,
                                 std::string& error) {
  ManagedPtr<Tavo8SDK::IBookManager> manager;
  int code = Tavo8SDK::BookManagerFactory::getBookManager(manager, path);
  if (code != 0) {
    error =
        std::string(path) + ": not a readable version-8 book (error " + std::to_string(code) + ")";
    return false;
  }
  if ((code = manager->getContentProvider(out)) != 0) {
    error = std::string(path) + ": no content provider (error " + std::to_string(code) + ")";
    return false;
  }
  return true;
}

// The provider is held twice, here for fragments and in resources_ for images and other book data.
SdkFragmentLoader::SdkFragmentLoader(WebCoreDOMUpdater* updater,
                                     ManagedPtr<Tavo8SDK::IContentProvider> content)
    : updater_(updater), content_(content), resources_(content) {}

SdkFragmentLoader::~SdkFragmentLoader() {
  // The ranges point into the updater's indexes: they go first.
  run_.clear();
  skeletonRange_.reset();
}

// Skeletons are compared by id, not by pointer. With nothing loaded the answer is false, which is
// what sends the very first load to replaceDocument.
bool SdkFragmentLoader::ownSkeleton(IFragment& fragment) const {
  return skeleton_ != nullptr && fragment.getSkeletonId() == skeleton_->id();
}

// Needs the piece's link to name a place in the skeleton already in the document. On refusal the
// range is empty and the piece stays where the caller put it, so code that walks run_ has to
// expect pieces without a range.
bool SdkFragmentLoader::insert(Loaded& piece) {
  if (!updater_) return false;
  ManagedPtr<Tavo8SDK::ISkeletonLink> link = piece.fragment->getSkeletonLink();
  if (link == nullptr || !link->getXPath()) return false;
  const char* markup = piece.fragment->getContent();
  unsigned long length = piece.fragment->getContentLength();
  if (onlyWhiteSpace(markup, static_cast<uint32_t>(length))) {
    // Only the inserted markup is swapped. Positions still come from the fragment itself, so the
    // book's numbering is unaffected.
    markup = kBlankFragment.data();
    length = kBlankFragment.size();
  }
  const auto type =
      link->getLinkType() == 0 ? IDOMUpdater::InsertAsChild : IDOMUpdater::InsertAsSibling;
  piece.range.reset(updater_->insertHTMLContent(markup, length, link->getXPath(), type,
                                                startOf(*piece.fragment)));
  return piece.range != nullptr;
}

// The skeleton is tagged with the start of the run's first fragment, so run_ must be filled before
// this is called; with an empty run the tag would be 0.
bool SdkFragmentLoader::insertSkeleton() {
  if (!updater_ || skeleton_ == nullptr || !skeleton_->getContent()) return false;
  const int64_t id = run_.empty() ? 0 : startOf(*run_.front().fragment);
  skeletonRange_.reset(updater_->insertHTMLContent(
      skeleton_->getContent(), skeleton_->getContentLength(), "/", IDOMUpdater::InsertAsChild, id));
  return skeletonRange_ != nullptr;
}

// Removes the markup from the document, unlike a bare run_.clear(), which only lets go of the
// ranges. The skeleton stays.
void SdkFragmentLoader::clearRun() {
  for (Loaded& piece : run_)
    if (piece.range) piece.range->removeHTMLContent();
  run_.clear();
}

// The new skeleton is fetched and checked before anything is dropped, so a failure here keeps the
// old document, run and change value.
bool SdkFragmentLoader::replaceDocument(ManagedPtr<IFragment>& fragment, Change& change) {
  ManagedPtr<Tavo8SDK::ISkeleton> skeleton;
  if (content_->getSkeleton(skeleton, fragment->getSkeletonId()) != 0 ||
      skeleton->hasParentSkeleton())
    return false;
  // The old document goes as a whole: its ranges are only released.
  run_.clear();
  skeletonRange_.reset();
  skeleton_ = skeleton;
  // The fragment joins the run before any markup goes in, because insertSkeleton reads its
  // position. The skeleton must then go in before the fragment, whose link points into it.
  run_.push_back({fragment, nullptr});
  change = kDomSkeletonReplaced;
  return insertSkeleton() && insert(run_.back());
}

bool SdkFragmentLoader::loadFragment(int64_t position, Change& change) {
  change = kDomNoChange;
  // The range is checked before the cast to 32 bits; otherwise 4294967296 would turn into 0 and
  // load the start of the book.
  if (position < 0 || position > 0xFFFFFFFFLL || content_ == nullptr) return false;
  // Both ends are inclusive: with 100 to 149 loaded, asking for 149 succeeds and reports no
  // change.
  if (!run_.empty() && position >= getFirstLoadedPosition() && position <= getLastLoadedPosition())
    return true;
  ManagedPtr<IFragment> fragment;
  if (content_->getFragment(fragment, static_cast<uint32_t>(position)) != 0) return false;
  if (!ownSkeleton(*fragment)) return replaceDocument(fragment, change);

  // The same skeleton: continue the run where the fragment touches it,
  // else start the run over with the fragment alone.
  ManagedPtr<IFragment> next = neighbour(true), previous = neighbour(false);
  change = kDomFragmentsChanged;
  // The fragment just fetched is matched with a neighbour by its start position, not by object
  // identity.
  if (next != nullptr && next->getPosition() == fragment->getPosition()) {
    run_.push_back({fragment, nullptr});
    return insert(run_.back());
  }
  if (previous != nullptr && previous->getPosition() == fragment->getPosition()) {
    run_.push_front({fragment, nullptr});
    return insert(run_.front());
  }
  // Neither end touches the fragment, so the old pieces leave the document while the skeleton
  // remains to receive the new one.
  clearRun();
  run_.push_back({fragment, nullptr});
  return insert(run_.back());
}

// An error code from the SDK becomes an empty pointer, so callers test one thing only. The
// neighbour may belong to another skeleton; callers that must stay inside the current one ask
// ownSkeleton.
ManagedPtr<IFragment> SdkFragmentLoader::neighbour(bool next) {
  ManagedPtr<IFragment> out;
  if (run_.empty()) return out;
  IFragment& edge = next ? *run_.back().fragment : *run_.front().fragment;
  if (next ? edge.getNextFragment(out) : edge.getPreviousFragment(out)) out = nullptr;
  return out;
}

int64_t SdkFragmentLoader::getPreviousPosition() {
  if (run_.empty()) return 0;
  ManagedPtr<IFragment> previous = neighbour(false);
  return previous == nullptr ? -1 : lastOf(*previous);
}

int64_t SdkFragmentLoader::getNextPosition() {
  if (run_.empty()) return 0;
  ManagedPtr<IFragment> next = neighbour(true);
  return next == nullptr ? -1 : startOf(*next);
}

int64_t SdkFragmentLoader::getFirstLoadedPosition() {
  return run_.empty() ? -1 : startOf(*run_.front().fragment);
}

int64_t SdkFragmentLoader::getLastLoadedPosition() {
  return run_.empty() ? -1 : lastOf(*run_.back().fragment);
}

// True at the start of the book and also where the fragment before belongs to a different
// skeleton.
bool SdkFragmentLoader::firstLoadedFragmentIsFirstOfSkeleton() {
  if (run_.empty()) return false;
  ManagedPtr<IFragment> previous = neighbour(false);
  return previous == nullptr || !ownSkeleton(*previous);
}

// Looks past the skeleton's end, so this can be true while addFragmentBack adds nothing.
bool SdkFragmentLoader::hasNextFragment() {
  return !run_.empty() && neighbour(true) != nullptr;
}

bool SdkFragmentLoader::hasPreviousFragment() {
  return !run_.empty() && neighbour(false) != nullptr;
}

// With fragments 0 to 99 and 100 to 199 loaded, position 100 drops the first, since 99 < 100,
// while position 99 keeps it: a fragment that holds position is never dropped.
bool SdkFragmentLoader::removeFragmentsFront(int64_t position, Change& change) {
  change = kDomNoChange;
  while (run_.size() > 1 && lastOf(*run_.front().fragment) < position) {
    if (run_.front().range) run_.front().range->removeHTMLContent();
    run_.pop_front();
    change = kDomFragmentsChanged;
  }
  return true;
}

// Goes by where a fragment starts: with 100 to 199 and 200 to 299 at the back, both 150 and 200
// drop only the last one.
bool SdkFragmentLoader::removeFragmentsBack(int64_t position, Change& change) {
  change = kDomNoChange;
  while (run_.size() > 1 && startOf(*run_.back().fragment) >= position) {
    if (run_.back().range) run_.back().range->removeHTMLContent();
    run_.pop_back();
    change = kDomFragmentsChanged;
  }
  return true;
}

// A false return has two meanings, told apart by change: no change means there was nothing to add,
// a reported change means the piece joined the run but its markup was refused.
bool SdkFragmentLoader::addAt(bool back, Change& change) {
  change = kDomNoChange;
  ManagedPtr<IFragment> fragment = neighbour(back);
  // The run never leaves its skeleton: that is a load's job.
  if (fragment == nullptr || !ownSkeleton(*fragment)) return false;
  change = kDomFragmentsChanged;
  if (back) {
    run_.push_back({fragment, nullptr});
    return insert(run_.back());
  }
  run_.push_front({fragment, nullptr});
  return insert(run_.front());
}

bool SdkFragmentLoader::addFragmentFront(Change& change) {
  return addAt(false, change);
}

bool SdkFragmentLoader::addFragmentBack(Change& change) {
  return addAt(true, change);
}

// The loops watch change rather than the return value, so one refused fragment does not stop the
// rest from loading. They end because each turn lengthens the run until the skeleton has no more
// neighbours. The result says whether anything is loaded, not whether every insertion worked.
bool SdkFragmentLoader::loadAllFragmentsForSkeleton(
    VLX::ReaderInternal::ELoadingDirection direction) {
  Change change = kDomNoChange;
  if (direction & VLX::ReaderInternal::kLoadTowardsStart) {
    do addAt(false, change);
    while (change != kDomNoChange);
  }
  if (direction & VLX::ReaderInternal::kLoadTowardsEnd) {
    do addAt(true, change);
    while (change != kDomNoChange);
  }
  return !run_.empty();
}

bool SdkFragmentLoader::reloadResources() {
  if (run_.empty()) return false;
  // The fragments' ranges are only released, as their markup sits inside the skeleton and leaves
  // with it. Everything then goes back in order, skeleton first; after the first refusal the
  // remaining pieces are skipped and keep no range.
  for (Loaded& piece : run_) piece.range.reset();
  if (skeletonRange_) skeletonRange_->removeHTMLContent();
  bool ok = insertSkeleton();
  for (Loaded& piece : run_) ok = ok && insert(piece);
  return ok;
}

VLX::ReaderInternal::SkeletonPageMetadata
SdkFragmentLoader::getMetadataFromParentSkeletonOfFirstLeaf() const {
  VLX::ReaderInternal::SkeletonPageMetadata record;
  if (skeleton_ == nullptr) return record;
  auto list = std::make_shared<std::vector<std::string>>();
  // The id is filled in only when the properties could be read, while the list is handed over
  // either way, possibly empty.
  if (skeleton_->getPropertyList(*list) == 0) record.skeletonId = static_cast<int>(skeleton_->id());
  record.properties = std::move(list);
  return record;
}

// Loads the other loader's first position, grows the run until it covers the same span, then trims
// what sticks out. If the peer holds 100 to 399, the back trim gets 400 and drops pieces starting
// there or later, and the front trim gets 100 and drops pieces ending before it.
bool SdkFragmentLoader::synchronizeLoader(IFragmentLoader& other, Change& change) {
  change = kDomNoChange;
  auto* peer = dynamic_cast<SdkFragmentLoader*>(&other);
  if (!peer || peer->run_.empty()) return false;
  if (!loadFragment(peer->getFirstLoadedPosition(), change)) return false;
  bool changed = false;
  Change step = kDomNoChange;
  while (getLastLoadedPosition() < peer->getLastLoadedPosition() && addAt(true, step))
    changed = true;
  while (getFirstLoadedPosition() > peer->getFirstLoadedPosition() && addAt(false, step))
    changed = true;
  removeFragmentsBack(peer->getLastLoadedPosition() + 1, step);
  changed = changed || step != kDomNoChange;
  removeFragmentsFront(peer->getFirstLoadedPosition(), step);
  changed = changed || step != kDomNoChange;
  // Fills in a change only when the load reported none, so a replaced skeleton is never downgraded
  // to a mere change of fragments.
  if (change == kDomNoChange && changed) change = kDomFragmentsChanged;
  return true;
}

bool SdkFragmentLoader::operator==(const IFragmentLoader& other) const {
  auto* peer = dynamic_cast<const SdkFragmentLoader*>(&other);
  if (!peer) return false;
  // The position getters are not const in the interface, though here they only read. Books are not
  // compared, and two empty loaders are equal because both give -1.
  auto& self = const_cast<SdkFragmentLoader&>(*this);
  auto& them = const_cast<SdkFragmentLoader&>(*peer);
  return self.getFirstLoadedPosition() == them.getFirstLoadedPosition() &&
         self.getLastLoadedPosition() == them.getLastLoadedPosition();
}

}  // namespace vistrel_test
