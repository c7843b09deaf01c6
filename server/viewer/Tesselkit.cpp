#include "server/viewer/Tesselkit.h"

#include <glib.h>

#include <new>
#include <string>

struct TesselkitName {
  std::string id;
  int wholeScreen = 0;
  int orientation = 0;
  int flashOnHide = 0;
  int drawMode = 0;
  int sensitiveMode = 0;
};

TesselkitName* tesselkit_new_application_name(void) {
  return new (std::nothrow) TesselkitName;
}

int tesselkit_add_id(TesselkitName* name, const char* id) {
  if (!name || !id) return -1;
  name->id = id;
  return 0;
}

namespace {

int setField(TesselkitName* name, int TesselkitName::*field, int value) {
  if (!name) return -1;
  name->*field = value;
  return 0;
}

}  // namespace

int tesselkit_add_whole_screen_app(TesselkitName* name, int value) {
  return setField(name, &TesselkitName::wholeScreen, value);
}

int tesselkit_add_orientation(TesselkitName* name, int value) {
  return setField(name, &TesselkitName::orientation, value);
}

int tesselkit_add_flash_on_hide(TesselkitName* name, int value) {
  return setField(name, &TesselkitName::flashOnHide, value);
}

int tesselkit_set_draw_mode(TesselkitName* name, int mode) {
  return setField(name, &TesselkitName::drawMode, mode);
}

int tesselkit_set_sensitive_mode(TesselkitName* name, int sensitive, int) {
  return setField(name, &TesselkitName::sensitiveMode, sensitive);
}

char* tesselkit_to_string(const TesselkitName* name) {
  if (!name) return nullptr;
  return g_strdup_printf(
      "id=%s;whole_screen=%d;orientation=%d;flash_on_hide=%d;draw_mode=%d;"
      "sensitive_mode=%d",
      name->id.c_str(), name->wholeScreen, name->orientation, name->flashOnHide, name->drawMode,
      name->sensitiveMode);
}

void tesselkit_free_name(TesselkitName* name) {
  delete name;
}
