// bookdump tomeforge8 ARGUMENTS...: the converter's command line, run as
// tomeforge runs it, with the package build's version-8-only option: the
// EPUB, package and archive builders build version 8 alone, so the book
// written is a plain version-8 container (name it with -o; without it the
// output is named as for a book of both versions). The exit code is the
// converter's.
#include <vector>

#include "ConvSubcommands.h"
#include "converter/driver/DriverEntryPoints.h"
#include "converter/startup/CommandLine.h"
#include "converter/startup/ConversionOptions.h"
#include "converter/startup/SystemLanguage.h"
#include "converter/startup/TomeforgeErrorHandler.h"

namespace {

int epub_version8(const String& path, ConversionOptions* options) {
  options->output_versions = kOutputVersion8Only;
  return f_build_from_epub(path, options);
}

int package_version8(const String& path, ConversionOptions* options) {
  options->output_versions = kOutputVersion8Only;
  return f_build_from_opf(path, options);
}

int archive_version8(const String& path, ConversionOptions* options) {
  options->output_versions = kOutputVersion8Only;
  return f_build_from_archive(path, options);
}

}  // namespace

int bookdump_tomeforge8(int argc, char** argv) {
  static TomeforgeErrorHandler handler(f_get_system_language());
  BuilderTable builders = f_default_builders();
  builders.build_from_epub = epub_version8;
  builders.build_from_opf = package_version8;
  builders.build_from_archive = archive_version8;
  // The command line counts its arguments from the program's name.
  std::vector<const char*> arguments{"tomeforge"};
  for (int i = 0; i < argc; ++i) arguments.push_back(argv[i]);
  return f_run_tomeforge(static_cast<int>(arguments.size()), arguments.data(), handler, builders);
}
