// libFuzzer target for the record-database readers: the input is written to
// a file and opened as a database with records loaded (mode 0) and read on
// demand (mode 1), through access_database, by PDBModify and as a source of
// PDBFileStream; every record is read back, and record 0 goes through the
// EXTH editor held in memory. Any crash, leak or sanitizer report is a
// fault.
//
// Run with a memory cap, e.g.
//   pdb_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 fuzz/corpus/pdb
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"
#include "Foundation/PalmDatabase.h"
#include "System/PDBFile.h"
#include "System/PDBFileStream.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "TavoFormat/PDBModify.h"

namespace {

// One scratch file for the whole run, removed at once and reached through
// its descriptor, so that nothing is left behind however the run ends.
int scratch_fd() {
  static const int fd = [] {
    char name[] = "/tmp/pdb_fuzzer-XXXXXX";
    const int created = mkstemp(name);
    if (created < 0) std::abort();
    unlink(name);
    return created;
  }();
  return fd;
}

void read_everything(PalmDatabase& db) {
  const uint16_t count = db.RecordsCount();
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const auto index = static_cast<uint16_t>(i);
    uint32_t size = 0, attributes = 0, id = 0;
    // The readers are exercised; what they answer does not matter here.
    (void)db.RecordSize(index, size);
    (void)db.RecordInfo(index, &attributes, &id);
    if (PalmRecord* r = db.GetRecord(index, false)) {
      volatile uint8_t sink = 0;
      for (uint32_t k = 0; k < r->GetSize(); k += 97) sink = sink ^ r->Lock()[k];
      total += r->GetSize();
      db.ReleaseRecord(r, false);
    }
  }
  uint32_t sum = 0;
  (void)db.RecordsSizes(0, count, sum);
  if (count != 0 && total < (1u << 20)) {
    std::string all(static_cast<size_t>(total), '\0');
    (void)db.RecordsCopy(0, 0, static_cast<uint32_t>(total),
                         reinterpret_cast<uint8_t*>(all.data()));
  }
  uint16_t found = 0;
  db.FindRecordByKey(1, found);
}

// Streams every record of the file and merges an item into a copy of its
// record 0, growing it when the item does not fit.
void stream_everything(const char* path) {
  PDBFileStream stream;
  const int32_t source = stream.open_source(path);
  if (source < 0 || !stream.header_of(source, stream.header())) return;
  const uint16_t count = stream.source_count(source);
  // Malformed input may be refused: only crashes count.
  (void)stream.append_records(source, 0, count, false);
  (void)stream.append_records(source, 0, count, true);
  stream.file_size();
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    uint8_t* bytes = stream.read_record(source, static_cast<uint16_t>(i), size);
    if (bytes && i == 0) {
      ExtraHeaderData items;
      items.load_from_record(bytes, size);
      (void)items.add_ulint(121, count, false);
      const SPDBHeader& header = stream.header();
      const int32_t needed = items.merge_record(bytes, size, header.creator, header.type);
      int32_t result = 0;
      uint8_t* grown = needed > 0 ? ExtraHeaderData::allocate_record_space(
                                        bytes, size, header.creator, header.type,
                                        static_cast<uint32_t>(needed) + 8192, result)
                                  : nullptr;
      if (grown) (void)items.merge_record(grown, size, header.creator, header.type);
      f_free(grown);
    }
    f_free(bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = scratch_fd();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  for (PDBMemoryManagement mode : {PDB_RECORDS_IN_MEMORY, PDB_RECORDS_ON_DEMAND}) {
    if (auto db = PDBFile::OpenDatabase(path.c_str(), OPEN_READ, mode)) {
      read_everything(*db);
      uint32_t length = 0;
      (void)db->GetHeader(nullptr, length);
    }
  }
  EOpenError error = OPEN_OK;
  if (auto db = PalmDatabase::access_database(path.c_str(), OPEN_READ_EXISTING, 0, 0, &error))
    read_everything(*db);

  stream_everything(path.c_str());

  PDBModify modify;
  uint32_t creator = 0, type = 0;
  if (modify.open(path.c_str(), creator, type, true).ok()) {
    for (uint32_t i = 0; i < 70000; ++i) {
      if (modify.get_record_size(static_cast<uint16_t>(i)) < 0) break;
      uint32_t record_size = 0;
      modify.load_record(static_cast<uint16_t>(i), record_size);
    }
  }
  return 0;
}
