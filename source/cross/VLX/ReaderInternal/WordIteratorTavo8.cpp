#include "VLX/ReaderInternal/WordIteratorTavo8.h"

#include <algorithm>
#include <new>

#include "VLX/ReaderInternal/PositionData.h"

namespace VLX {
namespace ReaderInternal {

namespace {

constexpr uint32_t kBlock = BlockOfWords::kBlockSize;
constexpr uint32_t kHalf = BlockOfWords::kHalfBlock;

// max(floor, p - step), 0 when p is step or less.
uint32_t back(uint32_t floor, uint32_t p, uint32_t step) {
  return std::max(floor, p > step ? p - step : 0u);
}

// min(ceiling, p + step) without wrapping.
uint32_t ahead(uint32_t ceiling, uint32_t p, uint32_t step) {
  return p >= ceiling || ceiling - p < step ? ceiling : p + step;
}

// The word of an iterator without one (a null iterator's getItem).
const BlockOfWords::WordForwarder& noWord() {
  static const BlockOfWords::WordForwarder none;
  return none;
}

}  // namespace

WordIteratorTavo8* WordIteratorTavo8::create(const char*,
                                             Tavo8SDK::ManagedPtr<Tavo8SDK::IWordIterator> sdk,
                                             uint32_t start, uint32_t end) {
  if (sdk == nullptr) return nullptr;
  BlockOfWords* block = new (std::nothrow) BlockOfWords(sdk, start);
  if (!block) return nullptr;
  WordIteratorTavo8* made = new (std::nothrow) WordIteratorTavo8(start, end, block);
  if (!made) delete block;
  return made;
}

WordIteratorTavo8::WordIteratorTavo8(uint32_t start, uint32_t end, BlockOfWords* block)
    : start(start), end(end), block(block) {}

WordIteratorTavo8::~WordIteratorTavo8() {
  delete block;
}

bool WordIteratorTavo8::isNull() const {
  return block->index < 0 || block->index >= block->count();
}

const Reader::IWord& WordIteratorTavo8::getItem() const {
  if (isNull()) return noWord();
  return block->word(block->index);
}

void WordIteratorTavo8::first() {
  resetAtPosition(start);
}

void WordIteratorTavo8::last() {
  // Blocks end before `end`, so the window at end stands after its last
  // word: one step back lands on it.
  resetAtPosition(end);
  previous();
}

void WordIteratorTavo8::gotoPositionId(const Reader::Position& position) {
  const long long id = position.getData().getInt64();
  if (id < 0 || id > 0xFFFFFFFFll) return;
  resetAtPosition(static_cast<uint32_t>(id));
}

void WordIteratorTavo8::resetAtPosition(uint32_t p) {
  if (block->setAt(p)) return;
  const uint32_t t = std::clamp(p, start, end);
  block->blockStart = back(start, t, kHalf);
  block->blockEnd = ahead(end, block->blockStart, kBlock);
  bool filled = block->fill(block->blockStart, block->blockEnd, t);
  while (filled && block->empty() && !(block->atStart && block->atEnd) &&
         !(block->blockStart <= start && block->blockEnd >= end)) {
    const uint32_t from = back(start, block->blockStart, kHalf);
    const uint32_t to = ahead(end, block->blockEnd, kHalf);
    filled = block->fill(from, to, t);
  }
  // Every word of the window lay before t, but more follow: the word
  // after t lies in a later block.
  if (block->index == block->count() && !block->atEnd && block->blockEnd < end)
    loadFollowingBlock();
}

void WordIteratorTavo8::loadFollowingBlock() {
  bool filled;
  do {
    const uint32_t c = block->blockEnd;
    filled = block->fill(c, ahead(end, c, kBlock), c);
  } while (filled && block->empty() && !block->atEnd && block->blockEnd < end);
}

void WordIteratorTavo8::next() {
  if (block->index == -1 && !block->atStart) return;
  if (block->index >= block->count()) return;
  ++block->index;
  if (block->index < block->count()) return;
  if (block->atEnd) {
    block->index = block->count();
    return;
  }
  loadFollowingBlock();
}

void WordIteratorTavo8::previous() {
  // After the block's last word the step back lands on it, whether or not
  // more words follow the block: they all lie after the iterator's place.
  if (block->index < 0) return;
  if (block->index > block->count()) block->index = block->count();
  --block->index;
  if (block->index >= 0) return;
  if (block->atStart) return;
  uint32_t b = block->blockStart;
  uint32_t c = back(start, b, kBlock);
  bool filled = block->fill(c, b, b);
  while (filled && block->empty() && !block->atStart) {
    b = c;
    c = back(start, b, kBlock);
    filled = block->fill(c, b, b);
  }
  --block->index;
}

}  // namespace ReaderInternal
}  // namespace VLX
