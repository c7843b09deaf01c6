// Placeholders of the driver's builders until the driver is part of the
// converter: each says which builder is missing and fails, so that a run
// never looks like a conversion that succeeded. Replace this file with the
// driver's builders.
#include "converter/driver/DriverEntryPoints.h"

#include <cstdio>

#include "converter/startup/ConversionOptions.h"

namespace {

int report_missing(const char* builder, const char* input, const ConversionOptions* options) {
  const FilenameString* output = options != nullptr ? &options->output_path : nullptr;
  const int length = output != nullptr ? static_cast<int>(output->nb_bytes()) : 0;
  const char* bytes = length > 0 ? output->to_charnz() : "";
  std::printf(
      "tomeforge: the %s is not part of this build yet; the %s was not converted "
      "(output: %.*s)\n",
      builder, input, length, bytes);
  std::fflush(stdout);
  return 2;
}

}  // namespace

int f_build_from_opf(const String&, ConversionOptions* options) {
  return report_missing("package builder", "package document (.opf)", options);
}

int f_build_from_epub(const String&, ConversionOptions* options) {
  return report_missing("EPUB builder", "EPUB file", options);
}

int f_build_from_archive(const String&, ConversionOptions* options) {
  return report_missing("archive builder", "zip file or folder", options);
}
