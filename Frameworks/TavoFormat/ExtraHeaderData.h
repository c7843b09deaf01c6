// The EXTH block: a counted list of typed metadata items that follows the
// main header in record 0 of a book, and that opens the header record of a
// resource container.
//
// Block layout (all numbers big-endian u32):
//
//   offset  size  meaning
//   0       4     "EXTH"
//   4       4     total length: this 12-byte head, the items and the padding
//   8       4     item count
//   12      ...   items, one after the other, no alignment between them
//   ...     0-3   zero bytes up to a multiple of 4
//
// Item layout:
//
//   offset  size  meaning
//   0       4     type (EExtraHeaderDataType number)
//   4       4     item length: 8 + data length
//   8       n     data: text, raw bytes or a 4-byte big-endian number
//
// Place of the block in record 0 (offsets from record 0's start):
//
//   offset  size  meaning
//   16      4     "TAVO" (main header magic)
//   20      u32   main header length L; the block starts at 16 + L
//   28      u32   text encoding of the book
//   36      u32   format version (4 or more for a block)
//   84/88   u32   full title offset and length  } data that follows the
//   184/188 u32   second range offset and length } block (0xFFFFFFFF or
//                                                  length 0: none)
//   128     u32   flags; bit 0x40: the block is present
//   192/196       rewritten by open_hole (see there)
//
// A record 0 that carries a block is at least 224 bytes long. In a resource
// container's header record the block starts at 48 when the record begins
// with "CONT", else at 0.
//
// Readers (static) never allocate; their results point into the caller's
// buffer and are bounded by the bytes that buffer holds: a block whose
// total length passes the record's end is read only up to that end, and an
// item shorter than its own 8-byte head ends a walk. check_datablock tells
// what is wrong with a block.
//
// Builders (ExtraHeaderData, ExtraHeaderDataHelper) collect items, build a
// block (owned by the builder until the next build, reset or destruction)
// and merge it into record 0 of a book file.
//
// Thread safety: none; a builder is used by one thread at a time, and file
// operations assume no other writer of the same file.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

// Item types the system treats specially.
enum EExtraHeaderDataType : uint32_t {
  EXTH_AUTHOR = 100,
  EXTH_PUBLISHER = 101,
  EXTH_TEXT_103 = 103,
  EXTH_TEXT_105 = 105,
  EXTH_PUBLISHING_DATE = 106,
  EXTH_CTID = 113,
  EXTH_SAMPLE = 115,
  EXTH_START_READING = 116,
  EXTH_FIRST_V8_RECORD = 121,
  EXTH_COUNT_125 = 125,
  EXTH_SHORT_TITLE = 200,
  EXTH_COVER = 201,
  EXTH_SECOND_COVER = 202,
  EXTH_FLAG_203 = 203,
  EXTH_CREATOR_PROGRAM = 204,
  EXTH_CREATOR_MAJOR = 205,
  EXTH_CREATOR_MINOR = 206,
  EXTH_NUMBER_207 = 207,
  EXTH_FONT_SIGNATURE = 300,
  EXTH_NUMBER_420 = 420,
  EXTH_TEXT_501 = 501,
  EXTH_TITLE = 503,
  EXTH_FONT_OVERRIDE = 528,
  EXTH_BUILD_LABEL = 535,
  EXTH_CONTAINERS_INFO = 536,
  EXTH_CONTAINER_ID = 538,
  EXTH_CONTAINER_CHECK = 542,
};

class ExtraHeaderData {
 public:
  // What check_datablock finds.
  enum EBlockCheck : int32_t {
    BLOCK_OK = 0,
    BLOCK_NONE = 1,            // no block (record 0 checks, flag, magic)
    BLOCK_PAST_RECORD = 2,     // total length passes the record's end
    BLOCK_BAD_LENGTH = 3,      // total length below the 12-byte head
    BLOCK_SHORT_ITEM = 4,      // an item length below 8
    BLOCK_ITEM_PAST_END = 5,   // an item passes the block's end
    BLOCK_COUNT_TOO_HIGH = 6,  // fewer items than the count says
  };

