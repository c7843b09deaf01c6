// Placeholders of the driver's builders until the driver is part of the
// converter: each says which builder is missing and fails, so that a run
// never looks like a conversion that succeeded. Replace this file with the
// driver's builders.
#include "converter/driver/DriverEntryPoints.h"

#include <cstdio>

#include "converter/startup/ConversionOptions.h"

namespace {

// Names no output file: none is written.
int report_missing(const char* builder, const char* input) {
  std::printf(
      "tomeforge: the %s is not part of this build yet, so the %s was not converted and no "
      "book was written\n",
      builder, input);
  std::fflush(stdout);
  return 2;
}

}  // namespace

int f_build_from_opf(const String&, ConversionOptions*) {
  return report_missing("package builder", "package document (.opf)");
}

int f_build_from_epub(const String&, ConversionOptions*) {
  return report_missing("EPUB builder", "EPUB file");
}

int f_build_from_archive(const String&, ConversionOptions*) {
  return report_missing("archive builder", "zip file or folder");
}
