// bookdump join FRONT V8 [CONTAINER INFO]
//
// Joins the version-8 container V8 behind the version-7 container FRONT as
// the two-version build does, then ends FRONT: with the resource-container
// work database CONTAINER and its containers info string INFO behind a
// second boundary record, or with the end-of-file record. V8 (and
// CONTAINER, once appended or refused) are removed. A container that
// cannot be appended gives warning 14225 and the end-of-file record
// instead; a join that fails gives error 23028.
//
// Prints the converter's message lines, then "result 0" (joined) or
// "result 1". Exit code 0 or 1; 2 for bad usage.
#include <cstdio>
#include <memory>

#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "WriterSubcommands.h"
#include "converter/generator/BoundaryJoinWriter.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/startup/Platform.h"
#include "converter/startup/TomeforgeErrorHandler.h"

int writer_join(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr,
                 "bookdump join: FRONT and V8 are needed\n"
                 "usage: bookdump join FRONT V8 [CONTAINER INFO]\n");
    return 2;
  }
  const String front(argv[0], String::ENC_UTF8);
  const String version8(argv[1], String::ENC_UTF8);
  auto handler = std::make_unique<TomeforgeErrorHandler>(kLanguageEnglish, stdout);
  handler->set_verbose(true);
  Error reporter;
  // Put together first, written once.
  BoundaryJoinWriter join;
  bool joined = join.join_versions(front, version8);
  if (joined && argc == 4) {
    const String container(argv[2], String::ENC_UTF8);
    const String info(argv[3], String::ENC_UTF8);
    if (!join.append_resource_container(container, info)) {
      reporter.set_warning(kWarnHdImagesDropped);
      f_discard_file(container);
      joined = join.append_eof_record();
    }
  } else if (joined) {
    joined = join.append_eof_record();
  }
  joined = joined && join.save();
  if (!joined) reporter.set_error(kErrFinalBuildFailed);
  handler.reset();
  std::printf("result %d\n", joined ? 0 : 1);
  std::fflush(stdout);
  return joined ? 0 : 1;
}
