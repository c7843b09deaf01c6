// The record-database file: PDBFile implements PalmDatabase over one file
// on disk, and PalmRecordInFile is the record object it hands out. It is the
// only reader and writer of the layout in the system (PDBModify in
// TavoFormat patches single records of it in place and shares PDBLayout).
//
// File layout (all numbers big-endian):
//
//   offset   size  type       meaning
//   0        32    char[32]   database name, NUL-terminated (31 characters at most)
//   32       2     u16        attributes
//   34       2     u16        version
//   36       4     u32        creation date, seconds since 1970-01-01 UTC
//   40       4     u32        modification date, same unit
//   44       4     u32        backup date, same unit
//   48       4     u32        modification number
//   52       4     byte[4]    app-info id, kept and written back exactly as read
//   56       4     u32        sort-info id
//   60       4     char[4]    type
//   64       4     char[4]    creator
//   68       4     u32        unique-id seed
//   72       4     u32        next record list id: written as 0, skipped when read
//   76       2     u16        record count n
//   78       8n    entries    per record: data offset (u32, from the start of the
//                             file), attributes (u8), unique id (u24)
//   78 + 8n  2     u16        zero
//   80 + 8n  rest  bytes      the records' data, one after the other in record order
//
// A record's size is the next record's offset less its own, for the last
// record the file size less its offset; sizes are at most 16,777,215 bytes.
// A file is readable when the record list fits in it and every offset lies
// at or after the end of the list, at or before the end of the file, and at
// or after the previous record's offset, with no record larger than the
// limit; anything else is a corrupted database and is refused when opened.
//
// Memory management (PDBMemoryManagement): mode 0 loads every record when
// the database is opened (records can then be added, deleted, resized,
// sorted and the database saved); mode 1 reads each record from the file on
// demand and is read-only; modes 2 and above give no record access; mode 3
// is resolved from the open flags before use.
//
// Open flags, on top of the raw-file bits (SystemUnix/RawFile.h): 0x2 write
// access (without it the database is read-only); 0x400 keep the file closed
// between operations (it is reopened by reload_if_needed); 0x800 a work
// file of one run, whose saves do not wait for the disk.
//
// Saving never writes into the file itself: the whole database goes to a
// temporary file beside it, which replaces the file by a rename once every
// byte is on disk. A failed save leaves the file as it was.
//
// Dates are the raw 32-bit seconds the file holds; the current time comes
// from now_seconds(), the one place that reads the clock.
//
// Thread safety: none; a database and its records are used by one thread
// at a time. set_clock is for tests and must not race with saves.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/BookBytes.h"
#include "Foundation/OpenFlags.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/Storage.h"
#include "SystemUnix/RawFile.h"

// How records are held (see above).
enum PDBMemoryManagement : uint32_t {
  PDB_RECORDS_IN_MEMORY = 0,
  PDB_RECORDS_ON_DEMAND = 1,
  PDB_RECORDS_NONE = 2,
  PDB_RECORDS_FROM_FLAGS = 3,
};

// Positions, sizes and limits of the layout, and its big-endian fields.
struct PDBLayout {
  static constexpr uint32_t kNameSize = 32;
  static constexpr uint32_t kHeaderFieldsSize = 72;  // name to unique-id seed
  static constexpr uint32_t kTypeOffset = 60;
  static constexpr uint32_t kCreatorOffset = 64;
  static constexpr uint32_t kNextListOffset = 72;
  static constexpr uint32_t kCountOffset = 76;
  static constexpr uint32_t kEntriesOffset = 78;
  static constexpr uint32_t kEntrySize = 8;
  static constexpr uint32_t kPadSize = 2;
  static constexpr uint32_t kMaxRecordSize = 0xFFFFFF;
  // A database is not saved past 650 MiB.
  static constexpr uint32_t kMaxSavedSize = 650u << 20;
  // Files are addressed with signed 32-bit offsets.
  static constexpr uint32_t kMaxFileSize = 0x7FFFFFFF;

