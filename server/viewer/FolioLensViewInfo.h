// The content viewer's state, shared by its sources (FolioLensView.cpp:
// window, page and readiness; FolioLensViewGestures.cpp; and
// FolioLensViewPaint.cpp). One static instance, cleared at every open;
// its address is the viewer handle.
//
// States: closed -> open (folioLensViewOpen) -> loaded and size-ready ->
// painted on every expose; gestures go between none, pan (with swipe
// steps) and pinch. Close returns to closed; the web view and the hidden
// window stay for the next viewer unless the screen size changed.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "server/engine/FolioWebView.h"
#include "server/viewer/FolioLensView.h"
#include "server/viewer/FolioLensViewMath.h"
#include "server/viewer/Tesselkit.h"

// A buffer from GLib's allocator, freed with g_free.
struct FolioGFree {
  void operator()(uint8_t* p) const { g_free(p); }
};
using FolioGreyBuffer = std::unique_ptr<uint8_t[], FolioGFree>;

enum FolioViewGesture { kGestureNone = 0, kGesturePan = 1, kGesturePinch = 2 };

struct VIEW_INFO {
  // Gestures.
  int gestureMode = kGestureNone;
  int fingersDown = 0;
  int64_t panStartTime = 0;  // ms, event clock
  int rawMotionCount = 0;
  int panStepCount = 0;
  int lastX = 0, lastY = 0;
  int pressX = 0, pressY = 0;
  int panDeltaX = 0, panDeltaY = 0;
  bool swipe = false;
  int swipeSteps = 0;
  bool motionDuringSwipe = false;
  bool hold = false;
  int pinchX = 0, pinchY = 0;
  int pinchDistance = 0;
  int pinchStep = 0;
  double pendingZoom = 1.0;
  double totalZoom = 1.0;
  bool zoomChanged = false;
  int64_t previousTapTime = -1000000;  // ms, event clock
  int previousTapX = 0, previousTapY = 0;
  int64_t gestureEndTime = 0;  // ms, monotonic

  // Windows.
  FolioWebView* webView = nullptr;
  GtkWidget* mainWindow = nullptr;
  GtkWidget* hiddenWindow = nullptr;
  TesselkitName* wmName = nullptr;

  // Display.
  int screenWidth = 0, screenHeight = 0;
  double dpi = 166;
  double minFitZoom = 0;
  bool pageLoaded = false;
  bool webViewSizeReady = false;
  bool mainWindowSizeReady = false;

  // Options (the base address is not kept).
  FOLIOLENS_VIEWER_OPT options;
  int smartFlashTick = 120;
  int smartFlashTickCount = 10;
  bool flashRequested = false;
  bool lastDrawWasDu = false;
  guint countdownTimer = 0;
  int countdown = 0;
  bool countdownBoxPending = false;

  // The cached grey picture: width x height bytes, rows of width bytes.
  FolioGreyBuffer grey;
  int greyWidth = 0, greyHeight = 0;
  // Rectangles to render at the next paint after a pan, with the shift
  // that moved the rest.
  std::vector<cairo_rectangle_int_t> changedRects;
  bool haveChangedRects = false;
  int shiftX = 0, shiftY = 0, clientWidth = 0, clientHeight = 0;
  int64_t lastPaintTime = 0;  // ms, monotonic

  bool open = false;
  char topLeftExe[256] = {};
  char topRightExe[256] = {};
};

// The one state record.
VIEW_INFO& folioViewInfo();
// Seconds since the viewer was opened.
double folioViewElapsed();
// Milliseconds of the monotonic clock.
int64_t folioViewNowMs();
// Whether debug messages are on.
bool folioViewDebug();

// Runs script in the viewer's page; the result as an integer when it gave
// one.
std::optional<int64_t> folioViewRunIntScript(const char* script);
// Queues a redraw of the whole visible window.
void folioViewRedraw();
// Calls the close callback once, then forgets it.
void folioViewCallClose();
// Sets the visible window's title from the window-manager string.
void folioViewUpdateTitle();

// Gesture handlers (FolioLensViewGestures.cpp).
gboolean folioViewButtonPress(GtkWidget*, GdkEventButton* event, gpointer);
gboolean folioViewButtonRelease(GtkWidget*, GdkEventButton* event, gpointer);
gboolean folioViewMotion(GtkWidget*, GdkEventMotion* event, gpointer);
gboolean folioViewScroll(GtkWidget* widget, GdkEventScroll* event, gpointer data);

// Painting (FolioLensViewPaint.cpp).
gboolean folioViewExpose(GtkWidget* widget, GdkEventExpose* event, gpointer);
gboolean folioViewFocusOut(GtkWidget*, GdkEventFocus*, gpointer);
void folioViewStopCountdown();
// The process-wide draw-mode memory, kept between viewers.
folioview::DrawModeMemory& folioViewDrawModeMemory();

// The page the viewer loads, formatted with the extra body style, the
// screen width and height and the content markup (in that order).
extern const char* const htmlTemplate;
