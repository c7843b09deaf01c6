// IndexEntryControl: a cursor over the tagged values of one entry of an
// Index. It selects an entry, walks its tags in TAGX order, finds a tag,
// reads its values and follows link tags to other entries.
//
// TAGX block, in the header record at the header length L (integers
// big-endian):
//   offset  size  type  meaning
//   0       4     magic "TAGX"
//   4       4     u32   length T of the block, this header included
//   8       4     u32   number K of control bytes per entry
//   12      4*n         n = (T - 12) / 4 tag entries:
//                         +0 u8 tag number, +1 u8 values per element V,
//                         +2 u8 mask, +3 u8 end flag (non-zero: separator,
//                         closing the tags of one control byte)
// K equals the number of separators.
//
// Entry body (after the key) in a data record:
//   K control bytes; control byte k serves the tags between separators k-1
//     and k, a tag's masked value being control byte AND mask:
//       0                              tag absent
//       single-bit mask (or all bits even, or all odd): one element of V values
//       multi-bit mask, masked == mask: explicit byte length (below)
//       otherwise                      masked >> lowest mask bit elements
//   explicit lengths: one stop-bit integer per tag with an explicit length,
//     in TAGX order
//   tag data: tag after tag in TAGX order, each value a stop-bit integer
// Stop-bit integer: 7 bits per byte, most significant group first, bit 7 set
// on the last byte; at most 8 bytes are read (the value read so far is taken
// when no last byte comes, or the data end first).
//
// Bounds: every read stays inside the current data record. Tag data, values
// or explicit lengths that run past it end the tag walk (255) or fail the
// read; a TAGX block that does not fit its record makes the control
// invalid.
//
// Failure: operations answer a failed Outcome, 255 or 0 (each says which)
// and change nothing else; nothing is reported.
//
// Ownership: the control points into the index's current data record.
// Selecting an entry makes its record the index's current record, so the
// control moves the current record of the index it was given (const only in
// that the index's content is not changed). Anything else that changes the
// index's current record (another control, a search, an entry-text call)
// invalidates the selected entry until set_entry is called again.
// Thread safety: none; a control and its index belong to one thread.
#pragma once

#include <cstdint>

#include "Foundation/Outcome.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/IndexQueryTypes.h"

class IndexAnagram;
class IndexGlob;

class IndexEntryControl {
 public:
  // Walk answer when no tag is left.
  static constexpr uint8_t kNoTag = 255;
  // Most bytes read for one value or one explicit length.
  static constexpr uint32_t kMaxCodeBytes = 8;

  // Remembers the index and parses its TAGX (init); valid when the index
  // has a header view and init succeeded.
  explicit IndexEntryControl(const Index& index);

  // Parses the TAGX block of the index's header record.
  Outcome init();
  // Valid and the index still has a header view.
  bool is_valid() const;

  // Selects an entry and restarts its tag walk (reinit_entry). Failure (no
  // entry selected) when the record cannot be made current, the entry does
  // not exist, or its key runs past the record.
  Outcome set_entry(const IndexState& state);
  // Restarts the tag walk of the selected entry.
  Outcome reinit_entry();

  // Advances to the next tag: its tag number, or 255 when no tag is left
  // (or the entry's data is malformed). length = bytes of the tag's data (0
  // when absent), per_element = V.
  uint8_t get_next_subgroup(uint32_t& length, uint32_t& per_element);
  // Restarts and walks to tag (present or not); success when the walk
  // reaches it, failure otherwise (both outputs 0).
  Outcome get_tagged_subgroup(uint8_t tag, uint32_t& length, uint32_t& per_element);
  // Reads the next n values of the current tag and advances. Failure when
  // there is no tag table, no current tag or no data left at the start.
  // Values past the data end read as 0.
  Outcome get_next_sub(uint32_t* values, uint32_t n);
  // The same, advancing only when asked.
  Outcome get_sub_internal(uint32_t* values, uint32_t n, bool advance);
  // Number of values ending in the first length bytes of the current tag's
  // data (cut to the data), divided by per_element; 0 without current data
  // or for per_element 0.
  uint32_t get_current_subgroup_nb_elem(uint32_t length, uint32_t per_element) const;

  // In a tag whose values ascend: finds the first value not below value,
  // moves by shift values (never before the tag's data nor past its end),
  // reads up to count values from there; returns how many were read (0 when
  // the tag or the value is not found).
  uint32_t find_n(uint32_t value, uint8_t tag, uint32_t* values, uint32_t count, int shift);
  // Reads the first value of link tag `tag` of the entry at state and moves
  // state to the entry with that absolute number; true when it moved.
  bool follow_link(IndexState& state, uint8_t tag);
  // Follows tag 25, then tag 22 from the result; when either moved, selects
  // the final entry; true when either moved.
  bool follow_to_base_orth(IndexState& state);

