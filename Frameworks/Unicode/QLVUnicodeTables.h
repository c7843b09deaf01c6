// Constant tables behind QLVUnicode. Internal to the Unicode framework.
#pragma once

#include <cstdint>

// One row of the Western character table, indexed by a Windows-1252 byte.
// flags: bits 3-7 the generic class, bits 0-2 the hyphenation class.
// lower, upper, root: the row's lower case, upper case and base letter as
// Unicode characters (bytes 0x80-0x9F stored decoded, e.g. 0x9A as U+0161).
struct SWesternRow {
  uint16_t flags;
  uint16_t lower;
  uint16_t upper;
  uint16_t root;
};

extern const SWesternRow kgWestern[256];

// Sort weights by block; 0 means no weight.
extern const uint16_t kgSortLatin[0x300];      // U+0000-U+02FF
extern const uint16_t kgSortKana[0x100];       // U+3000-U+30FF
extern const uint16_t kgSortFullwidth[0xA0];   // U+FF00-U+FF9F
extern const uint16_t kgSortJamo[0xFA];        // U+1100-U+11F9
extern const uint16_t kgSortJamoCompat[0x5E];  // U+3131-U+318E
// Weight of the first syllable of each of the 19 initial-consonant groups
// of U+AC00-U+D7A3 (588 syllables each, weighed in Unicode order).
extern const uint16_t kgSortSyllableBase[19];

// Vowel of each kana: 0 none, 1-5 for a i u e o.
extern const uint8_t kgKanaVowelFull[0xBA];  // U+3041-U+30FA
extern const uint8_t kgKanaVowelHalf[0x38];  // U+FF66-U+FF9D
