// Index: an open index of a record database (its header view, the data
// record that is current, the string pool, locks on data records, key links
// and cross-link numbers), and IndexState, the place of one entry.
//
// Records of an index whose header is record H with N data records and P
// pool records (record numbers are 16-bit; sums wrap modulo 65536):
//   H                header record (IndexRecord layout, kind 0; TAGX at L)
//   H+1 .. H+N       data records (kind 1); header entry i holds, after its
//                    key (the last key of data record i+1), a u16 count of
//                    that record's entries
//   H+N+1+p          pool record p: strings addressed by a 32-bit reference,
//                    high 16 bits p, low 16 bits the byte offset in it
// A pool string is a forward stop-bit length (most significant 7-bit group
// first, bit 7 set on the last byte, at most 4 bytes) followed by that many
// bytes in the index's code page (UTF-8 for Unicode indexes).
//
// Conventions: operations that can fail answer an Outcome; walking
// operations answer "none" values instead of failing.
// Every failure leaves the index as it was; nothing is reported.
//
// Ownership: an open index keeps its header record, at most one data record
// and one pool record locked; the database must outlive the index. Pointers
// returned by the entry and pool accessors stay valid only until the next
// call that changes the current data record or the pool record (see each
// accessor). lock_entry keeps a data record locked for a caller until its
// unlock_entry.
//
// Thread safety: none; an index is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/Outcome.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/IndexRecord.h"
#include "TavoFormat/IndexSortOrder.h"

class PalmDatabase;
class PalmRecord;
class IndexGlob;

// The place of one entry: data record number (from 1), entry number in that
// record (from 0). (-1, -1) is no entry (before the first); (-1, -2) a place
// that could not be reached.
struct IndexState {
  int32_t record = -1;
  int32_t entry = -1;

  bool is_none() const { return record == -1; }
  bool operator==(const IndexState& other) const {
    return record == other.record && entry == other.entry;
  }
};

class Index {
 public:
  // Size of the scratch buffer (converted search keys, converted entry text).
  static constexpr uint32_t kScratchSize = 256;
  // Cross-link and absolute-number "none" answers.
  static constexpr uint32_t kBeforeFirst = 0xFFFFFFFFu;
  static constexpr uint32_t kAfterLast = 0xFFFFFFFEu;

  // An index that is not open.
  Index();
  // Closes the index; releases records still held through lock_entry.
  virtual ~Index();
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  // Opens the index whose header is record `record` of db (an open index is
  // closed first). On success the object id becomes `record`; failure (the
  // record released again) without database, for a missing record, for a
  // record that is not a valid index header (attach fails or its kind is
  // not 0), or when the lock table cannot be allocated.
  virtual Outcome open(PalmDatabase* db, uint16_t record);
  // Releases the pool record, the current data record and the header.
  // Records locked through lock_entry stay with their holders.
  virtual void close();
  // The header's 16-bit language; 0 when nothing is open.
  virtual uint16_t get_language() const;
  // The header record number; 0xFFFFFFFF while closed.
  virtual uint32_t get_object_id() const;

  bool is_open() const { return header_record_ != nullptr; }
  const IndexRecord& get_header() const { return header_; }
  const IndexRecord& get_current_record_view() const { return current_; }
  // The current data record number; 0xFFFFFFFF when none.
  uint32_t get_current_record_number() const { return current_record_number_; }
  PalmDatabase* get_database() const { return database_; }
  // N: number of data records (0 while closed).
  uint32_t get_nb_records() const { return header_.get_entry_count(); }
  uint32_t get_total_entries() const { return header_.get_total_entries(); }
  uint32_t get_code_page() const { return header_.get_code_page(); }
  uint32_t get_pool_record_count() const { return header_.get_pool_record_count(); }
  uint32_t get_like_optim() const { return header_.get_like_optim(); }

  // Record base: a record number that the book sets after opening; record
  // numbers the book hands to this index are counted from it.
  void set_record_base(uint16_t base) { record_base_ = base; }
  uint16_t get_record_base() const { return record_base_; }
  // Column base: record number of the book's default index of type 10, set
  // when the book opens one of its default indexes; object numbers in the
  // book's naming index are counted from it. 0xFFFFFFFF until set.
  void set_column_base(uint32_t base) { column_base_ = base; }
  uint32_t get_column_base() const { return column_base_; }

  // The scratch buffer (kScratchSize bytes, 2-byte aligned). Its content
  // is overwritten by entry-text and search calls.
  uint8_t* get_scratch() { return reinterpret_cast<uint8_t*>(scratch_); }
  uint16_t* get_scratch_units() { return scratch_; }

  // Makes data record n current. Failure when no database is set, n is 0
  // or greater than N, the record is missing, or it is not a valid data
  // record (kind 1); the previous current record is then given up.
  Outcome set_current_rec(uint32_t n);

  // ---- String pool -------------------------------------------------------
  // Pointers stay valid until the next pool access of this index.