  static constexpr uint32_t kHeadSize = 12;
  static constexpr uint32_t kItemHeadSize = 8;
  static constexpr uint32_t kMinRecord0Size = 224;

  ExtraHeaderData() = default;
  virtual ~ExtraHeaderData();
  ExtraHeaderData(const ExtraHeaderData&) = delete;
  ExtraHeaderData& operator=(const ExtraHeaderData&) = delete;

  // ---- Static readers --------------------------------------------------
  // The block of record 0 with its total length (clamped to the bytes the
  // record holds from the block on) and item count; null when record 0
  // fails the checks (null, shorter than 224 bytes, no "TAVO" at 16,
  // version below 4, flag 0x40 clear), the record is shorter than the
  // block's offset + 12, or the block does not begin with "EXTH".
  static const uint8_t* get_datablock(const uint8_t* record, uint32_t length,
                                      uint32_t& total_length, uint32_t& count);
  // Steps from the block head or the previous item to the next item; type
  // and item_length (8 + data) of the new item. remaining: on the first
  // call the block's total length as get_datablock gives it (never more
  // than the bytes from position on), kept up to date. Null at the end, or
  // when the step would leave the block or the previous item is shorter
  // than its head.
  static const uint8_t* get_next_dataitem(const uint8_t* position, uint32_t& remaining,
                                          uint32_t& type, uint32_t& item_length);
  // Data of the first item of type in record 0 and its length; null and 0
  // when none (or when that item is shorter than its head).
  static const uint8_t* get_dataitem(uint32_t type, const uint8_t* record, uint32_t length,
                                     uint32_t& data_length);
  // Walks the whole block of record 0 and says what is wrong with it.
  static EBlockCheck check_datablock(const uint8_t* record, uint32_t length);
  // Same for a block that starts at block (bytes available from there).
  static EBlockCheck check_block_at(const uint8_t* block, uint32_t available);
  // True when creator and type are both 0 or "TAVO" and "BOOK" and record 0
  // passes the record-0 checks (224 bytes, magic, version 4 or more); the
  // text encoding (u32 at 28) goes to encoding when not null.
  static bool is_version_ok(const uint8_t* record, uint32_t length, uint32_t creator, uint32_t type,
                            int32_t* encoding);
  // The same on a book file, read-only.
  static bool is_version_ok(const char* path, int32_t* encoding);
  // Where the block starts (block_start) and its room before the data that
  // follows it (the full title and the second range). record must hold at
  // least 224 bytes.
  static void get_header_ranges(const uint8_t* record, uint32_t length, uint32_t& data_start,
                                uint32_t& data_length, uint32_t& block_start, uint32_t& room);
  // Widens [start, start + length) to also cover [offset, offset + n); an
  // empty range becomes the other.
  static void enlarge_range_to_contain(uint32_t& start, uint32_t& length, uint32_t offset,
                                       uint32_t n);
  // Opens a zero-filled gap of gap bytes at position of a record-0 buffer
  // (the last gap bytes fall away) and moves the offsets at 84 and 184 that
  // point at or after it. record must hold at least 224 bytes; nothing
  // happens when position + gap passes length.
  static void open_hole(uint8_t* record, uint32_t length, uint32_t position, uint32_t gap);

  // ---- Builder ---------------------------------------------------------
  // Frees the built block and removes all items.
  void reset();
  // Adds an item holding text's bytes as they are. With append false, an
  // existing item of the type is replaced and later ones removed. False
  // when out of memory (the item arrays stay the same length).
  [[nodiscard]] bool add_string(uint32_t type, const String& text, bool append);
  [[nodiscard]] bool add_binary(uint32_t type, const uint8_t* bytes, uint32_t length, bool append);
  [[nodiscard]] bool add_ulint(uint32_t type, uint32_t value, bool append);
  uint32_t get_count() const { return count_; }
  // Length, type and bytes of item index; 0 and null for an index out of
  // range.
  uint32_t get_length(uint32_t index) const;
  uint32_t get_data_type(uint32_t index) const;
  const uint8_t* get_pointer(uint32_t index) const;
  // Serialises the items into a block owned by the builder; null and size
  // 0 without items or when out of memory.
  const uint8_t* build(uint32_t& size);

