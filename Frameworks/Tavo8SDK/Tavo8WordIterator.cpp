// Version-8 words at book positions.
#include "tavo8sdk/Tavo8WordIterator.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <typeinfo>

#include "tavo8sdk/ErrorCodes.h"

namespace Tavo8SDK {

namespace {

// Steps through the words of a binary word source and hands each out as a word object with book
// positions, without its soft hyphens. The iterator's cursor, the current fragment and skeleton,
// and the aligned_ flag are shared by its methods and have to move together. Reading starts with
// one of the goto methods, which finds the fragment and aligns it to a word; until that succeeds
// hasNext does not let next run. next then translates the word's start, aligns to its end, builds
// the word and advances. The form with a range also cuts the text at both edges, and
// extractExactContent joins those pieces into one string.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Byte length of the UTF-8 character that starts with b (1 for a stray
// continuation byte).
uint32_t char_length(unsigned char b) {
  // The tests are lower bounds only, so they must run from the highest down: 0xE2 fails the first
  // and gives 3, while in reverse order it would already match 0xC0 and give 2.
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

// A whole word without a soft hyphen (nearly every word) is taken as it is.
bool has_soft_hyphen(const char* bytes, uint32_t length) {
  // The last byte is left out of the search, so that at[1] below is still inside the text.
  const void* lead = length > 1 ? std::memchr(bytes, 0xC2, length - 1) : nullptr;
  while (lead) {
    const char* at = static_cast<const char*>(lead);
    if (static_cast<unsigned char>(at[1]) == 0xAD) return true;
    // Bytes behind the hit. With length 4 and a hit at index 1, rest is 2 and the next search
    // covers index 2 alone, which again leaves one byte to look at behind it.
    const uint32_t rest = static_cast<uint32_t>(bytes + length - at) - 1;
    lead = rest > 1 ? std::memchr(at + 1, 0xC2, rest - 1) : nullptr;
  }
  return false;
}

// Copies the characters whose first byte lies from first to last, both inclusive, and drops soft
// hyphens. A character is kept or dropped whole, so a range that cuts through one does not yield
// broken UTF-8: for a two-byte character at 3, last = 3 keeps both bytes and first = 4 drops both.
int filter(const char* bytes, uint32_t length, UTF8EncodedString& out, uint32_t first,
           uint32_t last) {
  if (first == 0 && last >= length && length > 0 && !has_soft_hyphen(bytes, length)) {
    return out.copy(bytes, length, String::ENC_UTF8) && out.to_char() ? SDK_OK : SDK_NO_MEMORY;
  }
  std::string kept;
  for (uint32_t i = 0; i < length;) {
    // A character cut off by the end of the text is limited to the bytes that are there: a lone
    // 0xE2 as the last byte gives min(3, 1) = 1.
    const uint32_t n = std::min(char_length(static_cast<unsigned char>(bytes[i])), length - i);
    // The test of n comes first, since it guarantees that bytes[i + 1] exists.
    const bool softHyphen = n == 2 && static_cast<unsigned char>(bytes[i]) == 0xC2 &&
                            static_cast<unsigned char>(bytes[i + 1]) == 0xAD;
    if (!softHyphen && i >= first && i <= last) kept.append(bytes + i, n);
    i += n;
  }
  // Reached for an empty input, for a word of soft hyphens alone and for a range that holds no
  // character start. The iterators take this result as a word to skip, not as a failure.
  if (kept.empty()) return SDK_NO_VISUAL_CONTENT;
  const bool copied = out.copy(kept.data(), static_cast<uint32_t>(kept.size()), String::ENC_UTF8);
  return copied && out.to_char() ? SDK_OK : SDK_NO_MEMORY;
}

// Empty text counts as blank too, as the search then finds nothing either.
bool blank(const std::string& text) {
  return text.find_first_not_of("\t\n\r ") == std::string::npos;
}

}  // namespace

IWord::~IWord() = default;
IWordIterator::~IWordIterator() = default;

const char* const Tavo8Word::loggerName = "Tavo8SDK::Tavo8Word";
ILogger* Tavo8Word::logger = nullptr;

Tavo8Word::Tavo8Word() {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "Tavo8Word", "Created word instance");
}

int Tavo8Word::getInstance(ManagedPtr<IWord>& out, const UTF8EncodedString& text, uint32_t position,
                           uint32_t endPosition, bool leadingSpace) {
  Tavo8Word* word = new (std::nothrow) Tavo8Word();
  if (!word) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate tavo8 word");
    return SDK_NO_MEMORY;
  }
  word->text_ = text;
  // A failed copy shows as a null text where the source has one; a source that is null itself is
  // no failure. The word is not yet held by out, so it must be deleted by hand here.
  if (text.to_char() && !word->text_.to_char()) {
    delete word;
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate tavo8 word");
    return SDK_NO_MEMORY;
  }
  word->position_ = position;
  word->endPosition_ = endPosition;
  word->leadingSpace_ = leadingSpace;
  out = word;
  return SDK_OK;
}

