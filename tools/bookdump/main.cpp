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
    {"v7parse", "v7parse [-buffer N] [-restart] FILE  entities of the book markup parser over a "
                "book's main flow or a .html/.htm file (in N-byte buffers): text|apart|cdata POS "
                "BYTES, space POS, tag POS CODE start|end|empty then attr CODE VALUE; \\\\ \\t "
                "\\n \\r escaped",
     bookdump_v7parse},
    {"v7style", "v7style FILE                    tag stack with computed styles over a book's main "
                "flow or a .html/.htm file: push POS CODE DEPTH FIELDS..., attr CODE VALUE, "
                "state HEX, pop CODE (fixed style sheet: see the source)",
     bookdump_v7style},
    {"v7search", "v7search [-word] [-nocase] [-back] FILE PATTERN  every match in a book's main "
                 "flow, a .html/.htm or a .txt file: START END per match from the start, or "
                 "START per match from the end with -back",
     bookdump_v7search},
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