  // Bytes at a pool reference; available receives the bytes from there to
  // the pool record's end. Null (0) when the pool record number is not below
  // P, the index is closed, the record is missing, or the offset is not
  // inside the record.
  const uint8_t* string_from_pool(uint32_t ref, uint32_t* available = nullptr);
  // The bytes of the pool string at ref (after its length) and the length.
  // Null and 0 when the reference fails, the length has no end within 4
  // bytes or the record, or the string runs past the pool record.
  const uint8_t* string_and_length_from_pool(uint32_t ref, uint32_t& length);
  // The pool string at ref as UTF-8 text (attach: view the record's bytes
  // when they are UTF-8). On failure out is empty.
  Outcome get_pool_string(uint32_t ref, StrDescriptor& out, bool attach);
  // length bytes at ref as text; length 0 succeeds with an empty text.
  // Failure (out empty) when the bytes do not lie inside the pool record.
  Outcome get_pool_string(uint32_t ref, uint32_t length, StrDescriptor& out, bool attach);

  // Copies the index name (the copy outlives the index); failure when it
  // is empty or cannot be copied.
  Outcome get_index_name(StrDescriptor& out) const;

  // ---- Entries -------------------------------------------------------------
  // Pointers point into the current data record (valid until it changes).

  // Key bytes of an entry as stored, with their length. Null (0) when the
  // record cannot be made current or the entry does not exist or does not
  // fit its record.
  const uint8_t* get_entry_string(const IndexState& state, uint32_t& length);
  // Body of an entry (after the key); available receives the bytes from it
  // to the record end. Null (0) as get_entry_string.
  const uint8_t* get_entry_data(const IndexState& state, uint32_t* available = nullptr);
  // The key as text bytes: through the LIGT table to text form, or Unicode
  // index codes to UTF-16 units (machine order, length = 2 x units), both
  // into the scratch buffer; otherwise the key as stored. Null (0) on
  // failure.
  const uint8_t* get_entry_text(const IndexState& state, uint32_t& length);
  // The key as UTF-8 text (attach: view the bytes when possible). On
  // failure out is empty.
  Outcome get_entry_text(const IndexState& state, StrDescriptor& out, bool attach);

  // Keeps the state's data record locked (counted); returns its number, or
  // -1 when it cannot be fetched or locked.
  int32_t lock_entry(const IndexState& state);
  // Ends one lock_entry of record n; -1 and unknown numbers are ignored.
  void unlock_entry(uint32_t n);

  // ---- Key links -------------------------------------------------------
  // Replaces the table by n empty (0, 0) pairs; no table (count 0) when it
  // cannot be allocated or n is 0.
  void set_key_linking_nb(uint32_t n);
  // Stores pair i; nothing without a table or for i out of range.
  void set_key_link(uint32_t i, uint32_t key, uint32_t target);
  // Target of the first pair whose key matches; 0xFFFFFFFF when none.
  uint32_t get_key_link(uint32_t key) const;
  uint32_t get_key_linking_nb() const { return key_link_count_; }

  // ---- Numbering across records -----------------------------------------
  // Absolute number of an entry (counting all entries from 0); 0xFFFFFFFF
  // when the record is not a data record of the index.
  uint32_t get_absolute_entry_number(const IndexState& state) const;
  // Cross-link number of a position: kBeforeFirst for (-1, -1), kAfterLast
  // for (-1, -2), otherwise the absolute number.
  uint32_t make_xlink(const IndexState& state) const;
  // Position of a cross-link number: (-1, -1) for kBeforeFirst, (-1, -2)
  // for kAfterLast or a number that cannot be reached.
  IndexState follow_xlink(uint32_t x) const;
  // Moves state by delta entries. 0 on success (state moved); otherwise the
  // state is unchanged and the answer is a positive count of entries beyond
  // the last one, a negative count before the first, 0x7FFFFFFF for an
  // invalid state with delta 0, or -1 when no header is attached.
  int32_t canonize(IndexState& state, int32_t delta) const;

  // Turns bytes of an index code page into UTF-8 text in out (emptied
  // first). 1252 is converted; UTF-8 (65001, and 65002 pool strings) is
  // viewed (attach) or copied; 65002 keys (UTF-16 units in machine order)
  // are converted. Length 0 succeeds; other code pages fail.
  static Outcome to_strdescriptor(const uint8_t* bytes, uint32_t length, StrDescriptor& out,
                                  uint32_t code_page, bool attach, bool pool);

