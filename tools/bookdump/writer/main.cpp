// bookdump-writer SUBCOMMAND ARGS...
//
// The converter's side of the bookdump subcommands that write books; run
// as "bookdump SUBCOMMAND ...", which starts this program.
#include <cstdio>
#include <cstring>

#include "WriterSubcommands.h"

namespace {

struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);
};

const Subcommand kSubcommands[] = {
    {"writebook", writer_writebook},     {"mkindex", writer_mkindex}, {"mkdict", writer_mkdict},
    {"hdcontainer", writer_hdcontainer}, {"join", writer_join},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2)
    for (const Subcommand& s : kSubcommands)
      if (std::strcmp(argv[1], s.name) == 0) return s.run(argc - 2, argv + 2);
  std::fprintf(stderr, "usage: bookdump-writer SUBCOMMAND ARGS... (run as: bookdump SUBCOMMAND)\n");
  return 2;
}
