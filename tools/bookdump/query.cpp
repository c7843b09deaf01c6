// bookdump query FILE N REQUEST [--reverse]
//
// Runs a query request (QueryText.h) over the index whose header is record
// N of a book and prints the keys of the matching entries in key order (or
// backwards with --reverse), one per line, as UTF-8. Exit code 0; 1 when
// the file is not a book that opens, record N is not an index, or the
// request cannot be built (reason on standard error); 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Foundation/PalmDatabase.h"
#include "QueryText.h"
#include "Subcommands.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/MSQLRequest.h"
#include "ToolSupport.h"

namespace {

EmbeddedIndex* table_of(EBookPDBDocument* document, uint16_t record) {
  const std::string name = "tableid=" + std::to_string(record);
  EmbeddedObject* object =
      document->get_object(StrDescriptor(name.data(), static_cast<uint32_t>(name.size())), nullptr);
  EmbeddedIndex* table = EBookDocument::s_get_as_index(object);
  if (object != nullptr) object->release();
  return table;
}

void print_key(EmbeddedIndex* main, const IndexState& at) {
  StrDescriptor key;
  // A key that cannot be read prints as an empty line.
  static_cast<void>(main->get_entry_text(at, key, false));
  std::fwrite(key.get_data(), 1, key.get_length(), stdout);
  std::putchar('\n');
}

}  // namespace

int bookdump_query(int argc, char** argv) {
  const bool reverse = argc == 4 && std::strcmp(argv[3], "--reverse") == 0;
  char* end = nullptr;
  const unsigned long record = argc >= 3 ? std::strtoul(argv[1], &end, 10) : 0;
  if ((argc != 3 && !reverse) || end == argv[1] || *end != '\0' || record > 0xFFFF) {
    std::fprintf(stderr, "usage: bookdump query FILE N REQUEST [--reverse]\n");
    return 2;
  }
  int exit_code = 0;
  std::unique_ptr<PalmDatabase> db = f_open_tool_database("query", 1, argv, exit_code);
  if (!db) return exit_code;
  EBookPDBDocument* document = nullptr;
  if (EBookPDBDocument::open_document(db.release(), document, 1252) != OPEN_OK || !document) {
    std::fprintf(stderr, "bookdump query: %s: not a book that opens\n", argv[0]);
    return 1;
  }
  EmbeddedIndex* main = table_of(document, static_cast<uint16_t>(record));
  if (main == nullptr) {
    std::fprintf(stderr, "bookdump query: %s: record %lu is not an index\n", argv[0], record);
    document->release();
    return 1;
  }
  auto* request = new MSQLRequest();
  request->set_main_table(main);
  std::string error;
  int result = 0;
  if (!f_build_query_request(
          *request, argv[2], [&](uint16_t r) { return table_of(document, r); }, error)) {
    std::fprintf(stderr, "bookdump query: %s\n", error.c_str());
    result = 1;
  } else {
    MSQLRequestState state;
    if (reverse) {
      request->find(IndexState{-1, -2}, state);
      for (IndexState at = request->prev(state); !at.is_none(); at = request->prev(state))
        print_key(main, at);
    } else {
      for (IndexState at = request->first(state); !at.is_none(); at = request->next(state))
        print_key(main, at);
    }
  }
  request->release();
  main->release();
  document->release();
  return result;
}