  // The index's pool string (Index::get_pool_string).
  Outcome get_pool_string(uint32_t ref, StrDescriptor& out, bool attach) const;
  uint32_t get_object_id() const;
  Index* get_index() const { return index_; }
  // The first byte of the current tag's data (null before the first tag).
  const uint8_t* get_current_data() const { return current_data_start_; }

  // ---- Query steps (IndexQuerySteps.cpp, IndexQueryLists.cpp) --------------
  // Each answers the entry number (cross-link number of main) of the next
  // entry that satisfies a leaf, for a step kind from a starting number:
  // MSQL_FIND the first at or after number, MSQL_NEXT after it, MSQL_PREV
  // before it; none is kEntryAfterLast going forward and kEntryBeforeFirst
  // going backward. The control must be on main. A yield flag that is set
  // lets a slow leaf stop early: it clears the flag and answers the entry it
  // examined (a lower bound, not a match).

  // Single steps are bounded before a jump: IN searches the lagging side
  // after 6 comparisons in a row (going forward); a plain anagram (not
  // negated, no jokers) jumps by a search to the next key that could be an
  // anagram after a number of single steps that grows with how much of the
  // failing entry matched.
  //
  // The work of the step functions of this control adds up in
  // step_counts() (the list functions count into the counts they are
  // given).
  const SQueryStepCounts& step_counts() const { return counts_; }
  void reset_step_counts() { counts_ = SQueryStepCounts{}; }

  // The common start: true when the answer is already in number; otherwise
  // out is the first entry to examine.
  bool rq_limit_case_in_primary(uint32_t& number, const Index* main, IndexState& out,
                                EMSQLOPType step);
  uint32_t rq_step_or_find_in(uint32_t number, Index* main, Index* other, EMSQLOPType step);
  uint32_t rq_step_or_find_not_in(uint32_t number, Index* main, Index* other, EMSQLOPType step);
  uint32_t rq_step_or_find_like(uint32_t number, Index* main, const IndexGlob& glob,
                                EMSQLOPType step, bool negated, bool& yield);
  uint32_t rq_step_or_find_equ(uint32_t number, Index* main, const IndexGlob& text,
                               EMSQLOPType step, bool negated);
  uint32_t rq_step_or_find_anagram(uint32_t number, Index* main, const IndexAnagram& letters,
                                   EMSQLOPType step, bool negated, bool& yield);
  uint32_t rq_step_or_find_isnull(uint32_t number, Index* main, uint32_t tag, EMSQLOPType step,
                                  bool negated, bool& yield);

  // Entry lists: ascending entry numbers coded as values in data[0..length).
  // position is the byte offset of the current value's code.
  static uint32_t rq_find(uint32_t target, uint32_t position, const uint8_t* data, uint32_t length,
                          uint32_t& value);
  static uint32_t rq_next(uint32_t position, const uint8_t* data, uint32_t length, uint32_t& value);
  static uint32_t rq_prev(uint32_t position, const uint8_t* data, uint32_t length, uint32_t& value);
  // The complement of a list within [0, limit): rq_find_not the smallest
  // number not below target that the list does not hold, rq_next_not the
  // smallest above current (0 from kEntryBeforeFirst), rq_prev_not the
  // largest below current (below limit from kEntryAfterLast); none when
  // there is no such number below limit. position keeps the byte offset of
  // a list code near the answer between calls (0 at first). A run of
  // listed numbers is crossed by bisection: when the bytes between two
  // codes are exactly the size of the codes of all the numbers between
  // their values, every one of them is listed. counts (may be null)
  // receives the codes decoded.
  static uint32_t rq_find_not(uint32_t target, uint32_t& position, uint32_t current,
                              const uint8_t* data, uint32_t length, uint32_t limit,
                              SQueryStepCounts* counts = nullptr);
  static uint32_t rq_next_not(uint32_t& position, uint32_t current, const uint8_t* data,
                              uint32_t length, uint32_t limit, SQueryStepCounts* counts = nullptr);
  static uint32_t rq_prev_not(uint32_t& position, uint32_t current, const uint8_t* data,
                              uint32_t length, uint32_t limit, SQueryStepCounts* counts = nullptr);
  // From the listed value at byte offset at, the first number beyond the
  // run of listed numbers that holds it, in the walk's direction: above it
  // (at then receives the offset of the run's last code), or below it
  // (backward: the run's first code; kEntryBeforeFirst when the run reaches
  // 0). The run is crossed by bisection, spans of at most 22 bytes code by
  // code.
  static uint32_t rq_find_not_binary(uint32_t& at, const uint8_t* data, uint32_t length,
                                     bool backward, SQueryStepCounts* counts);
  // The same code by code, over the codes up to the one at byte offset
  // bound (beyond at in the walk's direction).
  static uint32_t rq_find_not_linear(uint32_t& at, uint32_t bound, const uint8_t* data,
                                     uint32_t length, bool backward, SQueryStepCounts* counts);
  // The byte offset of the first code whose value is not below target (up
  // to 6 codes read from hint when the value there is not above target,
  // then a bisection); length when none. value receives it.
  static uint32_t rq_find_linear_lim(uint32_t target, uint32_t hint, const uint8_t* data,
                                     uint32_t length, uint32_t& value, SQueryStepCounts* counts);
  // Bytes of the codes of the numbers a .. b-1 (numbers from 0x10000000 on
  // count 0).
  static uint32_t successive_codes_size_n(uint32_t a, uint32_t b);