// The count shows that nobody else would see the word change, and the exact type test keeps out
// other IWord classes, which makes the static_cast valid. The pointer returned is still owned by
// out.
Tavo8Word* Tavo8Word::reusable(ManagedPtr<IWord>& out) {
  IWord* held = out.get();
  return held && held->getRefCount() == 1 && typeid(*held) == typeid(Tavo8Word)
             ? static_cast<Tavo8Word*>(held)
             : nullptr;
}

int Tavo8Word::getInstance(ManagedPtr<IWord>& out, UTF8EncodedString&& text, uint32_t position,
                           uint32_t endPosition, bool leadingSpace) {
  // A word that out alone holds would be destroyed by the assignment: it is
  // refilled in place instead, which no other holder can tell.
  Tavo8Word* word = reusable(out);
  // The allocation comes before text is moved from, so on SDK_NO_MEMORY both out and the caller's
  // text are as they were.
  if (!word) {
    word = new (std::nothrow) Tavo8Word();
    if (!word) {
      TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate tavo8 word");
      return SDK_NO_MEMORY;
    }
  }
  word->text_ = std::move(text);
  word->position_ = position;
  word->endPosition_ = endPosition;
  word->leadingSpace_ = leadingSpace;
  // For a refilled word this assigns the object that out already holds with a count of 1, so the
  // pointer's assignment must not release the old object before it retains the new one.
  out = word;
  return SDK_OK;
}

// Tries to write straight into the buffer of the word held by out; if the word cannot be reused,
// the buffer does not fit or there is a soft hyphen to remove, it builds a filtered text and
// passes it to the moving getInstance.
int Tavo8Word::getFilteredInstance(ManagedPtr<IWord>& out, const char* bytes, uint32_t length,
                                   uint32_t position, uint32_t endPosition, bool leadingSpace) {
  // The held buffer is reused only when no allocation is needed, so that a
  // refused one still leaves out as it was.
  Tavo8Word* word = reusable(out);
  String* held = word ? &word->text_.str() : nullptr;
  // The sum is taken in 64 bits, so a length near the 32-bit limit cannot wrap to a small number
  // and pass the test.
  if (held && length > 0 && uint64_t{length} + 2 <= held->get_capacity() &&
      held->get_encoding() == String::ENC_UTF8 && !has_soft_hyphen(bytes, length)) {
    held->reuse();
    if (unsigned char* at = held->get_byte_range(0, length)) {
      std::memcpy(at, bytes, length);
      held->terminate_with_null();
      word->position_ = position;
      word->endPosition_ = endPosition;
      word->leadingSpace_ = leadingSpace;
      return SDK_OK;
    }
  }
  UTF8EncodedString text;
  // kNone as the last offset is at or above any 32-bit length, so the whole word is in range.
  const int filtered = filter(bytes, length, text, 0, kNone);
  if (filtered != SDK_OK) return filtered;
  return getInstance(out, std::move(text), position, endPosition, leadingSpace);
}

int Tavo8Word::filterWordContent(const char* bytes, uint32_t length, UTF8EncodedString& out) {
  return filter(bytes, length, out, 0, kNone);
}

int Tavo8Word::filterWordAndExtractContent(const char* bytes, uint32_t length,
                                           UTF8EncodedString& out, uint32_t first, uint32_t last) {
  return filter(bytes, length, out, first, last);
}

// The pointer belongs to text_. It goes stale when the word is destroyed or refilled by a later
// getInstance or getFilteredInstance, so a caller that keeps the text has to copy it or hold its
// own reference to the word.
const char* Tavo8Word::get() const {
  const char* text = text_.to_char();
  if (!text) TAVO8_LOG(logger, LEVEL_ERROR, "get", "Returning word as NULL");
  return text;
}

