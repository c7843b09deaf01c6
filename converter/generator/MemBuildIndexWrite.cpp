// MemBuildIndex::write_index: the index records, read back by the
// framework's index reader (TavoFormat/Index.h, IndexRecord.h,
// IndexEntryControl.h). Integers are big-endian.
//
// Records, appended in this order: the header record, the data records in
// sort order of their entries, the CNCX records (string table blocks), then
// every record of the spell sub-index written the same way.
//
// Header and data record header (192 bytes):
//   offset  size  header record                       data record
//   0       4     "INDX"                              "INDX"
//   4       4     192 + name length                   192
//   8       4     kind (0, 2 or 3)                    kind
//   12      4     0                                   1
//   16      4     2                                   0
//   20      4     IDXT offset                         IDXT offset
//   24      4     number of data records              entries in the record
//   28      4     code page (65002 for Unicode        0xFFFFFFFF
//                 labels written from 65001)
//   32      4     language                            0xFFFFFFFF
//   36      4     total entries                       0
//   40      4     8-bit ORDT offset                   0
//   44, 48  4, 4  LIGT offset, LIGT entries           0
//   52      4     CNCX records                        0
//   56      4     records of the spell sub-index      0
//   60-80   6x4   SPL1, SPL2, SPL4, SPL5, SPL3, SPL6 offsets
//   84      4     SPL3 length
//   88-99   3x4   phonetic parameters 1-3
//   100-143 11x4  phonetic parameters 5-15
//   144     4     phonetic parameter 4
//   160     4     1 for exact compare
//   164     4     1 for Unicode labels one byte per unit
//   168     4     ordinals (Unicode labels)
//   172,176 4, 4  Unicode ORDT offsets (ranks, characters)
//   180,184 4, 4  192, name length
//   192     n     name; then TAGX (12 + 4 per entry), the header entries,
//                 IDXT and the tables, each table on a multiple of 4
// Entry: label length byte, label, control bytes, value lengths (forward
// variable-length integers), values (the same). Header entry: the label
// part of the last entry of a data record and a u16 entry count.
// IDXT: "IDXT" and one u16 offset per entry.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "converter/generator/MemBuildIndex.h"

namespace {

constexpr uint16_t kAppend = 0xFFFF;
constexpr uint32_t kHeaderSize = 192;
constexpr uint32_t kRecordCreateSize = 64511;

void put32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}
void put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

// A record's bytes while it is built.
struct RecordBytes {
  std::vector<uint8_t> bytes;
  void append(const void* data, uint32_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + length);
  }
  void pad4() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  uint32_t size() const { return static_cast<uint32_t>(bytes.size()); }
};

}  // namespace

// ---- Tag layout ------------------------------------------------------------------------------

