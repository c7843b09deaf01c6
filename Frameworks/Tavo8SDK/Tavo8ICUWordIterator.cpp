// Version-8 words split by ICU's word-break rules.
#include "tavo8sdk/Tavo8ICUWordIterator.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <atomic>
#include <new>

#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/WordBreakRules.h"

namespace Tavo8SDK {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// What a character is to the one-word test below: a letter or digit that
// the word-break rules never separate from another (word-break classes
// ALetter, Hebrew_Letter and Numeric, outside the scripts that ICU splits
// with dictionaries), punctuation (as characterProperty tests it), or
// anything else.
enum ECharKind : uint8_t { kOther, kLetter, kPunctuation };

ECharKind kind_of(UChar32 c) {
  if (u_ispunct(c)) return kPunctuation;
  const int32_t wordBreak = u_getIntPropertyValue(c, UCHAR_WORD_BREAK);
  if (wordBreak != U_WB_ALETTER && wordBreak != U_WB_HEBREW_LETTER && wordBreak != U_WB_NUMERIC)
    return kOther;
  if (u_getIntPropertyValue(c, UCHAR_LINE_BREAK) == U_LB_COMPLEX_CONTEXT) return kOther;
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  if (U_FAILURE(status) || script == USCRIPT_HAN || script == USCRIPT_HIRAGANA ||
      script == USCRIPT_KATAKANA || script == USCRIPT_HANGUL)
    return kOther;
  return kLetter;
}

bool ascii_letter_or_digit(uint8_t c) {
  return static_cast<uint8_t>((c | 0x20) - 'a') < 26 || static_cast<uint8_t>(c - '0') < 10;
}

// The kind of a character below U+0800, kept once found (0: not yet; every
// thread stores the same value).
ECharKind kind_below_800(UChar32 c) {
  static std::array<std::atomic<uint8_t>, 0x800> known{};
  const uint8_t stored = known[c].load(std::memory_order_relaxed);
  if (stored) return static_cast<ECharKind>(stored - 1);
  const ECharKind kind = kind_of(c);
  known[c].store(static_cast<uint8_t>(kind + 1), std::memory_order_relaxed);
  return kind;
}

// The kind of the character at text[at] and the offset behind it; kOther
// for invalid UTF-8.
ECharKind kind_at(const uint8_t* text, int32_t length, int32_t at, int32_t& next) {
  UChar32 c = text[at];
  next = at + 1;
  if (ascii_letter_or_digit(static_cast<uint8_t>(c))) return kLetter;
  if (c >= 0x80) {
    next = at;
    U8_NEXT(text, next, length, c);
    if (c < 0) return kOther;
  }
  return c >= 0x800 ? kind_of(c) : kind_below_800(c);
}

// The end of the run of letters of one or two bytes (ASCII letters and
// digits, and the letters of alphabets such as Latin, Greek, Cyrillic,
// Hebrew and Arabic) from at: most of a word, passed over without decoding
// each character in full.
int32_t letters_end(const uint8_t* text, int32_t length, int32_t at) {
  while (at < length) {
    const uint8_t c = text[at];
    if (ascii_letter_or_digit(c)) {
      ++at;
    } else if (c >= 0xC2 && c <= 0xDF && at + 1 < length && U8_IS_TRAIL(text[at + 1]) &&
               kind_below_800((c & 0x1F) << 6 | (text[at + 1] & 0x3F)) == kLetter) {
      at += 2;
    } else {
      break;
    }
  }
  return at;
}

// Records that the segments and joins make one word whatever the language:
// a run of letters and digits, which ICU keeps as one segment, with at most
// one punctuation character before it (a leading punctuation segment takes
// the next one) and only punctuation after it (every further segment
// begins with punctuation and joins the word).
bool one_word_record(const std::string& record) {
  const auto* text = reinterpret_cast<const uint8_t*>(record.data());
  const auto length = static_cast<int32_t>(record.size());
  int32_t at = 0;
  int32_t next = 0;
  ECharKind kind = at < length ? kind_at(text, length, at, next) : kOther;
  if (kind == kPunctuation) {
    at = next;
    kind = at < length ? kind_at(text, length, at, next) : kOther;
  }
  if (kind != kLetter) return false;
  while (kind == kLetter) {
    at = next;
    at = letters_end(text, length, at);
    if (at == length) return true;
    kind = kind_at(text, length, at, next);
  }
  while (kind == kPunctuation) {
    at = next;
    if (at == length) return true;
    kind = kind_at(text, length, at, next);
  }
  return false;
}

// The UTF-16 form of UTF-8 text, with the byte offset of the character of
// each unit and, last, the text's length: ICU reads UTF-16 text directly,
// UTF-8 text through a conversion of every chunk it looks at. A malformed
// sequence is one U+FFFD, as ICU's own UTF-8 text reads it.
void to_utf16(const std::string& text, std::vector<UChar>& units, std::vector<uint32_t>& offsets) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  units.clear();
  offsets.clear();
  for (int32_t at = 0; at < length;) {
    const auto start = static_cast<uint32_t>(at);
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(bytes, at, length, c);
    if (U_IS_BMP(c)) {
      units.push_back(static_cast<UChar>(c));
      offsets.push_back(start);
    } else {
      units.push_back(U16_LEAD(c));
      units.push_back(U16_TRAIL(c));
      offsets.push_back(start);
      offsets.push_back(start);
    }
  }
  offsets.push_back(static_cast<uint32_t>(length));
}

}  // namespace