// ---- the iterator ----------------------------------------------------------

const char* const Tavo8WordIterator::loggerName = "Tavo8SDK::Tavo8WordIterator";
ILogger* Tavo8WordIterator::logger = nullptr;
const char* const Tavo8WordIterator::WORD_SEPERATOR = " ";

// Takes ownership of source, which the destructor deletes.
Tavo8WordIterator::Tavo8WordIterator(ManagedPtr<IBookStorage> storage,
                                     ZQ8WordIterator::WordIteratorPDB* source)
    : storage_(storage), pdbWordIterator_(source) {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "Tavo8WordIterator", "Created word iterator instance");
}

Tavo8WordIterator::~Tavo8WordIterator() {
  delete pdbWordIterator_;
}

// source is consumed whatever the result: deleted here if the iterator cannot be allocated,
// otherwise by the iterator's destructor. The caller must not delete it after a failure.
int Tavo8WordIterator::getInstance(ManagedPtr<IWordIterator>& out, ManagedPtr<IBookStorage> storage,
                                   ZQ8WordIterator::WordIteratorPDB* source, uint32_t position,
                                   bool insideWord) {
  Tavo8WordIterator* made = new (std::nothrow) Tavo8WordIterator(storage, source);
  if (!made) {
    delete source;
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance", "Failed to instantiate tavo8 word iterator");
    return SDK_NO_MEMORY;
  }
  // From here on the error returns free the iterator through held, and out is set only once
  // positioning has succeeded.
  ManagedPtr<IWordIterator> held(made);
  // The offset is not used further: with insideWord the iterator begins with the whole word found
  // for the position, not with a part of it.
  uint32_t offset = 0;
  const int result =
      insideWord ? made->gotoPositionInsideWord(offset, position) : made->gotoPosition(position);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Failed to initialize the tavo8 iterator with position " << position);
    return result;
  }
  out = held;
  return SDK_OK;
}

// Length of piece i of the word's text, where textOffsets holds the start of each piece. With
// starts {0, 4} and 10 bytes of text, piece 0 has 4; the last piece counts one more than the bytes
// left, 10 - 4 + 1 = 7. An index out of range gives 0.
uint32_t Tavo8WordIterator::getCurrentVisualIndexLength(uint32_t i) {
  if (!pdbWordIterator_->IsValid()) return 0;
  const auto& word = pdbWordIterator_->GetItem();
  const std::vector<uint32_t>& V = word.textOffsets;
  if (i >= V.size()) return 0;
  if (i + 1 < V.size()) return V[i + 1] - V[i];
  return static_cast<uint32_t>(word.text.size()) - V[i] + 1;
}

// Index of the last entry not above x, for a list in ascending order: {0, 5, 9} and 6 give 1. The
// result is 0 for an empty list and for x below the first entry, so the caller has to tell these
// cases apart.
uint32_t Tavo8WordIterator::getImmediateLesserIndex(const std::vector<uint32_t>& list, uint32_t x) {
  uint32_t i = 0;
  while (i + 1 < list.size() && list[i + 1] <= x) ++i;
  return i;
}

int Tavo8WordIterator::moveFragment(bool forward) {
  // Fetched into a local, so that fragment_ keeps its value when there is no further fragment in
  // that direction.
  FragmentMetaData next;
  const int result = forward ? storage_->getNextFragmentMetaData(next, fragment_)
                             : storage_->getPreviousFragmentMetaData(next, fragment_);
  if (result != SDK_OK) return result;
  // Must be compared before fragment_ is overwritten. The skeleton is loaded again only when its
  // id changes, as neighbouring fragments can share one.
  const bool newSkeleton = next.skeletonId != fragment_.skeletonId;
  fragment_ = next;
  if (newSkeleton) return storage_->getSkeletonMetaData(skeleton_, fragment_.skeletonId);
  return SDK_OK;
}

