// One entry of an EPUB 3 navigation list.
#pragma once

#include "Unicode/String.h"
#include "converter/importers/TreeStore.h"

struct NavItem {
  // The entry's text (blanks folded, trimmed, references decoded).
  String label;
  // The link target as the document writes it (not decoded); empty for a
  // heading without a link until its first entry gives it one.
  String href;
  // Landmarks: one lower-cased epub:type word; empty in a table of contents.
  String type;
};

using NavTree = TreeStore<NavItem>;
