/*
 * Builds the trailing bytes of one text record at a time: the multibyte entry, the page breaks and
 * the index positions, in that order and each only when its flag is set. The buffer restarts with
 * each build, but the cursors over breaks and positions and the stack of open entries carry over.
 * Records must therefore be built once each and in text order, after init has succeeded.
 */
#include "converter/generator/TrailingEntryWriter.h"

#include <cstring>

#include "Foundation/Memory.h"
#include "Foundation/QLVStream.h"
#include "converter/generator/IndexCollection.h"

namespace {

// Bits of an item's head. In an absolute head the entry number starts at bit 3; in a relative one
// bit 3 is the sign and the difference starts at bit 4.
constexpr uint8_t kItemOffset = 1;
constexpr uint8_t kItemAbsolute = 2;
constexpr uint8_t kItemCount = 4;
constexpr uint32_t kItemNegative = 8;
// Room an item needs at most: a break offset, a head, an index number and
// a count byte.
constexpr uint32_t kItemRoom = 16;
constexpr uint32_t kMaxSizeBytes = 4;

// UTF-8 continuation bytes have 10 as their top bits: 0xA9 passes, 0x41 and 0xC3 do not.
bool is_continuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

TrailingEntryWriter::TrailingEntryWriter(const uint8_t* text, uint32_t text_length, uint32_t flags,
                                         const CombStorage<uint32_t>& breaks,
                                         const CombStorage<uint8_t>& break_flags,
                                         const CombStorage<SIndexPosInfo>& positions)
    : text_(text),
      text_length_(text ? text_length : 0),
      flags_(flags),
      breaks_(breaks),
      break_flags_(break_flags),
      positions_(positions) {}

TrailingEntryWriter::~TrailingEntryWriter() {
  f_free(buffer_);
  f_free(open_);
  f_free(written_);
}

// A position is pushed on the open stack once and offered to write_item at most once per record,
// so one slot per position is enough for both arrays.
bool TrailingEntryWriter::init() {
  buffer_ = static_cast<uint8_t*>(f_alloc(kBufferSize));
  const uint32_t n = positions_.get_count();
  if (n > 0 && (flags_ & kFlagIndexPositions)) {
    open_ = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * n));
    written_ = static_cast<SKey*>(f_alloc(sizeof(SKey) * n));
    if (!open_ || !written_) return false;
  }
  return buffer_ != nullptr;
}

bool TrailingEntryWriter::put(uint8_t byte) {
  if (used_ >= kBufferSize) return false;
  buffer_[used_++] = byte;
  return true;
}

// Fails when the number does not fit in the rest of the buffer. last receives the offset of its
// final byte, where head bits such as kItemCount are set later, once it is known what follows the
// item.
bool TrailingEntryWriter::put_forward(uint32_t value, uint32_t* last) {
  const uint32_t n = f_stop_bit_encode(buffer_ + used_, value, kBufferSize - used_);
  if (n == 0) return false;
  used_ += n;
  if (last) *last = used_ - 1;
  return true;
}

// Ends an entry with its size, which counts the size bytes too, so longer forms are tried until
// the total fits. A payload of 126 gives 127 and the byte 0xFF; a payload of 127 needs two bytes,
// total 129, written 0x81 0x01. Only the first byte has the top bit, which marks where the size
// begins when read from the back. An empty entry is the single byte 0x81.
bool TrailingEntryWriter::put_size(uint32_t entry_start) {
  const uint32_t payload = used_ - entry_start;
  for (uint32_t n = 1; n <= kMaxSizeBytes; ++n) {
    const uint64_t total = uint64_t{payload} + n;
    if (total >= (uint64_t{1} << (7 * n))) continue;
    if (kBufferSize - used_ < n) return false;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t group = static_cast<uint8_t>((total >> (7 * (n - 1 - i))) & 0x7F);
      buffer_[used_++] = i == 0 ? static_cast<uint8_t>(group | 0x80) : group;
    }
    return true;
  }
  return false;
}

// After a false result the cursors may already have moved, so the same record cannot be built
// again.
bool TrailingEntryWriter::build(uint32_t start, uint32_t end) {
  used_ = 0;
  if (!buffer_) return false;
  if (flags_ & kFlagMultibyte) write_multibyte(start, end);
  if ((flags_ & kFlagPageBreaks) && !write_page_breaks(start, end)) return false;
  if ((flags_ & kFlagIndexPositions) && !write_positions(start, end)) return false;
  return true;
}

