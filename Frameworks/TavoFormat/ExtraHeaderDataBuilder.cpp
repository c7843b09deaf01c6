// The EXTH builder: collects items, serialises them into a block and
// merges the block into record 0 of a book file (layout in
// ExtraHeaderData.h). Decodes what the readers in ExtraHeaderData.cpp
// read, and writes what they decode.
//
// The two item arrays hold at least count_ elements each; only the first
// count_ are items. Elements past count_ are emptied when an item goes.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Foundation/BookBytes.h"
#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "TavoFormat/PDBModify.h"

namespace {

constexpr uint32_t kFlagsOffset = 128;
constexpr uint32_t kExthFlag = 0x40;
// access_database: an existing file, for reading and writing.
constexpr uint32_t kAccessExistingWritable = OPEN_UPDATE_EXISTING;
// Record 0 never grows to this size.
constexpr uint64_t kMaxRecord0Size = 0xFC00;

uint64_t round_up4(uint64_t n) {
  return (n + 3) & ~uint64_t{3};
}

bool book_type_creator(uint32_t creator, uint32_t type) {
  return (creator == 0 && type == 0) ||
         (creator == f_four_char_code("TAVO") && type == f_four_char_code("BOOK"));
}

}  // namespace

ExtraHeaderData::~ExtraHeaderData() {
  f_free(block_);
}

void ExtraHeaderData::reset() {
  f_free(block_);
  block_ = nullptr;
  block_size_ = 0;
  data_.empty();
  types_.empty();
  count_ = 0;
}

void ExtraHeaderData::remove_item(uint32_t index) {
  const uint32_t last = count_ - 1;
  if (index != last) {
    types_[index] = types_[last];
    data_[index].move_from(data_[last]);
  }
  data_[last].empty();
  --count_;
}

bool ExtraHeaderData::add_bytes(uint32_t type, const void* bytes, uint32_t length,
                                String::EStringType string_type, int32_t encoding, bool append) {
  if (!append) {
    uint32_t found = kNoItem;
    for (uint32_t i = 0; i < count_;) {
      if (types_[i] != type) {
        ++i;
      } else if (found == kNoItem) {
        found = i++;
      } else {
        remove_item(i);  // the moved last item is examined in slot i next
      }
    }
    if (found != kNoItem) return data_[found].copy(bytes, length, string_type, encoding);
  }
  if (!data_.extends_to(count_ + 1) || !types_.extends_to(count_ + 1)) return false;
  if (!data_[count_].copy(bytes, length, string_type, encoding)) return false;
  types_[count_] = type;
  ++count_;
  return true;
}

bool ExtraHeaderData::add_string(uint32_t type, const String& text, bool append) {
  return add_bytes(type, text.to_bytes(), text.nb_bytes(), text.get_type(), text.get_encoding(),
                   append);
}

bool ExtraHeaderData::add_binary(uint32_t type, const uint8_t* bytes, uint32_t length,
                                 bool append) {
  return add_bytes(type, bytes, length, String::ST_SINGLE_BYTE, String::ENC_ASCII7, append);
}

bool ExtraHeaderData::add_ulint(uint32_t type, uint32_t value, bool append) {
  uint8_t bytes[4];
  BookBytes::put32(bytes, value);
  return add_binary(type, bytes, 4, append);
}

uint32_t ExtraHeaderData::get_length(uint32_t index) const {
  return index < count_ ? data_[index].nb_bytes() : 0;
}

uint32_t ExtraHeaderData::get_data_type(uint32_t index) const {
  return index < count_ ? types_[index] : 0;
}

const uint8_t* ExtraHeaderData::get_pointer(uint32_t index) const {
  return index < count_ ? data_[index].to_bytes() : nullptr;
}

