// bookdump md5: prints the MD5 digest of standard input as 32 lower-case
// hexadecimal digits and a newline. The digest is computed by the same code
// as StrDescriptor::md5hash, fed in pieces so that input of any size works.
#include "Foundation/Md5.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Subcommands.h"
#include "ToolSupport.h"

int bookdump_md5(int argc, char** /*argv*/) {
  if (argc != 0) {
    std::fprintf(stderr, "usage: bookdump md5 < FILE\n");
    return 2;
  }
  Md5 md5;
  unsigned char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) md5.update(chunk, n);
  if (std::ferror(stdin))
    return f_tool_fail("md5", "standard input", "cannot be read (%s)", std::strerror(errno));
  uint8_t digest[Md5::kDigestSize];
  md5.finish(digest);
  char hex[Md5::kHexSize];
  Md5::to_hex(digest, false, hex);
  std::printf("%.*s\n", static_cast<int>(sizeof hex), hex);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
