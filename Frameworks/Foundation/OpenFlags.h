// Open flags of the record database (PalmDatabase::access_database) and of
// the file object under it (RawFile::Open), as named bits. Both read the
// same word: the database looks at the bits it knows and hands the word to
// the file, which reads the access and creation bits.
//
//   bit    database                                file
//   0x01   -                                       access: read
//   0x02   writable (else read-only)               access: write
//   0x04   start anew when the content is unreadable   creation value 1 (with 0x10: 5)
//   0x08   read the existing content               creation value 2 (open existing)
//   0x10   as 0x04                                 creation value 4
//   0x20   -                                       - (kept where it was always passed)
//   0x80   scratch database in memory, no file     delete the file when it is closed
//   0x400  removed by access_database; PDBFile keeps the file closed between uses
//   0x800  a work file of one run: saved without waiting for the disk   -
#pragma once

#include <cstdint>

enum EOpenFlag : uint32_t {
  OPEN_READ = 0x01,
  OPEN_WRITE = 0x02,
  OPEN_READ_WRITE = OPEN_READ | OPEN_WRITE,
  OPEN_CREATE = 0x04,
  OPEN_EXISTING = 0x08,
  OPEN_CREATE_TOO = 0x10,
  OPEN_INERT = 0x20,
  OPEN_SCRATCH = 0x80,
  OPEN_DELETE_ON_CLOSE = 0x80,
  OPEN_KEEP_CLOSED = 0x400,
  OPEN_WORK_FILE = 0x800,

  // The combinations in use.
  // An existing database or file, read-only (9; the book readers pass 41).
  OPEN_READ_EXISTING = OPEN_READ | OPEN_EXISTING,
  OPEN_READ_BOOK = OPEN_READ_EXISTING | OPEN_INERT,
  // An existing database for reading and writing (11); started anew when
  // unreadable (15).
  OPEN_UPDATE_EXISTING = OPEN_READ_WRITE | OPEN_EXISTING,
  OPEN_UPDATE_OR_START = OPEN_UPDATE_EXISTING | OPEN_CREATE,
  // A new file for reading and writing (23; 55 for the first work files).
  OPEN_NEW_FILE = OPEN_READ_WRITE | OPEN_CREATE | OPEN_CREATE_TOO,
  OPEN_NEW_FILE_INERT = OPEN_NEW_FILE | OPEN_INERT,
  // A new (or emptied) file, written only (6); the same with the second
  // creation bit (22), and inert (54, the logs).
  OPEN_WRITE_NEW = OPEN_WRITE | OPEN_CREATE,
  OPEN_WRITE_NEW_FILE = OPEN_WRITE | OPEN_CREATE | OPEN_CREATE_TOO,
  OPEN_WRITE_NEW_FILE_INERT = OPEN_WRITE_NEW_FILE | OPEN_INERT,
  // A writable scratch database in memory (130; 151 as the book readers
  // and generators pass it).
  OPEN_SCRATCH_WRITABLE = OPEN_SCRATCH | OPEN_WRITE,
  OPEN_SCRATCH_DATABASE = OPEN_SCRATCH | OPEN_NEW_FILE,
};
