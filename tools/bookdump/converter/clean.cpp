// bookdump clean [-plain] [-hyphenate LCID] FILE: the document as the
// HTML cleaner writes it. FILE is read as UTF-8 and cleaned with tag repair
// (balanced reading), or keeping its tags with -plain; with -hyphenate the
// body's text gets soft hyphens for the language LCID (decimal, or
// hexadecimal after "0x").
// The cleaned document goes to standard output, the converter's message
// lines to standard error. Exit 0, 1 when the cleaner fails (for example no
// body: nothing is printed), 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ConvSubcommands.h"
#include "Unicode/String.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/startup/TomeforgeErrorHandler.h"

namespace {

int clean_usage() {
  std::fprintf(stderr, "usage: bookdump clean [-plain] [-hyphenate LCID] FILE\n");
  return 2;
}

}  // namespace

int bookdump_clean(int argc, char** argv) {
  bool plain = false;
  bool hyphenate = false;
  unsigned long language = 0;
  const char* file = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-plain") == 0) {
      plain = true;
    } else if (std::strcmp(argv[i], "-hyphenate") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const char* value = argv[++i];
      const bool hex = value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
      language = std::strtoul(value, &end, hex ? 16 : 10);
      if (end == value || *end != 0 || language > 0xFFFF) return clean_usage();
      hyphenate = true;
    } else if (argv[i][0] == '-' || file != nullptr) {
      return clean_usage();
    } else {
      file = argv[i];
    }
  }
  if (file == nullptr) return clean_usage();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bookdump clean: cannot read %s\n", file);
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string source = bytes.str();

  auto handler = std::make_unique<TomeforgeErrorHandler>(kLanguageEnglish, stderr);
  String text;
  text.copy(source.data(), static_cast<uint32_t>(source.size()), String::ENC_UTF8);
  text.select_all();
  text.set_name_id(Error::register_name(String(file, String::ENC_UTF8), Error::PERSIST_LONG));
  const int32_t result =
      f_clean_html_text(text, plain ? 1 : 0, static_cast<uint16_t>(language), hyphenate ? 1 : 0);
  handler.reset();
  if (result != 0) return 1;
  if (text.get_buffer() != nullptr) std::fwrite(text.get_buffer(), 1, text.nb_bytes(), stdout);
  return 0;
}
