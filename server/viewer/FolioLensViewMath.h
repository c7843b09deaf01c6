// The content viewer's arithmetic, free of windows and of the web view:
// gesture thresholds, pinch steps, the swipe rule, the rectangles a pan
// leaves to render, the shift of the cached grey picture, the draw-mode
// choice and the smart-flash countdown. Pure functions over plain values;
// any thread.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace folioview {

// A distance of fraction x dpi pixels, truncated (gesture thresholds, box
// sizes).
int dpiPixels(double dpi, double fraction);

// Whether a tap release is the second of a double tap: at most 249 ms after
// the previous release and closer than trunc(0.4 x dpi) (Manhattan).
bool isDoubleTap(int64_t msSincePrevious, int dx, int dy, double dpi);

// A pinch as its first button 7 or 8 press starts it (window w x h, the
// finger at (x, y), the first finger pressed at (pressX, pressY)).
struct PinchStart {
  int step = 0;
  int distance = 0;
};
PinchStart pinchStart(int w, int h, int x, int y, int pressX, int pressY);

// One pinch step: button 8 opens, button 7 closes (only while step <
// distance). Multiplies both ratios and moves the distance; false when the
// step changed nothing.
bool pinchStep(int button, int step, int& distance, double& pending, double& total);

// The axis rule of a swipe: with dy != 0, |dx|/|dy| > 2 keeps only dx and
// below 0.5 only dy.
void swipeAxisRule(int& dx, int& dy);
// The delta a pan paint applies: x 1.5 truncated, limited to +-0.7 of the
// window's width and height.
void scalePanDelta(int& dx, int& dy, int windowWidth, int windowHeight);

// The ratio as the page's zoom call takes it: one decimal, POSIX numeric
// locale whatever the process's locale is.
std::string formatRatio(double ratio);
// "fitLoadedContent(%.6f);" under the POSIX numeric locale.
std::string formatFitCall(double minZoom);

// The halves of a packed 32-bit script result as signed 16-bit values.
struct PackedPair {
  int high = 0;
  int low = 0;
};
PackedPair unpackPair(int64_t value);
// The close button's box from getCloseButtonRect()'s packed value.
cairo_rectangle_int_t unpackCloseRect(int64_t value);

// The rectangles to render after panView moved the content by the packed
// result `pan`, with the scroll area's packed client size and the close
// button's packed box; nullopt means "render the whole view" (a missing
// value, or changed rectangles over 75 % of the window).
std::optional<std::vector<cairo_rectangle_int_t>> changedRectsAfterPan(
    int width, int height, std::optional<int64_t> pan, std::optional<int64_t> clientSize,
    std::optional<int64_t> closeRect);

// Moves the client area (the top-left clientWidth x clientHeight of a
// width x height grey picture, rows of exactly width bytes) by (dx, dy)
// in place; what moves out is lost and what is uncovered keeps its old
// bytes. False, touching nothing, when the move is not smaller than the
// client area in either direction or the sizes are not consistent: the
// caller then renders the whole view.
bool shiftGreyPicture(uint8_t* pixels, int width, int height, int clientWidth, int clientHeight,
                      int dx, int dy);

// The draw-mode memory kept between paints and between viewers.
struct DrawModeMemory {
  bool duMode = false;
  bool lastWasDu = false;
  bool drawModeChanged = false;
};
// What a paint does about the display's update mode.
struct DrawModeDecision {
  bool duMode = false;
  bool forceFullRender = false;
  std::optional<int> drawMode;       // set the window manager's draw mode
  std::optional<int> sensitiveMode;  // then its sensitive mode
  bool wasFlashRequest = false;      // smart flash: this paint answers a request
};
// smartFlash: the option; flashRequested: the viewer's flag (cleared by
// the caller after this); contentChanged: a pan or zoom moved the page;
// gestureActive: a pan or pinch runs.
DrawModeDecision decideDrawMode(DrawModeMemory& memory, bool smartFlash, bool flashRequested,
                                bool contentChanged, bool gestureActive);

constexpr int kDuDrawMode = 3;
constexpr int kSensitiveDefault = -2;
constexpr int kSensitiveFlashNext = 0;
constexpr int kCountdownStart = 9;
constexpr int kCountdownTickMs = 120;

// One countdown tick: the count drops by one; flash when it falls below 1;
// otherwise a square to invalidate when it is 4 or less.
struct CountdownTick {
  bool flash = false;
  std::optional<cairo_rectangle_int_t> box;
};
CountdownTick countdownTick(int& count, int width, int height, double dpi);

}  // namespace folioview
