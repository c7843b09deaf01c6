// Direct access tables: a long list of unsigned values kept with running
// sums in a set of "DATP" records, so that the running sum before entry n
// and the entry that covers a given sum are found by touching at most two
// records. Huffdic books keep the decoded length of every text record in
// such a set (EBookPDB::get_direct_index_for_position); reading locations
// are mapped to text positions through DirectAccessTable.
//
// A set is k records (1 <= k <= 255) appended one after the other; the
// first record's number names it. Each record (big-endian, offsets from the
// record's first byte):
//
//   offset      size          type     meaning
//   0           4             char[4]  "DATP"
//   4           4             u32      header length H: 12, or 13 with the width byte
//   8           1             u8       k, records in the set (in every record)
//   9           1             u8       s: one group per 2^s entries
//   10          2             u16      N, entries in this record
//   12          1             u8       entry width in bytes, 2 or 4 (only when H is 13)
//   H           k * 4         u32[]    first record only: running sum up to and
//                                      including the last entry of each record
//   then        ceil(N/2^s)*4 u32[]    group table: running sum before each group's
//                                      first entry
//   then        N * width     u16/u32  the values
//
// Records after the first leave the room of the first-level table unused
// at their end. Without the width byte the width is 2. append_abspostab
// writes this layout; DirectAccessTable and the book's length tables read
// it. Every field read is checked against the record's size: a set whose
// tables do not fit its records is refused as a whole.
//
// Thread safety: none; a table is used by one thread at a time.
#pragma once

#include <cstdint>

class PalmDatabase;
class PalmRecord;

// The tables of one DATP record, checked to lie inside it.
struct SDATPSubTable {
  const uint8_t* groups = nullptr;   // group_count u32 running sums
  const uint8_t* entries = nullptr;  // entry_count values of width bytes
  uint32_t group_count = 0;
  uint32_t width = 2;
  uint32_t entry_count = 0;
};

// The header fields of a DATP record and its checked tables.
struct SDATPRecordView {
  uint32_t header_length = 0;            // H
  uint32_t record_count = 0;             // k
  uint32_t group_shift = 0;              // s
  const uint8_t* first_level = nullptr;  // k u32 sums (first record only)
  SDATPSubTable table;
};

// Width argument of f_read_datp_record: take the width from byte 12.
constexpr uint32_t kDATPWidthFromRecord = 0;

// Reads the DATP record at bytes (size bytes). first: the record is the
// first of its set (it holds the first-level table). width: 2 or 4, or
// kDATPWidthFromRecord. False, and view untouched, when the magic is
// missing, k is 0, s is above 16, the width is not 2 or 4, or a table does
// not lie wholly inside the record.
[[nodiscard]] bool f_read_datp_record(const uint8_t* bytes, uint32_t size, bool first,
                                      uint32_t width, SDATPRecordView& view);

// Value i of a table (i below entry_count).
uint32_t f_datp_value(const SDATPSubTable& table, uint32_t i);

// Finds, in one record's tables, the entry that covers position: binary
// search of the group table for the group whose sum equals the position,
// else the last whose sum is below it; then the values of that group are
// added from its sum until one's end passes the position. True with the
// entry's index in the record, its running sum (start) and its value;
// false when the record's entries end first.
bool f_datp_find(const SDATPSubTable& table, uint32_t group_shift, uint32_t position,
                 uint32_t& entry, uint32_t& start, uint32_t& value);

// Cache of the further records of a set: slot = record index mod n. Each
// slot keeps its record locked until replaced or until destruction.
class DATCache {
 public:
  DATCache(PalmDatabase* database, uint32_t n);
  ~DATCache();
  DATCache(const DATCache&) = delete;
  DATCache& operator=(const DATCache&) = delete;

  // The sub-table of record index, or null when not cached.
  const SDATPSubTable* getDatB(uint32_t index) const;
  // Caches record (locked, taken over) and its sub-table under index. A slot
  // that already holds index is left as it is, and the given record is
  // unlocked and released; a slot holding another index gives its record
  // back first.
  void putDatB(uint32_t index, PalmRecord* record, const SDATPSubTable& table);

 private:
  struct SSlot {
    uint32_t index = 0xFFFF;
    PalmRecord* record = nullptr;
    SDATPSubTable table;
  };
  void release(PalmRecord* record);

  PalmDatabase* database_;
  SSlot* slots_ = nullptr;  // f_new_array of n_
  uint32_t n_ = 0;
};

class DirectAccessTable {
 public:
  static constexpr uint32_t kCacheSlots = 3;
  // Answer of the lookups when the set cannot be read or holds no entry.
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // Appends a set holding count values to database (at its end) and
  // returns the number of records appended. s: groups of 2^s entries (at
  // most 16); width 2 or 4 (with_width_byte false writes width 2). Returns
  // 0 with nothing written when there are no values, a value does not fit
  // the width, the running sum passes 32 bits, the set would need more than
  // 255 records, or a record cannot be created.
  [[nodiscard]] static uint32_t append_abspostab(PalmDatabase* database, const uint32_t* values,
                                                 uint32_t count, uint32_t s, uint32_t width,
                                                 bool with_width_byte);

  // The database must outlive the table.
  explicit DirectAccessTable(PalmDatabase* database);
  // Unlocks and releases the first record and empties the cache.
  ~DirectAccessTable();
  DirectAccessTable(const DirectAccessTable&) = delete;
  DirectAccessTable& operator=(const DirectAccessTable&) = delete;

  // Remembers record as the set's first record (also when the answer is
  // false) and tells whether it exists, is longer than 12 bytes and begins
  // with "DATP".
  bool is_location_dat_present(uint16_t record);
  // Loads the set's first record when needed, and record record_index of
  // the set into the cache. A first record number 0xFFFF gives true
  // without loading. False when a record is missing or damaged.
  [[nodiscard]] bool get_datp_record(uint16_t first_record, uint32_t record_index);

  // Running sum up to and including entry location (counted from 1); a
  // location past the last entry answers the sum at the last entry. kNone
  // when the set cannot be read or holds no entry.
  uint32_t get_position_for_index(uint32_t location);
  // Location (counted from 1) of the entry that covers position; a
  // position past the total answers the last record's entry count + 1
  // plus the entries before it. kNone when the set cannot be read.
  uint32_t get_index_for_position(uint32_t position);

  uint32_t get_total_entries() const { return total_; }

 private:
  // The sub-table of record r of the set (loaded when needed), or null.
  const SDATPSubTable* record_table(uint32_t r);
  [[nodiscard]] bool load_first();
  [[nodiscard]] bool load_record(uint32_t index);

  PalmDatabase* database_;
  uint16_t first_number_ = 0xFFFF;
  PalmRecord* first_ = nullptr;  // kept locked once loaded
  SDATPRecordView first_view_;
  uint32_t n0_ = 0;     // entries in the first record
  uint32_t total_ = 0;  // entries in the whole set
  DATCache cache_;
};
