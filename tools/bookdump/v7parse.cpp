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
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Foundation/CombStorage.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/QLVStream.h"
#include "Subcommands.h"
#include "ToolSupport.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/HTMLEBookParser.h"

namespace {

constexpr int32_t kDefaultEncoding = 1252;

int usage() {
  std::fprintf(stderr, "usage: bookdump v7parse [-buffer N] [-restart] FILE\n");
  return 2;
}

bool ends_with(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[s.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != suffix[i]) return false;
  }
  return true;
}

bool read_file(const char* path, std::string& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// The text of flow 0 as the book hands it to its readers; false when it
// cannot be read whole or does not hold one byte per position (text
// converted from another code page), so that it cannot be cut by position.
// UTF-8 text is read as stored: the same bytes, without the overlaps of
// characters cut by a record's end.
bool read_flow(EBookPDB& book, std::string& out) {
  const bool raw = book.get_encoding() == 65001;
  int32_t position = 0;
  while (position < book.size()) {
    EBookBase::SBuffer buffer;
    if (!book.get_buffer(position, buffer, 0, raw)) return false;
    const int64_t skip = int64_t{position} - buffer.position;
    const int64_t next = int64_t{buffer.position} + buffer.positions;
    const bool moves =
        skip >= 0 && next > position && buffer.data && buffer.length == buffer.positions;
    if (moves) out.append(reinterpret_cast<const char*>(buffer.data + skip), next - position);
    book.free_buffer(buffer.id);
    if (!moves) return false;
    position = static_cast<int32_t>(next);
  }
  return true;
}

void put_escaped(const StrDescriptor& text) {
  const unsigned char* b = text.get_data();
  for (uint32_t i = 0; i < text.get_length(); ++i) {
    switch (b[i]) {
      case '\\': std::fputs("\\\\", stdout); break;
      case '\t': std::fputs("\\t", stdout); break;
      case '\n': std::fputs("\\n", stdout); break;
      case '\r': std::fputs("\\r", stdout); break;
      default: std::fputc(b[i], stdout);
    }
  }
}

void print_entity(HTMLEBookParser& parser, int32_t kind) {
  int32_t position = -1;
  parser.get_position(position);
  switch (kind) {
    case ENTITY_TEXT:
    case ENTITY_TEXT_ALT:
    case ENTITY_CDATA:
      std::printf("%s\t%d\t", kind == ENTITY_TEXT ? "text" : kind == ENTITY_CDATA ? "cdata" : "apart",
                  static_cast<int>(position));
      put_escaped(parser.get_text());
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
                  closing ? "end" : empty ? "empty" : "start");
      for (uint32_t i = 0; i < parser.attributes_count(); ++i) {
        const STagAttribute* attribute = parser.get_attribute(i);
        std::printf("attr\t%u\t", attribute->code);
        put_escaped(attribute->value);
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
  parser->init(0, false);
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
      if (!end || *end || n < 1 || n > 0x7FFFFFFF) return usage();
      piece = static_cast<uint32_t>(n);
    } else {
      return usage();
    }
  }
  if (argc - i != 1) return usage();
  const std::string path = argv[i];
  std::string text;
  std::unique_ptr<EBookPDB> pdb;
  if (ends_with(path, ".html") || ends_with(path, ".htm")) {
    if (!read_file(path.c_str(), text)) {
      std::fprintf(stderr, "bookdump v7parse: %s: cannot be read\n", path.c_str());
      return 1;
    }
  } else {
    int exit_code = 0;
    char* file_argv[] = {argv[i]};
    std::unique_ptr<PalmDatabase> db = f_open_tool_database("v7parse", 1, file_argv, exit_code);
    if (!db) return exit_code;
    pdb = std::make_unique<EBookPDB>();
    const EOpenError opened = pdb->open(db.release(), true, kDefaultEncoding);
    if (opened != OPEN_OK) {
      std::fprintf(stderr, "bookdump v7parse: %s: not a book that opens (error %d)\n",
                   path.c_str(), static_cast<int>(opened));
      return 1;
    }
    if (piece != 0 && !read_flow(*pdb, text)) {
      std::fprintf(stderr, "bookdump v7parse: %s: text not cut into buffers (converted or "
                   "unreadable); read as the book hands it out\n", path.c_str());
      piece = 0;
    }
  }
  bool ok = true;
  if (pdb && piece == 0) {
    ok = walk(*pdb, restart);
  } else {
    if (piece == 0) piece = text.empty() ? 1 : static_cast<uint32_t>(text.size());
    CombStorage<StrDescriptor> pieces;
    for (size_t at = 0; at < text.size(); at += piece) {
      const size_t n = std::min<size_t>(piece, text.size() - at);
      if (pieces.push(StrDescriptor(text.data() + at, static_cast<uint32_t>(n))) ==
          CombTable::kNoIndex) {
        std::fprintf(stderr, "bookdump v7parse: out of memory\n");
        return 1;
      }
    }
    EBookInMemory book;
    if (pieces.get_count() > 0) book.open(pieces);
    ok = walk(book, restart);
  }
  if (!ok) {
    std::fprintf(stderr, "bookdump v7parse: %s: the parser state did not restart\n",
                 path.c_str());
    return 1;
  }
  return 0;
}
