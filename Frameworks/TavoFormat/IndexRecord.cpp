// IndexRecord: the read view of one INDX record (layout in IndexRecord.h).
#include "TavoFormat/IndexRecord.h"

#include <cstring>

#include "TavoFormat/Index.h"

namespace {

constexpr uint32_t kMinRecordLength = 9;
constexpr uint32_t kOrdtLength = 4 + 256;  // magic and 256 weights
constexpr uint32_t kCodePageUnicodeKeys = 65002;
constexpr uint32_t kCodePageAnyWestern = 0xFFFFFFFFu;
constexpr uint32_t kCodePageWestern = 1252;

uint32_t be32_at(const uint8_t* data, uint32_t length, uint32_t offset) {
  if (uint64_t{offset} + 4 > length) return 0;
  const uint8_t* p = data + offset;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool has_magic(const uint8_t* data, uint32_t length, uint64_t offset, const char* magic) {
  return offset + 4 <= length && std::memcmp(data + offset, magic, 4) == 0;
}

}  // namespace

uint32_t IndexRecord::read_u32(uint32_t offset) const {
  return data_ ? be32_at(data_, length_, offset) : 0;
}

uint16_t IndexRecord::read_u16(uint32_t offset) const {
  if (!data_ || uint64_t{offset} + 2 > length_) return 0;
  return static_cast<uint16_t>((data_[offset] << 8) | data_[offset + 1]);
}

bool IndexRecord::attach(const uint8_t* data, uint32_t length) {
  if (!data || length < kMinRecordLength || std::memcmp(data, "INDX", 4) != 0) return true;
  const uint32_t header_length = be32_at(data, length, 4);
  if (header_length > length) return true;
  const uint32_t idxt = be32_at(data, length, 20);
  const uint32_t count = be32_at(data, length, 24);
  if (uint64_t{idxt} + 2 * uint64_t{count} + 4 > length || !has_magic(data, length, idxt, "IDXT")) {
    return true;
  }
  // The record is accepted: from here on the view changes.
  reset();
  data_ = data;
  length_ = length;
  entry_offsets_ = data + idxt + 4;
  entry_count_ = count;
  total_entries_ = be32_at(data, length, 36);
  index_type_ = static_cast<int32_t>(be32_at(data, length, 8));
  pool_record_count_ = header_length >= 56 ? be32_at(data, length, 52) : 0;
  like_optim_ = header_length >= 60 ? be32_at(data, length, 56) : 0;

  const uint32_t ligt = be32_at(data, length, 44);
  const uint32_t ligt_count = be32_at(data, length, 48);
  if (ligt != 0 && ligt_count != 0 &&
      uint64_t{ligt} + SLigTableEntry::kSize * uint64_t{ligt_count} + 4 <= length &&
      has_magic(data, length, ligt, "LIGT")) {
    ligatures_ = data + ligt + 4;
    ligature_count_ = static_cast<int32_t>(ligt_count);  // below length / 4
  }

  code_page_ = be32_at(data, length, 28);
  if (code_page_ == kCodePageAnyWestern) code_page_ = kCodePageWestern;

  const uint32_t ordt = be32_at(data, length, 40);
  sort_params_ = SSortorderParams{};
  if (ordt != 0 && uint64_t{ordt} + kOrdtLength <= length &&
      has_magic(data, length, ordt, "ORDT")) {
    sort_params_.ordt = data + ordt + 4;
  }
  sort_params_.unicode_keys = code_page_ == kCodePageUnicodeKeys;
  read_unicode_tables(header_length);
  read_name(header_length);
  exact_match_ = header_length >= 164 && be32_at(data, length, 160) != 0;
  return false;
}

void IndexRecord::read_unicode_tables(uint32_t header_length) {
  if (header_length < 180) return;
  const bool byte_weights = read_u32(164) != 0;
  const uint32_t count = read_u32(168);
  const uint32_t weights = read_u32(172);
  const uint32_t characters = read_u32(176);
  sort_params_.byte_weights = byte_weights;
  // Tables are kept only when each present one fits the record.
  const uint64_t weights_end = uint64_t{weights} + 4 + uint64_t{count} * (byte_weights ? 1 : 2);
  const uint64_t characters_end = uint64_t{characters} + 4 + 2 * uint64_t{count};
  if ((weights != 0 && weights_end > length_) || (characters != 0 && characters_end > length_)) {
    return;
  }
  sort_params_.unicode_count = count;
  sort_params_.ordt1 = weights != 0 ? data_ + weights + 4 : nullptr;
  sort_params_.ordt2 = characters != 0 ? data_ + characters + 4 : nullptr;
}

void IndexRecord::read_name(uint32_t header_length) {
  if (header_length < 184) return;
  const uint32_t offset = read_u32(180);
  const uint32_t length = read_u32(184);
  if (uint64_t{offset} + length > length_) return;
  Index::to_strdescriptor(data_ + offset, length, name_, code_page_, true, true);
}

void IndexRecord::reset() {
  data_ = nullptr;
  length_ = 0;
  entry_offsets_ = nullptr;
  entry_count_ = 0;
  pool_record_count_ = 0;
  like_optim_ = 0;
  total_entries_ = 0;
  ligatures_ = nullptr;
  ligature_count_ = 0;
  name_.empty();
  exact_match_ = false;
  sort_params_ = SSortorderParams{};
}

const uint8_t* IndexRecord::get_entry(uint32_t n) const {
  if (!data_ || n >= entry_count_) return nullptr;
  const uint32_t offset = (uint32_t{entry_offsets_[2 * n]} << 8) | entry_offsets_[2 * n + 1];
  if (offset >= length_) return nullptr;
  return data_ + offset;
}

bool IndexRecord::read_entry(uint32_t n, const uint8_t*& key, uint32_t& key_length,
                             const uint8_t*& body, uint32_t& body_length) const {
  key = nullptr;
  key_length = 0;
  body = nullptr;
  body_length = 0;
  const uint8_t* entry = get_entry(n);
  if (!entry) return true;
  const uint64_t offset = static_cast<uint64_t>(entry - data_);
  const uint32_t width = index_type_ == kTwoByteKeyType ? 2 : 1;
  if (offset + width > length_) return true;
  const uint32_t size = width == 2 ? (uint32_t{entry[0]} << 8) | entry[1] : entry[0];
  if (offset + width + size > length_) return true;
  key = entry + width;
  key_length = size;
  body = key + size;
  body_length = static_cast<uint32_t>(length_ - (offset + width + size));
  return false;
}

bool IndexRecord::get_entry_key(uint32_t n, const uint8_t*& key, uint32_t& key_length) const {
  const uint8_t* body = nullptr;
  uint32_t body_length = 0;
  return read_entry(n, key, key_length, body, body_length);
}

int32_t IndexRecord::get_subsystem() const {
  return data_ ? static_cast<int32_t>(read_u32(12)) : -1;
}

uint16_t IndexRecord::get_language() const {
  return read_u16(34);
}

SLigTableEntry IndexRecord::get_ligature(uint32_t i) const {
  if (!ligatures_ || i >= static_cast<uint32_t>(ligature_count_)) return SLigTableEntry{};
  return SLigTableEntry::read(ligatures_ + SLigTableEntry::kSize * i);
}
