// bookdump ncx FILE
//
// Prints the table-of-contents tree of a book container, one line per
// navigation point in tree order: two spaces of indent per level, the title
// (UTF-8), a tab, and the point's text position (decimal). Exit code 0; 1
// when the file is not a book that opens or has no table of contents; 2 on
// bad usage.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "Foundation/PalmDatabase.h"
#include "Subcommands.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/NCXIterator.h"
#include "ToolSupport.h"

namespace {

constexpr int32_t kDefaultEncoding = 1252;

void print_node(NCXIterator& iterator, uint32_t depth) {
  ITreeNavNode& node = iterator.getItem();
  StrDescriptor title;
  node.getTitle(title);
  std::string line(2 * depth, ' ');
  line.append(reinterpret_cast<const char*>(title.get_data()), title.get_length());
  line += '\t' + std::to_string(node.getPosition()) + '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int bookdump_ncx(int argc, char** argv) {
  int exit_code = 0;
  std::unique_ptr<PalmDatabase> db = f_open_tool_database("ncx", argc, argv, exit_code);
  if (!db) return exit_code;
  EBookPDB book;
  const EOpenError opened = book.open(db.release(), true, kDefaultEncoding);
  if (opened != OPEN_OK) {
    std::fprintf(stderr, "bookdump ncx: %s: not a book that opens (error %d)\n", argv[0],
                 static_cast<int>(opened));
    return 1;
  }
  std::unique_ptr<NCXIterator> iterator(NCXIterator::Build(&book, 0, true, -1));
  if (!iterator) {
    std::fprintf(stderr, "bookdump ncx: %s: no table of contents\n", argv[0]);
    return 1;
  }
  // Depth first: down to the first child, else on to the next sibling, else
  // up until a parent has one.
  uint32_t depth = 0;
  print_node(*iterator, depth);
  for (;;) {
    if (iterator->moveToFirstChild()) {
      print_node(*iterator, ++depth);
      continue;
    }
    while (!iterator->moveToNextSibling()) {
      if (depth == 0 || !iterator->moveToParent()) return 0;
      --depth;
    }
    print_node(*iterator, depth);
  }
}
