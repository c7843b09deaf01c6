// What a book's embedded-object index says about a named object: its type
// (tag 69), the flow that holds it (tag 5, 0 when absent) and its range
// [start, end) of flow positions (tag 101: start and length; without it,
// text kinds below 32 span their flow). Server pages use two of the types:
// a template source and a compiled text image.
#pragma once

#include <cstdint>

#include "TavoFormat/MediaTypes.h"

struct SEmbeddedObjectDesc {
  static constexpr EEmbeddedObjectType KIND_TEMPLATE = static_cast<EEmbeddedObjectType>(2);
  static constexpr EEmbeddedObjectType KIND_IMAGE = static_cast<EEmbeddedObjectType>(3);

  EEmbeddedObjectType type = EOT_GENERIC_OBJECT;
  uint32_t flow = 0;
  uint32_t start = 0;
  uint32_t end = 0;
};