  // Offset of the first byte after the record list of n records.
  static constexpr uint32_t list_end(uint32_t n) { return kEntriesOffset + kEntrySize * n; }

  // Checks count entries (count * 8 bytes) of a file of file_size bytes:
  // every offset at or after list_end(count), not before the previous one,
  // not past file_size, and every size within kMaxRecordSize.
  static bool check_entries(const uint8_t* entries, uint32_t count, uint32_t file_size);
  // Reads exactly count bytes at offset; false when they are not all there.
  [[nodiscard]] static bool read_at(RawFile& file, uint32_t offset, void* buffer, uint32_t count);
};

// A record entry as stored: data offset, then the sort key.
struct SPDBRecordInfo {
  uint32_t offset = 0;
  PDBSortInfo sort_info;
};

// One record of a loaded database.
struct SPDBLocalRecordInfo {
  uint32_t offset = 0;  // data offset in the file (as of the last load or save)
  PDBSortInfo sort_info;
  uint8_t* data = nullptr;  // f_alloc'd, owned by the database; null when not loaded
  uint32_t size_word = 0;   // size in the low 24 bits

  uint32_t size() const { return size_word & PDBLayout::kMaxRecordSize; }
};

// The header fields from the name to the unique-id seed, numbers in host
// order; app-info id, type and creator as their file bytes.
struct SPDBHeader {
  char name[PDBLayout::kNameSize + 1] = {};  // the last byte stays 0: the name is always terminated
  uint16_t attributes = 0;
  uint16_t version = 0;
  uint32_t creation_date = 0;
  uint32_t modification_date = 0;
  uint32_t backup_date = 0;
  uint32_t modification_number = 0;
  uint8_t app_info_id[4] = {};
  uint32_t sort_info_id = 0;
  uint32_t type = 0;
  uint32_t creator = 0;
  uint32_t unique_id_seed = 0;
};

// The header from its 72 file bytes, and back.
SPDBHeader f_read_pdb_header(const uint8_t* file_bytes);
void f_write_pdb_header(const SPDBHeader& header, uint8_t* file_bytes);

class PDBFile;
class PDBFileReplacement;

// A record handed out by PDBFile. A record of a loaded database borrows the
// database's bytes (writes change the database; it becomes invalid when its
// record is deleted or resized); a record read from the file owns its bytes.
class PalmRecordInFile : public PalmRecord {
 public:
  // bytes: size bytes; owned (f_alloc'd, freed with the record) unless
  // borrowed.
  PalmRecordInFile(uint16_t index, uint8_t* bytes, uint32_t size, PDBFile* database, bool borrowed);
  ~PalmRecordInFile() override;
  PalmRecordInFile(const PalmRecordInFile&) = delete;
  PalmRecordInFile& operator=(const PalmRecordInFile&) = delete;

  uint8_t* Lock() override { return bytes_; }
  void Unlock() override {}
  uint8_t* LockWrite(bool) override { return bytes_; }
  [[nodiscard]] bool Write(uint32_t offset, const void* bytes, uint32_t count) override;
  uint16_t GetIndex() const override { return index_; }
  uint32_t GetSize() const override { return size_; }
  PDBFile* database() const { return database_; }

 private:
  uint16_t index_;
  uint8_t* bytes_;
  uint32_t size_;
  PDBFile* database_;  // not owned
  bool borrowed_;
};

class PDBFile : public PalmDatabase {
 public:
  static constexpr uint32_t kFlagWrite = OPEN_WRITE;
  static constexpr uint32_t kFlagExisting = OPEN_EXISTING;
  static constexpr uint32_t kFlagKeepClosed = OPEN_KEEP_CLOSED;
  static constexpr uint32_t kFlagWorkFile = OPEN_WORK_FILE;

  // Reads the clock: seconds since 1970-01-01 UTC.
  using Clock = uint32_t (*)();

