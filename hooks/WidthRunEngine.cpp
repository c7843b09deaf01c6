// The join between the width rules and the engine's width iterator: the
// run, the iterator's position and the font's orientation and spacing.
#include "hooks/WidthRun.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/WidthIterator.h"

bool readWidthRun(const WebCore::WidthIterator* it, const WebCore::SimpleFontData* font,
                  WidthRun& run) {
  if (!it || !it->run().characters) return false;
  run.characters = it->run().characters;
  run.length = static_cast<int>(it->run().length);
  run.end = run.length;
  run.previousLength = it->lengthOfPrecedingCharacter() ? it->lengthOfPrecedingCharacter() : 1;
  run.vertical = font ? font->platformOrientationVertical() : false;
  run.letterSpacing = it->font() ? it->font()->letterSpacing() : 0;
  return true;
}
