// bookdump index FILE N
//
// Lists every entry of the index whose header is record N, in key order,
// one line per entry: the key as UTF-8, then for each tag that holds values
// " TAG=v1,v2,..." (decimal, tags ascending). Exit code 0; 1 when the file
// is not a readable record database or record N is not an index header
// (reason on standard error); 2 on bad usage.
#include "TavoFormat/Index.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "Subcommands.h"
#include "TavoFormat/IndexEntryControl.h"
#include "ToolSupport.h"

namespace {

bool parse_record(const char* text, uint16_t& record) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || value > 0xFFFF || text[0] == '-') return false;
  record = static_cast<uint16_t>(value);
  return true;
}

// The values of every tag of the control's entry that holds values.
std::map<uint32_t, std::vector<uint32_t>> tag_values(IndexEntryControl& control) {
  std::map<uint32_t, std::vector<uint32_t>> tags;
  uint32_t length = 0, per_element = 0;
  for (uint8_t tag = control.get_next_subgroup(length, per_element);
       tag != IndexEntryControl::kNoTag; tag = control.get_next_subgroup(length, per_element)) {
    if (length == 0) continue;
    const uint32_t count = control.get_current_subgroup_nb_elem(length, 1);
    std::vector<uint32_t>& values = tags[tag];
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t value = 0;
      if (control.get_sub_internal(&value, 1, true).failed()) break;
      values.push_back(value);
    }
  }
  return tags;
}

}  // namespace

int bookdump_index(int argc, char** argv) {
  uint16_t record = 0;
  if (argc != 2 || !parse_record(argv[1], record)) {
    std::fprintf(stderr, "usage: bookdump index FILE N\n");
    return 2;
  }
  int exit_code = 0;
  std::unique_ptr<PalmDatabase> db = f_open_tool_database("index", 1, argv, exit_code);
  if (!db) return exit_code;
  Index index;
  if (index.open(db.get(), record).failed()) {
    std::fprintf(stderr, "bookdump index: %s: record %u is not an index header\n", argv[0],
                 static_cast<unsigned>(record));
    return 1;
  }
  IndexEntryControl control(index);
  std::string line;
  IndexState state{1, 0};
  for (uint32_t n = 0; n < index.get_total_entries(); ++n) {
    StrDescriptor key;
    if (index.get_entry_text(state, key, false).failed()) {
      std::fprintf(stderr, "bookdump index: %s: entry %u cannot be read\n", argv[0], n);
      return 1;
    }
    line.assign(reinterpret_cast<const char*>(key.get_data()), key.get_length());
    if (control.is_valid() && control.set_entry(state).ok()) {
      for (const auto& [tag, values] : tag_values(control)) {
        line += " " + std::to_string(tag) + "=";
        for (size_t i = 0; i < values.size(); ++i)
          line += (i ? "," : "") + std::to_string(values[i]);
      }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    if (n + 1 < index.get_total_entries() && index.canonize(state, 1) != 0) {
      std::fprintf(stderr, "bookdump index: %s: entry %u cannot be reached\n", argv[0], n + 1);
      return 1;
    }
  }
  return 0;
}
