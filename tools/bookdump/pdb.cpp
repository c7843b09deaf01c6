// bookdump pdb FILE
//
// Lists a record database:
//   name=NAME type=TYPE creator=CRTR records=N
//   INDEX SIZE ATTR UID        (one line per record)
// INDEX, SIZE and UID are decimal; ATTR is two lower-case hexadecimal
// digits. In NAME, TYPE and CRTR (the bytes up to the first zero byte, at
// most 32 for the name and 4 for the codes) a byte below 0x20, above 0x7E,
// or a backslash is written \xHH (lower-case). The database is read record
// by record through the framework's access to record databases; a file
// that is not a readable record database fails with exit code 1 and the
// reason on standard error.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Foundation/PalmDatabase.h"
#include "Subcommands.h"
#include "ToolSupport.h"

namespace {

void print_bytes(const char* bytes, size_t limit) {
  for (size_t i = 0; i < limit && bytes[i] != '\0'; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c > 0x7E || c == '\\')
      std::printf("\\x%02x", c);
    else
      std::putchar(c);
  }
}

void print_code(uint32_t code) {
  char text[4];
  std::memcpy(text, &code, 4);
  print_bytes(text, 4);
}

}  // namespace

int bookdump_pdb(int argc, char** argv) {
  int exit_code = 0;
  std::unique_ptr<PalmDatabase> db = f_open_tool_database("pdb", argc, argv, exit_code);
  if (!db) return exit_code;
  uint32_t type = 0;
  uint32_t creator = 0;
  db->DatabaseInfo(nullptr, nullptr, nullptr, &type, &creator);
  const uint16_t count = db->RecordsCount();
  std::printf("name=");
  print_bytes(db->GetDatabaseName(), 32);
  std::printf(" type=");
  print_code(type);
  std::printf(" creator=");
  print_code(creator);
  std::printf(" records=%u\n", count);
  for (uint32_t i = 0; i < count; ++i) {
    const auto index = static_cast<uint16_t>(i);
    uint32_t size = 0;
    uint32_t attributes = 0;
    uint32_t id = 0;
    if (!db->RecordSize(index, size) || !db->RecordInfo(index, &attributes, &id)) {
      return f_tool_fail("pdb", argv[0], "cannot read record %u", i);
    }
    std::printf("%u %u %02x %u\n", i, size, attributes, id);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