  // An empty header, no records, read-only, not temporary, open flags 0,
  // no path. file may be null (a database without a file).
  PDBFile(std::unique_ptr<RawFile> file, PDBMemoryManagement mode);
  // Saves first when the database is not read-only, not marked do-not-save
  // and not temporary; then frees the records and closes the file.
  ~PDBFile() override;

  // Opens an existing database; null when the mode does not suit the flags
  // (mode 1 with write access), the file does not open, or its content is
  // not a readable database. The file is opened with flags | 0x8.
  static std::unique_ptr<PDBFile> OpenDatabase(const char* path, uint32_t flags,
                                               PDBMemoryManagement mode, uint32_t unused1 = 0,
                                               uint32_t unused2 = 0);
  // Starts a new database on a file opened with flags | 0x3 (read and write,
  // created when missing; an existing file keeps its bytes until the first
  // save). Mode 1 gives null; mode 3 becomes 0. Nothing is written until
  // Save.
  static std::unique_ptr<PDBFile> CreateDatabase(const char* path, uint32_t flags, uint32_t creator,
                                                 uint32_t type, PDBMemoryManagement mode,
                                                 uint32_t unused1 = 0, uint32_t unused2 = 0);
  // Resolves a requested mode against the flags: above 3, true with mode
  // left alone; 1 with write access, false with mode 3; 3, 1 without write
  // access and 0 with it; others passed through.
  [[nodiscard]] static bool verify_set_memory_management(uint32_t flags, uint32_t requested,
                                                         uint32_t& mode);

  // Reads the header, the record list and (mode 0) every record from the
  // file. On failure: false, no records, marked do-not-save, and
  // open_error() says why (OPEN_NOT_A_DATABASE or OPEN_NO_MEMORY).
  [[nodiscard]] bool initialize_opened();
  EOpenError open_error() const { return open_error_; }
  // Type and creator; creation and modification dates to now.
  void initialize_header(uint32_t creator, uint32_t type);
  // Drops every record and the header, clears do-not-save, then
  // initialize_header: the database starts anew on its file.
  void start_new_database(uint32_t creator, uint32_t type);
  void update_modification_date();

  // Mode 0 only: writes the database to its file (see above). False when
  // read-only, temporary, without a file or path, larger than
  // kMaxSavedSize, out of memory, when the file could not be replaced, or
  // when the file changed on disk and was reloaded in place of the unsaved
  // state. The modification date becomes now; the modification number
  // stays.
  [[nodiscard]] bool Save();
  [[nodiscard]] bool save() override { return Save(); }
  void dont_save() override { dont_save_ = true; }
  // Mode 1 only: length becomes the size of everything before the records'
  // data (the first record's offset; the file size with no records); when
  // buffer is given and the length offered was at least that, those bytes
  // are read into it. False when that size lies past the end of the file or
  // the read fails.
  [[nodiscard]] bool GetHeader(uint8_t* buffer, uint32_t& length);
  // With bit 0x400 only: reopens the file; when its modification date
  // differs from the one in memory, reloads everything (the result is
  // whether that succeeded); otherwise false. The file is closed again when
  // close_after is set or the database was reloaded.
  bool reload_if_needed(bool close_after) override;

  // Used by access_database.
  void set_read_only(bool read_only) { read_only_ = read_only; }
  void set_temporary(bool temporary) { temporary_ = temporary; }
  // Keeps a copy of path and the open flags (to reopen and replace the
  // file); false when out of memory.
  [[nodiscard]] bool keep_path(const char* path, uint32_t flags);
  bool is_read_only() const { return read_only_; }
  bool is_temporary() const { return temporary_; }
  PDBMemoryManagement memory_management() const { return mode_; }
  uint32_t open_flags() const { return flags_; }
  // False when the record list's memory could not be had (its error 14).
  bool record_list_ok() const { return records_.is_ok(); }

