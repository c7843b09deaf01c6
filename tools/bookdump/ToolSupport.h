// Helpers shared by the bookdump subcommands.
//
// Every failure of a subcommand is one line on standard error in one form:
//   bookdump SUBCOMMAND: FILE: what is wrong
// where FILE is the path given, or "standard input"; a number of the
// framework (an open error, a parser error) is given with its meaning in
// words. Bad usage prints the usage line instead (exit code 2).
#pragma once

#include <memory>

#include "Foundation/PalmDatabase.h"

// Prints "bookdump SUBCOMMAND: FILE: " and the formatted text, and a line
// feed, on standard error. Returns 1, the exit code of a failure.
int f_tool_fail(const char* subcommand, const char* file, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// True when path names a file that can be read and is not empty. Otherwise
// prints why (no such file, a directory, not readable, empty) in the common
// form and returns false.
[[nodiscard]] bool f_check_input_file(const char* subcommand, const char* path);

// The meaning of an open error of a book or record database, in words.
const char* f_describe_open_error(EOpenError error);

// Opens the one FILE argument of a subcommand read-only as a record database
// (any creator and type). On bad usage prints "usage: bookdump NAME FILE"
// and sets exit_code to 2; when the file does not open prints the reason in
// the common form, with the open error and its meaning, and sets exit_code
// to 1. Returns null in both cases.
std::unique_ptr<PalmDatabase> f_open_tool_database(const char* subcommand, int argc, char** argv,
                                                   int& exit_code);
