// The process font map, made so that Pango's fontset work on threads of
// its own never frees what the engine's thread uses.
//
// Pango matches and sorts a new fontset's fonts on threads of its own,
// each holding the fontset's patterns until it is done. When the engine
// let go of the fontset first (evicted from Pango's fontset cache, or the
// cache cleared), the thread's hold is the last: the thread frees the
// patterns and touches the font map's tables while the engine's thread may
// be changing them (a division by zero in a hash table now and then, under
// load). The map made here holds every fontset it hands out for a while,
// until its fonts are matched and sorted, so the last hold on a fontset is
// always let go on a thread that loads fontsets.
#pragma once

#include <pango/pango.h>

namespace WebCore {

// A new font map of the type of Pango's cairo and fontconfig map that holds
// its fontsets so (a plain one when that type cannot be derived).
PangoFontMap* createFontMapHoldingFontsets();

}  // namespace WebCore