const uint8_t* ExtraHeaderData::build(uint32_t& size) {
  size = 0;
  if (count_ == 0) return nullptr;
  uint64_t total = kHeadSize;
  for (uint32_t i = 0; i < count_; ++i) total += kItemHeadSize + uint64_t{data_[i].nb_bytes()};
  total = round_up4(total);
  f_free(block_);
  block_ = nullptr;
  block_size_ = 0;
  if (total > 0xFFFFFFFCu) return nullptr;
  block_ = static_cast<uint8_t*>(f_alloc(total));
  if (!block_) return nullptr;
  std::memset(block_, 0, total);
  std::memcpy(block_, "EXTH", 4);
  BookBytes::put32(block_ + 4, static_cast<uint32_t>(total));
  BookBytes::put32(block_ + 8, count_);
  uint8_t* out = block_ + kHeadSize;
  for (uint32_t i = 0; i < count_; ++i) {
    const uint32_t n = data_[i].nb_bytes();
    BookBytes::put32(out, types_[i]);
    BookBytes::put32(out + 4, kItemHeadSize + n);
    if (n) std::memcpy(out + kItemHeadSize, data_[i].to_bytes(), n);
    out += kItemHeadSize + n;
  }
  block_size_ = static_cast<uint32_t>(total);
  size = block_size_;
  return block_;
}

uint32_t ExtraHeaderData::add_block_items(const uint8_t* block, uint32_t total_length,
                                          uint32_t count) {
  const uint8_t* position = block;
  uint32_t remaining = total_length;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t type = 0;
    uint32_t item_length = 0;
    const uint8_t* item = get_next_dataitem(position, remaining, type, item_length);
    if (!item || item_length < kItemHeadSize) break;
    if (!add_binary(type, item + kItemHeadSize, item_length - kItemHeadSize, true)) break;
    position = item;
  }
  return count;
}

uint32_t ExtraHeaderData::load_record_block(const char* path, uint16_t record_number,
                                            bool container) {
  PDBModify file;
  uint32_t creator = 0;
  uint32_t type = 0;
  if (!path || file.open(path, creator, type, true).failed()) return 0;
  uint32_t size = 0;
  const uint8_t* record = file.load_record(record_number, size);
  if (!record) return 0;
  if (!container) return load_from_record(record, size);
  uint32_t total_length = 0;
  uint32_t count = 0;
  const uint8_t* block = HDExtraHeaderData::get_datablock(record, size, total_length, count);
  if (!block) return 0;
  return add_block_items(block, total_length, count);
}

uint32_t ExtraHeaderData::load_from_record(const uint8_t* record, uint32_t size) {
  uint32_t total_length = 0;
  uint32_t count = 0;
  const uint8_t* block = get_datablock(record, size, total_length, count);
  if (!block) return 0;
  return add_block_items(block, total_length, count);
}

int32_t ExtraHeaderData::merge_into(const char* path, uint16_t record_number) {
  PDBModify file;
  uint32_t creator = 0;
  uint32_t type = 0;
  if (!path || file.open(path, creator, type, false).failed()) return -1;
  uint32_t size = 0;
  uint8_t* record = file.load_record(record_number, size);
  if (!record) return -1;
  const int32_t result = merge_record(record, size, creator, type);
  if (result != 0) return result;
  return file.save().failed() ? -1 : 0;
}

int32_t ExtraHeaderData::merge_record(uint8_t* record, uint32_t size, uint32_t creator,
                                      uint32_t type) {
  if (!record || !book_type_creator(creator, type) ||
      !is_version_ok(record, size, creator, type, nullptr))
    return -1;
  uint32_t block_size = 0;
  const uint8_t* block = build(block_size);
  if (count_ != 0 && !block) return -1;
  uint32_t data_start = 0, data_length = 0, block_start = 0, room = 0;
  get_header_ranges(record, size, data_start, data_length, block_start, room);
  if (room < block_size) {
    const uint32_t growth = block_size - room;
    // The hole must keep the data behind it and lie inside the record.
    if (data_length == 0 || size < uint64_t{data_start} + data_length + growth ||
        size < uint64_t{block_start} + room + growth)
      return static_cast<int32_t>(block_size);
    open_hole(record, size, block_start + room, growth);
    room = block_size;
  }
  uint32_t flags = BookBytes::get32(record + kFlagsOffset);
  flags = count_ != 0 ? (flags | kExthFlag) : (flags & ~kExthFlag);
  BookBytes::put32(record + kFlagsOffset, flags);
  std::memset(record + block_start, 0, room);
  if (block) std::memcpy(record + block_start, block, block_size);
  return 0;
}

uint32_t ExtraHeaderData::load_from_book(const char* path, uint16_t record_number) {
  return load_record_block(path, record_number, false);
}

int32_t ExtraHeaderData::merge(const char* path, uint16_t record_number) {
  return merge_into(path, record_number);
}

