#include "platform/webengine/VerticalText.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/SimpleFontData.h"
#include "platform/webengine/TextShaper.h"
#include "platform/webengine/WebKitExtension.h"

namespace WebCore {

namespace {

TextOrientation hookOrientation(ETextOrientation orientation) {
  switch (orientation) {
    case ETextOrientation::Upright:
      return TextOrientationUpright;
    case ETextOrientation::Sideways:
    case ETextOrientation::SidewaysRight:
      return TextOrientationSideways;
    default:
      return TextOrientationVerticalRight;
  }
}

}  // namespace

bool isUprightInVerticalLine(int c, ETextOrientation orientation) {
  TextOrientation o = hookOrientation(orientation);
  if (FontHelper* hook = staticFontHelper()) hook->TextOrientationProcess(c, o);
  if (o == TextOrientationUpright) return true;
  if (o != TextOrientationVerticalRight) return false;
  // The single and double curly quotation marks stand upright too, as
  // browsers set them in vertical lines (their orientation data turns them).
  if (c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D) return true;
  const int vo = u_getIntPropertyValue(c, UCHAR_VERTICAL_ORIENTATION);
  return vo == U_VO_UPRIGHT || vo == U_VO_TRANSFORMED_UPRIGHT || vo == U_VO_TRANSFORMED_ROTATED;
}

std::vector<uint8_t> uprightUnits(std::u16string_view units, ETextOrientation orientation) {
  std::vector<uint8_t> upright(units.size(), 0);
  for (size_t i = 0; i < units.size();) {
    int c = units[i];
    size_t length = 1;
    if (U16_IS_LEAD(c) && i + 1 < units.size() && U16_IS_TRAIL(units[i + 1])) {
      c = U16_GET_SUPPLEMENTARY(c, units[i + 1]);
      length = 2;
    }
    const bool up = isUprightInVerticalLine(c, orientation);
    for (size_t k = i; k < i + length; ++k) upright[k] = up;
    i += length;
  }
  return upright;
}

void applyVerticalAdvances(std::u16string_view units, ETextOrientation orientation,
                           float letterSpacing, ShapedText& shaped) {
  const std::vector<uint8_t> upright = uprightUnits(units, orientation);
  for (size_t i = 0; i < units.size() && i < shaped.advances.size() && i < shaped.fonts.size();
       ++i) {
    // A cluster's advance sits on its first unit; the units after it add
    // nothing.
    if (!upright[i] || shaped.advances[i] == 0 || !shaped.fonts[i]) continue;
    if (U16_IS_TRAIL(units[i])) continue;
    int c = units[i];
    if (U16_IS_LEAD(c) && i + 1 < units.size() && U16_IS_TRAIL(units[i + 1]))
      c = U16_GET_SUPPLEMENTARY(c, units[i + 1]);
    // Spaces keep their width unless text is set upright throughout, which
    // gives them their vertical advance too, as browsers set them.
    if (c == 0x3000 || ((c == ' ' || c == '\t') && orientation != ETextOrientation::Upright))
      continue;
    const SimpleFontData* font = shaped.fonts[i];
    const Glyph glyph = font->verticalGlyphForCharacter(c);
    if (!glyph) continue;
    // A full-width character keeps the uniform advance the font hook gave.
    if (font->getCJKWidth() > 0 && shaped.advances[i] == font->getCJKWidth()) continue;
    shaped.advances[i] = font->verticalAdvanceForGlyph(glyph) + letterSpacing;
  }
}

}  // namespace WebCore
