// What the per-language width rules read of the engine's width iterator and
// font at one character: the run's text, where it ends, the length of the
// character before the current one, and the font's orientation and letter
// spacing.
#pragma once

#include <unicode/umachine.h>

#include <cstdint>

#include "platform/webengine/EngineString.h"

namespace WebCore {
class SimpleFontData;
class WidthIterator;
}  // namespace WebCore

struct WidthRun {
  const UChar* characters = nullptr;  // the run's code units, not owned
  int length = 0;                     // units in characters
  int end = 0;                        // the iterator's end: an index not below it is past the run
  int previousLength = 1;             // units of the character before the current one
  bool vertical = false;              // the font is set for vertical text
  float letterSpacing = 0;
};

// The run of the engine's iterator it at the current character, with font's
// orientation and letter spacing. False (run untouched) when the engine gives
// no run to read.
bool readWidthRun(const WebCore::WidthIterator* it, const WebCore::SimpleFontData* font,
                  WidthRun& run);

// The full code point at index of run: a kana (U+3041-U+30FE) followed by a
// combining voicing mark gives the precomposed kana, a high surrogate
// followed within the run by a low one gives the supplementary code point,
// anything else the unit itself; 0 outside the run.
UChar32 getFullCodePoint(const WidthRun& run, int index);

// Whether the engine's space normalisation turns c into a plain space (tab,
// line feed, carriage return and no-break space do).
bool normalisesToSpace(UChar32 c);
