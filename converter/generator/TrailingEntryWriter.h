// Builds the trailing entries that follow the text of every text record:
// the multibyte entry of UTF-8 books, the page-break entry and the index-
// position entry, each only when its trailing flag is set. The readers of
// Frameworks/TavoFormat/TrailingEntries.h decode what this writes.
//
// A record's entries, in record order (a reader strips them from the end):
//
//   part            present when   layout
//   multibyte       flag bit 0     the n bytes (0 to 3) that complete the
//                                  record's last character, taken from the
//                                  text behind the record, then one count
//                                  byte: k << 4 | n, k the continuation
//                                  bytes (0 to 3) at the record's start
//   page breaks     flag bit 2     forward numbers d / 8, then the size
//   index positions flag bit 1     items (below), then the size
//
// Forward number: 7 bits a byte, most significant group first, high bit on
// the last byte. Size: the whole entry's length, itself included, in the
// fewest of 1 to 4 bytes, most significant group first, high bit on the
// first byte (0x81 for an entry that is only its size).
//
// Page breaks: from base b = the record's start, each break p inside the
// record gives d = p - b rounded down to a multiple of 8 (up when its
// flag is set; 0 when p lies below b), written as d / 8; then b += d.
//
// Index-position item: a head v (forward number) whose last byte is the
// item's flag byte; bit 1 set: v >> 3 is the entry number and the index
// record number follows as a forward number; bit 1 clear: v >> 4 is the
// distance from the previous item's entry, negative when bit 3 is set.
// Bit 2: a count byte follows (a run of that many consecutive entries).
// Bit 0: an offset follows (forward number), the start, from the record's
// start, of the group of items that comes next; 0 closes the group of the
// entries that span the whole record.
//
// State: the break and position cursors, and the stack of open positions,
// run across the records, which must be built in text order.
// Failure: build answers false when the entries do not fit the buffer of
// kBufferSize bytes; the caller raises error 23020.
// Thread safety: one thread per writer.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"

struct SIndexPosInfo;

class TrailingEntryWriter {
 public:
  static constexpr uint32_t kBufferSize = 32768;
  static constexpr uint32_t kFlagMultibyte = 1;
  static constexpr uint32_t kFlagIndexPositions = 2;
  static constexpr uint32_t kFlagPageBreaks = 4;
  // A character continues for at most three bytes.
  static constexpr uint32_t kMaxContinuation = 3;
  // Items written before a group break is allowed, and the longest run.
  static constexpr uint32_t kRunBreak = 10;
  static constexpr uint32_t kMaxRun = 255;

  // The sources stay owned by the caller and unchanged while the writer is
  // used: the text, the page breaks and their round-up flags sorted by
  // position, and the index positions sorted by start (owner != -1).
  TrailingEntryWriter(const uint8_t* text, uint32_t text_length, uint32_t flags,
                      const CombStorage<uint32_t>& breaks, const CombStorage<uint8_t>& break_flags,
                      const CombStorage<SIndexPosInfo>& positions);
  ~TrailingEntryWriter();
  TrailingEntryWriter(const TrailingEntryWriter&) = delete;
  TrailingEntryWriter& operator=(const TrailingEntryWriter&) = delete;

  // Allocates the buffer and the work lists; false when out of memory.
  [[nodiscard]] bool init();
  // Builds the entries of the record [start, end); false when they
  // overflow the buffer (the writer is then spent).
  [[nodiscard]] bool build(uint32_t start, uint32_t end);
  const uint8_t* bytes() const { return buffer_; }
  uint32_t size() const { return used_; }

 private:
  struct SKey {
    uint32_t index;
    uint32_t entry;
  };
  enum EWritten { kSkipped, kWritten, kFailed };

  [[nodiscard]] bool put(uint8_t byte);
  // Appends a forward number; the offset of its last byte in last.
  [[nodiscard]] bool put_forward(uint32_t value, uint32_t* last = nullptr);
  [[nodiscard]] bool put_size(uint32_t entry_start);
  void write_multibyte(uint32_t start, uint32_t end);
  [[nodiscard]] bool write_page_breaks(uint32_t start, uint32_t end);
  [[nodiscard]] bool write_positions(uint32_t start, uint32_t end);
  void push_open(uint32_t position);
  bool spans(uint32_t position, uint32_t start, uint32_t end) const;
  EWritten write_item(uint32_t position, uint32_t start, bool group_break, bool runs_allowed);
  [[nodiscard]] bool new_item(const SIndexPosInfo& x);

  const uint8_t* text_;
  uint32_t text_length_;
  uint32_t flags_;
  const CombStorage<uint32_t>& breaks_;
  const CombStorage<uint8_t>& break_flags_;
  const CombStorage<SIndexPosInfo>& positions_;

  uint8_t* buffer_ = nullptr;  // f_alloc'd, kBufferSize bytes
  uint32_t used_ = 0;
  uint32_t break_cursor_ = 0;
  uint32_t position_cursor_ = 0;
  uint32_t* open_ = nullptr;  // f_alloc'd stack of position numbers
  uint32_t open_count_ = 0;
  SKey* written_ = nullptr;  // f_alloc'd written-set of the current group
  uint32_t written_count_ = 0;

  // Per record.
  uint32_t items_since_break_ = 0;
  uint32_t flag_offset_ = 0;
  uint32_t count_offset_ = 0;
  bool has_count_ = false;
  bool has_last_ = false;
  uint32_t last_index_ = 0;
  uint32_t last_entry_ = 0;
};
