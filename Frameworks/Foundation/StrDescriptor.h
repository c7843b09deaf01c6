// The framework's raw-byte string.
//
// A StrDescriptor is a view (offset, length) of a run of bytes inside a
// shared, reference-counted DescriptorBlock. Copies and slices share the
// block and cost nothing; an operation that modifies the bytes first makes
// the block sole-owned (copy on write): it copies the view into a new block
// when the block is shared or when its bytes belong to the caller (attach).
// The bytes are not terminated and carry no encoding; the operations that
// treat them as text say so and take them as UTF-8.
//
// Ownership: a descriptor holds one reference to its block; the last
// reference frees the block, and its bytes when the block allocated them.
// Blocks and their bytes are allocated through f_alloc; a block is sized
// exactly as asked, with no growth reserve, so builders of long texts
// reserve room first (insure_allocatable) or use DescriptorBufferizer.
//
// Failure: the only failure is running out of memory. Allocating operations
// return false and leave the descriptor as it was (make_alone_or_empty
// empties it instead); constructors that cannot get memory leave an empty
// descriptor. Reading operations never fail and never look at a byte
// outside the view: positions and lengths beyond the view are cut to it.
//
// Thread safety: a descriptor is used by one thread at a time. Descriptors
// that share a block may live in different threads: the block's reference
// count is atomic, and a block is written in place only by its sole owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "Foundation/Memory.h"

class String;

// One run of storage shared by descriptors.
struct DescriptorBlock {
  // Number of descriptors that point at the block.
  std::atomic<int32_t> references{1};
  // 1: the block allocated `data` and frees it; 0: the bytes belong to the
  // caller of StrDescriptor::attach.
  uint8_t owns = 0;
  unsigned char* data = nullptr;
  // Bytes allocated at data; meaningful only when owns is 1.
  uint32_t capacity = 0;
};

class StrDescriptor {
 public:
  // Stands for "up to the length" where an operation takes an end position.
  static constexpr uint32_t kToEnd = 0xFFFFFFFFu;

  // ---- Construction, assignment, release ------------------------------------

  StrDescriptor() = default;
  // Shares the other's block.
  StrDescriptor(const StrDescriptor& other);
  StrDescriptor& operator=(const StrDescriptor& other);
  // Takes over the other's block; the other is left empty.
  StrDescriptor(StrDescriptor&& other) noexcept;
  StrDescriptor& operator=(StrDescriptor&& other) noexcept;
  // Copies a zero-terminated byte text (without the terminator); null or ""
  // gives an empty descriptor.
  explicit StrDescriptor(const unsigned char* text);
  // Copies n bytes; n = 0 gives an empty descriptor.
  StrDescriptor(const unsigned char* bytes, uint32_t n);
  StrDescriptor(const char* bytes, uint32_t n);
  // Stores the UTF-8 form of n UTF-16 units (machine byte order).
  StrDescriptor(const unsigned short* units, uint32_t n);
  // Stores the bytes of a UTF-8 text, through the String conversion.
  explicit StrDescriptor(const std::string& text);
  ~StrDescriptor() { release(); }

  // Releases the block; the descriptor is empty without storage.
  void empty() { release(); }
  // Length 0; keeps the block (and its sharing) for the next appends.
  void reuse() { length_ = 0; }

  // Bytes before the first zero byte (units before the first zero unit);
  // 0 for null.
  static uint32_t get_length(const unsigned char* text);
  static uint32_t get_length(const unsigned short* units);

  // ---- Access ----------------------------------------------------------------

  uint32_t get_length() const { return length_; }
  uint32_t get_offset() const { return offset_; }
  bool is_empty() const { return length_ == 0; }
  // First byte of the view; null when there is no block.
  const unsigned char* get_data() const { return block_ ? block_->data + offset_ : nullptr; }
  // The shared block, or null (for identity tests; never freed by callers).
  const DescriptorBlock* get_block() const { return block_; }
  // Descriptors sharing the block (0 without block).
  int32_t get_reference_count() const;
  // Bytes allocated for the block (0 without block or for attached bytes).
  uint32_t get_capacity() const;
  // True when the descriptor may write its bytes in place: it is the only
  // holder of a block that owns its bytes.
  bool is_sole_owner() const;

