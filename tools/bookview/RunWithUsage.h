// Runs a subcommand and repeats its usage line when it answers 2 (bad
// usage).
#pragma once

#include <cstdio>

namespace bookview {

inline int runWithUsage(int (*subcommand)(int, char**), const char* usage, int argc, char** argv) {
  const int code = subcommand(argc, argv);
  if (code == 2) std::fprintf(stderr, "usage: bookview %s\n", usage);
  return code;
}

}  // namespace bookview
