// LIGT conversion and Unicode character-table look-up.
#include "TavoFormat/IndexingTools.h"

uint32_t IndexingTools::convert_index_enc(const uint8_t* in, uint32_t length, uint8_t* out,
                                          uint32_t& out_length, const uint8_t* table,
                                          uint32_t count, bool to_index) {
  const uint32_t room = out_length;
  out_length = 0;
  if (!in || !out || (!table && count != 0)) return 0;
  // Source and output pairs of an entry: bytes 0-1 are the text pair, bytes
  // 2-3 the index pair.
  const uint32_t source = to_index ? 0 : 2;
  const uint32_t target = to_index ? 2 : 0;
  uint32_t i = 0;
  while (i < length && out_length < room) {
    const uint8_t c = in[i];
    const uint8_t d = i + 1 < length ? in[i + 1] : 0;
    bool matched = false;
    if (room - out_length >= 2) {
      for (uint32_t e = 0; e < count && !matched; ++e) {
        const uint8_t* entry = table + e * kLigatureEntrySize;
        if (entry[source] != c || (entry[source + 1] != 0 && entry[source + 1] != d)) continue;
        matched = true;
        out[out_length++] = entry[target];
        if (entry[target + 1] != 0) out[out_length++] = entry[target + 1];
        if (entry[source + 1] != 0) ++i;  // d belonged to the pair
      }
    }
    if (!matched) out[out_length++] = c;
    ++i;
  }
  return i;
}

int32_t IndexingTools::s_find_unicode_index_char(uint32_t c, const uint8_t* table, uint32_t count) {
  if (!table || c > 0xFFFF) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    if (((uint32_t{table[2 * i]} << 8) | table[2 * i + 1]) == c) return static_cast<int32_t>(i);
  }
  return -1;
}