  // ---- Value coding (all bounded by the given length) ----------------------

  // Decodes one value from at most min(length, 8) bytes; returns the bytes
  // used (0 for length 0, value 0).
  static uint32_t decode_n(const uint8_t* data, uint32_t& value, uint32_t length);
  // Bytes of the first value: up to and including the first byte with bit 7
  // set, at most 8, at most length.
  static uint32_t codesize_n(const uint8_t* data, uint32_t length);
  // Bytes spanned by n values within length bytes; 0xFFFFFFFF when they do
  // not all end inside it.
  static uint32_t scan_for_bytes_n(const uint8_t* data, uint32_t n, uint32_t length);
  // Number of values ending in length bytes.
  static uint32_t scan_for_codes_n(const uint8_t* data, uint32_t length);
  // Moves position by n values (backwards for negative n) inside
  // [begin, begin + length); stops at the range's ends. Null when position
  // is outside the range (its end included).
  static const uint8_t* move_by_n_codes(const uint8_t* position, const uint8_t* begin,
                                        uint32_t length, int n);
  // First value not below value in data[0..length), scanning value by value:
  // its position, with the value in found; null when none.
  static const uint8_t* find_linear(uint32_t value, const uint8_t* data, uint32_t length,
                                    uint32_t& found);
  // The same, narrowing spans of more than 21 bytes by bisection first
  // (values must ascend).
  static const uint8_t* find_internal(uint32_t value, const uint8_t* data, uint32_t length,
                                      uint32_t& found);
  // Width of the mask's lowest run of set bits; 0 for mask 0; 1 when all set
  // bits are even or all are odd.
  static uint32_t nb_bits(uint8_t mask);
  // Masked value shifted down to the mask's lowest set bit.
  static uint32_t number(uint8_t value, uint8_t mask);
  // Masked value equals the mask.
  static bool is_max(uint8_t value, uint8_t mask) { return (value & mask) == mask; }

 private:
  static constexpr uint32_t kTagEntrySize = 4;

  // True when the tag entry at p is a separator.
  static bool is_separator(const uint8_t* p) { return p[3] != 0; }
  // Moves tag past separators, counting control bytes; false when the K-th
  // separator or the table end is reached.
  bool skip_separators(const uint8_t*& tag, int32_t& control_byte) const;
  // Ends the walk on malformed data: 255 from here until reinit_entry.
  uint8_t end_walk();
  // Walks to tag after reinit_entry; the walk's answer.
  uint8_t walk_to(uint8_t tag, uint32_t& length, uint32_t& per_element);

  bool valid_ = false;
  Index* index_ = nullptr;              // not owned
  const uint8_t* tag_table_ = nullptr;  // first TAGX entry; null when K is 0
  const uint8_t* tag_table_end_ = nullptr;
  uint32_t control_byte_count_ = 0;       // K
  const uint8_t* entry_body_ = nullptr;   // control bytes of the entry; null: none
  const uint8_t* entry_end_ = nullptr;    // end of the entry's data record
  const uint8_t* cursor_ = nullptr;       // read position in the current tag's data
  int32_t control_byte_number_ = -1;      // -1 before the first tag
  const uint8_t* current_tag_ = nullptr;  // TAGX entry of the current tag
  const uint8_t* next_explicit_length_ = nullptr;
  uint32_t current_data_length_ = 0;
  const uint8_t* current_data_start_ = nullptr;
  bool walk_ended_ = false;  // a 255 answer ended the walk early
  SQueryStepCounts counts_;
};
