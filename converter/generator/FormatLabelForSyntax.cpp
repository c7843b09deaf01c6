/*
 * Maps the identifier orth to the key column, ignoring object id and context.
 */
#include "converter/generator/FormatLabelForSyntax.h"

#include <cstring>

Outcome FormatLabelForSyntax::get_id(uint32_t, const StrDescriptor&, const uint8_t* identifier,
                                     uint32_t length, SColumnId& out) {
  // Reset before the test, so a refusal leaves no earlier column behind.
  out = SColumnId{};
  if (!identifier || length != 4 || std::memcmp(identifier, "orth", 4) != 0)
    return Outcome::failure();
  out.column = 255;
  out.kind = COLUMN_KIND_KEY;
  out.key_marker = kKeyColumnNumbered;
  return Outcome::success();
}
