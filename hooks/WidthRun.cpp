// Reading a character of a width run the way the engine's width iterator
// reads it.
#include "hooks/WidthRun.h"

#include <unicode/unorm2.h>
#include <unicode/utf16.h>

namespace {

// The kana with the combining voicing mark after it (U+3099 or U+309A) as
// one precomposed character, or 0 when the pair has none.
UChar32 composeVoicingMark(const WidthRun& run, int index) {
  if (index + 1 >= run.length) return 0;
  const UChar mark = run.characters[index + 1];
  if (mark != 0x3099 && mark != 0x309A) return 0;
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return 0;
  const UChar32 composed = unorm2_composePair(nfc, run.characters[index], mark);
  return composed < 0 ? 0 : composed;
}

}  // namespace

UChar32 getFullCodePoint(const WidthRun& run, int index) {
  if (!run.characters || index < 0 || index >= run.length) return 0;
  const UChar unit = run.characters[index];
  if (unit >= 0x3041 && unit <= 0x30FE) {
    if (UChar32 composed = composeVoicingMark(run, index)) return composed;
  }
  if (U16_IS_LEAD(unit) && index + 1 < run.length && U16_IS_TRAIL(run.characters[index + 1]))
    return U16_GET_SUPPLEMENTARY(unit, run.characters[index + 1]);
  return unit;
}

bool normalisesToSpace(UChar32 c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x00A0;
}
