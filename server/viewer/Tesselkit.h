// The device window manager's utility calls the content viewer makes, as a
// small library of our own: a name handle collects the window's
// description, and tesselkit_to_string writes it as the text the viewer
// puts in its window title, which carries it to the window manager.
//
// The text is "id=ID;whole_screen=N;orientation=N;flash_on_hide=N;
// draw_mode=N;sensitive_mode=N" (an unset id is empty, unset numbers 0).
// Handles are owned by the caller and freed with tesselkit_free_name; the
// calls take a null handle and then do nothing (to_string gives null).
// Main-loop thread only.
#pragma once

typedef struct TesselkitName TesselkitName;

// A new, empty name handle, or null when memory is short.
TesselkitName* tesselkit_new_application_name(void);
// Each gives 0 on success, -1 for a null handle (or a null id).
int tesselkit_add_id(TesselkitName* name, const char* id);
int tesselkit_add_whole_screen_app(TesselkitName* name, int value);
int tesselkit_add_orientation(TesselkitName* name, int value);
int tesselkit_add_flash_on_hide(TesselkitName* name, int value);
int tesselkit_set_draw_mode(TesselkitName* name, int mode);
// sensitive: the sensitivity; which: the library's selector (1).
int tesselkit_set_sensitive_mode(TesselkitName* name, int sensitive, int which);
// A new string (g_free) describing the handle, or null for a null handle.
char* tesselkit_to_string(const TesselkitName* name);
void tesselkit_free_name(TesselkitName* name);
