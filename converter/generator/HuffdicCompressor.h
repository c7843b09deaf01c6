// The Huffdic compression procedure: the tree, its eliminations, the first
// parse, then writing passes until the output stops shrinking; the records
// of the last pass stay in the three databases.
//
// Messages go to reporter (the assembler): infos 4001, 4002, 4004, 4006,
// 4007; errors 100, 26001, 26004; warning 2002 when the tables cannot be
// allocated.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"

class PalmDatabase;
class String;

// The penalty of a cut in the first parse for a text of n bytes.
int32_t f_huffdic_penalty(uint32_t n);

// Whether a run may go on with codes of at most longest bits: above 32,
// error 26001; below 8, info 4004 (the zero bits that pad a record could
// then end in a code).
[[nodiscard]] bool f_huffdic_codes_usable(uint32_t longest, Error& reporter);

// Compresses n bytes of text into text records of at most record_size
// uncompressed bytes (text), CDIC records (dictionary) and the HUFF record
// (huff); lengths receives the uncompressed length of every text record.
// True on failure: with an error on reporter, or without one when Huffdic
// cannot be used for this text (the caller writes PalmDOC then).
[[nodiscard]] bool f_compress_huffdic(const uint8_t* text, uint32_t n, uint32_t record_size,
                                      const String& temporary_folder, PalmDatabase* text_records,
                                      PalmDatabase* dictionary, PalmDatabase* huff,
                                      CombStorage<uint32_t>& lengths, Error& reporter);
