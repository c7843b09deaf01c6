#include "Vistrel/ReaderView.h"

#include <cstring>

ReaderView::ReaderView() : listener(nullptr) {}

ReaderView::~ReaderView() = default;

void ReaderView::notifyPageChanged(bool contentChanged, bool pageChanged) {
  if (listener)
    listener->onContentChanged(0, 0, settings.width, settings.height, pageChanged, contentChanged);
}

void ReaderView::refresh(int x, int y, int width, int height) {
  if (listener) listener->onContentChanged(x, y, width, height, true, false);
}

void ReaderView::onLoaded() {
  // The page lists, tables and elements a layout changes are refreshed
  // here once the view paginates.
}

bool strCompare(const char* a, const char* b) {
  if (!a || !b) return !a && !b;
  return std::strcmp(a, b) == 0;
}
