// Stands in for the lossless JPEG clean-up (importers/SourceCleaning.h)
// until the source importers provide it: nothing is done, so every JPEG
// is left as it was. Its library is replaced by the importers' own when
// they land; both must never be linked together.
#include "converter/importers/SourceCleaning.h"

uint32_t f_clean_jpeg(uint8_t*, uint32_t) {
  return 0;
}