bool MemBuildIndex::scan_tag_counts(int pass) {
  const uint32_t entry_count = entries_.get_count();
  uint32_t counts[kMaxTag + 1];
  uint32_t bytes[kMaxTag + 1];
  if (pass == 0) {
    for (STagStat& s : stats_) s = STagStat{};
  } else {
    length_area_.empty();
    if (entry_count && !length_area_.extends_to(entry_count)) return true;
  }
  // Zero between entries: each entry clears the tags it counted.
  std::fill(std::begin(counts), std::end(counts), 0u);
  std::fill(std::begin(bytes), std::end(bytes), 0u);
  for (uint32_t e = 0; e < entry_count; ++e) {
    const MemIndexNode& node = entries_[e];
    bool too_high = false;
    node.for_each_group([&](uint32_t code, uint32_t first, uint32_t count) {
      const uint32_t tag = code & 0xFF;
      if (tag > kMaxTag) {
        too_high = true;
        return;
      }
      for (uint32_t i = first; i < first + count; ++i) {
        ++counts[tag];
        bytes[tag] += f_index_varint_size(node.values[i]);
        if (pass == 0 && counts[tag] > stats_[tag].count)
          stats_[tag] = STagStat{counts[tag], bytes[tag], code};
      }
    });
    if (too_high) return true;
    if (pass == 1) {
      uint32_t area = 0;
      for (uint32_t t = 0; t < tagx_.get_count(); ++t) {
        const STagx& x = tagx_[t];
        if (x.end || x.per_group == 0) continue;
        const bool two_bits = (x.mask & (x.mask - 1)) != 0;
        if (two_bits && counts[x.tag] / x.per_group >= 3) area += f_index_varint_size(bytes[x.tag]);
      }
      length_area_[e] = area;
    }
    node.for_each_group([&](uint32_t code, uint32_t, uint32_t) {
      counts[code & 0xFF] = 0;
      bytes[code & 0xFF] = 0;
    });
  }
  if (pass == 1) return false;
  // TAGX entries: tags by their largest count, then by number; fields fill
  // each control byte from bit 0 upwards.
  tagx_.empty();
  control_bytes_ = 0;
  std::vector<uint32_t> order;
  for (uint32_t t = 0; t <= kMaxTag; ++t)
    if (stats_[t].count != 0 && (stats_[t].code >> 8) != 0) order.push_back(t);
  std::stable_sort(order.begin(), order.end(),
                   [this](uint32_t a, uint32_t b) { return stats_[a].count < stats_[b].count; });
  uint32_t bits_left = 8;
  for (uint32_t t : order) {
    const uint32_t per_group = (stats_[t].code >> 8) & 0xFF;
    const uint32_t width = stats_[t].count / per_group == 1 ? 1 : 2;
    if (bits_left < width) {
      if (tagx_.push(STagx{0, 0, 0, 1}) == CombTable::kNoIndex) return true;
      ++control_bytes_;
      bits_left = 8;
    }
    const uint32_t mask = ((1u << width) - 1) << (8 - bits_left);
    if (tagx_.push(STagx{static_cast<uint8_t>(t), static_cast<uint8_t>(per_group),
                         static_cast<uint8_t>(mask), 0}) == CombTable::kNoIndex)
      return true;
    bits_left -= width;
  }
  if (!order.empty()) {
    if (tagx_.push(STagx{0, 0, 0, 1}) == CombTable::kNoIndex) return true;
    ++control_bytes_;
  }
  return false;
}

bool MemBuildIndex::tags_all(PalmRecord*, uint32_t& position, uint8_t* buffer) {
  if (scan_tag_counts(0) || scan_tag_counts(1)) return true;
  const uint32_t length = 12 + 4 * tagx_.get_count();
  std::memcpy(buffer, "TAGX", 4);
  put32(buffer + 4, length);
  put32(buffer + 8, control_bytes_);
  for (uint32_t i = 0; i < tagx_.get_count(); ++i) {
    const STagx& x = tagx_[i];
    uint8_t* at = buffer + 12 + 4 * i;
    at[0] = x.tag;
    at[1] = x.per_group;
    at[2] = x.mask;
    at[3] = x.end;
  }
  position += (length + 3) & ~3u;
  return false;
}

bool MemBuildStringIdx::tags_all(PalmRecord*, uint32_t&, uint8_t*) {
  return false;
}

// ---- Entries ----------------------------------------------------------------------------------

uint32_t MemBuildIndex::write_label(uint8_t* out, uint32_t node) const {
  uint32_t length = 0;
  const uint8_t* label = get_string(node, length);
  const uint32_t units = length / 2;
  if (one_byte_) {
    out[0] = static_cast<uint8_t>(units & 0x7F);
    for (uint32_t i = 0; i < units; ++i) out[1 + i] = label[2 * i + 1];
    return 1 + units;
  }
  out[0] = static_cast<uint8_t>(length);
  if (length) std::memcpy(out + 1, label, length);
  return 1 + length;
}

