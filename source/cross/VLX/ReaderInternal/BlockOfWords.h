// The words of one stretch of byte positions of a version-8 book, read
// from the content SDK's forward-only word iterator and kept in memory so
// that the version-8 word iterator can step both ways and jump.
//
// Invariants of a filled block:
//   - every word lies in [blockStart, blockEnd), in book order;
//   - index is -1 (before the first word), a word's place, or the word
//     count (after the last word);
//   - pendingWord is the last word the SDK iterator gave, which stands
//     right before the SDK iterator's read point: a fill that continues
//     where this one ended (a contiguous fill) starts from it instead of
//     positioning the SDK again;
//   - atEnd: no word follows the block; atStart: the block begins at the
//     start of the iterator's range.
//
// Ownership: holds one reference of the SDK iterator and of the pending
// word; owns its words. Thread safety: none.
#pragma once

#include <cstdint>
#include <vector>

#include "Foundation/Memory.h"
#include "VLX/Reader/IWord.h"
#include "ZTM/Foundation/UString.h"
#include "tavo8sdk/Tavo8WordIterator.h"

namespace VLX {
namespace ReaderInternal {

class BlockOfWords : public FAllocated {
 public:
  // One word of the block as the framework sees it: its first position,
  // its end as the SDK reports it, and its UTF-8 text.
  class WordForwarder : public virtual Reader::IWord {
   public:
    WordForwarder() = default;
    WordForwarder(const WordForwarder& other);
    WordForwarder& operator=(const WordForwarder& other);

    Reader::Position getId() const override { return id; }
    Reader::Position getEndId() const override { return endId; }
    // The text; the empty text when unset.
    const char* getText() const override { return text.getData(); }

    // Positions 0 and 0 and the empty text for a null word.
    void setWord(const Tavo8SDK::IWord* word);
    void setWord(const WordForwarder& other) { *this = other; }
    uint32_t position() const { return position_; }

   private:
    Reader::Position id;
    Reader::Position endId;
    ZTM::Foundation::UString text;
    uint32_t position_ = 0;
  };

  // Stretches a block covers at most, and the step by which a search for
  // words widens its window on each side.
  static constexpr uint32_t kBlockSize = 4096;
  static constexpr uint32_t kHalfBlock = 2048;
  static constexpr size_t kReservedWords = 1024;

  BlockOfWords(Tavo8SDK::ManagedPtr<Tavo8SDK::IWordIterator> sdkIterator, uint32_t rangeStart);

  // Reads the words of [a, b) and puts index on the first word at or after
  // target (the word count when there is none). False when the SDK failed
  // or, with no word at or after target, when target is not b and the
  // block has words.
  bool fill(uint32_t a, uint32_t b, uint32_t target);
  // Puts index on the first word at or after p without asking the SDK;
  // false when the block cannot tell (empty, p before it, or p after its
  // last word while more words follow).
  bool setAt(uint32_t p);

  int32_t count() const { return static_cast<int32_t>(words.size()); }
  bool empty() const { return words.empty(); }
  const WordForwarder& word(int32_t i) const { return words[static_cast<size_t>(i)]; }

  int32_t index = 0;
  uint32_t blockStart = 0;
  uint32_t blockEnd = 0;
  uint32_t rangeStart = 0;
  bool atEnd = true;
  bool atStart = true;

 private:
  std::vector<WordForwarder> words;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IWord> pendingWord;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IWordIterator> sdkIterator;
};

}  // namespace ReaderInternal
}  // namespace VLX
