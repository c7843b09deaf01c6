#include <glib.h>

#include "server/settings/FolioLensSettings.h"

void readTavo8Config() {
  Tavo8Config& config = globalTavo8Config();
  GKeyFile* file = g_key_file_new();
  if (g_key_file_load_from_file(file, folioLensSettings().debugKeyFile.c_str(), G_KEY_FILE_NONE,
                                nullptr)) {
    GError* error = nullptr;
    auto boolean = [&](const char* key, bool& out) {
      if (!g_key_file_has_key(file, "fixed", key, nullptr)) return;
      const gboolean value = g_key_file_get_boolean(file, "fixed", key, &error);
      if (!error) out = value;
      g_clear_error(&error);
    };
    boolean("sharpen", config.sharpen);
    boolean("darker", config.darker);
    boolean("dither", config.dither);
    if (g_key_file_has_key(file, "fixed", "sharpen_strength", nullptr)) {
      const double value = g_key_file_get_double(file, "fixed", "sharpen_strength", &error);
      if (!error) config.sharpenStrength = value;
      g_clear_error(&error);
    }
    if (gchar* text = g_key_file_get_string(file, "debug", "resource_replace", nullptr)) {
      config.resourceReplace = text;
      g_free(text);
    }
  }
  g_key_file_free(file);
}

void cleanTavo8Config() {
  globalTavo8Config().resourceReplace.clear();
}
