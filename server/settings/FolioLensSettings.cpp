#include "server/settings/FolioLensSettings.h"

FolioLensSettings& folioLensSettings() {
  static FolioLensSettings settings;
  return settings;
}

Tavo8Config& globalTavo8Config() {
  static Tavo8Config config;
  return config;
}
