// The stream records of a build (one per stretch of the text stream, with
// the frameset layout that applies from its position) and the descriptors
// of its flows. The version-7 producers fill them through TavoGen; the
// generation turns them into the frameset records.
#pragma once

#include <cstdint>

#include "Unicode/String.h"
#include "converter/generator/EBookFramesetBuilder.h"

struct FramesetInfo {
  // The layout's top node (a frameset); its entry_flags bit 0 marks a
  // page-break entry.
  EBookFramesetBuilder::FramesetDesc layout;
  // Text position at which the record starts.
  uint32_t position = 0;
  // The layout holds slave frames.
  bool has_frames = false;
  // The record becomes a frameset index entry even when its text is empty.
  bool keep = false;
};

// One flow of a build. Descriptor 0 is the main text (its end is the end
// of flow 0); descriptors 1 and up are stretches of the slave stream file,
// which the generation appends behind the main text, so that flow i takes
// (start + end of flow 0) to (end + end of flow 0) of the final text.
struct SlaveStream {
  // Equal to the descriptor's position (the flow index).
  int32_t number = 0;
  // A file path, a random name, or empty.
  String name;
  uint32_t start = 0;
  uint32_t end = 0;
};

// A layout node with these fields (a frame until it gets children).
EBookFramesetBuilder::FramesetDesc f_frame_node(int32_t unit, uint32_t breadth, uint16_t flags,
                                                int32_t flow);
// The layout of a stretch without framesets: a frameset node (share unit,
// breadth 0) holding one frame (share unit, breadth 1) that shows flow 0.
EBookFramesetBuilder::FramesetDesc f_default_frameset_layout();
