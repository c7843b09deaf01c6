// What a version-8 page's table and togglable elements ask of the viewer
// that laid them out: its writing direction, sliding a table and switching
// an active region. The viewer library's viewer answers these; tests put a
// recording stand-in in its place.
//
// Ownership: elements hold the viewer without owning it and must not
// outlive it. Thread safety: the viewer's thread only.
#pragma once

#include <cstdint>

namespace VLX {
namespace ReaderInternal {

class IPageViewerWebCore {
 public:
  virtual ~IPageViewerWebCore() = default;
  virtual bool isHorizontal() const = 0;
  // Slides the table that starts at position by shift pixels and tells the
  // viewer's listener.
  virtual void shiftTable(int32_t position, int shift) = 0;
  // Switches the region between the two elements (UTF-8 ids).
  virtual void toggleActiveRegion(const char* sourceId, const char* targetId, bool on) = 0;
};

}  // namespace ReaderInternal
}  // namespace VLX
