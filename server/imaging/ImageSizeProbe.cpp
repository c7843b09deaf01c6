// Image size probing over a gdk-pixbuf loader (see ImageSizeProbe.h).
#include "server/imaging/ImageSizeProbe.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>

namespace {

// The data is fed in pieces of this many bytes; feeding stops after the
// piece that produced the size.
constexpr size_t kPiece = 512;

struct ProbedSize {
  bool known = false;
  int32_t width = 0;
  int32_t height = 0;
};

// "size-prepared": records the announced size and asks the loader for a
// 0 x 0 result, so that no pixels are decoded.
void pixbuf_loader_cb(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  g_return_if_fail(width > 0 && height > 0);
  auto* size = static_cast<ProbedSize*>(data);
  size->known = true;
  size->width = width;
  size->height = height;
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

}  // namespace

bool folioLensImageUtility_getImageSizeByData(const uint8_t* img, size_t length, int32_t* width,
                                              int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  g_return_val_if_fail(img != NULL, false);
  ProbedSize size;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  g_signal_connect(loader, "size-prepared", G_CALLBACK(pixbuf_loader_cb), &size);
  bool failed = false;
  for (size_t at = 0; at < length && !size.known && !failed;) {
    const size_t n = std::min(kPiece, length - at);
    failed = !gdk_pixbuf_loader_write(loader, img + at, n, nullptr);
    at += n;
  }
  // A failed write has closed the loader already. A loader that waits for
  // more bytes to choose its format announces the size while closing; a
  // close error (the data ends early) is expected.
  if (!failed) gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  if (!size.known) return false;
  if (width) *width = size.width;
  if (height) *height = size.height;
  return true;
}
