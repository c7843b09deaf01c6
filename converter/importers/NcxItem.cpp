// The NCX test of manifest items.
#include "converter/importers/NcxItem.h"

#include <string>

#include "converter/importers/ImportText.h"

bool f_is_ncx_item(const String& media_type, const String& href) {
  if (import_text::equals_nocase(import_text::utf8(media_type), "application/x-dtbncx+xml"))
    return true;
  std::string path = import_text::utf8(href);
  const size_t cut = path.find_first_of("#?");
  if (cut != std::string::npos) path.resize(cut);
  return import_text::equals_nocase(import_text::suffix_of(path), "ncx");
}
