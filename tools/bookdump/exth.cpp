// bookdump exth FILE
//
// Lists the EXTH items of record 0 of a book, one line per item:
//   TYPE LENGTH VALUE
// TYPE and LENGTH (the data bytes, without the 8-byte item head) are
// decimal. VALUE is the data in double quotes when it is valid UTF-8 with
// no control character (below 0x20, or 0x7F), else 0x followed by the
// bytes in lower-case hexadecimal (no data prints ""). Items are listed in block order until the
// block's count or the first item that does not fit. Exit code 0; 1 when the file is not a readable
// record database, record 0 has no EXTH block, or the block is damaged (the items before the damage
// are listed, then the reason goes to standard error).
#include <cstdint>
#include <cstdio>
#include <memory>

#include "Foundation/PalmDatabase.h"
#include "Subcommands.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "ToolSupport.h"

namespace {

// Valid UTF-8 (shortest forms, no surrogates) without control characters.
bool printable_utf8(const uint8_t* bytes, uint32_t n) {
  for (uint32_t i = 0; i < n;) {
    const uint8_t c = bytes[i];
    if (c < 0x20 || c == 0x7F) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    uint32_t extra = 0;
    uint32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    if (n - i <= extra) return false;
    for (uint32_t k = 1; k <= extra; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      code = code << 6 | (bytes[i + k] & 0x3F);
    }
    const uint32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code >= 0x80 && code < 0xA0) return false;  // C1 controls
    i += extra + 1;
  }
  return true;
}

void print_item(uint32_t type, const uint8_t* data, uint32_t n) {
  std::printf("%u %u ", type, n);
  if (printable_utf8(data, n)) {
    std::putchar('"');
    std::fwrite(data, 1, n, stdout);
    std::putchar('"');
  } else {
    std::printf("0x");
    for (uint32_t i = 0; i < n; ++i) std::printf("%02x", data[i]);
  }
  std::putchar('\n');
}

const char* describe(ExtraHeaderData::EBlockCheck check) {
  switch (check) {
    case ExtraHeaderData::BLOCK_NONE:
      return "record 0 has no EXTH block";
    case ExtraHeaderData::BLOCK_PAST_RECORD:
      return "EXTH block runs past record 0";
    case ExtraHeaderData::BLOCK_BAD_LENGTH:
      return "EXTH block length below its head";
    case ExtraHeaderData::BLOCK_SHORT_ITEM:
      return "EXTH item shorter than its head";
    case ExtraHeaderData::BLOCK_ITEM_PAST_END:
      return "EXTH item runs past the block";
    case ExtraHeaderData::BLOCK_COUNT_TOO_HIGH:
      return "EXTH count above the items present";
    default:
      return "EXTH block damaged";
  }
}

// Prints the items of a record 0; the block's state.
ExtraHeaderData::EBlockCheck list_items(const uint8_t* record, uint32_t size) {
  uint32_t remaining = 0;
  uint32_t count = 0;
  const uint8_t* position = ExtraHeaderData::get_datablock(record, size, remaining, count);
  if (!position) return ExtraHeaderData::BLOCK_NONE;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t type = 0;
    uint32_t length = 0;
    position = ExtraHeaderData::get_next_dataitem(position, remaining, type, length);
    if (!position || length < ExtraHeaderData::kItemHeadSize) break;
    print_item(type, position + ExtraHeaderData::kItemHeadSize,
               length - ExtraHeaderData::kItemHeadSize);
  }
  return ExtraHeaderData::check_datablock(record, size);
}

}  // namespace

int bookdump_exth(int argc, char** argv) {
  int exit_code = 0;
  std::unique_ptr<PalmDatabase> db = f_open_tool_database("exth", argc, argv, exit_code);
  if (!db) return exit_code;
  PalmRecord* record = db->GetRecord(0, false);
  const uint8_t* bytes = record ? record->Lock() : nullptr;
  ExtraHeaderData::EBlockCheck check = ExtraHeaderData::BLOCK_NONE;
  if (bytes) check = list_items(bytes, record->GetSize());
  if (record) {
    record->Unlock();
    db->ReleaseRecord(record, false);
  }
  if (!bytes) return f_tool_fail("exth", argv[0], "record 0 cannot be read");
  if (check != ExtraHeaderData::BLOCK_OK)
    return f_tool_fail("exth", argv[0], "%s", describe(check));
  return 0;
}
