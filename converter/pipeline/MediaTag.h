// What a content writer hands the media collection for one media reference
// (an image, the source of an audio or video element, a poster).
#pragma once

#include <cstdint>

#include "Unicode/String.h"
#include "converter/pipeline/Tag.h"

// The Tag part: position (the first placeholder digit), file (the media
// path, made absolute), absolute (the writer's in_main_stream).
class MediaTag : public Tag {
 public:
  // 34 image, 35 audio, 36 video.
  int32_t kind = 34;
  // The collection's item index once resolved; -1 until then.
  int32_t item = -1;
  // The id of an audio or video element (links to it resolve to the item).
  String id;
  // Scale bounds (0: none); set for thumbnails and references with bounds.
  uint32_t width = 0;
  uint32_t height = 0;
  // The reference carries bounds (a thumbnail).
  bool has_bounds = false;
  // The reference is not patched by the version-7 media patch.
  bool skip = false;
};