  [[nodiscard]] PalmRecord* GetRecord(uint16_t index) override;
  [[nodiscard]] PalmRecord* GetRecord(uint16_t index, bool writable) override;
  [[nodiscard]] bool RecordsCopy(uint16_t first, uint32_t skip, uint32_t length,
                                 uint8_t* buffer) override;
  [[nodiscard]] PalmRecord* NewRecord(uint16_t index, uint32_t size) override;
  void ReleaseRecord(PalmRecord* record, bool flag) override;
  [[nodiscard]] bool DeleteRecord(uint16_t index) override;
  [[nodiscard]] bool ResizeRecord(uint16_t index, uint32_t size) override;
  [[nodiscard]] bool RecordSize(uint16_t index, uint32_t& size) override;
  [[nodiscard]] bool RecordsSizes(uint16_t first, uint16_t count, uint32_t& total) override;
  [[nodiscard]] bool RecordsSizes(uint16_t first, uint16_t count, uint32_t* sizes) override;
  [[nodiscard]] bool RecordInfo(uint16_t index, uint32_t* attributes, uint32_t* unique_id) override;
  [[nodiscard]] bool SetRecordInfo(uint16_t index, const uint32_t* attributes,
                                   const uint32_t* unique_id) override;
  [[nodiscard]] bool InsertionSortDatabase(PDBRecordCompareFunction compare,
                                           void* context) override;
  [[nodiscard]] bool QuickSortDatabase(PDBRecordCompareFunction compare, void* context) override;
  bool FindSortPosition(PDBRecordCompareFunction compare, const uint8_t* data,
                        const PDBSortInfo& info, uint16_t& index, void* context) const override;
  bool FindRecordByKey(uint32_t id, uint16_t& index) override;
  bool do_records_use_main_memory() const override { return true; }
  bool do_records_load_slowly() const override { return true; }

  void SetDatabaseName(const char* name) override;
  const char* GetDatabaseName() override { return header_.name; }
  [[nodiscard]] bool SetDatabaseInfo(const uint16_t* attributes, const uint16_t* version,
                                     const uint32_t* modification_number, const uint32_t* type,
                                     const uint32_t* creator) override;
  bool DatabaseInfo(uint16_t* attributes, uint16_t* version, uint32_t* modification_number,
                    uint32_t* type, uint32_t* creator) const override;
  [[nodiscard]] bool SetDates(const uint32_t* creation, const uint32_t* modification,
                              const uint32_t* backup) override;
  bool GetDates(uint32_t* creation, uint32_t* modification, uint32_t* backup) const override;
  uint16_t RecordsCount() const override;

  // Closes and drops the file when bit 0x400 is set.
  void release_raw_file();
  [[nodiscard]] bool raw_file_setend(uint32_t size);
  uint32_t raw_file_size();
  int32_t raw_file_seek(int32_t offset, ERawFileSeekRef ref);

  // Replaces bytes (old_size bytes, f_alloc'd) by a block of new_size bytes
  // keeping the common prefix. True at once when the sizes are equal;
  // false, bytes unchanged, when out of memory.
  [[nodiscard]] static bool realloc_array(uint8_t*& bytes, uint32_t old_size, uint32_t new_size);
  // Adds count to length and, when buffer is given, first copies the bytes
  // to buffer + length: one writer for a measuring and a filling pass.
  static void test_write(uint8_t* buffer, uint32_t& length, const void* bytes, uint32_t count);
  // Sort and search adapter: first and second are SPDBLocalRecordInfo,
  // context an SCompareContext.
  struct SCompareContext {
    PDBRecordCompareFunction compare;
    void* context;
  };
  static int generic_compare(const void* first, const void* second, void* context);
  // The header from its 72 file bytes, and back.
  void convert_header_local_endianeness(const uint8_t* file_bytes);
  void convert_header_file_endianeness(uint8_t* file_bytes) const;

