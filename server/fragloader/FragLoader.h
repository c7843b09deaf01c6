// The fragment window: consecutive fragments of one skeleton inserted into
// the live document of the reader's web view, grown at either end and
// trimmed on the far side so that the engine has about two screens of text
// around the current byte offset without holding the whole skeleton.
//
// Invariants: the window's fragments are in book order (first = lowest
// byte offset) and all belong to one skeleton; each FRAG_INFO's first and
// last node are the first and last top-level nodes its insertion added;
// an anchor record is made the first time a fragment goes under (parent
// link) or after (sibling link) its anchor and lives until the lists are
// cleared. No operation empties the window except fragLoader_removeAllFrag.
//
// The window asks its host (the reader) to run scripts and for the screen
// estimates; one window exists per process. Main-loop thread only.
// Failures are logged and reported as false; the DOM is left as it was
// before the failing step.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/webengine/Document.h"
#include "platform/webengine/Range.h"
#include "server/engine/FolioWebView.h"
#include "tavo8sdk/ContentProvider.h"

// One fragment in the window (made zero-filled, cache fields -1).
struct FRAG_INFO {
  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> fragment;
  WebCore::RefPtr<WebCore::Node> anchor;                   // the node the XPath selects
  WebCore::RefPtr<WebCore::Range> range;                   // over the inserted nodes
  WebCore::RefPtr<WebCore::DocumentFragment> domFragment;  // the parsed markup
  long startByte = 0;                                      // the fragment's position
  long endByte = 0;                                        // position + length - 1
  WebCore::RefPtr<WebCore::Node> firstNode, lastNode;
  int pureTextLength = -1;  // weight of the whole fragment, -1 until computed
  int paragraphCount = -1;  // its paragraph count, -1 until computed
};

// An anchor that fragments follow as siblings: its next sibling and parent
// when first seen.
struct SIBLING_ANCHOR {
  WebCore::RefPtr<WebCore::Node> anchor, nextSibling, parent;
};

// An anchor that fragments go into: its first child when first seen, and
// the first child taken at the last top insertion.
struct PARENT_ANCHOR {
  WebCore::RefPtr<WebCore::Node> anchor, firstChild, currentFirstChild;
};

struct FRAG_LISTS {
  std::deque<std::unique_ptr<FRAG_INFO>> window;
  std::vector<SIBLING_ANCHOR> siblingAnchors;
  std::vector<PARENT_ANCHOR> parentAnchors;
};

// What the window needs of the reader.
class FragLoaderHost {
 public:
  virtual ~FragLoaderHost() = default;
  // Runs a script in the view with scripts switched on for the call,
  // logged under label and timed as Javascript.
  virtual void injectScript(const char* label, const char* script) = 0;
  // The screen estimates: zoom, view size, margins and line height.
  virtual float zoomLevel() const = 0;
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  virtual int marginLeft() const = 0;
  virtual int marginRight() const = 0;
  virtual float lineHeightLevel() const = 0;
  virtual float lineHeightRatio() const = 0;
};

// The host the window operations use (not owned; null: no scripts run and
// the estimates of a 600 x 800 screen at zoom 1 apply).
void fragLoader_setHost(FragLoaderHost* host);

// Characters of a line and of a screen by the host's estimates.
int fragLoader_lineCharacters();
int fragLoader_screenCharacters();

bool fragLoader_insertFrag(WebKitWebView* view, WebCore::Document* document,
                           Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> fragment, FRAG_LISTS* lists,
                           long offset, bool atTop);
// Removes the first (fromTop) or last fragment; false with fewer than 2.
bool fragLoader_removeFrag(WebKitWebView* view, WebCore::Document* document, FRAG_LISTS* lists,
                           bool fromTop, long offset);
void fragLoader_removeAllFrag(FRAG_LISTS* lists);
// Adds one fragment in the moving direction (within the skeleton) and
// trims the far side; true when the window moved.
bool fragLoader_keepMovingWindowBasedOnYOffset(WebKitWebView* view, WebCore::Document* document,
                                               FRAG_LISTS* lists, long offset, bool forward);
void fragLoader_removeFragmentsBasedOnFragmentWeight(WebKitWebView* view,
                                                     WebCore::Document* document,
                                                     FRAG_INFO* current, FRAG_LISTS* lists,
                                                     long offset, bool fromTop);
// Whether the fragment after the window's last (before its first) lies in
// another skeleton; then that fragment and its first (last) byte.
bool fragLoader_isNewSkelForNextFrag(FRAG_LISTS* lists, long* offset,
                                     Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>* fragment);
bool fragLoader_isNewSkelForPrevFrag(FRAG_LISTS* lists, long* offset,
                                     Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>* fragment);
// Skeleton id of the window's first fragment; -1 for an empty window (and
// a logged error for a missing list).
int fragLoader_getFragListSkeletonId(FRAG_LISTS* lists);
// Whether the document's serialisation holds the fragment's anchor
// attribute (aid="value" for //*[@aid='value']).
bool fragLoader_checkDOMReady(WebCore::Document* document,
                              Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> fragment);
// Weight of bytes [first, last] over the window, paragraphs included.
int getPureTextLength(FRAG_LISTS* lists, long first, long last);
// The window's fragments in order.
std::vector<Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment>> fragLoader_windowFragments(
    const FRAG_LISTS* lists);
