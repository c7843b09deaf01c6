// IndexRecord: the read view of one INDX record (layout in IndexRecord.h).
#include "TavoFormat/IndexRecord.h"

#include "Foundation/BookBytes.h"
#include "TavoFormat/Index.h"

namespace {

// Nine bytes reach just past the index type's first byte. Header words beyond the end of a short
// record read as 0, so its IDXT offset becomes 0, where "INDX" stands, and attach refuses it.
constexpr uint32_t kMinRecordLength = 9;
constexpr uint32_t kOrdtLength = 4 + 256;  // magic and 256 weights
constexpr uint32_t kCodePageUnicodeKeys = 65002;
constexpr uint32_t kCodePageAnyWestern = 0xFFFFFFFFu;
constexpr uint32_t kCodePageWestern = 1252;

}  // namespace

// Bounds are checked by a temporary BookBytes on each call. After reset the length is 0, so every
// word reads as 0.
uint32_t IndexRecord::read_u32(uint32_t offset) const {
  return BookBytes(data_, length_).u32(offset);
}

uint16_t IndexRecord::read_u16(uint32_t offset) const {
  return BookBytes(data_, length_).u16(offset);
}

Outcome IndexRecord::attach(const uint8_t* data, uint32_t length) {
  const BookBytes bytes(data, length);
  if (!data || length < kMinRecordLength || !bytes.matches(0, "INDX", 4)) return Outcome::failure();
  const uint32_t header_length = bytes.u32(4);
  if (header_length > length) return Outcome::failure();
  const uint32_t idxt = bytes.u32(20);
  const uint32_t count = bytes.u32(24);
  // The sum is 64-bit because a count of 0x80000000 doubled would wrap to 0 in 32 bits and pass.
  // With IDXT at 200 and 3 entries, the record needs 200 + 6 + 4 = 210 bytes. get_entry relies on
  // this check when it reads the offset table.
  if (uint64_t{idxt} + 2 * uint64_t{count} + 4 > length || !bytes.matches(idxt, "IDXT", 4)) {
    return Outcome::failure();
  }
  // The record is accepted: from here on the view changes.
  reset();
  data_ = data;
  length_ = length;
  entry_offsets_ = data + idxt + 4;
  entry_count_ = count;
  total_entries_ = bytes.u32(36);
  index_type_ = static_cast<int32_t>(bytes.u32(8));
  pool_record_count_ = header_length >= 56 ? bytes.u32(52) : 0;
  like_optim_ = header_length >= 60 ? bytes.u32(56) : 0;

  const uint32_t ligt = bytes.u32(44);
  const uint32_t ligt_count = bytes.u32(48);
  // A table that fails these tests leaves ligatures_ null and the count 0, and the record is still
  // accepted.
  if (ligt != 0 && ligt_count != 0 &&
      uint64_t{ligt} + SLigTableEntry::kSize * uint64_t{ligt_count} + 4 <= length &&
      bytes.matches(ligt, "LIGT", 4)) {
    ligatures_ = data + ligt + 4;
    ligature_count_ = static_cast<int32_t>(ligt_count);  // below length / 4
  }

  // Must be settled before the sort parameters and the name are read, since both depend on it.
  code_page_ = bytes.u32(28);
  if (code_page_ == kCodePageAnyWestern) code_page_ = kCodePageWestern;

  const uint32_t ordt = bytes.u32(40);
  // Has to come before read_unicode_tables, which fills further fields of the same struct. Without
  // a usable ORDT, single-byte keys compare bytewise.
  sort_params_ = SSortorderParams{};
  if (ordt != 0 && uint64_t{ordt} + kOrdtLength <= length && bytes.matches(ordt, "ORDT", 4)) {
    sort_params_.ordt = data + ordt + 4;
  }
  sort_params_.unicode_keys = code_page_ == kCodePageUnicodeKeys;
  read_unicode_tables(header_length);
  read_name(header_length);
  exact_match_ = header_length >= 164 && bytes.u32(160) != 0;
  return Outcome::success();
}

void IndexRecord::read_unicode_tables(uint32_t header_length) {
  if (header_length < 180) return;
  const bool byte_weights = read_u32(164) != 0;
  const uint32_t count = read_u32(168);
  const uint32_t weights = read_u32(172);
  const uint32_t characters = read_u32(176);
  // Set even if the tables are refused below, because key comparison still needs the code width.
  sort_params_.byte_weights = byte_weights;
  // Tables are kept only when each present one fits the record.
  const uint64_t weights_end = uint64_t{weights} + 4 + uint64_t{count} * (byte_weights ? 1 : 2);
  // Characters take two bytes whatever the weight width: 200 one-byte weights need 204 bytes with
  // the magic, their characters 404.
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
  // A name that cannot be read stays empty (the conversion empties it).
  static_cast<void>(Index::to_strdescriptor(data_ + offset, length, name_, code_page_, true, true));
}

// The index type and code page keep their last values; attach overwrites both.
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
  const uint32_t offset = BookBytes::get16(entry_offsets_ + 2 * n);
  // Guarantees only that the entry's first byte lies in the record; read_entry checks the rest.
  if (offset >= length_) return nullptr;
  return data_ + offset;
}

Outcome IndexRecord::read_entry(uint32_t n, const uint8_t*& key, uint32_t& key_length,
                                const uint8_t*& body, uint32_t& body_length) const {
  key = nullptr;
  key_length = 0;
  body = nullptr;
  body_length = 0;
  const uint8_t* entry = get_entry(n);
  if (!entry) return Outcome::failure();
  const uint64_t offset = static_cast<uint64_t>(entry - data_);
  const uint32_t width = index_type_ == kTwoByteKeyType ? 2 : 1;
  if (offset + width > length_) return Outcome::failure();
  const uint32_t size = width == 2 ? BookBytes::get16(entry) : entry[0];
  if (offset + width + size > length_) return Outcome::failure();
  key = entry + width;
  key_length = size;
  body = key + size;
  // This is an upper bound, not the body's own size, as it also spans whatever follows in the
  // record. In a 1000-byte record, an entry at 192 with length byte 5 has its key at 193, its body
  // at 198 and a body length of 802.
  body_length = static_cast<uint32_t>(length_ - (offset + width + size));
  return Outcome::success();
}

// An empty key succeeds with a non-null pointer, so a null key means failure.
Outcome IndexRecord::get_entry_key(uint32_t n, const uint8_t*& key, uint32_t& key_length) const {
  const uint8_t* body = nullptr;
  uint32_t body_length = 0;
  return read_entry(n, key, key_length, body, body_length);
}

int32_t IndexRecord::get_subsystem() const {
  return data_ ? static_cast<int32_t>(read_u32(12)) : -1;
}

uint16_t IndexRecord::get_language() const {
  // The low half of the big-endian word at 32.
  return read_u16(34);
}

SLigTableEntry IndexRecord::get_ligature(uint32_t i) const {
  if (!ligatures_ || i >= static_cast<uint32_t>(ligature_count_)) return SLigTableEntry{};
  return SLigTableEntry::read(ligatures_ + SLigTableEntry::kSize * i);
}