// Copies the rest of a character cut by the record's end, then adds a byte with two counts: the
// high half for continuation bytes at the record's start, which belong to the character before,
// the low half for the bytes copied. One leading and two copied bytes give 0x12.
void TrailingEntryWriter::write_multibyte(uint32_t start, uint32_t end) {
  uint32_t copied = 0;
  while (end < text_length_ && copied < text_length_ - end && copied < kMaxContinuation &&
         is_continuation(text_[end + copied])) {
    buffer_[used_++] = text_[end + copied];
    ++copied;
  }
  uint32_t leading = 0;
  while (start + leading < end && start + leading < text_length_ && leading < kMaxContinuation &&
         is_continuation(text_[start + leading]))
    ++leading;
  buffer_[used_++] = static_cast<uint8_t>(leading << 4 | copied);
}

// Writes distances between breaks in units of 8 bytes, rounded up when the break's flag is set and
// down otherwise. In a record from 4096, a break at 4106 without the flag has distance 10, becomes
// 8 and is written as 1. A flagged one at 4125 is then 21 from 4104, becomes 24 and is written as
// 3. The base moves by the rounded distance, so rounding errors do not add up.
bool TrailingEntryWriter::write_page_breaks(uint32_t start, uint32_t end) {
  const uint32_t entry_start = used_;
  const uint32_t count = breaks_.get_count();
  if (break_cursor_ < count) {
    uint32_t inside = 0;
    for (uint32_t i = break_cursor_; i < count && breaks_[i] < end; ++i) ++inside;
    if (uint64_t{inside} * 2 > kBufferSize - used_) return false;
    uint32_t base = start;
    while (break_cursor_ < count && breaks_[break_cursor_] < end) {
      const uint32_t p = breaks_[break_cursor_];
      // Breaks closer together than the rounding share the previous one's place.
      uint32_t d = p > base ? p - base : 0;
      d = break_flags_[break_cursor_] ? (d + 7) & ~7u : d & ~7u;
      if (!put_forward(d / 8)) return false;
      base += d;
      ++break_cursor_;
    }
  }
  return put_size(entry_start);
}

bool TrailingEntryWriter::spans(uint32_t position, uint32_t start, uint32_t end) const {
  const SIndexPosInfo& p = positions_[position];
  // Held in 64 bits so that start plus length cannot wrap.
  const uint64_t first = static_cast<uint32_t>(p.start);
  return first <= start && first + static_cast<uint32_t>(p.length) >= end;
}

// Drops entries that do not contain the new start, so the stack stays nested with the outermost
// first. With 0 to 100 and 0 to 40 open, an entry at 50 removes the second and keeps the first.
// Ended entries remain until a later push, which is why write_positions tests the ranges itself.
void TrailingEntryWriter::push_open(uint32_t position) {
  const uint64_t start = static_cast<uint32_t>(positions_[position].start);
  while (open_count_ > 0) {
    const SIndexPosInfo& top = positions_[open_[open_count_ - 1]];
    const uint64_t top_start = static_cast<uint32_t>(top.start);
    if (start < top_start || start >= top_start + static_cast<uint32_t>(top.length))
      --open_count_;
    else
      break;
  }
  open_[open_count_++] = position;
}

// Writes the entry number in full for the record's first item or a new index, otherwise the
// difference from the last entry. After entry 10, entry 12 gives 2 << 4 = 32 and entry 7 gives 3
// << 4 | 8 = 56.
bool TrailingEntryWriter::new_item(const SIndexPosInfo& x) {
  const uint32_t index = static_cast<uint32_t>(x.owner);
  const uint32_t entry = static_cast<uint32_t>(x.entry);
  if (!has_last_ || index != last_index_) {
    if (!put_forward(entry << 3 | kItemAbsolute, &flag_offset_) || !put_forward(index))
      return false;
  } else {
    const uint32_t value = entry < last_entry_ ? (last_entry_ - entry) << 4 | kItemNegative
                                               : (entry - last_entry_) << 4;
    if (!put_forward(value, &flag_offset_)) return false;
  }
  has_count_ = false;
  ++items_since_break_;
  return true;
}