// Moves forward through the fragments until one covers the binary position p, and sets aligned_
// only then. If p lies in a gap before a fragment, the word iterator itself is moved on, so the
// current word may be another one afterwards. A fragment that starts behind p is not left
// backwards; that is the job of alignTavo8SDKMetadataForPreviousWord.
int Tavo8WordIterator::alignTavo8SDKMetadata(uint32_t p) {
  for (;;) {
    // Cleared first, so that each error return below leaves hasNext answering false.
    aligned_ = false;
    if (!pdbWordIterator_->IsValid()) {
      TAVO8_LOG(logger, LEVEL_INFO, "alignTavo8SDKMetadata", "Reached end of words");
      return SDK_NO_MORE_WORDS;
    }
    // The end is exclusive: a fragment that starts at 100 with a scope of 50 covers 100 to 149,
    // and p = 150 moves on. The 64-bit sum cannot wrap.
    while (uint64_t{p} >= uint64_t{fragmentStart()} + fragment_.scopeLength) {
      const int result = moveFragment(true);
      if (result != SDK_OK) return result;
    }
    const uint32_t b = fragmentStart();
    if (p >= b) {
      aligned_ = true;
      return SDK_OK;
    }
    // Skeleton text before the fragment: go on from the fragment's first
    // byte. A word that still starts before it (one that runs across the
    // boundary) is stepped over, so that the walk always moves on.
    pdbWordIterator_->GoTo(b);
    while (pdbWordIterator_->IsValid() && pdbWordIterator_->GetItem().startPosition <= p)
      pdbWordIterator_->Next();
    if (!pdbWordIterator_->IsValid()) {
      TAVO8_LOG(logger, LEVEL_INFO, "alignTavo8SDKMetadata", "Reached end of words");
      return SDK_NO_MORE_WORDS;
    }
    // The new word may lie behind the end of this fragment, so both tests run again with its
    // start.
    p = pdbWordIterator_->GetItem().startPosition;
  }
}

// Moves back through the fragments until one starts at or before the current word. Only this lower
// bound is tested, so gotoPositionInsideWord calls alignTavo8SDKMetadata afterwards to check the
// end of the fragment as well.
int Tavo8WordIterator::alignTavo8SDKMetadataForPreviousWord() {
  aligned_ = false;
  if (!pdbWordIterator_->IsValid()) {
    TAVO8_LOG(logger, LEVEL_INFO, "alignTavo8SDKMetadataForPreviousWord", "Reached end of words");
    return SDK_NO_MORE_WORDS;
  }
  while (pdbWordIterator_->GetItem().startPosition < fragmentStart()) {
    const int result = moveFragment(false);
    if (result != SDK_OK) return result;
  }
  aligned_ = true;
  return SDK_OK;
}

// Book position of the current word's last byte, or kNone on failure. A word can end in a later
// fragment than it starts in, and fragment_ is then left at that later one, so the callers
// translate the start position before they call this.
uint32_t Tavo8WordIterator::getEndPositionAndAlignTavo8SDKMetadata() {
  if (!pdbWordIterator_->IsValid()) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getEndPositionAndAlignTavo8SDKMetadata",
              "Failed to fetch end position pdbWordIterator is invalid");
    return kNone;
  }
  const uint32_t end = pdbWordIterator_->GetItem().endPosition;
  const int result = alignTavo8SDKMetadata(end);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getEndPositionAndAlignTavo8SDKMetadata",
              "Failed to alignTavo8SDKMetadata with error code: " << result);
    return kNone;
  }
  return getCurrentTavo8PositionForBinaryPosition(end);
}

// Unlike advance, reports a failed alignment. Running out of words is still SDK_OK, so the caller
// has to ask hasNext before it reads a word.
int Tavo8WordIterator::prepareForNextWord() {
  pdbWordIterator_->Next();
  if (pdbWordIterator_->IsValid())
    return alignTavo8SDKMetadata(pdbWordIterator_->GetItem().startPosition);
  return SDK_OK;
}

void Tavo8WordIterator::advance() {
  pdbWordIterator_->Next();
  // The result can be dropped because a failed alignment leaves aligned_ false, which hasNext
  // turns into the end of the words.
  if (pdbWordIterator_->IsValid())
    (void)alignTavo8SDKMetadata(pdbWordIterator_->GetItem().startPosition);
}

bool Tavo8WordIterator::hasNext() {
  // Both are needed: the flag can still be set from the last word when the iterator has run out,
  // and a valid word may have no fragment that covers it.
  const bool has = pdbWordIterator_->IsValid() && aligned_;
  TAVO8_LOG(logger, LEVEL_DEBUG, "hasNext", "Returning has next word? " << (has ? 1 : 0));
  return has;
}

