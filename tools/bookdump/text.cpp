// bookdump text FILE
//
// Writes the whole decoded text of the book's main flow (flow 0) to
// standard output, in the book's own encoding, byte for byte: records
// decompressed, trailing entries removed, nothing converted. Books that
// name no encoding (plain text books) are read as code page 1252.
// Exit code 0; 1 when the file is not a book that opens, or when its text
// cannot be read to the end (the text read so far is written, then the
// reason goes to standard error).
#include <cstdint>
#include <cstdio>
#include <memory>

#include "Foundation/PalmDatabase.h"
#include "Subcommands.h"
#include "TavoFormat/EBookPDB.h"
#include "ToolSupport.h"

namespace {

constexpr int32_t kDefaultEncoding = 1252;

const char* describe(EBookPDB::ETextError error) {
  switch (error) {
    case EBookPDB::TEXT_BAD_FLOW_TABLE:
      return "flow table damaged";
    case EBookPDB::TEXT_BAD_TRAILING_SIZE:
      return "trailing entries larger than their record";
    case EBookPDB::TEXT_HUFFDIC_TOO_DEEP:
      return "Huffdic dictionary entries nested too deep";
    case EBookPDB::TEXT_DECODE_FAILED:
      return "a text record does not decode";
    case EBookPDB::TEXT_LENGTH_MISMATCH:
      return "a text record decodes to the wrong length";
    case EBookPDB::TEXT_BAD_HUFFDIC_TABLES:
      return "Huffdic tables missing or damaged";
    case EBookPDB::TEXT_BAD_LENGTH_TABLES:
      return "text length tables missing or damaged";
    case EBookPDB::TEXT_CONVERSION_FAILED:
      return "text cannot be converted";
    case EBookPDB::TEXT_NO_MEMORY:
      return "out of memory";
    default:
      return "text record missing or empty";
  }
}

}  // namespace

int bookdump_text(int argc, char** argv) {
  int exit_code = 0;
  std::unique_ptr<PalmDatabase> db = f_open_tool_database("text", argc, argv, exit_code);
  if (!db) return exit_code;
  EBookPDB book;
  const EOpenError opened = book.open(db.release(), true, kDefaultEncoding);
  if (opened != OPEN_OK)
    return f_tool_fail("text", argv[0], "not a book that opens: %s (open error %d)",
                       f_describe_open_error(opened), static_cast<int>(opened));
  // An old book's text length is set again when its last record is read.
  int32_t position = 0;
  while (position < book.size()) {
    EBookBase::SBuffer buffer;
    if (!book.get_buffer(position, buffer, 0, true)) break;
    // Raw buffers hold one byte per position.
    const int64_t skip = int64_t{position} - buffer.position;
    const int64_t next = int64_t{buffer.position} + buffer.positions;
    const bool moves =
        skip >= 0 && next > position && buffer.data && buffer.length == buffer.positions;
    if (moves) std::fwrite(buffer.data + skip, 1, static_cast<size_t>(next - position), stdout);
    book.free_buffer(buffer.id);
    if (!moves) break;
    position = static_cast<int32_t>(next);
  }
  if (position < book.size())
    return f_tool_fail("text", argv[0], "text cut at position %d of %d: %s",
                       static_cast<int>(position), static_cast<int>(book.size()),
                       describe(book.get_text_error()));
  return 0;
}
