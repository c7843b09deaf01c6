// Putting a skeleton and its fragments back together as one HTML text, and
// the pure-text weights that drive the fragment window.
//
// Assembly works on the bytes the content SDK hands out, never on a live
// DOM: each fragment names its anchor in the skeleton by an XPath of the
// form //*[@aid='value'] and goes inside the anchor (link type 0, parent)
// or right after its element (link type 1, sibling). Anchor values and tag
// names may be of any length.
//
// Failures are logged through foliolens_message and counted; a fragment
// whose place cannot be found is left out, never guessed. Single-threaded
// (the GTK main loop, or a tool).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavo8sdk/ContentProvider.h"
#include "tavo8sdk/Fragment.h"
#include "tavo8sdk/ManagedObject.h"

// One pending insertion of an assembly.
struct HTML_INSERTION {
  std::string text;               // the bytes to insert (the fragment, or it with markers)
  int index = 0;                  // insertion index in the unchanged skeleton text
  int length = 0;                 // bytes of text
  int finalIndex = 0;             // where text begins in the assembled text
  uint32_t fragmentId = 0;        // IFragment::id
  uint32_t fragmentPosition = 0;  // IFragment::getPosition
};

// One assembly in progress.
struct HTML_INFO {
  std::string skeleton;  // the skeleton text (after the optional rewrite)
  int skeletonLength = 0;
  int errors = 0;                          // fragments that could not be placed
  std::vector<HTML_INSERTION> insertions;  // in the order the fragments were given
  int originalLength = 0;                  // skeleton length before insertions
  std::string assembled;                   // the result of fragLoader_buildAssembly
};

using FragmentList = std::vector<Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>>;

// Fills info with the assembly of the fragments (in document order; those
// sharing an insertion point keep their list order) into the skeleton of
// the first one's skeleton id. markers wraps each fragment in a red [BEGIN]
// and a blue [END] line; rewriteSkeleton tags style sheet links with the
// skeleton id and drops doctype declarations. False (info.assembled empty)
// when the list is empty or the skeleton cannot be read.
bool fragLoader_buildAssembly(const FragmentList& fragments,
                              Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> provider,
                              bool markers, bool rewriteSkeleton, HTML_INFO& info);

// The assembled text as a new g_malloc'd, zero-terminated string that the
// caller frees with g_free: "Invalid input for assembling" for an empty
// list, "Can't assemble" when the skeleton cannot be read.
char* fragLoader_getAssembleHTML(const FragmentList& fragments,
                                 Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> provider,
                                 bool markers, bool rewriteSkeleton);

// The insertion index of a fragment with that XPath and link type in the
// skeleton text, or -1 (the reason logged at level 1). Exposed for tests.
int fragLoader_findInsertionPoint(const std::string& skeleton, const char* xpath, int linkType);

// Visible-text weight of len bytes of html from index: each byte outside
// tags weighs 1 (a three-byte UTF-8 character about 1), "&nbsp;" 1 and an
// img tag 50. paragraphs (when given) receives the number of p tags seen
// less one. Never reads outside [html + index, html + index + len).
int getPureTextLengthInHTML(const char* html, long len, long index, int* paragraphs);

// Every byte of the content is ASCII white space (an empty content too).
bool isEmptyFragment(const Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>& fragment);
// Every byte outside tags is ASCII white space.
bool isEmptyFragmentInnerText(const Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>& fragment);
