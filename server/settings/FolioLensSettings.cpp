#include "server/settings/FolioLensSettings.h"

FolioLensSettings& folioLensSettings() {
  static FolioLensSettings settings;
  return settings;
}
