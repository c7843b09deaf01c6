// bookdump v7search [-word] [-nocase] [-back] FILE PATTERN
//
// Every match of PATTERN in the main flow of a book, a .html/.htm file
// (markup, read as an in-memory book) or a .txt file (plain text, read as
// an in-memory book), one line per match in search order: "START END"
// from the start of the text (the first search, then the next ones), or
// with -back "START" from the end (the last search, then the previous
// ones). -word matches whole words, -nocase ignores case. Markup books
// are searched by the markup searcher, all others by the plain-text one.
// Exit code 0; 1 when the file cannot be read; 2 on bad usage.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "MarkupSource.h"
#include "Subcommands.h"
#include "TavoFormat/EBookSearcher.h"

namespace {

int v7search_usage() {
  std::fprintf(stderr, "usage: bookdump v7search [-word] [-nocase] [-back] FILE PATTERN\n");
  return 2;
}

}  // namespace

int bookdump_v7search(int argc, char** argv) {
  bool word = false, nocase = false, back = false;
  int i = 0;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    if (std::strcmp(argv[i], "-word") == 0)
      word = true;
    else if (std::strcmp(argv[i], "-nocase") == 0)
      nocase = true;
    else if (std::strcmp(argv[i], "-back") == 0)
      back = true;
    else
      return v7search_usage();
  }
  if (argc - i != 2 || argv[i + 1][0] == '\0') return v7search_usage();
  const std::string path = argv[i];
  const StrDescriptor pattern(argv[i + 1], static_cast<uint32_t>(std::strlen(argv[i + 1])));
  const bool plain_file = f_tool_path_ends_with(path, ".txt");
  MarkupSource source;
  int exit_code = 0;
  if (!source.open("v7search", path, 0, exit_code, plain_file)) return exit_code;
  EBookBase& book = source.book();
  std::unique_ptr<EBookSearcher> searcher;
  if (!plain_file && book.find_content_type() == 2)
    searcher = std::make_unique<HTMLEBookSearcher>();
  else
    searcher = std::make_unique<TXTEBookSearcher>();
  searcher->attach(&book);
  int32_t kind = back ? EBookSearcher::SEARCH_LAST : EBookSearcher::SEARCH_FIRST;
  uint32_t a = 0;
  uint32_t b = EBookSearcher::kEnd;
  uint32_t start = 0;
  for (;;) {
    const uint32_t before_a = a, before_b = b;
    if (!searcher->full_search(pattern, a, b, start, word, nocase, kind)) break;
    if (back) {
      std::printf("%u\n", start);
      if (b >= before_b) break;  // no step back: done
    } else {
      std::printf("%u %u\n", start, a);
      b = EBookSearcher::kEnd;
      if (a <= before_a && kind == EBookSearcher::SEARCH_NEXT && before_a != 0) break;
    }
  }
  return 0;
}
