// Placeholders for panels, zoom and pan until their behaviour lands: every
// move succeeds without changing the view, and pages list no panels.
#include "server/fixed/FixedLayoutReader.h"

int FixedLayoutReader::gotoPanel(int, int, bool) {
  return 0;
}

int FixedLayoutReader::gotoPanelAtLocation(int, int, bool) {
  return 0;
}

int FixedLayoutReader::gotoPanel(int, const char*, float) {
  return 0;
}

int FixedLayoutReader::gotoPanel(int, const char*, int, const char*, float, int, int) {
  return 0;
}

void FixedLayoutReader::turnOffCurrentPanel() {}

void FixedLayoutReader::exitPanelView() {}

int FixedLayoutReader::gotoStandardView() {
  return 0;
}

void FixedLayoutReader::showPanelOnLoad() {}

int FixedLayoutReader::zoomViewAt(int, int, double) {
  return 0;
}

int FixedLayoutReader::panView(int, int) {
  return 0;
}

void FixedLayoutReader::preparePostPanImage() {}

bool FixedLayoutReader::pageHasSingleImageOnly() {
  return false;
}

int FixedLayoutReader::turnPage(int direction, const char*, float) {
  return turnPage(direction, false);
}

int FixedLayoutReader::turnPage(int direction, int, bool) {
  return turnPage(direction, false);
}

void packPanelInfo(FixedLayoutReader&, int, cJSON*) {}
