// Input classification and the style-sheet check mode.
#include "converter/generator/GeneratorEntryPoints.h"

#include <string>

#include "Unicode/FilenameString.h"
#include "converter/css/CSSParser.h"
#include "converter/generator/GeneratorText.h"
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

bool f_dump_css(const String& css_path) {
  CSSParser engine(0, nullptr, nullptr);
  const bool parsed = engine.parse_file(css_path, nullptr, String::ENC_WESTERN, -1);
  // The rules go beside the style sheet whatever the parse gave.
  const std::string input = gen_text::utf8(css_path);
  // The dump is what the check gives: one that cannot be written (error
  // 3005) fails it too.
  const bool written =
      engine.write_rules(gen_text::from_utf8(input.substr(0, input.rfind('/') + 1) + "dump.css"));
  return parsed && written;
}
