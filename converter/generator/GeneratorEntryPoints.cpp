// Input classification, and placeholders of the style-sheet check and the
// HTML build until the container generator is part of the converter: each
// placeholder says what is missing and fails, so that a run never looks
// like a conversion that succeeded.
#include "converter/generator/GeneratorEntryPoints.h"

#include <cstdio>

#include "Unicode/FilenameString.h"
#include "converter/startup/ConversionOptions.h"
#include "converter/startup/Platform.h"

namespace {

// The extension (text after the last "." of the last component), in the
// path's own encoding; empty when there is none.
String extension_of(const String& path) {
  FilenameString name(path);
  name.select_all();
  name.select_suffix(false);
  name.crop();
  return name;
}

bool extension_is(const String& extension, const char* expected) {
  return !extension.is_empty() && extension == expected;  // ASCII case ignored
}

}  // namespace

bool f_is_html_extension(const String& path) {
  const String extension = extension_of(path);
  return extension_is(extension, "html") || extension_is(extension, "htm") ||
         extension_is(extension, "xhtml") || extension_is(extension, "xht");
}

int32_t f_get_input_type(const String& path) {
  if (f_is_html_extension(path)) return kInputHtml;
  const String extension = extension_of(path);
  if (extension_is(extension, "opf")) return kInputOpf;
  if (extension_is(extension, "epub")) return kInputEpub;
  if (extension_is(extension, "fb2")) return kInputFb2;
  if (extension_is(extension, "zip")) return kInputArchive;
  if (f_is_directory(path)) return kInputArchive;
  return kInputOther;
}

bool f_dump_css(const String&) {
  std::printf(
      "tomeforge: the style-sheet check is not part of this build yet, so the style sheet was "
      "not checked\n");
  std::fflush(stdout);
  return false;
}

int f_build_from_html(const String&, ConversionOptions*) {
  std::printf(
      "tomeforge: the HTML builder is not part of this build yet, so the HTML file was not "
      "converted and no book was written\n");
  std::fflush(stdout);
  return 2;
}
