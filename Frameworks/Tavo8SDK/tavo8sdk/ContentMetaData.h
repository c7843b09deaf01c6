// Plain records that a book storage fills for the content objects: one
// fragment (FragmentMetaData), one skeleton (SkeletonMetaData), one guide
// entry (GuideItemMetaData) and one table-of-contents entry
// (TableOfContentsEntryData). Numbers hold 0xFFFFFFFF while unset.
//
// A book's text is a run of skeletons (the outer HTML of each document),
// each followed in the stored text by its fragments; a fragment's stored
// text starts at its skeleton's start + the skeleton's length + the
// fragment's scopeStart. Link types are "P" (the piece goes inside the
// element the XPath names) or "S" (right after it).
//
// Thread safety: values; used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "TavoFormat/Index.h"
#include "tavo8sdk/UTF8EncodedString.h"

namespace Tavo8SDK {

struct FragmentMetaData {
  uint32_t id = 0xFFFFFFFFu;           // sequence number in the fragment index
  uint32_t position = 0xFFFFFFFFu;     // insert position in the book's text
  uint32_t skeletonId = 0xFFFFFFFFu;   // the skeleton that holds it
  uint32_t scopeStart = 0xFFFFFFFFu;   // offset after the skeleton's text
  uint32_t scopeLength = 0xFFFFFFFFu;  // bytes of the fragment's text
  UTF8EncodedString linkType;          // "P" or "S"
  UTF8EncodedString selector;          // XPath of the target element
  // The fragment's entry in the fragment index (record, entry); both -1
  // while unset.
  IndexState indexState;
};

struct SkeletonMetaData {
  uint32_t id = 0xFFFFFFFFu;
  uint32_t parentId = 0xFFFFFFFFu;  // none
  uint32_t fragmentCount = 0;
  uint32_t subSkeletonCount = 0;
  uint32_t start = 0xFFFFFFFFu;   // first byte of its text in the stored text
  uint32_t length = 0xFFFFFFFFu;  // bytes of its text
  UTF8EncodedString linkType;     // with a parent: "P" or "S"
  UTF8EncodedString xpath;        // with a parent: where it goes in it
};

struct GuideItemMetaData {
  UTF8EncodedString title;
  UTF8EncodedString type;  // "cover", "toc", "text", ...
  UTF8EncodedString resourceId;
};

// One entry of the table-of-contents index. Index states whose record is -1
// name no entry (no parent, no child, no sibling).
struct TableOfContentsEntryData {
  UTF8EncodedString key;                          // the entry's key text
  UTF8EncodedString label;                        // tag 3
  UTF8EncodedString nodeClass;                    // tag 5; empty when the entry has none
  CombStorage<UTF8EncodedString> authors;         // column "author"
  CombStorage<UTF8EncodedString> descriptions;    // column "description"
  CombStorage<UTF8EncodedString> mastheadImages;  // column "mastheadImage", as embed URIs
  uint32_t level = 0xFFFFFFFFu;                   // tag 4
  uint32_t position = 0xFFFFFFFFu;                // tag 1
  uint32_t length = 0xFFFFFFFFu;                  // tag 2
  IndexState parent;                              // tag 21
  IndexState firstChild;                          // tag 22
  IndexState lastChild;                           // tag 23
  IndexState self;
  IndexState next;      // the following entry, when it has the same parent
  IndexState previous;  // the preceding entry, when it has the same parent
};

}  // namespace Tavo8SDK
