// bookdump datp FILE RECORD
//
// Prints the "DATP" set (a position table) whose first record is RECORD:
//   records R shift S width W entries N
// then one line per entry, counted from 0 over the whole set:
//   INDEX VALUE SUM
// VALUE is the stored value (the first absolute, the others differences),
// SUM the running sum including it. Exit code 0; 1 when the file is not a
// readable record database or a record of the set is missing or damaged
// (what was read before goes out first); 2 on bad usage.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Foundation/PalmDatabase.h"
#include "Subcommands.h"
#include "TavoFormat/DirectAccessTables.h"
#include "ToolSupport.h"

namespace {

// A record's bytes, locked while the object lives.
class RecordBytes {
 public:
  RecordBytes(PalmDatabase& db, uint16_t index) : db_(db), record_(db.GetRecord(index)) {
    if (record_ != nullptr) bytes_ = record_->Lock();
  }
  ~RecordBytes() {
    if (record_ == nullptr) return;
    if (bytes_ != nullptr) record_->Unlock();
    db_.ReleaseRecord(record_, false);
  }
  RecordBytes(const RecordBytes&) = delete;
  RecordBytes& operator=(const RecordBytes&) = delete;
  const uint8_t* bytes() const { return bytes_; }
  uint32_t size() const { return record_ != nullptr ? record_->GetSize() : 0; }

 private:
  PalmDatabase& db_;
  PalmRecord* record_;
  const uint8_t* bytes_ = nullptr;
};

}  // namespace

int bookdump_datp(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bookdump datp FILE RECORD\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long first = std::strtoul(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || first > 0xFFFFul) {
    std::fprintf(stderr, "usage: bookdump datp FILE RECORD\n");
    return 2;
  }
  int exit_code = 0;
  std::unique_ptr<PalmDatabase> db = f_open_tool_database("datp", 1, argv, exit_code);
  if (!db) return exit_code;
  SDATPRecordView head;
  {
    RecordBytes record(*db, static_cast<uint16_t>(first));
    if (record.bytes() == nullptr ||
        !f_read_datp_record(record.bytes(), record.size(), true, kDATPWidthFromRecord, head)) {
      f_tool_fail("datp", argv[0], "record %lu is no DATP record", first);
      return 1;
    }
  }
  // The entry counts first, so that the header line can give the total.
  uint32_t total = 0;
  for (uint32_t r = 0; r < head.record_count; ++r) {
    RecordBytes record(*db, static_cast<uint16_t>(first + r));
    SDATPRecordView view;
    if (first + r > 0xFFFF || record.bytes() == nullptr ||
        !f_read_datp_record(record.bytes(), record.size(), r == 0, kDATPWidthFromRecord, view)) {
      f_tool_fail("datp", argv[0], "record %lu of the set is missing or damaged", first + r);
      return 1;
    }
    total += view.table.entry_count;
  }
  std::printf("records %u shift %u width %u entries %u\n", head.record_count, head.group_shift,
              head.table.width, total);
  uint64_t sum = 0;
  uint32_t index = 0;
  for (uint32_t r = 0; r < head.record_count; ++r) {
    RecordBytes record(*db, static_cast<uint16_t>(first + r));
    SDATPRecordView view;
    // Read and checked by the counting pass above.
    (void)f_read_datp_record(record.bytes(), record.size(), r == 0, kDATPWidthFromRecord, view);
    for (uint32_t i = 0; i < view.table.entry_count; ++i, ++index) {
      const uint32_t value = f_datp_value(view.table, i);
      sum += value;
      std::printf("%u %u %llu\n", index, value, static_cast<unsigned long long>(sum));
    }
  }
  return 0;
}
