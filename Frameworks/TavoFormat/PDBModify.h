// PDBModify edits one record of an existing record-database file without
// building the whole database: it reads the header and the record list,
// loads one record at a time, and writes that record's bytes (and, when
// asked, a new type and creator) back at the same place. PDBBookModify
// accepts only book files (creator "TAVO" or "REAd").
//
// What it reads (layout: System/PDBFile.h; numbers big-endian):
//
//   offset  size  type     meaning
//   60      4     char[4]  type
//   64      4     char[4]  creator
//   76      2     u16      record count n
//   78      8n    entries  data offset (u32), then attributes and id (not used)
//
// A record's size is the next record's offset (the file size for the last
// record) less its own. The file's length, the record list and every
// record's size stay as they are: only the loaded record's bytes and the
// type and creator are rewritten.
//
// Saving writes the edited file to a temporary file beside it and renames
// it over the original, so a failed save leaves the file as it was.
//
// Results: open and save answer an Outcome.
// States: closed after construction; open makes it open; a failed open,
// close and the destructor make it closed and empty. save needs an open
// file (opened for writing) and a loaded record.
//
// Thread safety: none; an object is used by one thread at a time, and
// nothing else may write the file while it is open.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/Outcome.h"
#include "SystemUnix/RawFile.h"

class PDBModify {
 public:
  PDBModify() = default;
  virtual ~PDBModify();
  PDBModify(const PDBModify&) = delete;
  PDBModify& operator=(const PDBModify&) = delete;

  // Opens the file for reading (read_only) or for reading and writing, and
  // reads its header and record list; creator and type receive the stored
  // codes as four-character words. The list must fit in the file and its
  // offsets must be in order within it. On failure the object is closed
  // and empty.
  virtual Outcome open(const char* path, uint32_t& creator, uint32_t& type, bool read_only);
  // The record's size, or -1 without a record list, for an index out of
  // range, or when the record's end lies before its start or past the file.
  int32_t get_record_size(uint16_t index) const;
  // Loads a record: its bytes (owned by this object, valid until the next
  // load, close or destruction; the caller may change them in place) and
  // size; null on failure, the previously loaded record staying.
  uint8_t* load_record(uint16_t index, uint32_t& size);
  // Asks save to write a new type and creator.
  void set_type_creator(uint32_t type, uint32_t creator);
  // Writes the new type and creator (when asked) and the loaded record's
  // bytes back in place. Success when every change was written; failure
  // (no loaded record, opened read-only, a write failed) leaves the file
  // with its old content when nothing could be written, or
  // with the type and creator alone when only the record was missing.
  Outcome save();
  // Closes the file and frees everything.
  void close();

 private:
  Outcome fail_open();
  bool reopen();

  std::unique_ptr<RawFile> file_;  // null when closed
  uint8_t* entries_ = nullptr;     // the stored record list (f_alloc'd)
  uint16_t record_count_ = 0;
  uint32_t file_size_ = 0;     // size of the file when opened
  uint8_t* loaded_ = nullptr;  // the one loaded record (f_alloc'd)
  uint32_t loaded_offset_ = 0;
  uint32_t loaded_length_ = 0;
  uint32_t new_type_ = 0;
  uint32_t new_creator_ = 0;
  bool type_creator_changed_ = false;
  bool read_only_ = true;
  char* path_ = nullptr;  // f_alloc'd copy, to replace the file
};

class PDBBookModify : public PDBModify {
 public:
  // As PDBModify::open, and then the creator must be "TAVO" or "REAd":
  // with another creator the file is closed and the result is a failure. When
  // the header could not be read, creator and type are 0.
  Outcome open(const char* path, uint32_t& creator, uint32_t& type, bool read_only) override;
};
