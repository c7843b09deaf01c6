// bookdump conv FROM TO: converts standard input from code page FROM to code
// page TO (decimal numbers: 1252, 65001 UTF-8, 65002 UTF-16 in machine
// order, 932, ...) and writes the bytes to standard output. Conversions to
// UTF-8 from 1252, UTF-8 and UTF-16 use the framework's own tables
// (f_convert_to_utf8); every other pair goes through f_convert_to_encoding.
// Exit 1 when the conversion fails.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Subcommands.h"
#include "Unicode/CodePages.h"

namespace {

bool parse_code_page(const char* text, int32_t& out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < -2 || value > 0x7FFFFFFF) return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

int bookdump_conv(int argc, char** argv) {
  int32_t from = 0, to = 0;
  if (argc != 2 || !parse_code_page(argv[0], from) || !parse_code_page(argv[1], to)) {
    std::fprintf(stderr, "usage: bookdump conv FROM TO < FILE   (code page numbers)\n");
    return 2;
  }
  std::string input;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) input.append(chunk, got);
  if (std::ferror(stdin) || input.size() > 0xFFFFFF00u) {
    std::fprintf(stderr, "bookdump conv: cannot read standard input\n");
    return 1;
  }
  if (input.empty()) return 0;

  const bool own_tables = to == 65001 && (from == 1252 || from == 65001 || from == 65002);
  const uint32_t n = static_cast<uint32_t>(input.size());
  // The conversion functions answer a size when the room is too small; one
  // retry with that size is enough.
  std::vector<char> out(4 * static_cast<std::size_t>(n) + 16);
  uint32_t room = 0;
  bool failed = true;
  for (int attempt = 0; attempt < 2 && failed; ++attempt) {
    room = static_cast<uint32_t>(out.size());
    failed = own_tables ? f_convert_to_utf8(input.data(), n, from, out.data(), room)
                        : f_convert_to_encoding(input.data(), n, from, out.data(), room, to);
    if (failed && room > out.size()) out.resize(room);
    else break;
  }
  if (failed) {
    std::fprintf(stderr, "bookdump conv: conversion from %d to %d failed\n", from, to);
    return 1;
  }
  if (room != 0 && std::fwrite(out.data(), 1, room, stdout) != room) return 1;
  return std::fflush(stdout) == 0 ? 0 : 1;
}