uint32_t HDExtraHeaderData::load_from_book(const char* path, uint16_t record_number) {
  return load_record_block(path, record_number, true);
}

namespace {

// How many bytes record 0 must grow by for a block of block_size bytes:
// 0 nothing to do; 11 when the record is not usable.
int32_t measure_record_growth(const uint8_t* record, uint32_t size, uint32_t creator, uint32_t type,
                              uint32_t block_size, uint32_t& growth) {
  if (!record || !book_type_creator(creator, type) ||
      !ExtraHeaderData::is_version_ok(record, size, creator, type, nullptr))
    return 11;
  const uint64_t needed = round_up4(block_size);
  uint32_t data_start = 0, data_length = 0, block_start = 0, room = 0;
  ExtraHeaderData::get_header_ranges(record, size, data_start, data_length, block_start, room);
  if (data_length == 0) room = 0;
  const uint64_t data_end = uint64_t{data_start} + data_length;
  const uint64_t tail = data_end < size ? (size - data_end) & ~uint64_t{3} : 0;
  const uint64_t have = tail + room;
  growth =
      needed > have ? static_cast<uint32_t>(std::min<uint64_t>(needed - have, 0xFFFFFFFFu)) : 0;
  return 0;
}

// The same for record 0 of a book file; 1 when it cannot be read.
int32_t measure_growth(const char* path, uint32_t block_size, uint32_t& growth) {
  PDBModify file;
  uint32_t creator = 0;
  uint32_t type = 0;
  if (!path || file.open(path, creator, type, true).failed()) return 1;
  uint32_t size = 0;
  const uint8_t* record = file.load_record(0, size);
  return measure_record_growth(record, size, creator, type, block_size, growth);
}

}  // namespace

int32_t ExtraHeaderData::allocate_space(const char* path, uint32_t block_size) {
  uint32_t growth = 0;
  if (const int32_t failure = measure_growth(path, block_size, growth)) return failure;
  if (growth == 0) return 22;
  std::unique_ptr<PalmDatabase> database =
      PalmDatabase::access_database(path, kAccessExistingWritable, 0, 0, nullptr);
  if (!database) return 1;
  uint32_t size = 0;
  const uint64_t new_size =
      database->RecordSize(0, size) ? round_up4(uint64_t{size} + growth) : kMaxRecord0Size;
  uint8_t* buffer = new_size < kMaxRecord0Size ? static_cast<uint8_t*>(f_alloc(new_size)) : nullptr;
  bool grown = false;
  if (buffer) {
    std::memset(buffer, 0, new_size);
    if (PalmRecord* record = database->GetRecord(0, false)) {
      if (const uint8_t* bytes = record->Lock()) {
        std::memcpy(buffer, bytes, std::min<uint64_t>(record->GetSize(), new_size));
        grown = true;
      }
      record->Unlock();
      database->ReleaseRecord(record, false);
    }
    const uint32_t n = static_cast<uint32_t>(new_size);
    grown = grown && database->ResizeRecord(0, n);
    if (grown) {
      PalmRecord* record = database->GetRecord(0, true);
      grown = record && record->Write(0, buffer, n);
      if (record) database->ReleaseRecord(record, true);
    }
    f_free(buffer);
  }
  grown = grown && database->save();
  database->dont_save();
  return grown ? 0 : 13;
}

uint8_t* ExtraHeaderData::allocate_record_space(const uint8_t* record, uint32_t& size,
                                                uint32_t creator, uint32_t type,
                                                uint32_t block_size, int32_t& result) {
  uint32_t growth = 0;
  result = measure_record_growth(record, size, creator, type, block_size, growth);
  if (result != 0) return nullptr;
  if (growth == 0) {
    result = 22;
    return nullptr;
  }
  // Grown as allocate_space grows it: the new bytes are zero.
  const uint64_t new_size = round_up4(uint64_t{size} + growth);
  uint8_t* grown = new_size < kMaxRecord0Size ? static_cast<uint8_t*>(f_alloc(new_size)) : nullptr;
  if (!grown) {
    result = 13;
    return nullptr;
  }
  std::memset(grown, 0, new_size);
  std::memcpy(grown, record, std::min<uint64_t>(size, new_size));
  size = static_cast<uint32_t>(new_size);
  return grown;
}
