// Words of a version-8 book with book positions: Tavo8Word and the
// iterator that turns the word records of a WordIteratorPDB (binary
// positions in the stored text, skeletons followed by their fragments)
// into words at book positions, skipping skeleton text and soft hyphens,
// and cutting words to a position range.
//
// Binary position of a fragment's first byte, B(F): its skeleton's start
// + the skeleton's length + the fragment's scopeStart.
//
// Ownership: the iterator holds the storage and owns its word source;
// words are independent objects. Thread safety: none.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tavo8sdk/ContentMetaData.h"
#include "tavo8sdk/IBookStorage.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/ManagedObject.h"
#include "tavo8sdk/Skeleton.h"
#include "tavo8sdk/UTF8EncodedString.h"
#include "tavo8sdk/ZQ8WordIterator.h"

namespace Tavo8SDK {

class IWord : public ManagedObject {
 public:
  ~IWord() override;
  virtual const char* get() const = 0;
  virtual uint32_t getPosition() const = 0;
  virtual uint32_t getEndPosition() const = 0;
  virtual bool hasLeadingSpace() const = 0;
};

class Tavo8Word final : public IWord {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  static int getInstance(ManagedPtr<IWord>& out, const UTF8EncodedString& text, uint32_t position,
                         uint32_t endPosition, bool leadingSpace);
  // The same with the text taken over (left empty), without copying it. A
  // Tavo8Word that out alone holds is refilled in place.
  static int getInstance(ManagedPtr<IWord>& out, UTF8EncodedString&& text, uint32_t position,
                         uint32_t endPosition, bool leadingSpace);
  // The word of the UTF-8 characters of bytes[0, length) without U+00AD
  // into out, as filterWordContent and getInstance(&&) make it: 75 when no
  // character is left (out untouched), 2 when memory runs out (out
  // untouched). A Tavo8Word that out alone holds takes the bytes into its
  // own buffer when they fit, so that reading word after word allocates
  // only when a word is longer than any before it.
  static int getFilteredInstance(ManagedPtr<IWord>& out, const char* bytes, uint32_t length,
                                 uint32_t position, uint32_t endPosition, bool leadingSpace);
  // The UTF-8 characters of bytes[0, length) without U+00AD; 75 when none
  // is left.
  static int filterWordContent(const char* bytes, uint32_t length, UTF8EncodedString& out);
  // The same for the characters that start at byte offsets first..last.
  static int filterWordAndExtractContent(const char* bytes, uint32_t length, UTF8EncodedString& out,
                                         uint32_t first, uint32_t last);

  const char* get() const override;
  uint32_t getPosition() const override { return position_; }
  uint32_t getEndPosition() const override { return endPosition_; }
  bool hasLeadingSpace() const override { return leadingSpace_; }

 private:
  Tavo8Word();
  // The Tavo8Word that out alone holds (null: none, or another kind).
  static Tavo8Word* reusable(ManagedPtr<IWord>& out);
  UTF8EncodedString text_;
  uint32_t position_ = 0;
  uint32_t endPosition_ = 0;
  bool leadingSpace_ = false;
};

class IWordIterator : public ManagedObject {
 public:
  ~IWordIterator() override;
  virtual bool hasNext() = 0;
  virtual int next(ManagedPtr<IWord>& out) = 0;
  virtual int next(std::vector<ManagedPtr<IWord>>& out, int count) = 0;
  virtual int gotoPosition(uint32_t position) = 0;
  virtual int getWordIteratorType() = 0;
};

class Tavo8WordIterator : public IWordIterator {
 public:
  static const char* const loggerName;
  static ILogger* logger;
  static const char* const WORD_SEPERATOR;

  // Takes the word source (also on failure) and positions the iterator at
  // the position (insideWord: on the word that holds it).
  static int getInstance(ManagedPtr<IWordIterator>& out, ManagedPtr<IBookStorage> storage,
                         ZQ8WordIterator::WordIteratorPDB* source, uint32_t position,
                         bool insideWord);
  ~Tavo8WordIterator() override;

  bool hasNext() override;
  int next(ManagedPtr<IWord>& out) override;
  int next(std::vector<ManagedPtr<IWord>>& out, int count) override;
  int gotoPosition(uint32_t position) override;
  int getWordIteratorType() override { return 1; }

  // The next word cut to [start, end] (positions of the whole word).
  int next(ManagedPtr<IWord>& out, uint32_t start, uint32_t end);
  int extractExactContent(ManagedPtr<IParsedContent>& out, uint32_t start, uint32_t end);
  int gotoPositionInsideWord(uint32_t& offset, uint32_t position);

  // Position arithmetic over the current fragment and word record.
  // (Defined here: they run several times a word.)
  uint32_t getIteratorBinaryPosition(uint32_t offset) const { return fragmentStart() + offset; }
  uint32_t getCurrentTavo8PositionForBinaryPosition(uint32_t binary) const {
    const uint32_t b = fragmentStart();
    return binary > b ? fragment_.position + (binary - b) : fragment_.position;
  }
  // The offset in the stream of the byte at offset v of the current word's
  // text (v itself when there is no word or no table).
  uint32_t getPositionActualOffsetInWord(uint32_t v) {
    if (!pdbWordIterator_->IsValid()) return v;
    const auto& word = pdbWordIterator_->GetItem();
    const std::vector<uint32_t>& V = word.textOffsets;
    const std::vector<uint32_t>& A = word.positionOffsets;
    if (V.empty() || v < V[0] || A.size() != V.size()) return v;
    // Most words are one piece of text.
    if (V.size() == 1) return v - V[0] + A[0];
    const size_t i = static_cast<size_t>(std::upper_bound(V.begin(), V.end(), v) - V.begin()) - 1;
    return v - V[i] + A[i];
  }
  uint32_t getCurrentVisualIndexLength(uint32_t piece);
  static uint32_t getImmediateLesserIndex(const std::vector<uint32_t>& list, uint32_t x);

 protected:
  Tavo8WordIterator(ManagedPtr<IBookStorage> storage, ZQ8WordIterator::WordIteratorPDB* source);
  // The binary position of the current fragment's first byte.
  uint32_t fragmentStart() const {
    return skeleton_.start + skeleton_.length + fragment_.scopeStart;
  }
  int moveFragment(bool forward);
  int prepareForNextWord();

  ManagedPtr<IBookStorage> storage_;
  FragmentMetaData fragment_;
  SkeletonMetaData skeleton_;
  ZQ8WordIterator::WordIteratorPDB* pdbWordIterator_;

 private:
  int alignTavo8SDKMetadata(uint32_t binary);
  int alignTavo8SDKMetadataForPreviousWord();
  uint32_t getEndPositionAndAlignTavo8SDKMetadata();
  int positionAt(uint32_t position);
  bool getWordOffsetAndLength(uint32_t S, uint32_t E, uint32_t a, uint32_t b, uint32_t& offset,
                              uint32_t& length);
  void advance();

  bool aligned_ = false;
};

}  // namespace Tavo8SDK