const char* const Tavo8ICUWordIterator::loggerName = "Tavo8SDK::Tavo8ICUWordIterator";
ILogger* Tavo8ICUWordIterator::logger = nullptr;

Tavo8ICUWordIterator::Tavo8ICUWordIterator(ManagedPtr<IBookStorage> storage,
                                           ZQ8WordIterator::WordIteratorPDB* source)
    : Tavo8WordIterator(storage, source), wordStart_(kNone), wordEnd_(kNone) {
  LoggerUtils::fetchLogger(logger, loggerName);
  TAVO8_LOG(logger, LEVEL_DEBUG, "Tavo8ICUWordIterator", "Created word iterator instance");
}

Tavo8ICUWordIterator::~Tavo8ICUWordIterator() {
  if (utext_) utext_close(utext_);
  delete breakIterator_;
}

int Tavo8ICUWordIterator::getInstance(ManagedPtr<IWordIterator>& out,
                                      ManagedPtr<IBookStorage> storage,
                                      ZQ8WordIterator::WordIteratorPDB* source,
                                      const UTF8EncodedString& language, uint32_t position) {
  Tavo8ICUWordIterator* made = new (std::nothrow) Tavo8ICUWordIterator(storage, source);
  if (!made) {
    delete source;
    return SDK_NO_MEMORY;
  }
  ManagedPtr<IWordIterator> held(made);
  const char* tag = language.to_char();
  UErrorCode status = U_ZERO_ERROR;
  made->breakIterator_ = newWordBreakIterator(tag ? tag : "", status);
  if (U_FAILURE(status) || !made->breakIterator_) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Failed to initialize the tavo8 icu iterator with position " << position);
    return SDK_ICU_BREAK_ITERATOR;
  }
  IWordIterator& words = *held;
  const int result = words.gotoPosition(position);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getInstance",
              "Cannot jump to the specified position" << position);
    return result;
  }
  out = held;
  return SDK_OK;
}

uint32_t Tavo8ICUWordIterator::characterProperty(const char* text, uint32_t length,
                                                 uint32_t offset) {
  if (offset == kNone || offset >= length) return 0;
  // Back to the lead byte of the character that holds the offset.
  int32_t i = static_cast<int32_t>(offset);
  for (int back = 0; back < 3 && i > 0 && U8_IS_TRAIL(static_cast<uint8_t>(text[i])); ++back) --i;
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text), i, static_cast<int32_t>(length), c);
  if (c < 0) return 0;
  // The properties of characters of the basic plane are kept once found
  // (0: not yet; every thread stores the same value).
  static std::array<std::atomic<uint8_t>, 0x10000> known{};
  if (c < 0x10000) {
    const uint8_t stored = known[c].load(std::memory_order_relaxed);
    if (stored) return stored - 1u;
  }
  uint32_t property = 0;
  if (u_ispunct(c)) property |= 1;
  if (u_hasBinaryProperty(c, UCHAR_HYPHEN)) property |= 2;
  if (c < 0x10000) known[c].store(static_cast<uint8_t>(property + 1), std::memory_order_relaxed);
  return property;
}

bool Tavo8ICUWordIterator::isContinue(bool join, uint32_t p, uint32_t c) {
  return join || (p & 2) != 0 || (c & 1) != 0;
}

uint32_t Tavo8ICUWordIterator::getNextWordBoundaryProperty() {
  const std::string& text = pdbWordIterator_->GetItem().text;
  return characterProperty(text.data(), static_cast<uint32_t>(text.size()), wordEnd_);
}

