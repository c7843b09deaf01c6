/*
 * Checks and opens the input of a subcommand and reports failures in one form.
 * f_open_tool_database checks the argument count, runs f_check_input_file for a precise message,
 * and only then opens the database. Failures pass through f_tool_fail, except for bad usage, which
 * prints its own line.
 */
#include "ToolSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

int f_tool_fail(const char* subcommand, const char* file, const char* format, ...) {
  // Pushes out buffered results first, so that they come before the message when both streams go
  // to the same place.
  std::fflush(stdout);
  std::fprintf(stderr, "bookdump %s: %s: ", subcommand, file);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  return 1;
}

bool f_check_input_file(const char* subcommand, const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) {
    if (errno == ENOENT)
      f_tool_fail(subcommand, path, "no such file");
    else
      f_tool_fail(subcommand, path, "cannot be read (%s)", std::strerror(errno));
    return false;
  }
  // Tested separately because opening a directory with O_RDONLY can succeed.
  if (S_ISDIR(info.st_mode)) {
    f_tool_fail(subcommand, path, "is a directory, not a file");
    return false;
  }
  // Opening is the real test of read permission; the descriptor is closed at once and the database
  // opens the path again.
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    f_tool_fail(subcommand, path, "cannot be read (%s)", std::strerror(errno));
    return false;
  }
  close(fd);
  // Limited to regular files, since pipes and devices may report a size of 0 and still deliver
  // data.
  if (S_ISREG(info.st_mode) && info.st_size == 0) {
    f_tool_fail(subcommand, path, "the file is empty");
    return false;
  }
  return true;
}

const char* f_describe_open_error(EOpenError error) {
  switch (error) {
    case OPEN_BAD_TEXT_RECORD_SIZE:
      return "a text record of the book has a size it cannot have";
    case OPEN_NOT_A_DATABASE:
      return "not a record database (or not a book): its header does not describe one";
    case OPEN_NO_DATABASE:
      return "there is no database to read";
    case OPEN_NO_MEMORY:
      return "out of memory";
    case OPEN_VERSION_TOO_NEW:
      return "the book's format version is 9 or above, newer than this reader";
    case OPEN_CANNOT_OPEN_FILE:
      return "the file cannot be opened";
    // Other errors get general words; f_open_tool_database prints the number beside them.
    default:
      return "it does not open";
  }
}

std::unique_ptr<PalmDatabase> f_open_tool_database(const char* subcommand, int argc, char** argv,
                                                   int& exit_code) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: bookdump %s FILE\n", subcommand);
    exit_code = 2;
    return nullptr;
  }
  // Set ahead for both failures below; it becomes 0 only once the database is open.
  exit_code = 1;
  if (!f_check_input_file(subcommand, argv[0])) return nullptr;
  // An existing file, read-only, any creator and type.
  constexpr uint32_t kReadExisting = OPEN_READ_EXISTING;
  EOpenError error = OPEN_OK;
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(argv[0], kReadExisting, 0, 0, &error);
  if (!db) {
    f_tool_fail(subcommand, argv[0], "%s (open error %d)", f_describe_open_error(error),
                static_cast<int>(error));
    return nullptr;
  }
  exit_code = 0;
  return db;
}