  // ---- Storage control -------------------------------------------------------

  // Makes the block sole-owned with room for at least max(n, length) bytes
  // from the offset. An empty descriptor asked for 0 bytes stays without
  // block. False (unchanged) when memory runs out.
  [[nodiscard]] bool insure_allocatable(uint32_t n);
  [[nodiscard]] bool allocate(uint32_t n) { return insure_allocatable(n); }
  // insure_allocatable(0); on failure the descriptor is emptied and the
  // result is false.
  [[nodiscard]] bool make_alone_or_empty();
  // Views caller memory without copying (offset 0, length n). The caller
  // keeps the bytes alive and unchanged while any descriptor views them;
  // the first modification copies them. False when the block record cannot
  // be allocated (the descriptor is then empty).
  bool attach(const unsigned char* bytes, uint32_t n);
  // Makes room for pos + n bytes, raises the length to pos + n when shorter
  // and sets out to byte pos. Bytes between the old length and pos + n are
  // not initialised: the caller writes them. n = 0 gives a null out and
  // true. False (out null) when memory runs out or pos + n overflows.
  bool get_range(unsigned char*& out, uint32_t pos, uint32_t n);
  // get_range for a caller that reserved the room before; when the room is
  // not there after all it is made as get_range does.
  bool get_range_fast(unsigned char*& out, uint32_t pos, uint32_t n);

  // ---- Slices (share the other's block, copy nothing) ------------------------
  // Ranges are cut to the other descriptor's view. A descriptor may take a
  // slice of itself. A slice of length 0 releases the block.

  // Bytes pos to pos + n of other.
  void mid_of(const StrDescriptor& other, uint32_t pos, uint32_t n);
  // From pos to other's end.
  void mid_of(const StrDescriptor& other, uint32_t pos);
  // The last n bytes of other.
  void right_of(const StrDescriptor& other, uint32_t n);
  // From min(a, b) to max(a, b).
  void slice_of(const StrDescriptor& other, uint32_t a, uint32_t b);
  // Narrows the view past blanks (tab, line feed, carriage return, space).
  void trim(bool left, bool right);

  // ---- Reading ----------------------------------------------------------------

  // Unsigned bytewise comparison of this (left) with the range (right):
  // 1 or -1 at the first differing byte; on an equal common part -1 when
  // this is shorter, 1 when longer (0 instead when prefix is set), 0 when
  // the lengths are equal.
  int compare(const unsigned char* bytes, uint32_t n, bool prefix) const;
  int compare(const StrDescriptor& other, bool prefix) const;
  bool operator==(const StrDescriptor& other) const { return compare(other, false) == 0; }

  // First position in [from, to) holding c (to kToEnd: the length).
  bool locate(unsigned char c, uint32_t& pos, uint32_t from, uint32_t to) const;
  // That position, or the end of the range when absent.
  uint32_t locate_or_end(unsigned char c, uint32_t from, uint32_t to) const;
  uint32_t count_character(unsigned char c, uint32_t from, uint32_t to) const;
  // First position at or after from where the needle stands in full; the
  // length when there is none; 0 when either descriptor has no storage.
  uint32_t find_substring(const StrDescriptor& needle, uint32_t from) const;

  // Reads the whole content as a number in base (digits 0-9, then a-z or
  // A-Z for 10-35). False for base 0, an empty text (value 0), a byte that
  // is not a digit below the base, or a value beyond 32 bits.
  bool to_integer(uint32_t base, uint32_t& value) const;
  // Signed form: an optional leading "-" or "+" followed by optional blanks,
  // then the digits; the magnitude must stay below 2^31.
  bool to_integer(uint32_t base, int& value) const;

  // Decodes the UTF-8 character at byte pos into code; returns its byte
  // count (0 when pos is not inside the view).
  uint32_t read_wwchar(uint32_t pos, uint32_t& code) const;
  // Code point of the first / last UTF-8 character; 0 when empty.
  uint32_t get_first_ebchar_as_wwchar() const;
  uint32_t get_last_ebchar_as_wwchar() const;

