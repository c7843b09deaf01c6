// The breaks word-break: break-all adds to a text's own and those
// word-break: keep-all takes away, shared by the line layout and the
// content's widths.
#pragma once

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webengine/TextShaper.h"

namespace WebCore {

// Adds to breaks where word-break: break-all parts a text: letters and
// numbers break as ideographs do (as stand-ins of the ideographic class),
// but beside a paired quotation mark, and an ASCII hyphen, vertical bar or
// plus sign parts from the letter or digit on either side of it, as
// browsers break text by break-all. breaksAll(i): the unit at i is of a
// text that breaks all; characterStart(i): a character starts at i;
// opportunities(text): the breaks of a text by its own line-break modes.
template <class BreaksAll, class CharacterStart, class Opportunities>
void addBreakAllOpportunities(std::u16string_view text, std::vector<uint8_t>& breaks,
                              BreaksAll breaksAll, CharacterStart characterStart,
                              Opportunities opportunities) {
  const unsigned n = static_cast<unsigned>(std::min(text.size(), breaks.size()));
  unsigned first = 0;
  while (first < n && !breaksAll(first)) ++first;
  if (first == n) return;
  std::u16string ideographic(text);
  // (The letter right after a run that breaks all counts as one of it: the
  // run's breaks reach the boundary after it, as browsers break it.)
  bool afterRun = false;
  for (unsigned i = first; i < n;) {
    UChar32 c = 0;
    const unsigned at = i;
    U16_NEXT(text.data(), i, n, c);
    const bool inRun = breaksAll(at);
    const bool counts = inRun || afterRun;
    afterRun = inRun;
    if (!counts) continue;
    switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
      case U_LB_ALPHABETIC:
      case U_LB_AMBIGUOUS:
      case U_LB_HEBREW_LETTER:
      case U_LB_NUMERIC:
        // A stand-in of the ideographic class, as many units long.
        if (i - at == 1) {
          ideographic[at] = 0x4E00;
        } else {
          ideographic[at] = 0xD840;
          ideographic[at + 1] = 0xDC00;
        }
        break;
      default:
        break;
    }
  }
  const std::vector<uint8_t> added = opportunities(std::u16string_view(ideographic));
  // (Beside a quotation mark the stand-ins would make it a mark between
  // East Asian characters: its breaks are the text's own.)
  for (unsigned i = std::max(first, 1u); i < n && i < added.size(); ++i)
    if (!breaks[i] && added[i] && breaksAll(i - 1) && characterStart(i) &&
        !isPairedQuotation(text[i - 1]) && !isPairedQuotation(text[i]))
      breaks[i] = 1;
  auto alnum = [](UChar c) { return c < 0x80 && u_isalnum(c); };
  auto parts = [](UChar c) { return c == '-' || c == '|' || c == '+'; };
  for (unsigned i = std::max(first, 1u); i < n; ++i)
    if (!breaks[i] && breaksAll(i - 1) && breaksAll(i) &&
        ((alnum(text[i - 1]) && parts(text[i])) || (parts(text[i - 1]) && alnum(text[i]))))
      breaks[i] = 1;
}

// The characters a word of word-break: keep-all is made of, as browsers
// keep them: letters (kana, ideographs, Hangul, iteration marks and the
// prolonged sound mark among them) and numbers, but for the scripts that
// break by dictionary.
inline bool isKeptTogether(UChar32 c) {
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) &&
         u_getIntPropertyValue(c, UCHAR_LINE_BREAK) != U_LB_COMPLEX_CONTEXT;
}

// Takes away from breaks those word-break: keep-all takes inside its
// words, between ideographs and kana too (lines break at spaces and
// punctuation): between two characters kept together (a mark counting as
// the character it goes with). keepsAll(i): the unit at i is of a text
// that keeps all; characterStart(i): a character starts at i.
template <class KeepsAll, class CharacterStart>
void removeKeepAllBreaks(std::u16string_view text, std::vector<uint8_t>& breaks, KeepsAll keepsAll,
                         CharacterStart characterStart) {
  const unsigned n = static_cast<unsigned>(std::min(text.size(), breaks.size()));
  for (unsigned i = 1; i < n; ++i) {
    if (!breaks[i] || !keepsAll(i - 1) || !keepsAll(i) || !characterStart(i)) continue;
    UChar32 before = 0, after = 0;
    unsigned at = i;
    U16_PREV(text.data(), 0, at, before);
    if ((U_GET_GC_MASK(before) & U_GC_M_MASK) && at > 0) U16_PREV(text.data(), 0, at, before);
    at = i;
    U16_NEXT(text.data(), at, static_cast<unsigned>(text.size()), after);
    if (isKeptTogether(before) && isKeptTogether(after)) breaks[i] = 0;
  }
}

}  // namespace WebCore
