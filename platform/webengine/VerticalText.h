// Text in vertical lines: which characters stand upright and which lie on
// their side (turned clockwise), and the advances upright characters take
// down the line.
#pragma once

#include <string_view>

#include "platform/webengine/EngineString.h"
#include "platform/webengine/RenderStyle.h"

namespace WebCore {

struct ShapedText;

// Whether a character stands upright in a vertical line of that
// text-orientation: mixed sets upright what Unicode draws upright in
// vertical text (ideographs, kana, full-width forms); the font hook sees
// every character first and may set it upright.
bool isUprightInVerticalLine(int character, ETextOrientation orientation);

// Per UTF-16 unit of a vertical text: whether it stands upright (a
// surrogate pair's trail unit takes its lead's answer).
std::vector<uint8_t> uprightUnits(std::u16string_view units, ETextOrientation orientation);

// Upright characters advance by their vertical advance (the font's
// vertical metrics or its ascent and descent) and the letter spacing; the
// others keep theirs.
void applyVerticalAdvances(std::u16string_view units, ETextOrientation orientation,
                           float letterSpacing, ShapedText& shaped);

}  // namespace WebCore
