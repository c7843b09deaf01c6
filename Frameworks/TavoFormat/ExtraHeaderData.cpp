// Static readers of the EXTH block (layout in ExtraHeaderData.h). Each is
// bounded by the bytes of the record it is given: the block's total length
// is clamped to the record, and a walk ends at an item shorter than its own
// head, so no walk can stand still or leave the record.
#include "TavoFormat/ExtraHeaderData.h"

#include <algorithm>
#include <cstring>

#include "Foundation/BookBytes.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/PDBModify.h"

namespace {

constexpr uint32_t kFlagsOffset = 128;
constexpr uint32_t kExthFlag = 0x40;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Record-0 checks shared by the readers: 224 bytes, magic, version 4+.
bool record0_usable(const BookBytes& record) {
  return record.size() >= ExtraHeaderData::kMinRecord0Size && record.matches(16, "TAVO", 4) &&
         record.u32(36) >= 4;
}

// The block at offset of a record, with its total length clamped to the
// record; null when fewer than 12 bytes remain or "EXTH" is not there.
const uint8_t* block_at(const BookBytes& record, uint64_t offset, uint32_t& total_length,
                        uint32_t& count) {
  if (!record.has(offset, ExtraHeaderData::kHeadSize) || !record.matches(offset, "EXTH", 4))
    return nullptr;
  const uint64_t available = record.size() - offset;
  total_length = static_cast<uint32_t>(std::min<uint64_t>(record.u32(offset + 4), available));
  count = record.u32(offset + 8);
  return record.data() + offset;
}

// The first item of type in a block; null when none or when it is shorter
// than its head.
const uint8_t* find_item(const uint8_t* block, uint32_t total_length, uint32_t count, uint32_t type,
                         uint32_t& data_length) {
  data_length = 0;
  const uint8_t* position = block;
  uint32_t remaining = total_length;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t item_type = 0;
    uint32_t item_length = 0;
    const uint8_t* next =
        ExtraHeaderData::get_next_dataitem(position, remaining, item_type, item_length);
    if (!next) return nullptr;
    if (item_type == type) {
      if (item_length < ExtraHeaderData::kItemHeadSize) return nullptr;
      data_length = item_length - ExtraHeaderData::kItemHeadSize;
      return next + ExtraHeaderData::kItemHeadSize;
    }
    position = next;
  }
  return nullptr;
}

}  // namespace

const uint8_t* ExtraHeaderData::get_datablock(const uint8_t* record, uint32_t length,
                                              uint32_t& total_length, uint32_t& count) {
  const BookBytes bytes(record, length);
  if (!record || !record0_usable(bytes) || (bytes.u32(kFlagsOffset) & kExthFlag) == 0)
    return nullptr;
  return block_at(bytes, 16 + static_cast<uint64_t>(bytes.u32(20)), total_length, count);
}

const uint8_t* ExtraHeaderData::get_next_dataitem(const uint8_t* position, uint32_t& remaining,
                                                  uint32_t& type, uint32_t& item_length) {
  if (!position || remaining < kItemHeadSize) return nullptr;
  uint32_t step = 0;
  if (std::memcmp(position, "EXTH", 4) == 0) {
    if (remaining < kHeadSize) return nullptr;
    step = kHeadSize;
  } else {
    step = BookBytes::get32(position + 4);
    // An item shorter than its head would make the walk stand still or
    // step backwards into it.
    if (step < kItemHeadSize || step > remaining) return nullptr;
  }
  remaining -= step;
  // The next item's head must lie inside what remains.
  if (remaining < kItemHeadSize) return nullptr;
  const uint8_t* next = position + step;
  type = BookBytes::get32(next);
  item_length = BookBytes::get32(next + 4);
  if (item_length > remaining) return nullptr;
  return next;
}

const uint8_t* ExtraHeaderData::get_dataitem(uint32_t type, const uint8_t* record, uint32_t length,
                                             uint32_t& data_length) {
  data_length = 0;
  uint32_t total_length = 0;
  uint32_t count = 0;
  const uint8_t* block = get_datablock(record, length, total_length, count);
  if (!block) return nullptr;
  return find_item(block, total_length, count, type, data_length);
}

ExtraHeaderData::EBlockCheck ExtraHeaderData::check_datablock(const uint8_t* record,
                                                              uint32_t length) {
  uint32_t total_length = 0;
  uint32_t count = 0;
  const uint8_t* block = get_datablock(record, length, total_length, count);
  if (!block) return BLOCK_NONE;
  return check_block_at(block, static_cast<uint32_t>(record + length - block));
}

