// The viewer's gestures. The touch driver reports the first finger as
// button 1, a second finger as button 2, pinch steps as buttons 7 (closing)
// and 8 (opening) and a hold as button 9. Handlers only change the state
// and queue redraws; the paint applies what they left.
#include <cstdlib>

#include "server/viewer/FolioLensViewInfo.h"

using namespace folioview;

namespace {

// Starts a corner program: its text split into arguments like a command
// line (no shell), not waited for. Only an existing regular file runs.
void startCornerProgram(const char* text) {
  gint argc = 0;
  gchar** argv = nullptr;
  if (!*text || !g_shell_parse_argv(text, &argc, &argv, nullptr)) return;
  if (g_file_test(argv[0], G_FILE_TEST_IS_REGULAR))
    g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
  g_strfreev(argv);
}

void endGesture(VIEW_INFO& v) {
  v.gestureMode = kGestureNone;
  v.rawMotionCount = v.panStepCount = 0;
  v.totalZoom = 1.0;
  v.gestureEndTime = folioViewNowMs();
  folioViewRedraw();
}

void tap(VIEW_INFO& v, const GdkEventButton* event) {
  const int x = static_cast<int>(event->x), y = static_cast<int>(event->y);
  const int64_t now = folioViewNowMs();
  if (now - v.lastPaintTime <= 20 || now - v.gestureEndTime <= 20) return;
  if (isDoubleTap(int64_t(event->time) - v.previousTapTime, x - v.previousTapX, y - v.previousTapY,
                  v.dpi)) {
    folioViewCallClose();
    return;
  }
  if (v.motionDuringSwipe || v.hold) return;
  gchar* call = g_strdup_printf("clickAt(%d, %d);", x, y);
  const std::optional<int64_t> hit = folioViewRunIntScript(call);
  g_free(call);
  if ((!hit || *hit != 1) && v.options.smartFlash && v.lastDrawWasDu) {
    v.flashRequested = true;
    folioViewRedraw();
  }
}

}  // namespace

gboolean folioViewButtonPress(GtkWidget*, GdkEventButton* event, gpointer) {
  VIEW_INFO& v = folioViewInfo();
  if (!v.open || v.swipe) return TRUE;
  const int x = static_cast<int>(event->x), y = static_cast<int>(event->y);
  switch (event->button) {
    case 1:
      v.fingersDown = 1;
      v.rawMotionCount = v.panStepCount = 0;
      v.pressX = v.lastX = x;
      v.pressY = v.lastY = y;
      v.panDeltaX = v.panDeltaY = 0;
      break;
    case 2:
      v.fingersDown = 2;
      break;
    case 7:
    case 8:
      if (v.fingersDown == 2 && v.gestureMode != kGesturePinch) {
        const PinchStart start =
            pinchStart(v.screenWidth, v.screenHeight, x, y, v.pressX, v.pressY);
        v.gestureMode = kGesturePinch;
        v.pinchX = x, v.pinchY = y;
        v.pinchStep = start.step;
        v.pinchDistance = start.distance;
        v.pendingZoom = v.totalZoom = 1.0;
      }
      break;
    case 9: {
      v.hold = true;
      const int c = dpiPixels(v.dpi, 0.25);
      if (y < c && x < c) startCornerProgram(v.topLeftExe);
      if (y < c && x > v.screenWidth - c) startCornerProgram(v.topRightExe);
      break;
    }
    default:
      break;
  }
  return TRUE;
}

gboolean folioViewMotion(GtkWidget*, GdkEventMotion* event, gpointer) {
  VIEW_INFO& v = folioViewInfo();
  if (!v.open) return TRUE;
  if (v.swipe) {
    v.motionDuringSwipe = true;
    return TRUE;
  }
  if (v.fingersDown != 1) return TRUE;
  const int x = static_cast<int>(event->x), y = static_cast<int>(event->y);
  const int threshold = dpiPixels(v.dpi, 0.2);
  const int moved = std::abs(x - v.lastX) + std::abs(y - v.lastY);
  ++v.rawMotionCount;
  if (v.gestureMode != kGesturePan) {
    if (moved <= threshold) return TRUE;
    v.panStartTime = v.gestureMode == kGestureNone ? int64_t(event->time) : 0;
    v.gestureMode = kGesturePan;
  }
  if (moved > threshold) {
    v.panDeltaX += v.lastX - x;
    v.panDeltaY += v.lastY - y;
    v.lastX = x, v.lastY = y;
    ++v.panStepCount;
    folioViewRedraw();
  }
  return TRUE;
}

gboolean folioViewButtonRelease(GtkWidget*, GdkEventButton* event, gpointer) {
  VIEW_INFO& v = folioViewInfo();
  if (!v.open || v.swipe) return TRUE;
  switch (event->button) {
    case 1:
      v.fingersDown = 0;
      break;
    case 2:
      v.fingersDown = 1;
      return TRUE;
    case 7:
    case 8:
      if (v.gestureMode == kGesturePinch &&
          pinchStep(event->button, v.pinchStep, v.pinchDistance, v.pendingZoom, v.totalZoom))
        folioViewRedraw();
      return TRUE;
    default:
      return TRUE;
  }
  if (v.gestureMode == kGesturePan) {
    if (int64_t(event->time) - v.panStartTime <= 119) {
      v.swipe = true;
      v.swipeSteps = 3;
    }
    endGesture(v);
  } else if (v.gestureMode == kGesturePinch) {
    if (std::abs(v.pendingZoom - 1.0) > 0.05) v.zoomChanged = true;
    endGesture(v);
  } else {
    tap(v, event);
  }
  v.previousTapTime = event->time;
  v.previousTapX = static_cast<int>(event->x);
  v.previousTapY = static_cast<int>(event->y);
  v.motionDuringSwipe = v.hold = false;
  return TRUE;
}

gboolean folioViewScroll(GtkWidget* widget, GdkEventScroll* event, gpointer data) {
  // The toolkit turns buttons 4 to 7 into scroll events (press only): a
  // scroll to the right is button 7, the closing pinch step, pressed and
  // released.
  if (event->direction != GDK_SCROLL_RIGHT) return FALSE;
  GdkEventButton button = {};
  button.type = GDK_BUTTON_PRESS;
  button.window = event->window;
  button.time = event->time;
  button.x = event->x, button.y = event->y;
  button.state = event->state;
  button.button = 7;
  folioViewButtonPress(widget, &button, data);
  button.type = GDK_BUTTON_RELEASE;
  folioViewButtonRelease(widget, &button, data);
  return TRUE;
}
