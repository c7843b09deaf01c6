// The navigation readers bound to the build's HTML file loader. Built once
// the loader is in the converter's libraries (CMakeLists.txt).
#include "converter/generator/HtmlFileLoader.h"
#include "converter/importers/NavServices.h"

int32_t HtmlFileNavLoader::load_html_file(const String& path, String& text, int32_t code_page) {
  return f_load_html_file(path, text, code_page, nullptr, false, 0, 0);
}
