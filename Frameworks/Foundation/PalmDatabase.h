// The record-database interface: a named collection of numbered records,
// each a byte block with an attribute byte and a 24-bit unique id.
//
// PalmDatabase is the seam through which every reader and writer of the
// framework reaches such a database; PalmRecord is one record handed out by
// it. The file-backed implementation is PDBFile (System/PDBFile.h); a few
// operations have working defaults here, built on the abstract ones.
//
// Numbers: record numbers are unsigned 16-bit, sizes and offsets unsigned
// 32-bit, unique ids 24-bit. Type and creator are four-character codes held
// as 32-bit words whose bytes, in memory order, are the four characters
// (f_four_char_code makes one).
//
// Ownership: records obtained from a database are given back with
// ReleaseRecord before the database is destroyed. The databases returned by
// access_database belong to the caller.
//
// Failure: operations answer false or null; nothing is thrown.
//
// Thread safety: none; a database and its records are used by one thread at
// a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"

// The sort key of a record as stored in a record entry: the attribute byte,
// then the unique id as three bytes, most significant first.
struct PDBSortInfo {
  uint8_t attributes = 0;
  uint8_t unique_id[3] = {0, 0, 0};
};
static_assert(sizeof(PDBSortInfo) == 4, "PDBSortInfo is the 4 bytes of a record entry");

// Orders two records: negative when the first sorts before the second, 0
// when equal, positive after. Given both records' bytes, both sort keys and
// the caller's context.
using PDBRecordCompareFunction = int16_t (*)(const uint8_t* first, const uint8_t* second,
                                             const PDBSortInfo* first_info,
                                             const PDBSortInfo* second_info, void* context);

// Result of opening a book or a record database.
enum EOpenError : int32_t {
  OPEN_OK = 0,
  OPEN_BAD_TEXT_RECORD_SIZE = 2,
  OPEN_NOT_A_DATABASE = 10,  // not a readable record database (or not a book),
                             // or its creator and type are not the expected ones
  OPEN_NO_DATABASE = 11,
  OPEN_NO_MEMORY = 12,
  OPEN_VERSION_TOO_NEW = 13,
  OPEN_CANNOT_OPEN_FILE = 14,
};

// The 32-bit word of a four-character code (text holds at least 4 bytes).
inline uint32_t f_four_char_code(const char* text) {
  uint32_t word = 0;
  std::memcpy(&word, text, 4);
  return word;
}

class PalmRecord : public FAllocated {
 public:
  virtual ~PalmRecord();

  // The record's bytes for reading (GetSize bytes).
  virtual uint8_t* Lock() = 0;
  // Ends a Lock.
  virtual void Unlock() = 0;
  // The record's bytes for writing (GetSize bytes); the flag is the
  // implementation's.
  virtual uint8_t* LockWrite(bool flag) = 0;
  // Copies count bytes into the record at offset. False, and nothing
  // written, when offset + count passes the record's size.
  [[nodiscard]] virtual bool Write(uint32_t offset, const void* bytes, uint32_t count) = 0;
  virtual uint16_t GetIndex() const = 0;
  virtual uint32_t GetSize() const = 0;

  // While offset is not a multiple of n (a power of two), writes one zero
  // byte at offset through Write and advances offset by one. n = 0 writes
  // nothing. False when a write was refused (offset still advances).
  [[nodiscard]] bool ZeroPad(uint32_t& offset, uint32_t n);
};

class PalmDatabase : public FAllocated {
 public:
  virtual ~PalmDatabase();

  // Opens, creates or starts a record database: the one way in for the
  // system. flags: bits of EOpenFlag (Foundation/OpenFlags.h): OPEN_WRITE
  // writable; OPEN_CREATE or OPEN_CREATE_TOO start a new database when the
  // file's content cannot be read as one; OPEN_EXISTING read the existing
  // content; OPEN_SCRATCH a scratch database in memory, with no file;
  // OPEN_KEEP_CLOSED is ignored. The other bits go to the file object. creator and type are
  // four-character codes; 0 means "any" when an existing database is read.
  // On success returns the database (owned by the caller) and stores
  // OPEN_OK in error (which may be null). On failure returns null and
  // stores OPEN_NOT_A_DATABASE (unreadable without a create bit, or wrong
  // creator or type), OPEN_NO_MEMORY or OPEN_CANNOT_OPEN_FILE. Implemented
  // by the TavoFormat library.
  [[nodiscard]] static std::unique_ptr<PalmDatabase> access_database(
      const char* path, uint32_t flags, uint32_t creator, uint32_t type, EOpenError* error);

  // The 24-bit unique id of a sort key.
  static uint32_t get_unique_id(const PDBSortInfo& info);
  // Stores the low 24 bits of id in the sort key; the attribute byte stays.
  static void set_unique_id(PDBSortInfo& info, uint32_t id);

  // Writes the database back. Default: false.
  [[nodiscard]] virtual bool save();
  // Forbids the save on destruction. Default: nothing.
  virtual void dont_save();
  // Whether records have stable addresses. Default: false.
  virtual bool handles_direct_access() const;

