// foliolens: the page-rendering server. Starts GTK, reads its options and
// the debug key file, registers the layout hooks, opens its window with the
// reflowable reader's web view, serves HTTP on the GTK main loop until a
// request or the window ends it, and tears down in the reverse order.
#include <gio/gio.h>
#include <glib.h>
#include <gtk/gtk.h>

#include "hooks/LayoutHookRegistration.h"
#include "platform/webengine/WebKitExtension.h"
#include "server/fixed/FixedLayoutReader.h"
#include "server/httpd/FolioLensCommands.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/FolioLensMessage.h"
#include "server/reader/FolioLens.h"
#include "server/settings/FolioLensSettings.h"

namespace {

gboolean gDebugMode = FALSE;
gchar* gConfigFile = nullptr;
gchar* gCacheDir = nullptr;
gchar* gHistoryFile = nullptr;
gchar* gPortFile = nullptr;
gchar* gShareDir = nullptr;
gchar* gListen = nullptr;

GOptionEntry kEntries[] = {
    {"debugMode", 'd', 0, G_OPTION_ARG_NONE, &gDebugMode,
     "Debug Mode: LogLevel: debug; LogOut: console", nullptr},
    {"config", 0, 0, G_OPTION_ARG_FILENAME, &gConfigFile, "Debug key file", "FILE"},
    {"cache-dir", 0, 0, G_OPTION_ARG_FILENAME, &gCacheDir, "Folder of the render cache", "DIR"},
    {"history-file", 0, 0, G_OPTION_ARG_FILENAME, &gHistoryFile, "Request history file", "FILE"},
    {"port-file", 0, 0, G_OPTION_ARG_FILENAME, &gPortFile, "File that receives the port", "FILE"},
    {"share-dir", 0, 0, G_OPTION_ARG_FILENAME, &gShareDir, "Folder of the shared data", "DIR"},
    {"listen", 0, 0, G_OPTION_ARG_STRING, &gListen, "Address to listen on (default 127.0.0.1)",
     "ADDRESS"},
    {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
};

void applyOption(gchar*& value, std::string& setting) {
  if (value) setting = value;
  g_free(value);
  value = nullptr;
}

void destroy_cb(GtkWidget*, gpointer) {
  if (gtk_main_level() > 0) gtk_main_quit();
}

GtkWidget* create_window() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window, "foliolens");
  g_signal_connect(window, "destroy", G_CALLBACK(destroy_cb), nullptr);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    g_printerr("Failed to initialize gtk\n");
    return 1;
  }
  GOptionContext* context = g_option_context_new("- HTML5 Renderer");
  g_option_context_add_main_entries(context, kEntries, nullptr);
  g_option_context_add_group(context, gtk_get_option_group(TRUE));
  GError* error = nullptr;
  if (!g_option_context_parse(context, &argc, &argv, &error)) {
    g_print("Command Line Option Parsing Failed: %s (Try --help to show the options)\n\n",
            error ? error->message : "");
    g_clear_error(&error);
    g_option_context_free(context);
    return 1;
  }
  g_option_context_free(context);
  FolioLensSettings& settings = folioLensSettings();
  applyOption(gConfigFile, settings.debugKeyFile);
  applyOption(gCacheDir, settings.cacheFolder);
  applyOption(gHistoryFile, settings.historyFile);
  applyOption(gPortFile, settings.portFile);
  applyOption(gShareDir, settings.shareFolder);
  applyOption(gListen, settings.listenAddress);
  if (GInetAddress* address = g_inet_address_new_from_string(settings.listenAddress.c_str())) {
    g_object_unref(address);
  } else {
    g_print("Command Line Option Parsing Failed: %s (Try --help to show the options)\n\n",
            ("not an address to listen on: " + settings.listenAddress).c_str());
    return 1;
  }
  readTavo8Config();
  timer = g_timer_new();
  if (gDebugMode) {
    foliolens_message_set_level(MSG_DEBUG);
  } else {
    g_printerr("Message will be redirected to syslog. Try -d when debug on console\n");
    foliolens_message_2_log(true);
  }
  foliolens_message(MSG_INFO, "main", "foliolens: BUILD at: %s %s [DEVELOPMENT]", __DATE__,
                    __TIME__);
  WebCore::registerLayoutHooks();
  GtkWidget* main_window = create_window();

  auto* reader = new FolioLens();
  folioLensHttpd_registerHandlers();
  reader->startup();
  if (!folioLensHttpd_server()) {
    // Without its HTTP interface the server has nothing to do.
    g_printerr("Can't listen on %s\n", settings.listenAddress.c_str());
    FolioLens::shutdown();
    delete reader;
    gtk_widget_destroy(main_window);
    g_timer_destroy(timer);
    timer = nullptr;
    return 1;
  }
  gtk_window_set_default_size(GTK_WINDOW(main_window), reader->getWidgetWidth(),
                              reader->getWidgetHeight());
  gtk_container_add(GTK_CONTAINER(main_window), reader->getWebView());
  gtk_widget_show_all(main_window);
  auto* fixed = new FixedLayoutReader(folioLensHttpd_create());
  fixed->startup();

  foliolens_message(MSG_INFO, "main", "foliolens: starting gtk main");
  gtk_main();

  WebCore::WebKitExtensionRegistry::Release();
  FolioLens::shutdown();
  delete reader;
  cleanTavo8Config();
  delete fixed;
  g_timer_destroy(timer);
  timer = nullptr;
  return 0;
}
