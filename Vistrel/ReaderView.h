// The paginating view behind a viewer: so far the part its engine clients
// reach (its settings, its listener, repaint and pagination signals).
#pragma once

#include "Vistrel/IVistrelListener.h"
#include "Vistrel/WebCoreRenderingSettings.h"

class ReaderView {
 public:
  ReaderView();
  virtual ~ReaderView();
  ReaderView(const ReaderView&) = delete;
  ReaderView& operator=(const ReaderView&) = delete;

  // The settings in force, owned by the view.
  const WebCoreRenderingSettings* getSettings() const { return &settings; }
  void setSettings(const WebCoreRenderingSettings& values) { settings = values; }

  // Stores the borrowed listener; removeListener forgets it.
  void setListener(IVistrelListener& value) { listener = &value; }
  void removeListener() { listener = nullptr; }

  // Tells the listener the whole page changed: (0, 0, settings width and
  // height, pageChanged, contentChanged).
  void notifyPageChanged(bool contentChanged, bool pageChanged);
  // The engine asked for that rectangle to be painted again.
  void refresh(int x, int y, int width, int height);
  // A layout that may have changed pages ended.
  void onLoaded();

 private:
  IVistrelListener* listener;  // not owned
  WebCoreRenderingSettings settings;
};

// True when both are null or both hold the same bytes.
bool strCompare(const char* a, const char* b);
