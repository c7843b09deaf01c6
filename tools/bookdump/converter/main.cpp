// bookdump-conv: the bookdump subcommands that read with the converter's
// build of the framework (bookdump starts it for them).
#include <cstdio>
#include <cstring>

#include "ConvSubcommands.h"

namespace {

// One table row: the word typed on the command line and the function it starts, whose return value
// becomes the exit code.
struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);
};

const Subcommand kSubcommands[] = {
    {"opf", bookdump_opf},
    {"pagemap", bookdump_pagemap},
    {"errline", bookdump_errline_converter},
    {"css", bookdump_css},
    {"styles", bookdump_styles},
    {"unpack", bookdump_unpack},
    {"nav", bookdump_nav},
    {"ncxbuild", bookdump_ncxbuild},
    {"exthplan", bookdump_exthplan},
    {"make", bookdump_make},
    {"v8cut", bookdump_v8cut},
    {"v7build", bookdump_v7build},
    {"srcpack", bookdump_srcpack},
    {"spineres", bookdump_spineres},
    {"svgconv", bookdump_svgconv},
    {"clean", bookdump_clean},
    {"gen", bookdump_gen},
    {"assemble", bookdump_assemble},
    {"imageonly", bookdump_imageonly},
    {"image", bookdump_image},
    {"imgfit", bookdump_imgfit},
    {"tomeforge8", bookdump_tomeforge8},
    {"greyimage", bookdump_greyimage},
};

}  // namespace

int main(int argc, char** argv) {
  // The program name and the subcommand are dropped, so a handler's argv[0] is its first operand:
  // "bookdump-conv gen -v8 S O" calls bookdump_gen with argc 3 and argv[0] "-v8".
  if (argc >= 2)
    for (const Subcommand& s : kSubcommands)
      if (std::strcmp(argv[1], s.name) == 0) return s.run(argc - 2, argv + 2);
  // Reached when no name matches or none is given; the empty string then stands in for the null
  // argv[1].
  std::fprintf(stderr, "bookdump-conv: unknown subcommand '%s'\n", argc >= 2 ? argv[1] : "");
  return 2;
}
