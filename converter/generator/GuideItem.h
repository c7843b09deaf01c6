// One guide reference of a version-8 build: kept by TavoGen::add_guide_item,
// resolved to a text anchor or a media item during generation and written
// as a "$GUIDE" entry.
#pragma once

#include <cstdint>

#include "Unicode/String.h"
#include "converter/pipeline/Tag.h"

struct GuideItem {
  // file: the target path without its fragment (file-system encoding,
  // character references decoded); name: the fragment; anchor: the
  // resolved anchor (none until resolved).
  HyperlinkTag link;
  String title;
  // The label of its "$GUIDE" entry.
  String type;
  // The target is an image file.
  bool media = false;
  // The media item number of an image target; -1 when refused.
  int32_t media_item = 0;
};
