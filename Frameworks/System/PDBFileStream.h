// A record database put together from records of other database files and
// records held in memory, written to its file in one pass. The source
// files are only read: their header and record list when they are opened,
// a record's bytes only when asked for (read_record). Saving writes the
// header and record list, then every record in order; runs of records
// that follow one another in a source file are copied file to file in one
// block, records held in memory are gathered into large writes.
//
// It writes the layout of PDBFile.h exactly as PDBFile::Save does: the
// header fields as set, the modification date of now (PDBFile's clock),
// the next record list id as 0, offsets following the records in order,
// two zero bytes after the list. A database opened, edited and saved
// through PDBFile and the same edits made here give the same bytes:
// records appended as new ones (new_ids) are numbered as PDBFile's
// NewRecord numbers them, from the header's unique-id seed, and
// header_of raises the seed past a source's largest id as loading the
// source does.
//
// Failure: every function answers false (or -1, or null) and leaves the
// database as it was; a failed save leaves the target file as it was (see
// PDBFileReplacement). A source that changes on disk before the save makes
// the save fail when its bytes are no longer there.
//
// Thread safety: none; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/PalmDatabase.h"
#include "Foundation/Storage.h"
#include "System/PDBFile.h"

class PDBFileStream {
 public:
  // Source files one database can draw from.
  static constexpr int32_t kMaxSources = 4;

  PDBFileStream() = default;
  ~PDBFileStream();
  PDBFileStream(const PDBFileStream&) = delete;
  PDBFileStream& operator=(const PDBFileStream&) = delete;

  // Opens an existing database file for reading; its header and record
  // list are read and checked as PDBFile checks them when it opens a file.
  // Returns the source's number; -1 when the file does not open, is not a
  // readable database, or kMaxSources are open. The file stays open until
  // the stream is destroyed (or a save removes it, see remove_on_save).
  [[nodiscard]] int32_t open_source(const char* path);
  // Record count of a source (0 for an unknown source).
  uint16_t source_count(int32_t source) const;
  // The header of a source as loading it for editing gives it: the
  // unique-id seed raised past the largest id of its records. False for an
  // unknown source.
  bool header_of(int32_t source, SPDBHeader& header) const;
  // The bytes of one record of a source, f_alloc'd (the caller frees them
  // with f_free), size set; null when out of range, unreadable or out of
  // memory.
  uint8_t* read_record(int32_t source, uint16_t index, uint32_t& size);

  SPDBHeader& header() { return header_; }
  // Records of the database so far.
  uint32_t count() const { return records_.nb_elem(); }
  // Bytes the file will have: header, record list, records.
  uint64_t file_size() const;

  // Appends count records of a source from first on. With new_ids they are
  // numbered as new records (attributes 0); otherwise they keep the
  // attributes and unique ids they have in the source. False, nothing
  // appended, when the range is not in the source or the database would
  // pass 65535 records.
  [[nodiscard]] bool append_records(int32_t source, uint16_t first, uint32_t count, bool new_ids);
  // Appends a copy of size bytes as a new record.
  [[nodiscard]] bool append_bytes(const void* bytes, uint32_t size);
  // Makes record index a copy of size bytes; its attributes and id stay.
  [[nodiscard]] bool replace_bytes(uint16_t index, const void* bytes, uint32_t size);
  // Removes record index.
  [[nodiscard]] bool delete_record(uint16_t index);
  // Removes the records from count on.
  void truncate(uint32_t count);

  // Writes the database to path (replaced whole once every byte is on
  // disk). False, path untouched, when a record cannot be read, the file
  // would pass PDBLayout::kMaxSavedSize, or a write fails.
  [[nodiscard]] bool save(const char* path);
  // Marks a source as used up by the next save: once that save has written
  // every record, and before it waits for the disk, the source is closed
  // and its file removed, so that the system frees the file's memory while
  // the disk works. For a file the caller removes after the save in any
  // case. Records of a removed source can no longer be read or saved.
  // False for an unknown source.
  [[nodiscard]] bool remove_on_save(int32_t source);

 private:
  struct Source {
    std::unique_ptr<RawFile> file;  // null once the source is removed
    char* path = nullptr;           // f_alloc'd copy of the path it was opened by
    bool remove_on_save = false;
    uint8_t* entries = nullptr;  // count * 8 bytes, f_alloc'd
    uint32_t file_size = 0;
    uint16_t count = 0;
    SPDBHeader header;
  };
  // One record: its bytes in memory (data, owned) or in a source file.
  struct Record {
    int32_t source = -1;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    PDBSortInfo info;
  };

  const Source* source_at(int32_t source) const;
  // Offset and size of record index of a source (its entries are checked).
  void entry_of(const Source& source, uint16_t index, uint32_t& offset, uint32_t& size) const;
  // The id the next new record gets, as PDBFile::NewRecord gives it.
  uint32_t next_unique_id();
  [[nodiscard]] bool push(const Record& record);
  [[nodiscard]] bool write_records(PDBFileReplacement& replacement, uint8_t* staging,
                                   uint32_t capacity, uint32_t staged);
  void remove_used_sources();

  Source sources_[kMaxSources];
  int32_t source_count_ = 0;
  Storage_d<Record> records_;  // data of each element owned
  SPDBHeader header_;
};
