// IndexRecord: a read-only view of one INDX record of an index (the header
// record or one data record).
//
// An index is a run of consecutive records of a record database: one header
// record H, its N data records H+1..H+N, then P string-pool records. The
// header and the data records share one layout (integers big-endian):
//
//   offset  size  type  meaning
//   0       4     magic "INDX"
//   4       4     u32   header length L (the header record's TAGX block starts at L)
//   8       4     i32   index type; 3: two-byte key lengths, other: one-byte
//   12      4     u32   record kind: 0 header record, 1 data record
//   16      4     u32   phonetic flag (non-zero: phonetic tables present)
//   20      4     u32   offset of the IDXT block
//   24      4     u32   entry count E (header record: the number N of data records)
//   28      4     u32   code page of keys and pool strings; 0xFFFFFFFF reads as 1252
//   32      4     u32   language; the low 16 bits (bytes 34-35) are used
//   36      4     u32   total entries in all data records
//   40      4     u32   offset of the ORDT block (0: none)
//   44      4     u32   offset of the LIGT block (0: none)
//   48      4     u32   number of LIGT entries
//   52      4     u32   number of pool records P (read when L >= 56)
//   56      4     u32   like-optimisation word (read when L >= 60)
//   60      100         phonetic table offsets and dictionary parameters
//   160     4     u32   exact-match word (read when L >= 164)
//   164     4     u32   Unicode sort weights: non-zero 1-byte, 0 2-byte (read with
//                       168-176 when L >= 180)
//   168     4     u32   entry count C of the Unicode sort tables
//   172     4     u32   offset of ORDT1 (weights; data 4 bytes after it; 0: none)
//   176     4     u32   offset of ORDT2 (characters, u16; data 4 bytes after; 0: none)
//   180     4     u32   offset of the index name (read with 184 when L >= 184)
//   184     4     u32   length of the index name in bytes
//
// Blocks, at offsets counted from the record start:
//   IDXT   "IDXT", then E u16 entry offsets in key order
//   entry  key length (u8, or u16 for index type 3), key bytes, then the body
//          (header record: u16 entry count of the matching data record; data
//          record: control bytes and tag data, see IndexEntryControl)
//   LIGT   "LIGT", then count entries of 4 bytes (SLigTableEntry)
//   ORDT   "ORDT", then 256 one-byte weights indexed by key byte
//
// Every offset and length read from the record is checked against the record
// length before use: attach refuses a record whose IDXT does not fit, tables
// that do not fit are ignored, and entries whose offset or key run past the
// record read as missing.
//
// Ownership: the view points into bytes it does not own; they must stay
// valid (the record locked) while the view is used.
// Thread safety: none; a view is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/Outcome.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/IndexSortOrder.h"

class Phonetizer;

// One LIGT entry: a text pair and the index pair it stands for. A second
// byte of 0 means "none".
//   offset  size  meaning
//   0       1     text byte 1
//   1       1     text byte 2
//   2       1     index byte 1
//   3       1     index byte 2
struct SLigTableEntry {
  uint8_t text1 = 0;
  uint8_t text2 = 0;
  uint8_t index1 = 0;
  uint8_t index2 = 0;

  static constexpr uint32_t kSize = 4;
  // The entry whose 4 bytes start at bytes.
  static SLigTableEntry read(const uint8_t* bytes) {
    return SLigTableEntry{bytes[0], bytes[1], bytes[2], bytes[3]};
  }
};

class IndexRecord {
 public:
  // Record kinds (offset 12).
  static constexpr int32_t kHeaderKind = 0;
  static constexpr int32_t kDataKind = 1;
  // Index type whose keys have two-byte lengths.
  static constexpr int32_t kTwoByteKeyType = 3;

  IndexRecord() = default;
  IndexRecord(const IndexRecord&) = default;
  IndexRecord& operator=(const IndexRecord&) = default;

  // Views the record data[0..length). Failure (the view unchanged) when
  // data is null, length is below 9, the magic is not "INDX", the header
  // length passes the record, or the IDXT block is missing or does not fit.
  Outcome attach(const uint8_t* data, uint32_t length);
  // Forgets the record: data, length, entry offsets and counts cleared.
  void reset();

