// Built-in tables of the index label encodings (constant data): the code
// page 1252 ligature and sort tables.
//
// Ligature entry (4 bytes): source byte 1, source byte 2 (0: none), output
// byte 1, output byte 2 (0: none). Sort table: the weight of each byte of a
// label, 0 for a byte that takes no part in the order.
#pragma once

#include <cstdint>

inline constexpr uint32_t kIndexLigatureCount1252 = 5;
extern const uint8_t kgIndexLigatures1252[kIndexLigatureCount1252 * 4];
extern const uint8_t kgIndexSortTable1252[256];
