#include "ToolSupport.h"

#include <cstdio>

std::unique_ptr<PalmDatabase> f_open_tool_database(const char* subcommand, int argc, char** argv,
                                                   int& exit_code,
                                                   const char* (*describe)(EOpenError)) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: bookdump %s FILE\n", subcommand);
    exit_code = 2;
    return nullptr;
  }
  // An existing file, read-only, any creator and type.
  constexpr uint32_t kReadExisting = 0x1 | 0x8;
  EOpenError error = OPEN_OK;
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(argv[0], kReadExisting, 0, 0, &error);
  if (!db) {
    std::fprintf(stderr, "bookdump %s: %s: %s (error %d)\n", subcommand, argv[0],
                 describe ? describe(error) : "not a readable record database",
                 static_cast<int>(error));
    exit_code = 1;
  }
  return db;
}
