// Version-8 words split by ICU's word-break rules for the book's language.
// Each word record of the HTML word parser is split again into ICU
// segments, and segments are joined back where punctuation or a hyphen
// binds them: a leading punctuation segment takes the next segment, a
// segment that starts with a hyphen takes the next one, and a following
// segment that starts with punctuation joins the word. A word never runs
// past its record. Positioning, alignment and filtering are the base's.
//
// Ownership: the iterator owns its break iterator, its UText and (through
// the base) its word source; the break iterator is a clone of the one kept
// for the language (WordBreakRules.h). Thread safety: none.
#pragma once

#include <unicode/umachine.h>
#include <unicode/uversion.h>

#include <cstdint>
#include <vector>

#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Tavo8WordIterator.h"

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END
struct UText;

namespace Tavo8SDK {

class Tavo8ICUWordIterator : public Tavo8WordIterator {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // Takes the word source (also on failure); language is an ISO 639 code.
  static int getInstance(ManagedPtr<IWordIterator>& out, ManagedPtr<IBookStorage> storage,
                         ZQ8WordIterator::WordIteratorPDB* source,
                         const UTF8EncodedString& language, uint32_t position);
  ~Tavo8ICUWordIterator() override;

  bool hasNext() override;
  int next(ManagedPtr<IWord>& out) override;
  int next(std::vector<ManagedPtr<IWord>>& out, int count) override;
  int gotoPosition(uint32_t position) override;
  int getWordIteratorType() override { return 0; }

  // Two bits of the character at a byte offset of text (the character that
  // holds it when the offset is a continuation byte): 1 punctuation, 2
  // hyphen. Offsets past the text and invalid UTF-8 give 0.
  static uint32_t characterProperty(const char* text, uint32_t length, uint32_t offset);
  static bool isContinue(bool join, uint32_t p, uint32_t c);

 private:
  Tavo8ICUWordIterator(ManagedPtr<IBookStorage> storage, ZQ8WordIterator::WordIteratorPDB* source);
  int loadNextBuffer();
  void updateNextWordBoundaryForNextWord();
  uint32_t getNextWordBoundaryProperty();
  // The book position of a binary position of the current word, moving on
  // to the fragment that holds it. (Defined here: it runs twice a word.)
  int alignTavo8SDKMetadataForInternalWordPosition(uint32_t binary, uint32_t& position) {
    while (uint64_t{binary} >= uint64_t{fragmentStart()} + fragment_.scopeLength) {
      const int result = moveFragment(true);
      if (result != SDK_OK) return result;
    }
    position = getCurrentTavo8PositionForBinaryPosition(binary);
    return SDK_OK;
  }
  void advanceWord();

  icu::BreakIterator* breakIterator_ = nullptr;
  UText* utext_ = nullptr;
  // The current record in UTF-16, which utext_ reads, and the byte offset
  // in the record of each unit and of its end.
  std::vector<UChar> units_;
  std::vector<uint32_t> unitOffsets_;
  uint32_t wordStart_;
  uint32_t wordEnd_;
  uint32_t startOffset_ = 0;
  // The current record is one word whatever ICU's rules for the language
  // (a run of letters and digits that they never split, with at most one
  // punctuation character before it and only punctuation after it): it is
  // taken without ICU.
  bool wholeRecord_ = false;
};

}  // namespace Tavo8SDK
