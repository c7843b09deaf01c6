// bookdump writebook ...
//
// Assembles one container version as the converter does (options in
// writer/writebook.cpp). The converter's build of the framework cannot
// share a program with the reader's, so this runs the program
// bookdump-writer that is built beside this one.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Subcommands.h"

namespace {

// The program beside this one's own file.
std::string sibling_program(const char* name) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace

// Runs bookdump-writer SUBCOMMAND ARGS...; returns only when it cannot.
int run_writer(const char* subcommand, int argc, char** argv) {
  const std::string program = sibling_program("bookdump-writer");
  std::vector<char*> args;
  args.push_back(const_cast<char*>(program.c_str()));
  args.push_back(const_cast<char*>(subcommand));
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  std::fflush(stdout);
  execv(program.c_str(), args.data());
  std::fprintf(stderr, "bookdump %s: %s: cannot run the converter's writer (%s)\n", subcommand,
               program.c_str(), std::strerror(errno));
  return 1;
}

int bookdump_writebook(int argc, char** argv) {
  return run_writer("writebook", argc, argv);
}

int bookdump_mkindex(int argc, char** argv) {
  return run_writer("mkindex", argc, argv);
}

int bookdump_mkdict(int argc, char** argv) {
  return run_writer("mkdict", argc, argv);
}

int bookdump_hdcontainer(int argc, char** argv) {
  return run_writer("hdcontainer", argc, argv);
}

int bookdump_join(int argc, char** argv) {
  return run_writer("join", argc, argv);
}
