// bookdump: prints what the system reads and writes.
#include <cstdio>
#include <cstring>

#include "Subcommands.h"

namespace {

struct Subcommand {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};

const Subcommand kSubcommands[] = {
    {"errline", "errline KIND CODE [A [B [C]]]   one error-handler line "
                "(KIND error|warning|info; @text registers a name)",
     bookdump_errline},
    {"exth", "exth FILE                       EXTH items of record 0: TYPE LENGTH VALUE per item "
             "(decimal; VALUE \"TEXT\" when printable UTF-8, else 0x and lower-case hex)",
     bookdump_exth},
    {"md5", "md5                             MD5 digest of standard input, lower-case hex",
     bookdump_md5},
    {"conv", "conv FROM TO                    convert standard input between code pages "
             "(numbers: 1252, 65001 UTF-8, 65002 UTF-16, ...)",
     bookdump_conv},
    {"pdb", "pdb FILE                        record database: name=NAME type=TYPE creator=CRTR "
            "records=N, then INDEX SIZE ATTR UID per record (decimal; ATTR two lower-case hex "
            "digits; \\xHH for other bytes in texts)",
     bookdump_pdb},
    {"xmltext", "xmltext FILE                    text content of a markup file in UTF-8 (references "
                "decoded, CDATA unwrapped, line ends as LF), then a line feed",
     bookdump_xmltext},
    {"text", "text FILE                       decoded text of a book's main flow, in the book's "
             "own encoding, byte for byte",
     bookdump_text},
    {"sax", "sax FILE                        events of a UTF-8 XML file: start NAME, attr NAME=VALUE, "
            "text TEXT (adjacent runs joined), end NAME; \\\\ and \\n for backslash and line feed",
     bookdump_sax},
    {"writebook", "writebook [-v8] [-c 1|2|17480] [-cp 65001|1252] [-title T] [-dbname N] "
                  "[-exth TYPE:TEXT]... [-breaks FILE] [-positions FILE] [-record FILE]... "
                  "TEXT OUT   assemble one container version from TEXT's bytes (breaks: lines "
                  "POSITION FLAG; positions: START LENGTH INDEX ENTRY; -record: a raw media "
                  "record); prints the converter's messages, then result 0|1",
     bookdump_writebook},
};

void print_usage(FILE* out) {
  std::fprintf(out, "usage: bookdump SUBCOMMAND ARGS...\n");
  for (const Subcommand& s : kSubcommands) std::fprintf(out, "  %s\n", s.usage);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    print_usage(stderr);
    return 2;
  }
  for (const Subcommand& s : kSubcommands)
    if (std::strcmp(argv[1], s.name) == 0) return s.run(argc - 2, argv + 2);
  std::fprintf(stderr, "bookdump: unknown subcommand '%s'\n", argv[1]);
  print_usage(stderr);
  return 2;
}