int Tavo8WordIterator::next(ManagedPtr<IWord>& out) {
  while (hasNext()) {
    const ZQ8WordIterator::Word& w = pdbWordIterator_->GetItem();
    // Has to come before the next line, which may move fragment_ on to the fragment of the word's
    // end.
    const uint32_t start = getCurrentTavo8PositionForBinaryPosition(w.startPosition);
    const uint32_t end = getEndPositionAndAlignTavo8SDKMetadata();
    if (end == kNone) {
      TAVO8_LOG(logger, LEVEL_ERROR, "next",
                "not able to get end position for given start position " << start);
      return SDK_NO_MORE_WORDS;
    }
    const int filtered = Tavo8Word::getFilteredInstance(
        out, w.text.data(), static_cast<uint32_t>(w.text.size()), start, end, w.hasLeadingSpace);
    if (filtered != SDK_OK && filtered != SDK_NO_VISUAL_CONTENT) return filtered;
    const bool made = filtered == SDK_OK;
    // Also done when nothing was made, otherwise a word of soft hyphens alone would be read again
    // without end.
    advance();
    if (made) return SDK_OK;
  }
  TAVO8_LOG(logger, LEVEL_INFO, "next", "Reached end of words");
  return SDK_NO_MORE_WORDS;
}

// Returns SDK_OK even when fewer than count words, or none, were read; the size of out tells how
// many there are. An error in the single next ends the batch just as the end of the words does.
int Tavo8WordIterator::next(std::vector<ManagedPtr<IWord>>& out, int count) {
  out.clear();
  for (int i = 0; i < count; ++i) {
    ManagedPtr<IWord> word;
    if (next(word) != SDK_OK) break;
    out.push_back(word);
  }
  return SDK_OK;
}

// Loads fragment and skeleton afresh for the book position q, with no regard to where the iterator
// stood before.
int Tavo8WordIterator::positionAt(uint32_t q) {
  int result = storage_->getFragmentMetaData(fragment_, q);
  if (result != SDK_OK) return result;
  return storage_->getSkeletonMetaData(skeleton_, fragment_.skeletonId);
}

int Tavo8WordIterator::gotoPosition(uint32_t q) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "gotoPosition", "Goto position invoked with position " << q);
  aligned_ = false;
  int result = positionAt(q);
  if (result != SDK_OK) return result;
  // Carries the distance from the fragment's book position over to its binary start: with position
  // 1000 and start 5000, q = 1010 gives 5010. A q before the fragment gives 5000, as the unsigned
  // difference would wrap.
  const uint32_t binary =
      q >= fragment_.position ? fragmentStart() + (q - fragment_.position) : fragmentStart();
  pdbWordIterator_->GoTo(binary);
  if (!pdbWordIterator_->IsValid()) return SDK_NO_MORE_WORDS;
  result = alignTavo8SDKMetadata(pdbWordIterator_->GetItem().startPosition);
  if (result != SDK_OK) return result;
  if (hasNext()) return SDK_OK;
  TAVO8_LOG(logger, LEVEL_INFO, "gotoPosition", "No word found at given position " << q);
  return SDK_NO_MORE_WORDS;
}

