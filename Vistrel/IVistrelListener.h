// What a viewer's owner hears when its content changes. The viewer keeps a
// borrowed pointer to at most one listener and calls it synchronously,
// inside the operation that caused the change.
#pragma once

class IVistrelListener {
 public:
  virtual ~IVistrelListener() = default;
  // The rectangle that changed (the whole page: 0, 0 and the settings'
  // width and height), whether the current page changed, and whether the
  // laid-out content changed.
  virtual void onContentChanged(int x, int y, int width, int height, bool pageChanged,
                                bool contentChanged) = 0;
};
