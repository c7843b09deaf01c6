// bookdump v7parse [-buffer N] [-restart] FILE
//
// Prints the entities that the book markup parser (open-tag stack kept,
// CDATA reported) reads from the main flow of a book, or from a markup file
// (.html or .htm) read as an in-memory book. With -buffer N the text is
// handed to the parser in buffers of N bytes (a book's flow is read whole
// first, when it holds one byte per position; otherwise it is read as the
// book hands it out); with -restart the parser's state is saved after every tag and the
// reading goes on in a new parser loaded from it.
//
// One tab-separated line per entity (POS: the parser's position after it):
//   text POS BYTES        text (kind 1, also a script's content)
//   apart POS BYTES       text that stands apart (kind 5)
//   space POS             white space
//   cdata POS BYTES       a CDATA section's content
//   tag POS CODE start|end|empty, then attr CODE VALUE per attribute
// Backslash, tab, LF and CR in BYTES and VALUE are written \\ \t \n \r.
// Exit code 0; 1 when the file cannot be read or is not a book that opens;
// 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Foundation/QLVStream.h"
#include "MarkupSource.h"
#include "Subcommands.h"
#include "TavoFormat/HTMLEBookParser.h"

namespace {

int v7parse_usage() {
  std::fprintf(stderr, "usage: bookdump v7parse [-buffer N] [-restart] FILE\n");
  return 2;
}

void print_entity(HTMLEBookParser& parser, int32_t kind) {
  int32_t position = -1;
  parser.get_position(position);
  switch (kind) {
    case ENTITY_TEXT:
    case ENTITY_TEXT_ALT:
    case ENTITY_CDATA:
      std::printf("%s\t%d\t",
                  kind == ENTITY_TEXT    ? "text"
                  : kind == ENTITY_CDATA ? "cdata"
                                         : "apart",
                  static_cast<int>(position));
      f_tool_put_escaped(parser.get_text());
      std::fputc('\n', stdout);
      break;
    case ENTITY_SPACE:
      std::printf("space\t%d\n", static_cast<int>(position));
      break;
    case ENTITY_TAG: {
      bool closing = false;
      bool empty = false;
      const uint32_t code = parser.get_tag(closing, empty);
      std::printf("tag\t%d\t%u\t%s\n", static_cast<int>(position), code,
                  closing ? "end"
                  : empty ? "empty"
                          : "start");
      for (uint32_t i = 0; i < parser.attributes_count(); ++i) {
        const STagAttribute* attribute = parser.get_attribute(i);
        std::printf("attr\t%u\t", attribute->code);
        f_tool_put_escaped(attribute->value);
        std::fputc('\n', stdout);
      }
      break;
    }
    default:
      break;
  }
}

// Walks every entity; false when a restart fails.
bool walk(EBookBase& book, bool restart) {
  auto parser = std::make_unique<HTMLEBookParser>(true, true);
  parser->attach(&book, 0);
  (void)parser->init(0, false);  // cannot fail without recovery
  for (;;) {
    const int32_t kind = parser->get_next_entity();
    if (kind == ENTITY_NONE) return true;
    print_entity(*parser, kind);
    // Buffers behind the read point go back to the book, as the layout
    // engine lets them go.
    parser->refresh_scope();
    if (!restart || kind != ENTITY_TAG) continue;
    QLVStream state;
    if (!parser->save_state(state)) return false;
    parser = std::make_unique<HTMLEBookParser>(true, true);
    parser->attach(&book, 0);
    if (!parser->load_state(state)) return false;
  }
}

}  // namespace

int bookdump_v7parse(int argc, char** argv) {
  uint32_t piece = 0;
  bool restart = false;
  int i = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-restart") == 0) {
      restart = true;
    } else if (std::strcmp(argv[i], "-buffer") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (!end || *end || n < 1 || n > 0x7FFFFFFF) return v7parse_usage();
      piece = static_cast<uint32_t>(n);
    } else {
      return v7parse_usage();
    }
  }
  if (argc - i != 1) return v7parse_usage();
  const std::string path = argv[i];
  MarkupSource source;
  int exit_code = 0;
  if (!source.open("v7parse", path, piece, exit_code)) return exit_code;
  const bool ok = walk(source.book(), restart);
  if (!ok) {
    std::fprintf(stderr, "bookdump v7parse: %s: the parser state did not restart\n", path.c_str());
    return 1;
  }
  return 0;
}
