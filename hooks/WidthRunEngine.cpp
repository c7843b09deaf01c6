// The join between the width rules and the engine's width iterator. The
// engine's text layout does not hand its iterator to the hooks yet: until it
// does there is no run to read, and the width rules change nothing.
#include "hooks/WidthRun.h"

bool readWidthRun(const WebCore::WidthIterator* it, const WebCore::SimpleFontData* font,
                  WidthRun& run) {
  (void)it, (void)font, (void)run;
  return false;
}
