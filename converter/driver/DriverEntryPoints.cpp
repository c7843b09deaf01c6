// Placeholders of the driver's builders until the driver is part of the
// converter: each says which builder is missing and fails, so that a run
// never looks like a conversion that succeeded. Replace this file with the
// driver's builders.
#include "converter/driver/DriverEntryPoints.h"

#include <cstdio>

#include "converter/importers/FB2Processor.h"
#include "converter/importers/Import.h"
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

int f_build_from_epub(const String&, ConversionOptions*) {
  return report_missing("EPUB builder", "EPUB file");
}

// An FB2 source becomes a package first; with intermediate_only the
// package and the unpacked folder stay and nothing is built.
int f_build_from_archive(const String& path, ConversionOptions* options) {
  const bool intermediate_only = options != nullptr && options->intermediate_only != 0;
  OCFImport importer;
  importer.set_source_filename(path, path.get_encoding());
  importer.set_dump(intermediate_only);
  if (!importer.unpack() || importer.get_zip_file_type() != kZipFileTypeFb2) {
    if (!intermediate_only) importer.cleanup();
    return report_missing("archive builder", "zip file or folder");
  }
  int result = 2;
  {
    FB2Processor processor(&importer);
    String opf_path;
    if (!processor.convert(path, opf_path, intermediate_only, false, false)) {
      Error report;
      String source(path);
      source.select_all();
      const int id = Error::register_name(source, Error::PERSIST_SHORT);
      report.set_error(FB2Processor::kErrConvertFailed,
                       id < 0 ? Error::kNoValue : static_cast<uint32_t>(id));
    } else if (intermediate_only) {
      result = 0;
    } else {
      result = f_build_from_opf(opf_path, options);
    }
  }
  if (!intermediate_only) importer.cleanup();
  return result;
}
