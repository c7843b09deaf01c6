/*
 * Turns a path into a book that subcommands can read. Markup files, and any file when any_file is
 * set, are loaded as text; other paths are opened as a record database and handed to an EBookPDB.
 * Plain text, or a book to be cut into pieces, is split into descriptors that feed the in-memory
 * book. book() then gives whichever of the two open settled on, so open must have succeeded first.
 */
#include "MarkupSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Foundation/CombStorage.h"
#include "Foundation/PalmDatabase.h"
#include "ToolSupport.h"

namespace {

constexpr int32_t kDefaultEncoding = 1252;
constexpr int32_t kUtf8 = 65001;

bool read_file(const char* path, std::string& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  // fread gives 0 both at the end and on an error, so only ferror tells a whole file from a
  // partial one.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// The text of flow 0 as the book hands it to its readers; false when it
// cannot be read whole or does not hold one byte per position. UTF-8 text
// is read as stored: the same bytes, without the overlaps of characters
// cut by a record's end.
bool read_flow(EBookPDB& book, std::string& out) {
  const bool raw = book.get_encoding() == kUtf8;
  int32_t position = 0;
  while (position < book.size()) {
    EBookBase::SBuffer buffer;
    if (!book.get_buffer(position, buffer, 0, raw)) return false;
    // A buffer may begin before the position asked for: with position 4096 and a buffer at 4090
    // holding 4096 positions, skip is 6, next is 8186 and 4090 bytes are appended. The sums are
    // 64-bit so that they cannot overflow.
    const int64_t skip = int64_t{position} - buffer.position;
    const int64_t next = int64_t{buffer.position} + buffer.positions;
    // next > position makes each round advance, so the loop ends. Equal length and positions let a
    // position serve as a byte index.
    const bool moves =
        skip >= 0 && next > position && buffer.data && buffer.length == buffer.positions;
    if (moves) out.append(reinterpret_cast<const char*>(buffer.data + skip), next - position);
    // Released before moves is tested, so that a refused buffer is given back too.
    book.free_buffer(buffer.id);
    if (!moves) return false;
    position = static_cast<int32_t>(next);
  }
  return true;
}

}  // namespace

// Only the letters of path are lowered, so suffix must be given in lower case: "A.HTM" ends with
// ".htm".
bool f_tool_path_ends_with(const std::string& path, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (path.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = path[path.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != suffix[i]) return false;
  }
  return true;
}

void f_tool_put_escaped(const StrDescriptor& text) {
  const unsigned char* b = text.get_data();
  for (uint32_t i = 0; i < text.get_length(); ++i) {
    switch (b[i]) {
      case '\\':
        std::fputs("\\\\", stdout);
        break;
      case '\t':
        std::fputs("\\t", stdout);
        break;
      case '\n':
        std::fputs("\\n", stdout);
        break;
      case '\r':
        std::fputs("\\r", stdout);
        break;
      default:
        std::fputc(b[i], stdout);
    }
  }
}

bool MarkupSource::open(const char* subcommand, const std::string& path, uint32_t piece,
                        int& exit_code, bool any_file) {
  exit_code = 1;
  std::string text;
  if (any_file || f_tool_path_ends_with(path, ".html") || f_tool_path_ends_with(path, ".htm")) {
    if (!read_file(path.c_str(), text)) {
      std::fprintf(stderr, "bookdump %s: %s: cannot be read\n", subcommand, path.c_str());
      return false;
    }
  } else {
    char* file_argv[] = {const_cast<char*>(path.c_str())};
    std::unique_ptr<PalmDatabase> db = f_open_tool_database(subcommand, 1, file_argv, exit_code);
    if (!db) return false;
    pdb_ = std::make_unique<EBookPDB>();
    const EOpenError opened = pdb_->open(db.release(), true, kDefaultEncoding);
    if (opened != OPEN_OK) {
      std::fprintf(stderr, "bookdump %s: %s: not a book that opens (error %d)\n", subcommand,
                   path.c_str(), static_cast<int>(opened));
      // f_open_tool_database has set exit_code to 0 by now, so this failure must set it back.
      exit_code = 1;
      return false;
    }
    if (piece == 0) return true;
    if (!read_flow(*pdb_, text)) {
      std::fprintf(stderr,
                   "bookdump %s: %s: text not cut into buffers (converted or unreadable); read "
                   "as the book hands it out\n",
                   subcommand, path.c_str());
      return true;
    }
  }
  // piece can be 0 here only for a file read as text, which then becomes one buffer. With piece 4,
  // a text of 10 bytes gives buffers of 4, 4 and 2.
  if (piece == 0) piece = text.empty() ? 1 : static_cast<uint32_t>(text.size());
  CombStorage<StrDescriptor> pieces;
  for (size_t at = 0; at < text.size(); at += piece) {
    const size_t n = std::min<size_t>(piece, text.size() - at);
    if (pieces.push(StrDescriptor(text.data() + at, static_cast<uint32_t>(n))) ==
        CombTable::kNoIndex) {
      std::fprintf(stderr, "bookdump %s: out of memory\n", subcommand);
      return false;
    }
  }
  if (pieces.get_count() > 0) memory_.open(pieces);
  in_memory_ = true;
  return true;
}

EBookBase& MarkupSource::book() {
  // in_memory_ decides first, because pdb_ still holds the source book after its text has been cut
  // into pieces.
  if (in_memory_ || !pdb_) return memory_;
  return *pdb_;
}