// Finds the word that holds q, or else the next one, and sets offset to the distance of q from the
// word's start. It begins one word early and walks forward past words that end before q. With q at
// binary 105 and words at 90 to 99 and 100 to 108, it passes the first and returns offset 5 in the
// second.
int Tavo8WordIterator::gotoPositionInsideWord(uint32_t& offset, uint32_t q) {
  TAVO8_LOG(logger, LEVEL_DEBUG, "gotoPositionInsideWord",
            "Goto position inside word invoked with position " << q);
  aligned_ = false;
  int result = positionAt(q);
  if (result != SDK_OK) return result;
  const uint32_t c =
      q >= fragment_.position ? fragmentStart() + (q - fragment_.position) : fragmentStart();
  pdbWordIterator_->GoTo(c);
  pdbWordIterator_->Previous();
  // With no word before the position, Previous leaves the iterator invalid, and Next is asked to
  // bring it back to a word.
  if (!pdbWordIterator_->IsValid()) pdbWordIterator_->Next();
  if (!pdbWordIterator_->IsValid()) {
    TAVO8_LOG(logger, LEVEL_ERROR, "gotoPositionInsideWord",
              "No word found at given position " << q);
    return SDK_NO_MORE_WORDS;
  }
  result = alignTavo8SDKMetadataForPreviousWord();
  if (result != SDK_OK) {
    // The word before lies in skeleton text ahead of the first fragment:
    // the word at or after the position is the one.
    result = positionAt(q);
    if (result != SDK_OK) return result;
    pdbWordIterator_->GoTo(c);
    if (!pdbWordIterator_->IsValid()) {
      TAVO8_LOG(logger, LEVEL_ERROR, "gotoPositionInsideWord",
                "No word found at given position " << q);
      return SDK_NO_MORE_WORDS;
    }
  }
  result = alignTavo8SDKMetadata(pdbWordIterator_->GetItem().startPosition);
  if (result != SDK_OK) return result;
  // The end position is inclusive, so a word that ends exactly at c still holds it and is not
  // passed.
  while (pdbWordIterator_->IsValid() && pdbWordIterator_->GetItem().endPosition < c) {
    pdbWordIterator_->Next();
    if (pdbWordIterator_->IsValid()) {
      result = alignTavo8SDKMetadata(pdbWordIterator_->GetItem().startPosition);
      if (result != SDK_OK) return result;
    }
  }
  if (hasNext()) {
    const uint32_t start = pdbWordIterator_->GetItem().startPosition;
    // In binary positions, not in bytes of the word's text. A word that starts at or behind c is
    // taken from its beginning.
    offset = start < c ? c - start : 0;
    return SDK_OK;
  }
  TAVO8_LOG(logger, LEVEL_ERROR, "gotoPositionInsideWord", "No word found at given position " << q);
  return SDK_NO_MORE_WORDS;
}

// Turns the asked book range a to b into a byte range of the current word, whose own book range is
// S to E; all four are inclusive. The caller must preset offset to 0 and length to the size of the
// whole text, since an edge that needs no cut leaves or uses these values.
bool Tavo8WordIterator::getWordOffsetAndLength(uint32_t S, uint32_t E, uint32_t a, uint32_t b,
                                               uint32_t& offset, uint32_t& length) {
  (void)alignTavo8SDKMetadataForPreviousWord();
  const ZQ8WordIterator::Word& w = pdbWordIterator_->GetItem();
  const std::vector<uint32_t>& A = w.positionOffsets;
  const std::vector<uint32_t>& V = w.textOffsets;
  std::vector<uint32_t> P;
  // Each piece is translated with its own alignment, because a word may run across fragments and a
  // single distance from the word's start would then be wrong.
  for (uint32_t offsetInStream : A) {
    const uint32_t binary = w.startPosition + offsetInStream;
    const int result = alignTavo8SDKMetadata(binary);
    if (result != SDK_OK) {
      TAVO8_LOG(logger, LEVEL_ERROR, "getWordOffsetAndLength",
                "Failed to alignTavo8SDKMetadata with error code: " << result);
      return false;
    }
    P.push_back(getCurrentTavo8PositionForBinaryPosition(binary));
  }
  // Index of the last piece that starts at or before x, or 0 if x lies before them all; for b that
  // last case is caught below by b < P[m].
  auto pieceOf = [&](uint32_t x) {
    size_t i = 1;
    while (i < P.size() && !(x < P[i])) ++i;
    return i - 1;
  };
  if (S < a) {
    const size_t m = P.empty() ? 0 : pieceOf(a);
    if (P.empty() || m >= V.size()) {
      TAVO8_LOG(logger, LEVEL_ERROR, "getWordOffsetAndLength",
                "Not able to obtain the tavo8 position for the given start position " << a);
      return false;
    }
    // With V = {0, 4} and P = {100, 120}, a = 102 gives min(4, 2) = 2 and offset 2. For a = 110,
    // behind the text of piece 0, the limit gives 4, which is where piece 1 begins.
    const uint32_t l = std::min(getCurrentVisualIndexLength(static_cast<uint32_t>(m)), a - P[m]);
    offset = V[m] + l;
  }
  if (b >= E) {
    // length still holds the full text size here: 10 bytes and offset 2 leave 8.
    length = length > offset ? length - offset : 0;
    return true;
  }
  const size_t m = P.empty() ? 0 : pieceOf(b);
  if (P.empty() || m >= V.size() || b < P[m]) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getWordOffsetAndLength",
              "Not able to obtain the tavo8 position for the given end position " << b);
    return false;
  }
  // The 1 is added because b is inclusive. Continuing the example, b = 121 lies in piece 1 and
  // gives min(7, 2) = 2, so the text ends before byte 4 + 2 = 6, and with offset 2 the length is
  // 4.
  const uint32_t l = std::min(getCurrentVisualIndexLength(static_cast<uint32_t>(m)), b - P[m] + 1);
  length = V[m] + l > offset ? V[m] + l - offset : 0;
  return true;
}

