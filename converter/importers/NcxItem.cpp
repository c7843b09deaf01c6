/*
 * Decides whether a manifest item is an NCX file, trying the media type first and the href's
 * extension only when that differs.
 */
#include "converter/importers/NcxItem.h"

#include "Unicode/FilenameString.h"

bool f_is_ncx_item(const String& media_type, const String& href) {
  String type(media_type);
  type.select_all();
  if (type.c_compare("application/x-dtbncx+xml", -1, String::ENC_ASCII7, false, false) == 0)
    return true;
  FilenameString name(href);
  name.select_suffix(false);
  return !name.selected_empty() && name.c_compare("ncx", -1, String::ENC_ASCII7, false, false) == 0;
}
