// Trailing entries of text records: bytes behind a record's text that are
// not part of it, named by the extra-data flags of record 0.
//
// For each set flag bit k = 1, 2, 3 ... one entry; the entry of the lowest
// bit is the last in the record, the next one lies just before it, and so
// on (bit 0 is no entry bit). A record therefore reads:
//
//   [text][overlap n bytes][count byte][entry of highest bit]...[entry of bit 1]
//
// where the overlap and its count byte are present in UTF-8 books only
// (code page 65001, whatever bit 0 says): the low 4 bits of the count byte
// give n, and the n bytes before it complete the character cut at the end
// of the text; they are appended to the decoded text.
//
// Each entry ends with its own size, the size of the whole entry (size
// bytes included), written in 7-bit groups most significant first; its
// first byte has the high bit set:
//
//   byte (in record order)  bits  meaning
//   first                   7     1: first byte of the size
//   first                   0-6   most significant group
//   others                  7     0
//   others                  0-6   further groups; the last byte is the record's last
//
// The size is read backwards from the entry's last byte, at most 4 bytes.
//
// Entry of bit 1: index position items, each:
//   head    forward stop-bit integer v: bits 0-2 flags; flag 2 set: v >> 3 is an
//           absolute entry number, else v >> 4 an entry delta (negative when bit 3 is set)
//   record  stop-bit integer, flag 2 only: index record number minus the record base
//   count   one byte, flag 4 only: consecutive entries named (1 when absent)
//   end     stop-bit integer, flag 1 only: end of a range, from the record's start
// Entry of bit 2: non-crossable boundaries, stop-bit integers; each value x 8
// is added to the previous boundary, starting at the record's first position.
//
// Every reader here stays inside the bytes it is given: a size that passes
// the start of the record, that is 0 or smaller than its own size bytes, or
// an overlap count larger than the text is damage (kBadTrailingSize).
//
// Thread safety: the functions share no state.
#pragma once

#include <cstdint>

class PalmRecord;

// Answer of the size readers for damaged trailing entries.
constexpr uint32_t kBadTrailingSize = 0xFFFFFFFFu;

// Encoding whose records carry the multibyte overlap.
constexpr int32_t kTrailingUtf8 = 65001;

// The size read backwards from the end of bytes[0..length), with the
// number of bytes it took (1 to 4; 0 and size 0 when length is 0).
uint32_t f_get_trailing_bytes_space(const uint8_t* bytes, uint32_t length, uint32_t& byte_count);

// Total size of the entries of flag bits 1 and up (0 when flags are below
// 2); kBadTrailingSize when an entry is damaged.
uint32_t f_get_total_trailing_bytes_space(const uint8_t* bytes, uint32_t length, uint32_t flags);

// The total size plus, for UTF-8, the overlap and its count byte (n + 1);
// byte_count receives the number of bytes of the last size read.
// kBadTrailingSize on damage.
uint32_t f_get_trailing_space(const uint8_t* bytes, uint32_t length, uint32_t flags,
                              int32_t encoding, uint32_t& byte_count);

// Start of the entry of the wanted flag (a single bit value: 2, 4, 8 ...),
// with its payload length (its size bytes excluded); null when the flag is
// not set, the flags are below 2, or the entries are damaged. bytes[0..
// length) ends where the record ends.
const uint8_t* f_get_typed_trailing_bytes(const uint8_t* bytes, uint32_t length, uint32_t flags,
                                          uint32_t wanted, uint32_t& payload_length);

// n + 1 for UTF-8, where n is the low 4 bits of the last byte of
// bytes[0..length) (the text up to the trailing entries); 0 for other
// encodings; kBadTrailingSize when length is 0 or below n + 1.
uint32_t f_get_utf8_trailing_chars_space(const uint8_t* bytes, uint32_t length, int32_t encoding);

// For UTF-8, writes the n overlap bytes that end bytes[0..length) (before
// the count byte) into record at offset and returns n; else, or when they
// are damaged or do not fit the record, writes nothing and returns 0. n
// receives the same value.
[[nodiscard]] uint32_t f_write_trailing_chars(PalmRecord* record, uint32_t offset,
                                              const uint8_t* bytes, uint32_t length,
                                              int32_t encoding, uint32_t& n);

// Reads one index position item. Outputs start as: entry, index record and
// end -1, delta 0, count 1. Returns the bytes consumed; 0 when a stop-bit
// integer or the count byte is cut off or malformed. With length 0 it
// returns 1 without touching the outputs: callers stop at the end of the
// bytes before asking for another item.
uint32_t f_read_posinfo_item(const uint8_t* bytes, uint32_t length, int32_t& entry, int32_t& delta,
                             int32_t& index_record, uint32_t& count, int32_t& end);

// The entry numbers of one index named by the position items of a record,
// as runs (first, count), gathered up to the item whose range holds the
// position.
struct SPosinfoRun {
  int32_t first = 0;
  uint32_t count = 0;
};

// Walks the items of payload (payload_length bytes) of the record that
// starts at record_start, keeping the entries of index record
// index_record (numbers held by the items are counted from record_base).
// Items with an end close a range [previous end, end) from the record's
// start: the walk stops after the range that holds position; the entries
// of a range that does not are dropped, except those gathered before an
// end of 0, which stand for the whole record. runs receives up to max_runs
// runs; returns their number. A malformed item ends the walk with what was
// gathered.
uint32_t f_collect_posinfo_runs(const uint8_t* payload, uint32_t payload_length,
                                int32_t record_start, int32_t position, int32_t index_record,
                                uint16_t record_base, SPosinfoRun* runs, uint32_t max_runs);
