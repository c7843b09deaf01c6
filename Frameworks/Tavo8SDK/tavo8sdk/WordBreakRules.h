// ICU word-break iterators by language, made once per language and cloned
// for each user: making one looks the locale's rules up and loads them, a
// clone shares the loaded rules and costs a fraction of that.
//
// Ownership: the caller owns the clone it gets (delete it); the kept
// iterators live as long as the program. Thread safety: callers in several
// threads may ask at once; the kept iterators are made and cloned under a
// lock and never used otherwise.
#pragma once

#include <unicode/utypes.h>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace Tavo8SDK {

// A new word-break iterator for the locale of the tag (an ISO 639 code, ""
// for the root locale) with no text set, as
// icu::BreakIterator::createWordInstance makes it. Null when it cannot be
// made, with status set when ICU failed (nothing is kept then, so the next
// call tries again) and left as it was when memory ran out while cloning.
icu::BreakIterator* newWordBreakIterator(const char* tag, UErrorCode& status);

}  // namespace Tavo8SDK
