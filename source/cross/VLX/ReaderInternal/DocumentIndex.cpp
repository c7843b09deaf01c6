/*
 * Keeps the page starts of a laid-out book in ascending order, answers page and position queries
 * from them, and writes and reads the index file. Pages count from 1 while the list counts from 0,
 * and page 0 means that a position is not covered. Appending extends the list and takes over the
 * last position and the complete flag, which is how a progressive index grows. Page lists are
 * copied element by element between indexes, so no two of them share one.
 */
#include "VLX/ReaderInternal/DocumentIndex.h"

#include <fstream>

#include "VLX/ReaderInternal/LittleEndianStream.h"
#include "VLX/ReaderInternal/PositionData.h"

namespace VLX {
namespace ReaderInternal {

namespace {

using Reader::Position;
// This and positionOf are inverses: the file holds the raw 64-bit id of a position.
long long idOf(const Position& position) {
  return position.getData().getInt64();
}

Position positionOf(long long id) {
  Position position;
  position.getData().setInt64(id);
  return position;
}

// The caller owns the copy. A null list stays null instead of becoming an empty one.
PositionList* copyList(const PositionList* list) {
  if (!list) return nullptr;
  PositionList* copy = new PositionList();
  copy->setCount(list->getCount());
  for (unsigned long i = 0; i < list->getCount(); ++i) copy->getItem(i) = list->getItem(i);
  return copy;
}

// A null list and an empty one count as equal.
bool sameList(const PositionList* a, const PositionList* b) {
  const unsigned long n = a ? a->getCount() : 0;
  if (n != (b ? b->getCount() : 0)) return false;
  for (unsigned long i = 0; i < n; ++i)
    if (a->getItem(i) != b->getItem(i)) return false;
  return true;
}

}  // namespace

DocumentIndex::DocumentIndex(const Reader::IRenderingSettings& settings, PositionList* pageStarts,
                             const Position& lastLoadedPosition, bool complete,
                             bool indexedFromBeginning, bool fixedLayout)
    : settings_(settings),
      pageStarts_(pageStarts),
      lastLoadedPosition_(lastLoadedPosition),
      complete_(complete),
      indexedFromBeginning_(indexedFromBeginning),
      fixedLayout_(fixedLayout) {
  // Set on the index's own copy, so the caller's settings object is not changed.
  settings_.setPageAlignmentEnforced(true);
}

DocumentIndex::~DocumentIndex() = default;

int DocumentIndex::getPageCount() const {
  return pageStarts_ ? static_cast<int>(pageStarts_->getCount()) : 0;
}

bool DocumentIndex::isPositionInRange(const Position& position) const {
  // Without this test the first page start would be read from a null or empty list.
  if (getPageCount() == 0) return false;
  // Both ends are inclusive. A position before the first page start is out of range even though
  // the book may have text there.
  return position >= pageStarts_->getItem(0) && position <= lastLoadedPosition_;
}

int DocumentIndex::getPageFromPosition(const Position& position) const {
  if (!isPositionInRange(position)) return 0;
  // The number of page starts at or before the position.
  unsigned long low = 0, high = pageStarts_->getCount();
  // The search needs ascending page starts. With starts 0, 100, 250 and position 120, middle 1
  // moves low to 2, then middle 2 moves high to 2, and the result is page 2. A position equal to a
  // start belongs to the page it starts.
  while (low < high) {
    const unsigned long middle = low + (high - low) / 2;
    if (pageStarts_->getItem(middle) <= position)
      low = middle + 1;
    else
      high = middle;
  }
  return static_cast<int>(low);
}

bool DocumentIndex::getPositionFromPage(int page, Position& position) const {
  // Rejecting 0 and negative pages also keeps page - 1 valid as an unsigned index. The output
  // position is left untouched on failure.
  if (page <= 0 || page > getPageCount()) return false;
  position = pageStarts_->getItem(static_cast<unsigned long>(page - 1));
  return true;
}

bool DocumentIndex::mergeSettings(const Reader::IRenderingSettings& settings) {
  // Settings that would change the layout are refused, because the stored page starts would no
  // longer fit them; the index then stays as it was.
  if (settings_.areSettingsDifferentForLayout(settings, fixedLayout_)) return false;
  settings_ = settings;
  return true;
}

DocumentIndex* DocumentIndex::copy() const {
  return new DocumentIndex(settings_, copyList(pageStarts_.get()), lastLoadedPosition_, complete_,
                           indexedFromBeginning_, fixedLayout_);
}

DocumentIndex& DocumentIndex::operator=(const Reader::IDocumentIndex& other) {
  const DocumentIndex* source = dynamic_cast<const DocumentIndex*>(&other);
  // Another kind of index, or the index itself, leaves this one unchanged.
  if (!source || source == this) return *this;
  settings_ = source->settings_;
  complete_ = source->complete_;
  lastLoadedPosition_ = source->lastLoadedPosition_;
  indexedFromBeginning_ = source->indexedFromBeginning_;
  fixedLayout_ = source->fixedLayout_;
  pageStarts_.reset(copyList(source->pageStarts_.get()));
  return *this;
}

bool DocumentIndex::operator==(const Reader::IDocumentIndex& other) const {
  const DocumentIndex* o = dynamic_cast<const DocumentIndex*>(&other);
  if (!o) return false;
  return settings_ == o->settings_ && sameList(pageStarts_.get(), o->pageStarts_.get()) &&
         lastLoadedPosition_ == o->lastLoadedPosition_ && complete_ == o->complete_ &&
         indexedFromBeginning_ == o->indexedFromBeginning_ && fixedLayout_ == o->fixedLayout_;
}

bool DocumentIndex::operator!=(const Reader::IDocumentIndex& other) const {
  const DocumentIndex* o = dynamic_cast<const DocumentIndex*>(&other);
  if (!o) return true;
  return settings_ != o->settings_ || pageStarts_.get() != o->pageStarts_.get() ||
         lastLoadedPosition_ != o->lastLoadedPosition_ || complete_ != o->complete_ ||
         indexedFromBeginning_ != o->indexedFromBeginning_ || fixedLayout_ != o->fixedLayout_;
}

// The page starts are added as they come, without sorting or removing duplicates, so the other
// index must continue where this one ends or the page search breaks.
void DocumentIndex::appendIndex(const Reader::IDocumentIndex& other) {
  const DocumentIndex* o = dynamic_cast<const DocumentIndex*>(&other);
  if (!o) return;
  lastLoadedPosition_ = o->lastLoadedPosition_;
  complete_ = o->complete_;
  // An index without a list still passes on its last position and complete flag, which were taken
  // above.
  if (!o->pageStarts_) return;
  if (!pageStarts_) pageStarts_ = std::make_unique<PositionList>();
  // Appending an index to itself goes through a temporary copy: resizing the list would also grow
  // the source, and with it the bound of the copying loop.
  if (o == this) {
    std::unique_ptr<PositionList> same(copyList(pageStarts_.get()));
    return appendIndex(DocumentIndex(settings_, same.release(), lastLoadedPosition_, complete_,
                                     indexedFromBeginning_, fixedLayout_));
  }
  // With 10 pages present and 4 appended, the new starts fill entries 10 to 13, which are pages 11
  // to 14.
  const unsigned long base = pageStarts_->getCount();
  pageStarts_->setCount(base + o->pageStarts_->getCount());
  for (unsigned long i = 0; i < o->pageStarts_->getCount(); ++i)
    pageStarts_->getItem(base + i) = o->pageStarts_->getItem(i);
}

bool DocumentIndex::serializeCommonHeader(std::ostream& out, int version) {
  putU32(out, 0);
  putU32(out, kMagic);
  putU32(out, static_cast<unsigned int>(version));
  return !out.fail();
}

bool DocumentIndex::serialize(std::ostream& out) const {
  if (!serializeCommonHeader(out, kVersion)) return false;
  // The flags are written as plain 0 and 1 bytes, in the order in which deserialize picks them
  // from its array.
  const char flags[3] = {complete_ ? char(1) : char(0), indexedFromBeginning_ ? char(1) : char(0),
                         fixedLayout_ ? char(1) : char(0)};
  out.write(flags, 3);
  putI64(out, idOf(lastLoadedPosition_));
  if (!settings_.serialize(out, true)) return false;
  const unsigned long count = static_cast<unsigned long>(getPageCount());
  // The count is widened to 64 bits, so the file does not depend on the platform's size of
  // unsigned long.
  putI64(out, static_cast<long long>(count));
  for (unsigned long i = 0; i < count; ++i) putI64(out, idOf(pageStarts_->getItem(i)));
  return true;
}

bool DocumentIndex::serialize(const char* path) const {
  if (!path) return false;
  // Truncation discards an existing file at once, before anything new has been written.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return false;
  return serialize(static_cast<std::ostream&>(out));
}

DocumentIndex* DocumentIndex::deserialize(std::istream& in) {
  unsigned int word = 1, magic = 0, version = 1;
  if (!getU32(in, word) || word != 0) return nullptr;
  if (!getU32(in, magic) || magic != kMagic) return nullptr;
  if (!getU32(in, version) || version != kVersion) return nullptr;
  char flags[3];
  long long last = -1;
  if (!in.read(flags, 3) || !getI64(in, last)) return nullptr;
  Reader::RenderingSettings settings;
  if (!settings.deserialize(in)) return nullptr;
  long long stored = 0;
  if (!getI64(in, stored)) return nullptr;
  // The count is trusted only as far as page starts are really there: the
  // list grows with each one read.
  const unsigned long long count = static_cast<unsigned long long>(stored);
  std::unique_ptr<PositionList> starts = std::make_unique<PositionList>();
  std::vector<long long> ids;
  for (unsigned long long i = 0; i < count; ++i) {
    long long id;
    // A file that ends before its stated count is rejected as a whole; no partial index is
    // returned.
    if (!getI64(in, id)) return nullptr;
    ids.push_back(id);
  }
  starts->setCount(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) starts->getItem(i).getData().setInt64(ids[i]);
  // Any nonzero flag byte reads as true, and the new index takes over the list.
  return new DocumentIndex(settings, starts.release(), positionOf(last), flags[0] != 0,
                           flags[1] != 0, flags[2] != 0);
}

DocumentIndex* DocumentIndex::deserialize(const char* path) {
  if (!path) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return nullptr;
  return deserialize(static_cast<std::istream&>(in));
}

}  // namespace ReaderInternal
}  // namespace VLX
