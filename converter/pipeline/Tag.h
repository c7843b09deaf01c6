// The records of the link bookkeeping: an anchor (Tag), a hyperlink
// (HyperlinkTag) and a media-id reference (MediaIdTag).
//
// Producers (the version-7 builder, the version-8 link collector, the
// generator, the navigation builder) fill records and hand them to the
// build's LinkResolver, which copies them into its lists; the generator has
// the links patched into the text once every anchor is known.
//
// Records are values: copying copies every field (a bound anchor pointer
// keeps pointing into the resolver's list, whose records never move).
#pragma once

#include <cstdint>

#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/importers/Position.h"

class Tag : public Error {
 public:
  // media_index of an audio or video anchor whose src names no embedded
  // object: a media-id reference bound to it names nothing.
  static constexpr uint32_t kNoMediaIndex = 0xFFFFFFFFu;

  // offset: the byte position in the text stream of the anchor, or of the
  // first byte of a link's placeholder. flag, fragment, fragment_offset:
  // version 8, set when the anchor was placed in a fragment.
  Position position;
  // The file the anchor lies in, or the file a link points to; empty for a
  // global one.
  String file;
  // The anchor name (empty for the start of a file), or a link's anchor
  // part.
  String name;
  // True when position is already a stream position; false when the
  // version-7 writer adds the main stream's base offset. The version-7
  // builder stores its in_main_stream here.
  bool absolute = true;
  // -1 until the resolver converted file and name to UTF-16, then 65002.
  int32_t name_encoding = -1;
  // Anchors: set once some link or reference was bound to this anchor.
  bool resolved = false;
  // Copied with the record; read by nobody.
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
  // Anchors on an audio or video element: the media item index of that
  // element (kNoMediaIndex when its src names none); 0 otherwise.
  uint32_t media_index = 0;
};

class HyperlinkTag : public Tag {
 public:
  // Warning 14001 on this record's own Error state, with the target file
  // ("global" for an empty one), "#" and the anchor name, when unresolved is
  // set; nothing otherwise.
  void warn_unresolved();

  // True while an unresolved link is still to be reported; resolution
  // clears it on the later members of a run of equal unresolved links.
  bool unresolved = false;
  // The anchor this link was bound to (a record of the resolver's anchor
  // list), or null.
  Tag* anchor = nullptr;
};

class MediaIdTag : public Tag {
 public:
  bool unresolved = false;
  Tag* anchor = nullptr;
};

// The same report as HyperlinkTag::warn_unresolved, for a media-id
// reference.
void f_warn_unresolved_reference(MediaIdTag& reference);
