#include "VLX/ReaderInternal/BlockOfWords.h"

#include <new>

#include "VLX/ReaderInternal/PositionUtils.h"

namespace VLX {
namespace ReaderInternal {

BlockOfWords::WordForwarder::WordForwarder(const WordForwarder& other)
    : id(other.id), endId(other.endId), text(other.text), position_(other.position_) {}

BlockOfWords::WordForwarder& BlockOfWords::WordForwarder::operator=(const WordForwarder& other) {
  id = other.id;
  endId = other.endId;
  text = other.text;
  position_ = other.position_;
  return *this;
}

void BlockOfWords::WordForwarder::setWord(const Tavo8SDK::IWord* word) {
  position_ = word ? word->getPosition() : 0;
  id = PositionUtils::createPosition(position_);
  endId = PositionUtils::createPosition(word ? word->getEndPosition() : 0);
  text.copyFrom(word ? word->get() : nullptr);
}

BlockOfWords::BlockOfWords(Tavo8SDK::ManagedPtr<Tavo8SDK::IWordIterator> iterator, uint32_t start)
    : rangeStart(start), sdkIterator(iterator) {
  try {
    words.reserve(kReservedWords);
  } catch (const std::bad_alloc&) {
    // The block grows on demand instead.
  }
}

bool BlockOfWords::fill(uint32_t a, uint32_t b, uint32_t target) {
  const bool contiguous = a == blockEnd;
  blockStart = a;
  blockEnd = b;
  index = -1;
  words.clear();
  atStart = a == rangeStart;
  atEnd = true;
  if (!(contiguous && a != 0) && sdkIterator->gotoPosition(a) != 0) {
    pendingWord = nullptr;
    index = 0;
    return false;
  }
  // Only a contiguous fill may start from the pending word; any other
  // fill has positioned the SDK afresh, so the old word is stale.
  Tavo8SDK::ManagedPtr<Tavo8SDK::IWord> word;
  if (contiguous) word = pendingWord;
  pendingWord = nullptr;
  bool result = true;
  // A pending word is read before asking hasNext: it may be the book's
  // last word, after which the SDK has nothing more.
  while (word != nullptr || sdkIterator->hasNext()) {
    if (word == nullptr && sdkIterator->next(word) != 0) {
      result = false;
      break;
    }
    pendingWord = word;
    const uint32_t position = word->getPosition();
    if (position >= b) {
      atEnd = false;
      break;
    }
    // The SDK positions at the word that holds a; a word that starts
    // before the block belongs to the block before it.
    if (position >= a) {
      try {
        words.emplace_back();
      } catch (const std::bad_alloc&) {
        result = false;
        break;
      }
      words.back().setWord(word.get());
      if (index == -1 && position >= target) index = count() - 1;
    }
    word = nullptr;
  }
  if (index == -1) {
    index = count();
    result = result && (words.empty() || target == b);
  }
  return result;
}

bool BlockOfWords::setAt(uint32_t p) {
  if (words.empty() || p < blockStart) return false;
  if (words.front().position() >= p) {
    index = 0;
    return true;
  }
  if (words.back().position() < p) {
    if (!atEnd) return false;
    index = count();
    return true;
  }
  // words[low] < p <= words[high]: halve until they meet or are adjacent.
  int32_t low = 0;
  int32_t high = count() - 1;
  while (high - low > 1) {
    const int32_t middle = low + (high - low) / 2;
    const uint32_t position = words[static_cast<size_t>(middle)].position();
    if (position == p) {
      index = middle;
      return true;
    }
    if (position < p)
      low = middle;
    else
      high = middle;
  }
  index = high;
  return true;
}

}  // namespace ReaderInternal
}  // namespace VLX