ExtraHeaderData::EBlockCheck ExtraHeaderData::check_block_at(const uint8_t* block,
                                                             uint32_t available) {
  const BookBytes bytes(block, available);
  if (!bytes.matches(0, "EXTH", 4) || available < kHeadSize) return BLOCK_NONE;
  const uint32_t total_length = bytes.u32(4);
  if (total_length < kHeadSize) return BLOCK_BAD_LENGTH;
  if (total_length > available) return BLOCK_PAST_RECORD;
  const uint32_t count = bytes.u32(8);
  uint64_t offset = kHeadSize;
  for (uint32_t i = 0; i < count; ++i) {
    // Not even an item head left (padding at most): the count is too high.
    if (offset + kItemHeadSize > total_length) return BLOCK_COUNT_TOO_HIGH;
    const uint32_t item_length = bytes.u32(offset + 4);
    if (item_length < kItemHeadSize) return BLOCK_SHORT_ITEM;
    if (offset + item_length > total_length) return BLOCK_ITEM_PAST_END;
    offset += item_length;
  }
  return BLOCK_OK;
}

bool ExtraHeaderData::is_version_ok(const uint8_t* record, uint32_t length, uint32_t creator,
                                    uint32_t type, int32_t* encoding) {
  const bool both_zero = creator == 0 && type == 0;
  const bool book = creator == f_four_char_code("TAVO") && type == f_four_char_code("BOOK");
  const BookBytes bytes(record, length);
  if (!(both_zero || book) || !record || !record0_usable(bytes)) return false;
  if (encoding) *encoding = static_cast<int32_t>(bytes.u32(28));
  return true;
}

bool ExtraHeaderData::is_version_ok(const char* path, int32_t* encoding) {
  PDBModify file;
  uint32_t creator = 0;
  uint32_t type = 0;
  if (!path || file.open(path, creator, type, true).failed()) return false;
  uint32_t size = 0;
  const uint8_t* record = file.load_record(0, size);
  return record && is_version_ok(record, size, creator, type, encoding);
}

void ExtraHeaderData::enlarge_range_to_contain(uint32_t& start, uint32_t& length, uint32_t offset,
                                               uint32_t n) {
  if (length == 0) {
    start = offset;
    length = n;
    return;
  }
  const uint64_t low = std::min(start, offset);
  const uint64_t high =
      std::max(static_cast<uint64_t>(start) + length, static_cast<uint64_t>(offset) + n);
  start = static_cast<uint32_t>(low);
  length = static_cast<uint32_t>(std::min<uint64_t>(high - low, kNone));
}

void ExtraHeaderData::get_header_ranges(const uint8_t* record, uint32_t length,
                                        uint32_t& data_start, uint32_t& data_length,
                                        uint32_t& block_start, uint32_t& room) {
  const BookBytes bytes(record, length);
  // A main header longer than the record puts the block at the record's end.
  block_start = static_cast<uint32_t>(std::min<uint64_t>(16 + uint64_t{bytes.u32(20)}, length));
  data_start = 0;
  data_length = 0;
  const uint32_t pairs[2][2] = {{84, 88}, {184, 188}};
  for (const auto& pair : pairs) {
    const uint32_t offset = bytes.u32(pair[0], kNone);
    const uint32_t n = bytes.u32(pair[1]);
    if (offset != kNone && n != 0) enlarge_range_to_contain(data_start, data_length, offset, n);
  }
  if (data_length == 0) {
    data_start = block_start;
    room = length - block_start;
  } else {
    // Data placed before the block, or past the record, leaves no room
    // beyond the record's own bytes.
    room = data_start > block_start ? data_start - block_start : 0;
    room = std::min(room, length - block_start);
  }
}

void ExtraHeaderData::open_hole(uint8_t* record, uint32_t length, uint32_t position, uint32_t gap) {
  if (!record || length < kMinRecord0Size || static_cast<uint64_t>(position) + gap > length) return;
  std::memmove(record + position + gap, record + position, length - gap - position);
  std::memset(record + position, 0, gap);
  for (uint32_t field : {84u, 184u}) {
    const uint32_t offset = BookBytes::get32(record + field);
    if (offset != kNone && offset >= position) BookBytes::put32(record + field, offset + gap);
  }
  static const uint8_t kOneLittle[4] = {1, 0, 0, 0};
  if (BookBytes::get32(record + 192) == kNone && std::memcmp(record + 196, kOneLittle, 4) == 0)
    BookBytes::put32(record + 196, 1);
}

uint32_t ExtraHeaderDataHelper::getXhdInfo(const uint8_t* record, uint32_t length, uint32_t offset,
                                           uint32_t& total_length, uint32_t& count) {
  return block_at(BookBytes(record, length), offset, total_length, count) ? 0 : 200;
}

const uint8_t* HDExtraHeaderData::get_datablock(const uint8_t* record, uint32_t length,
                                                uint32_t& total_length, uint32_t& count) {
  const BookBytes bytes(record, length);
  const uint32_t offset = bytes.matches(0, "CONT", 4) ? kContainerBlockOffset : 0;
  return block_at(bytes, offset, total_length, count);
}

const uint8_t* HDExtraHeaderData::get_dataitem(uint32_t type, const uint8_t* record,
                                               uint32_t length, uint32_t& data_length) {
  data_length = 0;
  uint32_t total_length = 0;
  uint32_t count = 0;
  const uint8_t* block = get_datablock(record, length, total_length, count);
  if (!block) return nullptr;
  return find_item(block, total_length, count, type, data_length);
}