  // Adds every item of the block of record record_number of a book file
  // (appended, in block order); the block's count, 0 without a block. The
  // reader names no record: it reads record 0.
  uint32_t load_from_book(const char* path, uint16_t record_number = 0);
  // Writes the items as the block of record record_number of a book file:
  // 0 done, -1 failure, or the needed block length when the record is too
  // small (nothing written).
  [[nodiscard]] int32_t merge(const char* path, uint16_t record_number = 0);
  // Grows record 0 of a book file so that a block of block_size fits: 0
  // grown, 22 nothing to do, 1 the file cannot be opened, 11 record 0 not
  // usable, 13 the record cannot be grown (file unchanged).
  [[nodiscard]] static int32_t allocate_space(const char* path, uint32_t block_size);

  // The same three on a record 0 held in memory (creator and type: the
  // book file's). load_from_record: the block's count, 0 without a block.
  // merge_record: 0 done, -1 failure, or the needed block length (record
  // unchanged). allocate_record_space: the record grown (f_alloc'd, size
  // set; the caller frees the old one) or nullptr, with result as
  // allocate_space gives it (22 nothing to do, 11, 13).
  uint32_t load_from_record(const uint8_t* record, uint32_t size);
  [[nodiscard]] int32_t merge_record(uint8_t* record, uint32_t size, uint32_t creator,
                                     uint32_t type);
  static uint8_t* allocate_record_space(const uint8_t* record, uint32_t& size, uint32_t creator,
                                        uint32_t type, uint32_t block_size, int32_t& result);

 protected:
  // Adds the items of a block with append true (a failed step ends it);
  // the block's count.
  uint32_t add_block_items(const uint8_t* block, uint32_t total_length, uint32_t count);
  uint32_t load_record_block(const char* path, uint16_t record_number, bool container);
  [[nodiscard]] int32_t merge_into(const char* path, uint16_t record_number);

 private:
  static constexpr uint32_t kNoItem = 0xFFFFFFFFu;

  [[nodiscard]] bool add_bytes(uint32_t type, const void* bytes, uint32_t length,
                               String::EStringType string_type, int32_t encoding, bool append);
  // Moves the last item into slot index; one item less.
  void remove_item(uint32_t index);

  CombStorage<String> data_;
  CombStorage<uint32_t> types_;
  uint32_t count_ = 0;
  uint8_t* block_ = nullptr;  // f_alloc'd
  uint32_t block_size_ = 0;
};

// The builder, with a reader for a block at a given offset of any record.
class ExtraHeaderDataHelper : public ExtraHeaderData {
 public:
  // 0 when the record holds at least offset + 12 bytes and "EXTH" stands
  // at offset, with the block's total length (clamped to the record) and
  // count; 200 otherwise.
  static uint32_t getXhdInfo(const uint8_t* record, uint32_t length, uint32_t offset,
                             uint32_t& total_length, uint32_t& count);
};

// Reads the block of a resource container's header record.
class HDExtraHeaderData : public ExtraHeaderDataHelper {
 public:
  static constexpr uint32_t kContainerBlockOffset = 48;

  // The block (at 48 after "CONT", else at 0) or null.
  static const uint8_t* get_datablock(const uint8_t* record, uint32_t length,
                                      uint32_t& total_length, uint32_t& count);
  static const uint8_t* get_dataitem(uint32_t type, const uint8_t* record, uint32_t length,
                                     uint32_t& data_length);
  // Adds each item of the block of record record_number of a file; the
  // block's count, 0 when there is none or the file cannot be read.
  uint32_t load_from_book(const char* path, uint16_t record_number);
};