bool MemBuildIndex::write_entry(uint8_t* out, uint32_t node, uint32_t& length, bool label_only) {
  length = write_label(out, node);
  if (label_only) return false;
  if (node >= entries_.get_count()) {
    set_error(kErrIndexInternal);
    return true;
  }
  uint32_t control_at = length;
  const uint32_t area = length_area_[node];
  uint32_t area_at = control_at + control_bytes_;
  uint32_t position = area_at + area;
  if (position > kRecordLimit) {
    set_error(kErrIndexEntryTooLarge);
    return true;
  }
  std::memset(out + control_at, 0, control_bytes_ + area);
  const MemIndexNode& entry = entries_[node];
  for (uint32_t t = 0; t < tagx_.get_count(); ++t) {
    const STagx& x = tagx_[t];
    if (x.end) {
      ++control_at;
      continue;
    }
    // Only whole groups are written: a reader takes the field as a number
    // of groups, so a value outside them would shift every later value.
    uint32_t count = 0;
    entry.for_each_group([&](uint32_t code, uint32_t, uint32_t n) {
      if ((code & 0xFF) == x.tag) count += n;
    });
    const uint32_t groups = x.per_group ? count / x.per_group : 0;
    if (groups == 0) continue;
    uint32_t left = groups * x.per_group;
    const uint32_t start = position;
    bool too_large = false;
    entry.for_each_group([&](uint32_t code, uint32_t first, uint32_t n) {
      if ((code & 0xFF) != x.tag) return;
      for (uint32_t i = first; i < first + n && left != 0 && !too_large; ++i, --left) {
        if (position + 5 > kRecordLimit) {
          too_large = true;
          break;
        }
        position += f_index_varint_write(entry.values[i], out + position);
      }
    });
    if (too_large) {
      set_error(kErrIndexEntryTooLarge);
      return true;
    }
    uint32_t shift = 0;
    while (!((x.mask >> shift) & 1)) ++shift;
    const uint32_t field_max = x.mask >> shift;
    const bool saturated = groups >= field_max;
    out[control_at] |= static_cast<uint8_t>((saturated ? field_max : groups) << shift);
    if (saturated && field_max > 1)
      area_at += f_index_varint_write(position - start, out + area_at);
  }
  length = position;
  return false;
}

bool MemBuildStringIdx::write_entry(uint8_t* out, uint32_t node, uint32_t& length, bool) {
  uint32_t label_length = 0;
  const uint8_t* label = get_string(node, label_length);
  if (label_length > kRecordLimit) {
    set_warning(kWarnIndexStringTooLong);
    label_length = kRecordLimit - 2;
  }
  put16(out, label_length);
  if (label_length) std::memcpy(out + 2, label, label_length);
  length = 2 + label_length;
  return false;
}

// ---- Records ----------------------------------------------------------------------------

int32_t MemBuildIndex::write_index(PalmDatabase* db) {
  if (!db) return -1;
  const uint32_t labels = get_count();
  const uint32_t entries =
      kind_ == kKindStrings ? labels : (entries_.get_count() == labels ? labels : 0);
  if (entries == 0) return -1;
  const uint16_t first_record = db->RecordsCount();
  sort_ordinal_tables();
  if (resolve_self_links()) return -1;
  if (spell_index_ && fill_spell_index()) return -1;
  if (kind_ != kKindStrings && derive_entry_tags()) return -1;
  const int32_t header = write_records(db);
  const int32_t written_page = unicode_ && code_page_ == 65001 ? 65002 : code_page_;
  if (header < 0) {
    while (db->RecordsCount() > first_record && db->DeleteRecord(db->RecordsCount() - 1)) {
    }
  }
  if (db->RecordsCount() != first_record || header >= 0 || get_error() != 0) {
    if (written_page == 1252)
      set_info(kInfoIndexWestern);
    else if (written_page == 65001)
      set_info(kInfoIndexUtf8);
    else if (written_page == 65002)
      set_info(one_byte_ ? kInfoIndexOneByteUtf16 : kInfoIndexUtf16);
  }
  return header;
}

