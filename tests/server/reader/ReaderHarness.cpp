/*
 * Brings up everything a reader test needs, runs the tests and takes it down again in reverse. The
 * display must exist before GTK is initialised, and the port file path and the timer are set
 * before the reader starts. Tests reach the reader, its window and the scratch folder through
 * three globals, of which the reader pointer is valid only while the tests run. A failed display,
 * GTK or folder returns 1 before any test has run.
 */
#include "ReaderHarness.h"

#include <unistd.h>

#include <filesystem>

#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/FolioLensMessage.h"
#include "server/settings/FolioLensSettings.h"

namespace readertest {

FolioLens* reader = nullptr;
GtkWidget* window = nullptr;
std::string scratch;

int runReaderTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  testsupport::XvfbDisplay display(kScreenWidth, kScreenHeight);
  if (!display.ok()) {
    std::fprintf(stderr, "no Xvfb display could be started\n");
    return 1;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "Failed to initialize gtk\n");
    return 1;
  }
  char pattern[] = "/tmp/foliolens-reader-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  scratch = pattern;
  // The port file goes to the scratch folder, not the working folder.
  folioLensSettings().portFile = scratch + "/port";
  timer = g_timer_new();
  foliolens_message_set_level(0);
  int result;
  {
    // The inner scope destroys the reader before the timer and the scratch folder go.
    FolioLens lens;
    lens.startup();
    reader = &lens;
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), kScreenWidth, kScreenHeight);
    gtk_container_add(GTK_CONTAINER(window), lens.getWebView());
    gtk_widget_show_all(window);
    testsupport::spinUntil([] { return reader->getWebView()->allocation.height == kScreenHeight; },
                           10);
    result = RUN_ALL_TESTS();
    lens.closeBook();
    // The view is taken out first; destroying the window would otherwise destroy the reader's
    // widget along with it.
    gtk_container_remove(GTK_CONTAINER(window), lens.getWebView());
    gtk_widget_destroy(window);
    reader = nullptr;
  }
  g_timer_destroy(timer);
  timer = nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return result;
}

}  // namespace readertest
