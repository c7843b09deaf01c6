// The framework's word iterator over a version-8 book: the words between
// two byte positions, forwards, backwards and from the word at a position.
//
// The content SDK's iterator only reads ahead, so the words are read in
// blocks of at most 4096 positions (BlockOfWords) and one block is kept:
// steps inside it cost no SDK call, and a step forward into the next block
// continues from where the SDK stands.
//
// States: before the first word (isNull, index -1), on a word, after the
// last word (isNull, index = word count). Stretches without words (a large
// image) are crossed block by block.
//
// Ownership: owns its block, which holds the SDK iterator. getItem's word
// belongs to the iterator and is valid until it moves to another block.
// Failure: an SDK error leaves the iterator null; nothing is logged.
// Thread safety: none.
#pragma once

#include <cstdint>

#include "Foundation/Memory.h"
#include "VLX/Reader/IWordIterator.h"
#include "VLX/ReaderInternal/BlockOfWords.h"

namespace VLX {
namespace ReaderInternal {

class WordIteratorTavo8 : public virtual Reader::IWordIterator, public FAllocated {
 public:
  // A new iterator over [start, end], or null when memory runs out. The
  // path is not used.
  static WordIteratorTavo8* create(const char* path,
                                   Tavo8SDK::ManagedPtr<Tavo8SDK::IWordIterator> sdkIterator,
                                   uint32_t start, uint32_t end);
  ~WordIteratorTavo8() override;
  WordIteratorTavo8(const WordIteratorTavo8&) = delete;
  WordIteratorTavo8& operator=(const WordIteratorTavo8&) = delete;

  void first() override;
  bool isNull() const override;
  void next() override;
  const Reader::IWord& getItem() const override;
  void previous() override;
  void last() override;
  // Nothing happens for a position of 2^32 or more, or a negative one.
  void gotoPositionId(const Reader::Position& position) override;

 private:
  WordIteratorTavo8(uint32_t start, uint32_t end, BlockOfWords* block);
  void resetAtPosition(uint32_t p);
  // Loads the blocks after the current one until one holds a word, the
  // book ends or the range does.
  void loadFollowingBlock();

  uint32_t start;
  uint32_t end;
  BlockOfWords* block;
};

}  // namespace ReaderInternal
}  // namespace VLX
