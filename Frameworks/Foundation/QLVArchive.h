// QLVArchive: strings and set markers on a QLVStream, with a string table
// so that a string met again costs a short back-reference.
//
// Byte layout on the stream, in the order the caller writes the items:
//   item        size      type           meaning
//   version     1         u8             0 (write_version)
//   set marker  1         u8             ESetLimit: 0 before the first entry
//                                        of a list, 1 before each further
//                                        entry, 2 after the last; readers
//                                        accept values below 3
//   string      1..5      stop-bit v     stream form (QLVStream), then:
//                                          v = 0: the empty string; no
//                                            table entry
//                                          v even: v / 2 bytes of UTF-8
//                                            follow; they become the next
//                                            table entry
//                                          v odd: table entry (v - 1) / 2
//               v / 2     bytes          (v even only) the literal
// Table entries are numbered from 0 in the order of first appearance.
//
// Failure: every failure clears the stream's ok flag; callers write or read
// a whole state and test QLVStream::is_ok() at the end. Reading checks every
// literal length against the bytes that remain before allocating.
//
// Ownership: the archive points at a stream it does not own (which must
// outlive it) and owns its table and its conversion buffer.
// Thread safety: none; an archive is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/QLVStream.h"
#include "Foundation/StrDescriptor.h"

class QLVArchive {
 public:
  enum ESetLimit : uint8_t {
    SET_FIRST = 0,  // before the first entry of a list
    SET_NEXT = 1,   // before each further entry
    SET_END = 2,    // ends the list
  };

  // Points at stream, with an empty table and no buffer.
  explicit QLVArchive(QLVStream& stream);
  ~QLVArchive();
  QLVArchive(const QLVArchive&) = delete;
  QLVArchive& operator=(const QLVArchive&) = delete;

  // Points the archive at stream and empties the string table.
  void init(QLVStream& stream);

  // Writes the version byte 0.
  void write_version();
  // Reads one byte; true when the stream is still ok and the byte is 0.
  [[nodiscard]] bool read_version();

  // Writes value as one byte.
  void write_set_limit(ESetLimit value);
  // Reads one byte into value; true when it is below 3 and the stream is
  // still ok.
  [[nodiscard]] bool read_set_limit(ESetLimit& value);

  // Writes a string. Unless force is set, a non-empty string equal to a
  // table entry is written as a back-reference, and a new one is entered in
  // the table (sharing its bytes) and written as a literal. With force the
  // string is written as a literal and not entered; a reader enters every
  // literal, so a forced literal shifts the reader's later indexes.
  // Literals pass through the UTF-8 conversion, which drops leading
  // continuation bytes; a text left with nothing is written as the empty
  // string and, like it, not entered in the table. Failures (no memory, a
  // literal longer than the coding allows) clear the stream's ok flag.
  void write(const StrDescriptor& text, bool force);

  // Reads a string into text. False, with the stream's ok flag cleared, on
  // a stop-bit integer that cannot be read, a literal longer than the bytes
  // that remain, a back-reference to an entry that does not exist, a
  // failed conversion or memory exhaustion.
  [[nodiscard]] bool read(StrDescriptor& text);

  // Entries in the string table.
  uint32_t get_table_count() const { return table_.get_count(); }

 private:
  // Makes the conversion buffer at least n bytes long (reallocated to
  // exactly n when smaller). False when out of memory (old buffer kept).
  [[nodiscard]] bool grow_buffer(uint32_t n);
  // The literal steps of write: converts text to UTF-8 and writes 2n and
  // the n bytes.
  void write_literal(const StrDescriptor& text);
  // Index of the table entry equal to text, or kNoIndex.
  uint32_t find(const StrDescriptor& text) const;
  void fail() { stream_->set_failed(); }

  QLVStream* stream_;
  CombStorage<StrDescriptor> table_;
  // Conversion buffer (f_alloc), reused between calls, and its size.
  unsigned char* buffer_ = nullptr;
  uint32_t buffer_size_ = 0;
};