  // A record for reading or writing, as the implementation decides; null
  // when the index is out of range or the record cannot be read.
  [[nodiscard]] virtual PalmRecord* GetRecord(uint16_t index) = 0;
  // A record object, or null when the index is out of range or the record
  // cannot be read.
  [[nodiscard]] virtual PalmRecord* GetRecord(uint16_t index, bool writable) = 0;
  // Default: false.
  [[nodiscard]] virtual bool GetRecordAddress(uint16_t index, uint8_t** address);

  // Copies length bytes of the concatenated records into buffer, starting
  // skip bytes into record first. Default: record by record through
  // GetRecord (false when a record is missing, which includes running past
  // the last record before length bytes were copied).
  [[nodiscard]] virtual bool RecordsCopy(uint16_t first, uint32_t skip, uint32_t length,
                                         uint8_t* buffer);
  // Stores count records from first into records. Default: through
  // GetRecord; when one is missing, those obtained are released, every
  // slot is null and the result is false.
  [[nodiscard]] virtual bool MultiGetRecord(uint16_t first, uint16_t count, bool writable,
                                            PalmRecord** records);

  // Inserts a new record of size bytes (contents undefined until written)
  // before index (at the end when index is past it) and returns it.
  [[nodiscard]] virtual PalmRecord* NewRecord(uint16_t index, uint32_t size) = 0;
  // Gives back a record object obtained from this database; the flag is the
  // implementation's.
  virtual void ReleaseRecord(PalmRecord* record, bool flag) = 0;
  [[nodiscard]] virtual bool DeleteRecord(uint16_t index) = 0;
  [[nodiscard]] virtual bool ResizeRecord(uint16_t index, uint32_t size) = 0;
  [[nodiscard]] virtual bool RecordSize(uint16_t index, uint32_t& size) = 0;
  // Total size of count records from first. Default: the sum of RecordSize
  // (false when one is not available or the total passes 32 bits).
  [[nodiscard]] virtual bool RecordsSizes(uint16_t first, uint16_t count, uint32_t& total);
  // Sizes of count records from first into sizes. Default: RecordSize of
  // each (false when one is not available).
  [[nodiscard]] virtual bool RecordsSizes(uint16_t first, uint16_t count, uint32_t* sizes);
  // Attributes (0 to 255) and unique id of a record; either out may be null.
  [[nodiscard]] virtual bool RecordInfo(uint16_t index, uint32_t* attributes,
                                        uint32_t* unique_id) = 0;
  // Sets the attribute byte (the low byte of *attributes) and the unique id
  // (low 24 bits); either may be null.
  [[nodiscard]] virtual bool SetRecordInfo(uint16_t index, const uint32_t* attributes,
                                           const uint32_t* unique_id) = 0;
  [[nodiscard]] virtual bool InsertionSortDatabase(PDBRecordCompareFunction compare,
                                                   void* context) = 0;
  [[nodiscard]] virtual bool QuickSortDatabase(PDBRecordCompareFunction compare, void* context) = 0;
  // Binary search of a sorted database for the probe record: index is
  // where it is or would be inserted; true when an equal record exists.
  virtual bool FindSortPosition(PDBRecordCompareFunction compare, const uint8_t* data,
                                const PDBSortInfo& info, uint16_t& index, void* context) const = 0;
  // The first record whose unique id is id.
  virtual bool FindRecordByKey(uint32_t id, uint16_t& index) = 0;
  virtual bool do_records_use_main_memory() const = 0;
  virtual bool do_records_load_slowly() const = 0;

  // The name: at most 31 characters are kept.
  virtual void SetDatabaseName(const char* name) = 0;
  // The name, NUL-terminated.
  virtual const char* GetDatabaseName() = 0;
  // Each pointer may be null to leave that field unchanged.
  [[nodiscard]] virtual bool SetDatabaseInfo(const uint16_t* attributes, const uint16_t* version,
                                             const uint32_t* modification_number,
                                             const uint32_t* type, const uint32_t* creator) = 0;
  virtual bool DatabaseInfo(uint16_t* attributes, uint16_t* version, uint32_t* modification_number,
                            uint32_t* type, uint32_t* creator) const = 0;
  // The three dates as seconds since 1970-01-01 UTC; null skips a field.
  [[nodiscard]] virtual bool SetDates(const uint32_t* creation, const uint32_t* modification,
                                      const uint32_t* backup) = 0;
  virtual bool GetDates(uint32_t* creation, uint32_t* modification, uint32_t* backup) const = 0;
  virtual uint16_t RecordsCount() const = 0;

  // Default: false.
  virtual bool is_mapped();
  // Default: false.
  [[nodiscard]] virtual bool remap();
  // Reloads the database when its file changed. Default: false.
  virtual bool reload_if_needed(bool close_after);

 protected:
  PalmDatabase() = default;
  PalmDatabase(const PalmDatabase&) = delete;
  PalmDatabase& operator=(const PalmDatabase&) = delete;
};