int Tavo8WordIterator::next(ManagedPtr<IWord>& out, uint32_t a, uint32_t b) {
  while (hasNext()) {
    const ZQ8WordIterator::Word& w = pdbWordIterator_->GetItem();
    const uint32_t S = getCurrentTavo8PositionForBinaryPosition(w.startPosition);
    // Words come in ascending order, so none after this one can reach into the range.
    if (b < S) {
      TAVO8_LOG(logger, LEVEL_INFO, "next", "Reached end of words");
      return SDK_NO_MORE_WORDS;
    }
    const uint32_t E = getEndPositionAndAlignTavo8SDKMetadata();
    if (E == kNone) {
      TAVO8_LOG(logger, LEVEL_ERROR, "next",
                "not able to get end position for given start position " << S);
      return SDK_NO_MORE_WORDS;
    }
    uint32_t offset = 0;
    uint32_t length = static_cast<uint32_t>(w.text.size());
    if ((b < E || S < a) && !getWordOffsetAndLength(S, E, a, b, offset, length))
      return SDK_NO_MORE_WORDS;
    UTF8EncodedString text;
    // A length of 0 is handled apart: with offset 0 the last offset would wrap to 0xFFFFFFFF and
    // select the whole word. It arises when no text of the word is in the range, as for a word
    // that ends before a, which is then skipped.
    const int filtered = length == 0 ? SDK_NO_VISUAL_CONTENT
                                     : Tavo8Word::filterWordAndExtractContent(
                                           w.text.data(), static_cast<uint32_t>(w.text.size()),
                                           text, offset, offset + length - 1);
    if (filtered == SDK_NO_MEMORY) return filtered;
    const bool made = filtered == SDK_OK;
    if (made) {
      // The text may be cut, but S and E are those of the whole word; extractExactContent depends
      // on this to see that b is reached.
      const int result = Tavo8Word::getInstance(out, std::move(text), S, E, w.hasLeadingSpace);
      if (result != SDK_OK) return result;
    }
    advance();
    if (made) return SDK_OK;
  }
  TAVO8_LOG(logger, LEVEL_INFO, "next", "Reached end of words");
  return SDK_NO_MORE_WORDS;
}

// Reads from wherever the iterator stands, so it has to be positioned at or before a first. out is
// set only on success, and the words read are used up.
int Tavo8WordIterator::extractExactContent(ManagedPtr<IParsedContent>& out, uint32_t a,
                                           uint32_t b) {
  TAVO8_LOG(logger, LEVEL_INFO, "extractExactContent",
            "extractContent invoked with startPosition: " << a << " and endPosition: " << b);
  if (b < a) return SDK_END_BEFORE_START;
  std::string text;
  bool first = true;
  ManagedPtr<IWord> word;
  // word is the sole holder of its object, so each turn refills the same one; its text has to be
  // appended before the next turn.
  while (hasNext() && next(word, a, b) == SDK_OK) {
    if (word->hasLeadingSpace() && !first) text += WORD_SEPERATOR;
    if (const char* t = word->get()) text += t;
    // A word that reaches b is the last one, even if its text was cut there.
    if (word->getEndPosition() >= b) break;
    first = false;
  }
  // Covers both a range with no words and one whose words hold nothing but white space.
  if (blank(text)) {
    TAVO8_LOG(logger, LEVEL_INFO, "extractExactContent",
              " No Visual content present in the current start and end position ");
    return SDK_NO_VISUAL_CONTENT;
  }
  ManagedPtr<ParsedContent> content;
  const int result =
      ParsedContent::getInstance(content, String(text.c_str(), String::ENC_UTF8), a, b);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_INFO, "extractExactContent",
              "Failed to get an instance of ParsedContent with error code: " << result);
    return result;
  }
  out = content;
  return SDK_OK;
}

}  // namespace Tavo8SDK
