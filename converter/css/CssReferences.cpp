/*
 * Turns a sheet's reference into a path by unescaping, decoding, trimming and absolutizing, each
 * step fed by the one before. The result is not yet approved: resolve does not consult allowed, so
 * the caller has to.
 */
#include "converter/css/CssReferences.h"

#include "Unicode/FilenameString.h"
#include "Unicode/HrefPath.h"
#include "converter/css/CssStrings.h"
#include "converter/css/CssText.h"

using css_internal::from_utf8;
using css_internal::utf8;

bool CssReferences::resolve(const String& reference, const String& base, String& out) {
  String text = from_utf8(utf8(reference));
  String unescaped;
  if (!f_css_unescape(text, unescaped)) return false;
  unescaped.select_all();
  String decoded;
  if (unescaped.is_empty() || !f_href_to_path(unescaped, decoded)) return false;
  // Trimming follows decoding, so blanks written as percent escapes at either end go too.
  const std::string trimmed(css_internal::trim_blanks(utf8(decoded)));
  if (trimmed.empty()) return false;
  String path = from_utf8(trimmed);
  // A true result from absolutize means refusal here.
  if (FilenameString::absolutize(path, from_utf8(utf8(base)), true)) return false;
  out = from_utf8(utf8(path));
  return !out.is_empty();
}

void CssReferences::set_book_folder(const String& folder) {
  folder_ = from_utf8(utf8(folder));
}

void CssReferences::add_data_file(const String& path) {
  data_files_.push_back(utf8(path));
}

bool CssReferences::allowed(const String& path) const {
  const std::string p = utf8(path);
  if (css_internal::starts_with_nocase(p, "http:")) return true;
  // Compared byte for byte, so case counts, unlike the prefix test above.
  for (const std::string& file : data_files_)
    if (file == p) return true;
  return css_internal::path_inside_folder(path, folder_);
}