  // Entry n: first byte of its key length; null when n is not below E,
  // nothing is attached, or the entry's offset lies past the record.
  const uint8_t* get_entry(uint32_t n) const;
  // Entry n split: its key, and its body (bytes from the end of the key to
  // the record end). Failure (all outputs null/0) when the entry is
  // missing or its key runs past the record.
  Outcome read_entry(uint32_t n, const uint8_t*& key, uint32_t& key_length, const uint8_t*& body,
                     uint32_t& body_length) const;
  // The key of entry n only; null and 0 on failure.
  Outcome get_entry_key(uint32_t n, const uint8_t*& key, uint32_t& key_length) const;

  // The word at offset 12; -1 when nothing is attached.
  int32_t get_subsystem() const;
  // The 16-bit value at offset 34; 0 when nothing is attached.
  uint16_t get_language() const;

  // Big-endian words of the attached record; 0 for a word that does not lie
  // inside it.
  uint32_t read_u32(uint32_t offset) const;
  uint16_t read_u16(uint32_t offset) const;

  bool is_attached() const { return data_ != nullptr; }
  const uint8_t* get_data() const { return data_; }
  uint32_t get_length() const { return length_; }
  uint32_t get_entry_count() const { return entry_count_; }
  uint32_t get_pool_record_count() const { return pool_record_count_; }
  uint32_t get_like_optim() const { return like_optim_; }
  uint32_t get_total_entries() const { return total_entries_; }
  int32_t get_index_type() const { return index_type_; }
  uint32_t get_header_length() const { return read_u32(4); }
  // First LIGT entry (count entries of SLigTableEntry::kSize bytes); null
  // when the record has none.
  const uint8_t* get_ligatures() const { return ligatures_; }
  int32_t get_ligature_count() const { return ligature_count_; }
  SLigTableEntry get_ligature(uint32_t i) const;
  uint32_t get_code_page() const { return code_page_; }
  // The index name as UTF-8 text; it may view the record's bytes.
  const StrDescriptor& get_name() const { return name_; }
  bool get_exact_match() const { return exact_match_; }
  const SSortorderParams& get_sort_params() const { return sort_params_; }
  SSortorderParams& get_sort_params() { return sort_params_; }

  // -- search (sort orders and key search) --
  // Binary search of this record for key in the sort order of params
  // (compares through Index::s_string_compare, limit 0 = none). True when a
  // sort-equal entry was found; position is that entry, or the first entry
  // after the key (E when after every entry), or -1 when the record is empty,
  // nothing is attached, or an entry the search reads cannot be read (its
  // key runs past the record).
  bool find(const uint8_t* key, uint32_t length, uint32_t& position, const SSortorderParams& params,
            uint32_t limit) const;
  // -- end search --

  // Fills the phonetizer from the phonetic tables of this header record
  // (offsets 60-144, see Phonetizer.h). Failure (the phonetizer left
  // unloaded) when the record or its header length is below 164 bytes, the
  // phonetic flag (offset 16) is 0, or a table is missing, lies outside the
  // record or has a wrong magic.
  Outcome load_phonetizer(Phonetizer& phonetizer) const;

 private:
  // Sets the Unicode sort tables and the name (header length >= 180/184).
  void read_unicode_tables(uint32_t header_length);
  void read_name(uint32_t header_length);

  const uint8_t* data_ = nullptr;  // null: nothing attached
  uint32_t length_ = 0;
  const uint8_t* entry_offsets_ = nullptr;  // first IDXT u16, after the magic
  uint32_t entry_count_ = 0;                // E
  uint32_t pool_record_count_ = 0;          // P
  uint32_t like_optim_ = 0;                 // offset 56
  uint32_t total_entries_ = 0;              // offset 36
  int32_t index_type_ = -1;                 // offset 8; -1 before the first attach
  const uint8_t* ligatures_ = nullptr;      // first LIGT entry; null: none
  int32_t ligature_count_ = 0;
  uint32_t code_page_ = 0;        // offset 28 (0xFFFFFFFF reads as 1252)
  StrDescriptor name_;            // UTF-8
  bool exact_match_ = false;      // offset 160 non-zero
  SSortorderParams sort_params_;  // tables point into the record
};