  // -- search (sort orders and key search) --
  // Sort-order comparison of two keys: -1, 0 or 1 (lhs before, equal to,
  // after rhs); limit 0 = no limit.
  static int s_string_compare(const uint8_t* lhs, uint32_t lhs_length, const uint8_t* rhs,
                              uint32_t rhs_length, const SSortorderParams& params, uint32_t limit);
  // Full key search; true only for a sort-equal match found with a lossless
  // key conversion. state receives the entry found or the insertion point.
  bool search(const uint8_t* key, uint32_t length, IndexState& state, bool exact,
              uint32_t code_page, bool first, bool raw, bool no_walk, uint32_t limit);
  // The key (of code_page) in this index's key form, as a search converts
  // it, copied into out (out_length: room on input, bytes written on
  // output; a longer form is cut). lossy is set when a character had no
  // index code. Failure when the key cannot be converted.
  Outcome to_key_form(const uint8_t* key, uint32_t length, uint32_t code_page, uint8_t* out,
                      uint32_t& out_length, bool& lossy);
  // UTF-8 key (code page 65001), first, not raw, walking, no limit.
  bool search(const StrDescriptor& key, IndexState& state, bool exact);
  // UTF-16 key of count units (code page 65002).
  bool search(const uint16_t* key, uint32_t count, IndexState& state, bool exact);
  // Sort-order comparison of the keys of two entries.
  int compare_entries(const IndexState& a, const IndexState& b);
  // Moves to the next (forward) or previous entry when its key is
  // sort-equal; failure (state unchanged) when it did not move.
  Outcome next_prev_equal_entry(IndexState& state, bool forward);
  // 0 the entry matches, 1 it does not, -1 it lies after every possible
  // match, 2 before every possible match.
  int glob_match(const IndexGlob& glob, IndexState& state);
  // Length of a key up to its last significant character.
  uint32_t significative_len(const uint8_t* key, uint32_t length, uint32_t code_page);
  // Text to Unicode index codes; out_length is the room on input and the
  // full length needed on output. True when a character had no index code.
  static bool s_convert_to_unicode_index_enc_internal(const uint8_t* text, uint32_t length,
                                                      uint32_t code_page, uint8_t* out,
                                                      uint32_t& out_length,
                                                      const SSortorderParams& params,
                                                      uint32_t* significant_length);
  // Index codes back to UTF-16 units (machine order); count is the capacity
  // plus one on input, the characters written on output.
  void convert_from_unicode_index_enc(const uint8_t* codes, uint32_t length, uint16_t* out,
                                      uint32_t& count) const;
  // Weights of the bytes, leaving out weight 0, up to the room out_length
  // (on output: the bytes written).
  static void s_convert_to_sort_enc(const uint8_t* in, uint32_t length, uint8_t* out,
                                    uint32_t& out_length, const uint8_t* table);
  // Length without leading and trailing ignorable bytes.
  static uint32_t s_signi_subpart_length(const uint8_t* bytes, uint32_t length,
                                         const uint8_t* table);
  // Position of c in a big-endian 16-bit table of count entries; -1 absent.
  static int32_t s_find_unicode_index_char(uint16_t c, const uint8_t* table, uint32_t count);
  // LIGT conversion text to index form (to_index) or back. table holds
  // count entries of SLigTableEntry::kSize bytes (the record's LIGT
  // entries). out_length is the room on input, the bytes written on output.
  static void convert_index_enc(const uint8_t* in, uint32_t length, uint8_t* out,
                                uint32_t& out_length, const uint8_t* table, uint32_t count,
                                bool to_index);
  // -- end search --

 protected:
  // One slot of the lock table.
  struct SLockSlot {
    PalmRecord* record = nullptr;
    uint32_t count = 0;
  };
  struct SKeyLink {
    uint32_t key = 0;
    uint32_t target = 0;
  };

  // Reads entry state.entry of data record state.record (made current):
  // key and body (to the record end).
  Outcome read_entry(const IndexState& state, const uint8_t*& key, uint32_t& key_length,
                     const uint8_t*& body, uint32_t& body_length);
  // Entry count of data record n (1..N) from the header; 0 when unreadable.
  uint32_t get_record_entry_count(uint32_t n) const;
  // Record number of data record n / pool record p, modulo 65536.
  uint16_t data_record_number(uint32_t n) const;
  void release_record(PalmRecord*& record);
  void free_lock_table();

  IndexRecord header_;                   // view of the header record
  uint16_t scratch_[kScratchSize / 2];   // kScratchSize bytes
  PalmDatabase* database_ = nullptr;     // not owned
  PalmRecord* header_record_ = nullptr;  // locked while open
  uint32_t header_record_number_ = 0xFFFFFFFFu;
  PalmRecord* pool_record_ = nullptr;  // the one pool record kept locked
  uint32_t pool_record_number_ = 0xFFFFFFFFu;
  const uint8_t* pool_data_ = nullptr;
  uint32_t pool_length_ = 0;
  uint32_t current_record_number_ = 0xFFFFFFFFu;  // data record number n
  PalmRecord* current_record_ = nullptr;
  IndexRecord current_;            // view of the current data record
  SKeyLink* key_links_ = nullptr;  // f_new_array, key_link_count_ pairs
  uint32_t key_link_count_ = 0;
  uint32_t column_base_ = 0xFFFFFFFFu;
  SLockSlot* lock_table_ = nullptr;  // f_new_array, lock_table_size_ slots
  uint32_t lock_table_size_ = 0;     // N + 1, indexed by data record number
  uint16_t record_base_ = 0;
};