  // The current time in seconds since 1970, rounded to the nearest second,
  // from the installed clock or the system's.
  static uint32_t now_seconds();
  // Installs a clock (null: the system's).
  static void set_clock(Clock clock);

 private:
  [[nodiscard]] bool fail_open(EOpenError error);
  [[nodiscard]] bool load_records(const uint8_t* entries, uint32_t file_size);
  void free_record_bytes();
  // Frees every record and empties the list.
  void free_records();
  bool reload_check(bool close_after, bool& reloaded);
  uint32_t reopen_flags() const;
  bool can_change() const;
  // The open file, or one opened into scratch for this operation (bit 0x400).
  RawFile* file_for_reading(std::unique_ptr<RawFile>& scratch);
  // Offset, size and sort key of record index, from the file (mode 1).
  [[nodiscard]] bool read_entry(uint16_t index, uint32_t& offset, uint32_t& size,
                                PDBSortInfo* info);
  uint32_t encode(uint8_t* buffer, uint32_t modification_date) const;
  [[nodiscard]] bool commit_replacement(PDBFileReplacement& replacement);

  std::unique_ptr<RawFile> raw_file_;  // null while the file is closed
  // Loaded records (mode 0); holds exactly record_count_ elements. Its Error
  // receives the memory error.
  Storage_d<SPDBLocalRecordInfo> records_;
  SPDBHeader header_;
  uint16_t record_count_ = 0;
  PDBMemoryManagement mode_;
  bool read_only_ = true;
  bool dont_save_ = false;
  bool temporary_ = false;
  uint32_t flags_ = 0;
  char* path_ = nullptr;  // f_alloc'd copy, or null
  EOpenError open_error_ = OPEN_OK;
};

// Replaces a file whole: the bytes go to a temporary file created beside
// it (same folder, so that the rename stays on one file system), which is
// flushed to disk and renamed over the target by commit. The target keeps
// its permissions; a symbolic link is followed and its target replaced.
// Until commit the target is untouched; a replacement that is not committed
// removes its temporary file.
//
// A durable replacement hands what it has appended to the disk every few
// megabytes while it is written (f_start_writeback), so that the flush in
// commit waits only for the last of it. durable false (a work file that
// the run deletes) neither starts writeback nor waits for the file and its
// folder to reach the disk, and takes the target's place by exchanging the
// two names where it can, so that the file system is not led to write the
// file out as it would for a rename over a file.
class PDBFileReplacement {
 public:
  // Appended bytes between two starts of writeback.
  static constexpr uint32_t kWritebackStep = 8u << 20;

  explicit PDBFileReplacement(const char* path, bool durable = true);
  ~PDBFileReplacement();
  PDBFileReplacement(const PDBFileReplacement&) = delete;
  PDBFileReplacement& operator=(const PDBFileReplacement&) = delete;

  // Whether the temporary file exists and every write so far succeeded.
  bool ok() const { return fd_ >= 0 && ok_; }
  // Appends count bytes.
  bool write(const void* bytes, uint32_t count);
  // Writes count bytes at offset (after what was appended).
  bool write_at(uint32_t offset, const void* bytes, uint32_t count);
  // Appends size bytes of source, read from its start.
  bool copy_from(RawFile& source, uint32_t size);
  // Appends size bytes of source, read from offset; false (and the
  // replacement failed) when they are not all there.
  bool copy_range(RawFile& source, uint32_t offset, uint32_t size);
  // Flushes the temporary file and renames it over the target. False, with
  // the target untouched and the temporary file removed, on any failure.
  [[nodiscard]] bool commit();

 private:
  void discard();
  // Starts writeback of what was appended since the last start, once that
  // is kWritebackStep or more.
  void write_behind();

  int fd_ = -1;
  bool ok_ = true;
  bool durable_ = true;
  uint64_t appended_ = 0;
  uint64_t written_back_ = 0;  // appended bytes handed to writeback
  char* target_ = nullptr;     // malloc'd
  char* temporary_ = nullptr;  // malloc'd
};
