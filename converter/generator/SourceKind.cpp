/*
 * Sorts a source path by its suffix: 0 for the markup suffixes html, htm, xml and xhtml, 2 for
 * asp, and 1 for other suffixes.
 */
#include <cstdint>
#include <initializer_list>

#include "Unicode/FilenameString.h"
#include "converter/generator/EntryFunctions.h"

int32_t f_get_source_kind(const String& path) {
  FilenameString name(path);
  name.select_all();
  name.select_suffix(false);
  const String suffix(name);
  for (const char* markup : {"html", "htm", "xml", "xhtml"}) {
    if (suffix.compare(String(markup, String::ENC_UTF8), false, false)) return 0;
  }
  if (suffix.compare(String("asp", String::ENC_UTF8), false, false)) return 2;
  return 1;
}
