// Helpers shared by the bookdump subcommands.
#pragma once

#include <memory>

#include "Foundation/PalmDatabase.h"

// Opens the one FILE argument of a subcommand read-only as a record database
// (any creator and type). On bad usage prints "usage: bookdump NAME FILE"
// and sets exit_code to 2; when the file does not open prints
// "bookdump NAME: FILE: WHY (error N)" and sets exit_code to 1, WHY coming
// from describe when given. Returns null in both cases.
std::unique_ptr<PalmDatabase> f_open_tool_database(const char* subcommand, int argc, char** argv,
                                                   int& exit_code,
                                                   const char* (*describe)(EOpenError) = nullptr);