int32_t MemBuildIndex::write_records(PalmDatabase* db) {
  const uint32_t labels = get_count();
  uint8_t header[kHeaderSize] = {};
  std::vector<uint8_t> entry(kRecordLimit + 16);

  // The header record is made first so that its number precedes the data.
  PalmRecord* header_record = db->NewRecord(kAppend, kRecordCreateSize);
  if (!header_record) {
    set_error(kErrIndexCannotCreateRecord);
    return -1;
  }
  const uint16_t header_number = header_record->GetIndex();
  db->ReleaseRecord(header_record, false);

  RecordBytes head;
  head.bytes.assign(kHeaderSize + name_length_, 0);
  if (kind_ == kKindOrdinary && name_length_)
    std::memcpy(head.bytes.data() + kHeaderSize, name_, name_length_);
  uint32_t position = head.size();
  head.bytes.resize(position + 12 + 4 * (kMaxTag + 2) * 2 + 8, 0);
  if (tags_all(nullptr, position, head.bytes.data() + position)) {
    set_error(kErrIndexInternal);
    return -1;
  }
  head.bytes.resize(position);

  // Data records.
  struct SDataRecord {
    uint32_t last_node;
    uint32_t count;
  };
  std::vector<SDataRecord> data;
  RecordBytes current;
  std::vector<uint16_t> offsets;
  const auto start_record = [&]() {
    current.bytes.assign(kHeaderSize, 0);
    offsets.clear();
  };
  const auto finish_data = [&]() -> bool {
    current.pad4();
    uint8_t* h = current.bytes.data();
    std::memcpy(h, "INDX", 4);
    put32(h + 4, kHeaderSize);
    put32(h + 8, kind_);
    put32(h + 12, 1);
    put32(h + 20, current.size());
    put32(h + 24, static_cast<uint32_t>(offsets.size()));
    put32(h + 28, 0xFFFFFFFFu);
    put32(h + 32, 0xFFFFFFFFu);
    current.append("IDXT", 4);
    for (uint16_t o : offsets) {
      uint8_t b[2];
      put16(b, o);
      current.append(b, 2);
    }
    current.pad4();
    PalmRecord* record = db->NewRecord(kAppend, current.size());
    if (!record) {
      set_error(kErrIndexCannotCreateRecord);
      return false;
    }
    const bool ok = record->Write(0, current.bytes.data(), current.size());
    db->ReleaseRecord(record, true);
    return ok;
  };
  start_record();
  StrBinTreeIterator walk;
  walk.reset(*this);
  uint32_t last_node = kNoNode;
  for (uint32_t node = walk.next(); node != kNoNode; node = walk.next()) {
    uint32_t length = 0;
    if (write_entry(entry.data(), node, length, false)) return -1;
    const auto fits = [&](uint32_t at, size_t count) {
      return uint64_t{at} + length + 4 + 2 * (count + 1) <= kRecordLimit;
    };
    if (!fits(current.size(), offsets.size())) {
      if (offsets.empty() || !fits(kHeaderSize, 0)) {
        set_error(kErrIndexEntryTooLarge);
        return -1;
      }
      if (!finish_data()) return -1;
      data.push_back(SDataRecord{last_node, static_cast<uint32_t>(offsets.size())});
      start_record();
    }
    offsets.push_back(static_cast<uint16_t>(current.size()));
    current.append(entry.data(), length);
    last_node = node;
  }
  if (walk.has_failed()) {
    set_error(kErrIndexStorageMemory);
    return -1;
  }
  if (!finish_data()) return -1;
  data.push_back(SDataRecord{last_node, static_cast<uint32_t>(offsets.size())});

  // Header entries.
  std::vector<uint16_t> head_offsets;
  uint32_t estimate = ligature_count_ + 268;
  for (const SDataRecord& d : data) {
    uint32_t length = 0;
    if (write_entry(entry.data(), d.last_node, length, true)) return -1;
    estimate += 2;
    if (uint64_t{estimate} + length + head.size() + 2 > kRecordLimit) {
      set_error(kErrIndexMasterOverflow);
      return -1;
    }
    head_offsets.push_back(static_cast<uint16_t>(head.size()));
    head.append(entry.data(), length);
    uint8_t count[2];
    put16(count, d.count);
    head.append(count, 2);
  }

  // String table.
  uint32_t block_size = 0, fill = 0;
  const BasicDataPool& pool = strings_.get_string_pool(block_size, fill);
  const uint32_t blocks = pool.get_block_count();
  for (uint32_t k = 0; k < blocks; ++k) {
    RecordBytes cncx;
    cncx.append(pool.get_block(k), k + 1 < blocks ? block_size : fill);
    cncx.pad4();
    PalmRecord* record = db->NewRecord(kAppend, cncx.size());
    if (!record) {
      set_error(kErrIndexCannotCreateRecord);
      return -1;
    }
    const bool ok = record->Write(0, cncx.bytes.data(), cncx.size());
    db->ReleaseRecord(record, true);
    if (!ok) return -1;
  }

  // The spell sub-index.
  uint32_t sub_records = 0;
  if (spell_index_) {
    const uint16_t before = db->RecordsCount();
    if (spell_index_->write_index(db) < 0) return -1;
    sub_records = db->RecordsCount() - before;
  }

  // Finish the header record.
  uint8_t* h = header;
  std::memcpy(h, "INDX", 4);
  put32(h + 4, kHeaderSize + name_length_);
  put32(h + 8, kind_);
  put32(h + 16, 2);
  put32(h + 24, static_cast<uint32_t>(data.size()));
  put32(h + 28, static_cast<uint32_t>(unicode_ && code_page_ == 65001 ? 65002 : code_page_));
  put32(h + 32, static_cast<uint32_t>(language_));
  put32(h + 36, labels);
  put32(h + 52, blocks);
  put32(h + 56, sub_records);
  put32(h + 160, exact_ ? 1 : 0);
  put32(h + 180, kHeaderSize);
  put32(h + 184, name_length_);
  head.pad4();
  put32(h + 20, head.size());
  head.append("IDXT", 4);
  for (uint16_t o : head_offsets) {
    uint8_t b[2];
    put16(b, o);
    head.append(b, 2);
  }
  head.pad4();
  std::memcpy(head.bytes.data(), header, kHeaderSize);
  if (kind_ == kKindOrdinary) {
    uint32_t end = head.size();
    head.bytes.resize(end + 4 * 256 + 8192 + 2 * 4 * kMaxOrdinals + spl3_length_, 0);
    if (write_tables(nullptr, end, head.bytes.data())) return -1;
    head.bytes.resize(end);
  }
  // Tables that would pass the record limit fail the write.
  if (head.size() > kRecordLimit) {
    set_error(kErrIndexMasterOverflow);
    return -1;
  }
  if (!db->ResizeRecord(header_number, head.size())) {
    set_error(kErrIndexCannotCreateRecord);
    return -1;
  }
  PalmRecord* record = db->GetRecord(header_number, true);
  if (!record) {
    set_error(kErrIndexCannotCreateRecord);
    return -1;
  }
  const bool ok = record->Write(0, head.bytes.data(), head.size());
  db->ReleaseRecord(record, true);
  return ok ? header_number : -1;
}

