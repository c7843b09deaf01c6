// bookview and bookview-vistrel are two programs with one command line: each
// runs the other, found in its own folder, for what it does not do itself.
#pragma once

#include <cstdio>
#include <string>

namespace bookview {

// The program NAME in the folder of the running executable.
std::string siblingPath(const char* name);

// Replaces this process by sibling NAME with argv[1..] (argv[0] becomes
// its path); returns only on failure, as exit code 1 with the reason on
// standard error.
int execSibling(const char* name, char** argv);

// Runs sibling NAME with the single argument ARG, its standard output
// going to OUT (stdout or stderr), and waits for it; returns its exit code,
// or 1 with the reason on standard error when it could not be run.
int runSibling(const char* name, const char* arg, FILE* out);

}  // namespace bookview