TrailingEntryWriter::EWritten TrailingEntryWriter::write_item(uint32_t position, uint32_t start,
                                                              bool group_break, bool runs_allowed) {
  const SIndexPosInfo& x = positions_[position];
  const SKey key{static_cast<uint32_t>(x.owner), static_cast<uint32_t>(x.entry)};
  for (uint32_t i = 0; i < written_count_; ++i)
    if (written_[i].index == key.index && written_[i].entry == key.entry) return kSkipped;
  written_[written_count_++] = key;
  // Checked before either branch because the run branch adds its count byte without a check of its
  // own.
  if (kBufferSize - used_ < kItemRoom) return kFailed;

  const bool consecutive = runs_allowed && has_last_ && key.index == last_index_ &&
                           key.entry == last_entry_ + 1 &&
                           !(has_count_ && buffer_[count_offset_] >= kMaxRun);
  bool extend = false;
  bool with_break = false;
  if (consecutive) {
    extend = items_since_break_ < kRunBreak || !group_break;
    with_break = !extend;
  } else {
    with_break = items_since_break_ > 4 && group_break;
  }
  if (extend) {
    // The count byte starts at 1 for the head's own entry and is raised at once, so entries 5, 6
    // and 7 become one head for 5 with count 3.
    if ((buffer_[flag_offset_] & kItemCount) == 0) {
      buffer_[flag_offset_] |= kItemCount;
      count_offset_ = used_;
      has_count_ = true;
      buffer_[used_++] = 1;
    }
    ++buffer_[count_offset_];
    ++items_since_break_;
  } else {
    if (with_break) {
      // The break belongs to the item before it: the flag goes into that item's head and the
      // offset follows it, ahead of the new head. An item at 4150 in a record from 4096 writes 54.
      // Clearing the written keys lets an entry appear again after the break.
      buffer_[flag_offset_] |= kItemOffset;
      if (!put_forward(static_cast<uint32_t>(x.start) - start)) return kFailed;
      items_since_break_ = 0;
      written_count_ = 0;
    }
    if (!new_item(x)) return kFailed;
  }
  has_last_ = true;
  last_index_ = key.index;
  last_entry_ = key.entry;
  return kWritten;
}

bool TrailingEntryWriter::write_positions(uint32_t start, uint32_t end) {
  const uint32_t entry_start = used_;
  const uint32_t count = positions_.get_count();
  items_since_break_ = 0;
  written_count_ = 0;
  has_last_ = false;
  has_count_ = false;

  // An entry that begins exactly at the record's start is opened first, so that the two loops over
  // open entries can see it. Further entries with the same start are left to the last loop.
  if (position_cursor_ < count &&
      static_cast<uint32_t>(positions_[position_cursor_].start) == start)
    push_open(position_cursor_++);

  // Entries that span the whole record, closed by the offset 0.
  bool any = false;
  for (uint32_t i = 0; i < open_count_; ++i) {
    if (!spans(open_[i], start, end)) continue;
    const EWritten w = write_item(open_[i], start, false, true);
    if (w == kFailed) return false;
    any = any || w == kWritten;
  }
  bool runs_blocked = false;
  if (any) {
    buffer_[flag_offset_] |= kItemOffset;
    if (!put_forward(0)) return false;
    // The next item must begin with its own head, since a count byte added now would land behind
    // the offset 0.
    runs_blocked = true;
  }

  // Entries that began before the record and end inside it.
  for (uint32_t i = 0; i < open_count_; ++i) {
    const SIndexPosInfo& p = positions_[open_[i]];
    const uint64_t first = static_cast<uint32_t>(p.start);
    const uint64_t last = first + static_cast<uint32_t>(p.length);
    if (!(first <= start && start < last && last < end)) continue;
    const EWritten w = write_item(open_[i], start, false, !runs_blocked);
    if (w == kFailed) return false;
    if (w == kWritten) runs_blocked = false;
  }

  // Entries that begin inside the record.
  while (position_cursor_ < count &&
         static_cast<uint32_t>(positions_[position_cursor_].start) < end) {
    const uint32_t current = position_cursor_++;
    push_open(current);
    const SIndexPosInfo& p = positions_[current];
    if (uint64_t{static_cast<uint32_t>(p.start)} + static_cast<uint32_t>(p.length) <= start)
      continue;
    // An offset may be placed before this item only if all entries below it on the stack span the
    // whole record; with nothing below it, it may.
    bool group_break = true;
    for (uint32_t i = 0; i + 1 < open_count_ && group_break; ++i)
      group_break = spans(open_[i], start, end);
    const EWritten w = write_item(current, start, group_break, !runs_blocked);
    if (w == kFailed) return false;
    if (w == kWritten) runs_blocked = false;
  }
  return put_size(entry_start);
}