// The ORDT, LIGT and SPL tables of the header record: written into bytes
// at position (each on a multiple of 4), their header fields set in the
// record's own 192-byte header at bytes[0..192).
bool MemBuildIndex::write_tables(PalmRecord*, uint32_t& position, uint8_t* bytes) {
  uint8_t* h = bytes;
  const auto pad = [&]() {
    while (position % 4) bytes[position++] = 0;
  };
  const auto magic = [&](const char* m) {
    pad();
    const uint32_t at = position;
    std::memcpy(bytes + position, m, 4);
    position += 4;
    return at;
  };
  if (unicode_) {
    put32(h + 164, one_byte_ ? 1 : 0);
    put32(h + 168, ordinal_count_);
    put32(h + 172, magic("ORDT"));
    for (uint32_t i = 0; i < ordinal_count_; ++i) {
      const uint32_t rank = get_ordinal_rank(i);
      if (one_byte_) {
        bytes[position++] = static_cast<uint8_t>(rank);
      } else {
        put16(bytes + position, rank);
        position += 2;
      }
    }
    put32(h + 176, magic("ORDT"));
    for (uint32_t i = 0; i < ordinal_count_; ++i) {
      put16(bytes + position, get_ordinal_char(i));
      position += 2;
    }
  } else if (sort_table_) {
    put32(h + 40, magic("ORDT"));
    std::memcpy(bytes + position, sort_table_, 256);
    position += 256;
  }
  if (ligatures_ && ligature_count_) {
    put32(h + 44, magic("LIGT"));
    put32(h + 48, ligature_count_);
    std::memcpy(bytes + position, ligatures_, 4 * ligature_count_);
    position += 4 * ligature_count_;
  }
  if (spell_ && spl1_ && spl2_ && spl3_ && spl4_ && spl5_) {
    const auto table = [&](const char* m, const uint8_t* data, uint32_t size) {
      const uint32_t at = magic(m);
      std::memcpy(bytes + position, data, size);
      position += size;
      return at;
    };
    put32(h + 60, table("SPL1", spl1_, 256));
    put32(h + 64, table("SPL2", spl2_, 256));
    put32(h + 76, table("SPL3", spl3_, spl3_length_));
    put32(h + 84, spl3_length_);
    pad();
    put32(h + 68, table("SPL4", spl4_, 256));
    put32(h + 72, table("SPL5", spl5_, 256));
    put32(h + 80, table("SPL6", spl6_, 512));
    static constexpr int32_t kParameters[15] = {65, 90,  36, 4, 130, 120, 90, 60,
                                                40, -90, 1,  4, 7,   13,  50};
    for (int i = 0; i < 3; ++i) put32(h + 88 + 4 * i, static_cast<uint32_t>(kParameters[i]));
    for (int i = 4; i < 15; ++i)
      put32(h + 100 + 4 * (i - 4), static_cast<uint32_t>(kParameters[i]));
    put32(h + 144, static_cast<uint32_t>(kParameters[3]));
  }
  pad();
  return false;
}
