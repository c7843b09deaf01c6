// The Huffdic step of the record assembler.
#include "converter/generator/TavoAssembler.h"

bool TavoAssembler::compress_huffdic(const uint8_t*, uint32_t) {
  // No Huffdic compressor yet: the text falls back to PalmDOC.
  return true;
}
