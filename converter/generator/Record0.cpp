#include "converter/generator/Record0.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr uint32_t kMagicOffset = 16;
constexpr uint32_t kHeaderLengthOffset = 20;
constexpr uint32_t kTitleOffsetField = 84;
constexpr uint32_t kTitleLengthField = 88;
constexpr uint32_t kFlagsField = 128;

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

}  // namespace

const uint32_t Record0::kIndexFields[kIndexFieldCount] = {
    40, 44, 48, 52, 164,                                   // set_index_records
    56, 60, 64, 68, 72,  244, 232, 76, 248, 252, 256, 260  // set_more_index_records
};

Record0::Record0() {
  std::memset(fields_, 0, sizeof fields_);
  for (uint32_t offset : kIndexFields) set(offset, kNone);
  set(kHeaderLengthOffset, kMainHeaderSize);
  for (uint32_t offset : {80u, 168u, 192u, 224u, 236u, 264u, 272u}) set(offset, kNone);
  set(196, 1);
}

void Record0::set_text_header(uint16_t compression, uint32_t text_length, uint16_t text_records,
                              uint16_t record_size) {
  compression_ = compression;
  text_length_ = text_length;
  text_records_ = text_records;
  record_size_ = record_size;
}

void Record0::set(uint32_t offset, uint32_t value) {
  if (offset >= kTextHeaderSize && offset < kHeaderSize && offset % 4 == 0)
    fields_[(offset - kTextHeaderSize) / 4] = value;
}

uint32_t Record0::get(uint32_t offset) const {
  if (offset >= kTextHeaderSize && offset < kHeaderSize && offset % 4 == 0)
    return fields_[(offset - kTextHeaderSize) / 4];
  return 0;
}

uint32_t Record0::size(uint32_t exth_size, uint32_t title_size) {
  return kHeaderSize + ((exth_size + 3) & ~3u) + padded_title_size(title_size) + kSpareBytes;
}

void Record0::write(uint8_t* out, const uint8_t* exth, uint32_t exth_size, const uint8_t* title,
                    uint32_t title_size) {
  std::memset(out, 0, size(exth_size, title_size));
  uint32_t at = kHeaderSize;
  uint32_t flags = get(kFlagsField);
  if (exth && exth_size) {
    std::memcpy(out + at, exth, exth_size);
    at += (exth_size + 3) & ~3u;
    flags |= kFlagExth;
  }
  set(kFlagsField, flags);
  set(kTitleOffsetField, at);
  set(kTitleLengthField, title_size);
  if (title && title_size) std::memcpy(out + at, title, title_size);

  put16(out, compression_);
  put32(out + 4, text_length_);
  put16(out + 8, text_records_);
  put16(out + 10, record_size_);
  for (uint32_t offset = kTextHeaderSize; offset < kHeaderSize; offset += 4)
    put32(out + offset, get(offset));
  std::memcpy(out + kMagicOffset, "TAVO", 4);
}

uint32_t f_decide_file_version(const SFileVersionInputs& in) {
  if (in.version8) return 8;
  constexpr uint32_t kNone = Record0::kNone;
  uint32_t version = 7;
  if (!(!in.utf8_indexes || (in.field232 == kNone && in.field164 == kNone && in.field40 == kNone &&
                             in.field68 == kNone && in.field72 == kNone)))
    return version;
  version = 6;
  if (!(in.field244 == kNone && in.trailing_flags <= 1)) return version;
  version = 5;
  if (!(in.code_page != 65001 && !in.auto_breadth && in.field232 == kNone)) return version;
  version = 4;
  if (!(in.flow_count == 1 && in.field164 == kNone && in.exth_items == 0)) return version;
  version = 3;
  if (!(in.field40 == kNone && in.field68 == kNone && in.field72 == kNone && in.field232 == kNone &&
        (in.compression == 1 || in.compression == 2) && in.header_flags == 0 &&
        !in.database_name_set))
    return version;
  return 2;
}