void Tavo8ICUWordIterator::updateNextWordBoundaryForNextWord() {
  if (wordEnd_ == kNone) return;
  if (wholeRecord_) {
    // The one word reaches the end of the record; nothing follows it.
    const uint32_t length = static_cast<uint32_t>(pdbWordIterator_->GetItem().text.size());
    wordEnd_ = wordEnd_ == wordStart_ && wordStart_ < length ? length : kNone;
    return;
  }
  const uint32_t length = static_cast<uint32_t>(pdbWordIterator_->GetItem().text.size());
  uint32_t p = getNextWordBoundaryProperty();
  for (;;) {
    const bool join = (p & 1) != 0 && wordEnd_ == wordStart_;
    const int32_t boundary = breakIterator_->next();
    wordEnd_ = boundary == icu::BreakIterator::DONE || boundary < 0 ||
                       static_cast<size_t>(boundary) >= unitOffsets_.size()
                   ? kNone
                   : unitOffsets_[static_cast<size_t>(boundary)];
    if (wordEnd_ == kNone || wordEnd_ == length) return;
    const uint32_t c = getNextWordBoundaryProperty();
    const bool goesOn = isContinue(join, p, c);
    p = c;
    if (!goesOn) return;
  }
}

int Tavo8ICUWordIterator::loadNextBuffer() {
  while (wordEnd_ == kNone) {
    if (!Tavo8WordIterator::hasNext()) return SDK_NO_MORE_WORDS;
    const std::string& text = pdbWordIterator_->GetItem().text;
    wholeRecord_ = one_word_record(text);
    if (!wholeRecord_) {
      UErrorCode status = U_ZERO_ERROR;
      to_utf16(text, units_, unitOffsets_);
      utext_ =
          utext_openUChars(utext_, units_.data(), static_cast<int64_t>(units_.size()), &status);
      if (U_FAILURE(status)) return SDK_ICU_OPEN_TEXT;
      breakIterator_->setText(utext_, status);
      if (U_FAILURE(status)) return SDK_ICU_SET_TEXT;
    }
    wordStart_ = 0;
    wordEnd_ = 0;
    updateNextWordBoundaryForNextWord();
    // After positioning, the words of the record that start before the
    // asked place are skipped, also the one that holds it.
    while (startOffset_ != 0 && wordEnd_ != kNone &&
           getPositionActualOffsetInWord(wordStart_) < startOffset_) {
      wordStart_ = wordEnd_;
      updateNextWordBoundaryForNextWord();
    }
    startOffset_ = 0;
    if (wordEnd_ == kNone) {
      const int result = prepareForNextWord();
      if (result != SDK_OK) return result;
    }
  }
  return hasNext() ? SDK_OK : SDK_NO_MORE_WORDS;
}

bool Tavo8ICUWordIterator::hasNext() {
  return wordEnd_ != kNone || Tavo8WordIterator::hasNext();
}

int Tavo8ICUWordIterator::gotoPosition(uint32_t position) {
  startOffset_ = 0;
  wordStart_ = wordEnd_ = kNone;
  const int result = gotoPositionInsideWord(startOffset_, position);
  if (result != SDK_OK) return result;
  return loadNextBuffer();
}

void Tavo8ICUWordIterator::advanceWord() {
  wordStart_ = wordEnd_;
  updateNextWordBoundaryForNextWord();
  if (wordEnd_ == kNone) (void)prepareForNextWord();
}

int Tavo8ICUWordIterator::next(ManagedPtr<IWord>& out) {
  while (hasNext()) {
    if (wordEnd_ == kNone) {
      const int result = loadNextBuffer();
      if (result != SDK_OK) return result;
    }
    const ZQ8WordIterator::Word& w = pdbWordIterator_->GetItem();
    const bool leading = wordStart_ == 0 && w.hasLeadingSpace;
    const uint32_t bs = w.startPosition + getPositionActualOffsetInWord(wordStart_);
    const uint32_t be = w.startPosition + getPositionActualOffsetInWord(wordEnd_) - 1;
    uint32_t start = 0, end = 0;
    int result = alignTavo8SDKMetadataForInternalWordPosition(bs, start);
    if (result == SDK_OK) result = alignTavo8SDKMetadataForInternalWordPosition(be, end);
    if (result != SDK_OK) return result;
    result = Tavo8Word::getFilteredInstance(out, w.text.data() + wordStart_, wordEnd_ - wordStart_,
                                            start, end, leading);
    if (result == SDK_NO_VISUAL_CONTENT) {  // only soft hyphens
      advanceWord();
      continue;
    }
    if (result != SDK_OK) return result;
    advanceWord();
    return SDK_OK;
  }
  return SDK_NO_MORE_WORDS;
}

int Tavo8ICUWordIterator::next(std::vector<ManagedPtr<IWord>>& out, int count) {
  out.clear();
  for (int i = 0; i < count; ++i) {
    ManagedPtr<IWord> word;
    if (next(word) != SDK_OK) break;
    out.push_back(word);
  }
  return SDK_OK;
}

}  // namespace Tavo8SDK
