// Togglable regions of a fixed-layout page: a small source element the
// book marks for magnification and a larger target element, hidden until
// asked for, that shows it magnified. The layout hooks report each region
// while the engine lays a page frame out; here they become
// TogglableElement records (per page in the reader's panel map) and a
// region is toggled: the element at its position hidden and the target
// shown (the target first given the source's markup when it is empty), or
// the reverse.
//
// Everything runs on the main-loop thread, inside the engine's documents.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace WebCore {
class Frame;
class Node;
}  // namespace WebCore

class FixedLayoutReader;
class LanguageOptions;

// One magnifiable region of a page frame.
class TogglableElement {
 public:
  TogglableElement(std::string sourceId, std::string targetId, int ordinal, int x, int y, int width,
                   int height, int start, int end, bool magnified)
      : sourceId(std::move(sourceId)),
        targetId(std::move(targetId)),
        ordinal(ordinal),
        x(x),
        y(y),
        width(width),
        height(height),
        start(start),
        end(end),
        magnified(magnified) {}

  std::string sourceId;  // UTF-8, as the engine reported it
  std::string targetId;
  int ordinal;
  // The box of the element at the region's start, in the frame's
  // absolute pixels (0 when it has no renderer).
  int x, y, width, height;
  int start, end;  // the region's byte offsets
  bool magnified;  // shown magnified now
};

// a's ordinal < b's ordinal.
bool compareOrdinal(const std::unique_ptr<TogglableElement>& a,
                    const std::unique_ptr<TogglableElement>& b);

// Appends the regions of frame (laid out now) to list and sorts the list
// by ordinal; regions whose position or target names no element are left
// out. options: the book's language options (borrowed, may be null).
void loadActiveRegions(WebCore::Frame* frame, std::vector<std::unique_ptr<TogglableElement>>& list,
                       LanguageOptions* options);

// The first node after root in document order that is an element whose
// byte location starts at position; null when there is none.
WebCore::Node* findElementByPosition(WebCore::Node* root, int position);

// Magnifies (magnified false) or restores (magnified true) one region of
// frame; a zoomed reader leaves its zoom first (the reader's own step).
// Changes nothing when the target or the element at position is missing.
// The caller inverts the record's flag.
void toggle(WebCore::Frame* frame, const char* sourceId, const char* targetId, int position,
            bool magnified);

// The number (from 1, in list order) of the first region whose box,
// moved by (ox, oy), holds (x, y); 0 when none does.
int fixedPanelNumberAt(const std::vector<std::unique_ptr<TogglableElement>>& list, int x, int y,
                       int ox, int oy);
