// The text that the version-7 subcommands (v7parse, v7style, ...) read: a
// book's main flow, or a markup file (.html or .htm) read as an in-memory
// book, either of them optionally cut into buffers of N bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/EBookPDB.h"

class MarkupSource {
 public:
  // Opens path for subcommand. piece 0: the book's own buffers (a markup
  // file as one buffer); otherwise buffers of piece bytes (a book's text
  // is cut only when it holds one byte per position: UTF-8 books, or
  // books whose converted text kept its length; otherwise a note goes to
  // standard error and the book's own buffers are used). Errors are
  // printed as "bookdump SUBCOMMAND: PATH: WHY"; false with exit_code 1.
  // With any_file, path is read as text whatever its name (a plain-text
  // file).
  [[nodiscard]] bool open(const char* subcommand, const std::string& path, uint32_t piece,
                          int& exit_code, bool any_file = false);
  EBookBase& book();

 private:
  std::unique_ptr<EBookPDB> pdb_;
  EBookInMemory memory_;
  bool in_memory_ = false;
};

// True when path ends with suffix, compared without regard to ASCII case.
bool f_tool_path_ends_with(const std::string& path, const char* suffix);
// Writes bytes with backslash, tab, LF and CR as \\ \t \n \r.
void f_tool_put_escaped(const StrDescriptor& text);
