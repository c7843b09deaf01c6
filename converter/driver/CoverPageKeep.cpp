// Built only while the generator has no cover-page suppression of its own
// (see CMakeLists.txt): the cover page then simply stays in the spine.
#include "converter/generator/EntryFunctions.h"

void f_suppress_cover_html(const String&, OPFParser&, MediaCollection&, bool, const String&,
                           uint8_t) {}