  // Copies the bytes into out[0..size), followed by a zero byte when
  // terminate is set. When they do not fit, copies what fits (the zero byte
  // last when terminating) and returns false.
  bool store_to(unsigned char* out, uint32_t size, bool terminate) const;
  // The same in 16-bit units, each byte widened to one unit.
  bool store_to(unsigned short* out, uint32_t size, bool terminate) const;
  // Copies the bytes into the String as UTF-8 text; the String's ok state.
  bool store_to(String& out) const;
  // A new block with the bytes, plus a zero byte when terminate is set;
  // null when memory runs out.
  FBuffer<char> copy_to_new_tchar(bool terminate) const;
  // The content as a standard string (UTF-8).
  std::string cpp_str() const;

  // MD5 digest of the bytes into out as 32 upper-case hexadecimal digits.
  // out is emptied first; false when memory runs out.
  bool md5hash(StrDescriptor& out) const;
  // Fills this template into out: "%1".."%9" stand for params[0..8], "%0"
  // for params[9] (dropped when the index is not below count), "%%" for "%";
  // any other "%" is kept. False (out unchanged) when memory runs out.
  bool parameterize(const StrDescriptor* params, uint32_t count, StrDescriptor& out) const;

  // ---- Modifying (copy on write; an empty operand touches nothing) -----------

  bool concat(const unsigned char* bytes, uint32_t n);
  bool concat(const StrDescriptor& other);
  // Bytes pos to pos + n of other (cut to other's view).
  bool concat(const StrDescriptor& other, uint32_t pos, uint32_t n);
  // n copies of c.
  bool concat(unsigned char c, uint32_t n);
  // The UTF-8 form of a code point.
  bool concat_wwchar(uint32_t code);
  // Inserts n bytes before byte pos (a pos past the end appends).
  bool insert(const unsigned char* bytes, uint32_t n, uint32_t pos);
  // Removes n bytes from pos (cut to the view).
  bool remove(uint32_t pos, uint32_t n);
  // Removes every byte equal to c.
  bool remove_chars(unsigned char c);
  // Replaces the first n occurrences of from by to.
  bool replace_chars(unsigned char from, unsigned char to, uint32_t n);
  // Appends value in base 2..36 (digits 0-9 then A-Z), no leading zeros.
  // False for another base.
  bool cat_num(uint32_t value, uint32_t base);
  // Appends value in decimal, with "-" when negative.
  bool cat_signed_num(int value);
  // Appends a value below 256 as two upper-case hexadecimal digits; false
  // for a larger value.
  bool md5_cat_num(uint32_t value);
  // Lower-cases the UTF-8 text (code points below 0x10000). Bytes that do
  // not form a character are kept as they stand.
  bool lower_case();
  // Percent-encodes (encode) or decodes the UTF-8 text; strict selects the
  // stricter set of kept characters, or decoding of every escape. Decoding:
  // "+" becomes a space; "%" and the two bytes after it are read as a
  // signed hexadecimal number (to_integer), and when they do not read as a
  // number of 0 or more the decoding fails (false, content unchanged); a
  // "%" with fewer than two bytes after it is dropped.
  bool url_code(bool encode, bool strict);
  // Replaces the content by the text converted to UTF-8. An empty String
  // empties the descriptor (true). False (unchanged) when the conversion
  // fails; otherwise true when the descriptor ends non-empty.
  bool copy(const String& text);

 private:
  friend class DescriptorBufferizer;

  // Drops the reference to the block: length 0, no block.
  void release();
  // Points at a new owned block of exactly n bytes holding the view's first
  // min(n, length) bytes; the old block is released. False when memory runs
  // out (nothing changes).
  [[nodiscard]] bool reallocate_alone(uint32_t n);
  // True when [p, p + n) lies inside the block's storage.
  bool aliases(const unsigned char* p, uint32_t n) const;
  // Appends n bytes, growing the block by at least half its size when it
  // runs out of room; for builders that append many small pieces.
  bool append_growing(const unsigned char* bytes, uint32_t n);
  unsigned char* writable() { return block_->data + offset_; }

  // Bytes [offset_, offset_ + length_) of block_->data are the view.
  uint32_t offset_ = 0;
  uint32_t length_ = 0;
  DescriptorBlock* block_ = nullptr;
};
