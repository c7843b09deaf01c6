// bookview viewer: the server's content viewer on the display, for a
// person or a driver script (touch buttons sent as pointer buttons, the
// window read back as a picture). Returns once the viewer is closed.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "Subcommands.h"
#include "server/engine/FolioWebView.h"
#include "server/viewer/FolioLensView.h"

const char* const kViewerUsage =
    "viewer KIND CONTENT [-base URI (also where resources load from)] [-style CSS] [-smart-flash] "
    "[-fast-dither] [-safe-draw] "
    "[-slow-scale] [-debug]   shows CONTENT (KIND string, frame, image or uri) in the content "
    "viewer window until the user closes it";

namespace {

VIEW_INFO* gViewer = nullptr;

void closeViewer() {
  folioLensViewClose(gViewer);
  gtk_main_quit();
}

}  // namespace

int bookview_viewer(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bookview %s\n", kViewerUsage);
    return 2;
  }
  FOLIOLENS_VIEWER_OPT options;
  options.closeCallback = closeViewer;
  for (int i = 3; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "-base") && i + 1 < argc) {
      // The page's base, and the place its resources may be fetched from.
      options.baseUri = argv[++i];
      webkit_set_brevel_resource_base_uri(options.baseUri);
    } else if (!std::strcmp(arg, "-style") && i + 1 < argc)
      options.extraStyle = argv[++i];
    else if (!std::strcmp(arg, "-smart-flash"))
      options.smartFlash = 1;
    else if (!std::strcmp(arg, "-fast-dither"))
      options.fastDither = 1;
    else if (!std::strcmp(arg, "-safe-draw"))
      options.safeDraw = 1;
    else if (!std::strcmp(arg, "-slow-scale"))
      options.slowScale = 1;
    else if (!std::strcmp(arg, "-debug"))
      options.debug = 1;
    else {
      std::fprintf(stderr, "usage: bookview %s\n", kViewerUsage);
      return 2;
    }
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bookview: no display\n");
    return 1;
  }
  gViewer = folioLensViewOpen(argv[2], argv[1], &options);
  if (!gViewer) return 1;
  gtk_main();
  return 0;
}
