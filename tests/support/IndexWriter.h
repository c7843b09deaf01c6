// IndexWriter: a test-side writer of index records, independent of the
// framework's reader, so that both sides of a round trip are not the same
// code. It turns a simple description (keys in order with their tag values,
// entries per data record, TAGX, sort tables, pool strings) into the bytes
// of the header record, the data records and the pool records, and can put
// them into a scratch memory database.
//
// Header and data records (integers big-endian):
//   0 "INDX" | 4 header length L | 8 index type | 12 kind (0 header, 1 data)
//   | 16 phonetic flag | 20 IDXT offset | 24 entry count | 28 code page
//   | 32 language | 36 total entries | 40 ORDT offset | 44 LIGT offset
//   | 48 LIGT count | 52 pool records | 56 like-optimisation word
//   | 160 exact-match word | 164 byte weights | 168 Unicode table size C
//   | 172 ORDT1 offset | 176 ORDT2 offset | 180 name offset | 184 name length
// The header record holds only the first L bytes of these fields, then the
// TAGX block at L, then its entries (last key of each data record + u16
// entry count), the IDXT block, and the ORDT, LIGT, ORDT1, ORDT2 blocks and
// the name. A data record holds the same fields up to its own header length
// (kDataHeaderLength), its entries (key length, key, control bytes, explicit
// lengths, tag data), then the IDXT block.
// Stop-bit integers: 7 bits per byte, most significant group first, bit 7
// set on the last byte.
//
// Header-only; namespace indextest. Thread safety: none needed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/PalmDatabase.h"

namespace indextest {

// ---- Bytes -----------------------------------------------------------------

inline void put_be16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
}

inline void put_be32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Overwrites the big-endian word at offset (the string grows when needed).
inline void set_be32(std::string& out, uint32_t offset, uint32_t value) {
  if (out.size() < offset + 4) out.resize(offset + 4, '\0');
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

inline void set_be16(std::string& out, uint32_t offset, uint32_t value) {
  if (out.size() < offset + 2) out.resize(offset + 2, '\0');
  out[offset] = static_cast<char>((value >> 8) & 0xFF);
  out[offset + 1] = static_cast<char>(value & 0xFF);
}

inline uint32_t get_be32(const std::string& in, uint32_t offset) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(in.at(offset + i));
  return value;
}

inline uint32_t get_be16(const std::string& in, uint32_t offset) {
  return (uint32_t{static_cast<uint8_t>(in.at(offset))} << 8) |
         static_cast<uint8_t>(in.at(offset + 1));
}

// A forward stop-bit integer (64-bit values give up to 10 bytes).
inline std::string stop_bit(uint64_t value) {
  std::string groups;
  do {
    groups.insert(groups.begin(), static_cast<char>(value & 0x7F));
    value >>= 7;
  } while (value != 0);
  groups.back() = static_cast<char>(groups.back() | 0x80);
  return groups;
}

inline void pad_to(std::string& out, size_t multiple) {
  while (out.size() % multiple != 0) out.push_back('\0');
}

// Key of index codes: one byte each, or two bytes big-endian.
inline std::string codes_key(const std::vector<uint16_t>& codes, bool one_byte) {
  std::string key;
  for (uint16_t c : codes) {
    if (one_byte) {
      key.push_back(static_cast<char>(c & 0xFF));
    } else {
      put_be16(key, c);
    }
  }
  return key;
}

// ---- Description ----------------------------------------------------------------

// One TAGX entry. A separator (end flag 1) closes the tags of one control
// byte.
struct TagDef {
  uint8_t tag = 0;
  uint8_t values_per_element = 1;
  uint8_t mask = 0;
  uint8_t end_flag = 0;
};

inline TagDef separator() {
  return TagDef{0, 0, 0, 1};
}

// The values of one tag of an entry. The writer chooses the coding from the
// tag's mask: a single-bit mask marks the tag present (one element); a
// multi-bit mask stores the element count in the control byte, or an
// explicit byte length when the count does not fit below the full mask (or
// when explicit_length is set).
struct TagValues {
  uint8_t tag = 0;
  std::vector<uint32_t> values;
  bool explicit_length = false;
};

struct Entry {
  std::string key;
  std::vector<TagValues> tags;
  // When set, written as the whole body (after the key) instead of the
  // coded tags.
  std::optional<std::string> raw_body;
};

struct LigEntry {
  uint8_t text1 = 0;
  uint8_t text2 = 0;
  uint8_t index1 = 0;
  uint8_t index2 = 0;
};

// Strings of the pool records. Strings never cross a record; a record is
// closed when the next string would pass record_limit bytes.
class PoolBuilder {
 public:
  explicit PoolBuilder(uint32_t record_limit = 0xFFF0) : limit_(record_limit) {}

  // Appends a pool string (stop-bit length + bytes); returns its reference.
  uint32_t add(const std::string& bytes) { return add_raw(stop_bit(bytes.size()) + bytes); }
  // Appends raw bytes as they are; returns the reference of their start.
  uint32_t add_raw(const std::string& bytes) {
    if (records_.empty() || records_.back().size() + bytes.size() > limit_) records_.emplace_back();
    const auto record = static_cast<uint32_t>(records_.size() - 1);
    const auto offset = static_cast<uint32_t>(records_.back().size());
    records_.back() += bytes;
    return (record << 16) | offset;
  }
  const std::vector<std::string>& records() const { return records_; }

 private:
  uint32_t limit_;
  std::vector<std::string> records_;
};

// Phonetic tables of a dictionary header (written after the name when
// set): SPL1, SPL2, SPL4, SPL5 (256 bytes each), the rule table SPL3, SPL6
// (256 first-rule offsets), and the header words 88-144 by offset.
struct PhoneticTables {
  std::string spl1, spl2, spl4, spl5;
  std::string rules;
  std::vector<uint16_t> first_rule = std::vector<uint16_t>(256, 0);
  std::map<uint32_t, uint32_t> words;
};

// One rule of a rule table: length byte '0' + the part lengths, then each
// part as '0' + its length and its bytes.
inline std::string phonetic_rule(const std::string& left, const std::string& match,
                                 const std::string& right, const std::string& output) {
  std::string rule(
      1, static_cast<char>('0' + left.size() + match.size() + right.size() + output.size()));
  for (const std::string* part : {&left, &match, &right, &output})
    rule += static_cast<char>('0' + part->size()) + *part;
  return rule;
}

struct IndexLayout {
  std::vector<TagDef> tagx;
  // K of the TAGX block; default: the number of separators.
  std::optional<uint32_t> control_bytes;
  // Entries in key order.
  std::vector<Entry> entries;
  // Entries per data record (the last may hold fewer); 0: one data record.
  uint32_t entries_per_record = 0;
  // Explicit data record sizes (overrides entries_per_record).
  std::vector<uint32_t> record_sizes;
  int32_t index_type = 0;  // 3: two-byte key lengths
  uint32_t code_page = 1252;
  uint32_t language = 0;
  // Of the header record (at least 24; the fields it leaves out are not
  // written); the TAGX block starts here.
  uint32_t header_length = 188;
  uint32_t like_optim = 0;
  uint32_t exact_match = 0;
  std::string name;
  std::string ordt;  // 256 weights; empty: none
  std::vector<LigEntry> ligt;
  // Unicode sort tables (both empty: none).
  bool byte_weights = false;
  std::vector<uint16_t> ordt1;
  std::vector<uint16_t> ordt2;
  std::vector<std::string> pool_records;
  // Overrides of header words: total entries (default: number of entries)
  // and P (default: number of pool records).
  std::optional<uint32_t> total_entries;
  std::optional<uint32_t> pool_count;
  std::optional<PhoneticTables> phonetic;
};

// Header length of the data records written.
inline constexpr uint32_t kDataHeaderLength = 192;

// ---- Writer ---------------------------------------------------------------------

namespace detail {

inline uint32_t low_bit_shift(uint8_t mask) {
  uint32_t shift = 0;
  while (shift < 8 && !((mask >> shift) & 1)) ++shift;
  return shift;
}

// Multi-bit: set bits in both the even and the odd positions.
inline bool multi_bit(uint8_t mask) {
  return (mask & 0x55) != 0 && (mask & 0xAA) != 0;
}

inline std::string key_with_length(const std::string& key, int32_t index_type) {
  std::string out;
  if (index_type == 3) {
    put_be16(out, static_cast<uint32_t>(key.size()));
  } else {
    out.push_back(static_cast<char>(key.size()));
  }
  return out + key;
}

// Body of a data entry: control bytes, explicit lengths, tag data.
inline std::string entry_body(const Entry& entry, const std::vector<TagDef>& tagx,
                              uint32_t control_bytes) {
  if (entry.raw_body) return *entry.raw_body;
  std::string control(control_bytes, '\0');
  std::string lengths;
  std::string data;
  uint32_t byte = 0;
  for (const TagDef& def : tagx) {
    if (def.end_flag) {
      ++byte;
      continue;
    }
    const TagValues* found = nullptr;
    for (const TagValues& t : entry.tags) {
      if (t.tag == def.tag) found = &t;
    }
    if (!found || found->values.empty() || byte >= control_bytes) continue;
    std::string coded;
    for (uint32_t v : found->values) coded += stop_bit(v);
    const uint32_t per = def.values_per_element ? def.values_per_element : 1;
    const uint32_t elements = static_cast<uint32_t>(found->values.size()) / per;
    const uint32_t shift = low_bit_shift(def.mask);
    const uint32_t full = def.mask >> shift;
    if (!multi_bit(def.mask)) {
      control[byte] = static_cast<char>(control[byte] | (def.mask & (1u << shift)));
    } else if (found->explicit_length || elements >= full) {
      control[byte] = static_cast<char>(control[byte] | def.mask);
      lengths += stop_bit(coded.size());
    } else {
      control[byte] = static_cast<char>(control[byte] | ((elements << shift) & def.mask));
    }
    data += coded;
  }
  return control + lengths + data;
}

// Common fields of an INDX record, cut to length bytes.
inline std::string record_fields(uint32_t header_length, int32_t index_type, uint32_t kind,
                                 uint32_t entry_count, uint32_t code_page) {
  std::string out = "INDX";
  put_be32(out, header_length);
  put_be32(out, static_cast<uint32_t>(index_type));
  put_be32(out, kind);
  out.resize(188, '\0');
  set_be32(out, 24, entry_count);
  set_be32(out, 28, code_page);
  out.resize(header_length, '\0');
  return out;
}

// Writes the entries and the IDXT block after the fields; the IDXT offset
// goes to offset 20 when it lies inside the fields.
inline void finish_record(std::string& out, const std::vector<std::string>& entries) {
  std::vector<uint32_t> offsets;
  for (const std::string& e : entries) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    out += e;
  }
  pad_to(out, 4);
  const auto idxt = static_cast<uint32_t>(out.size());
  out += "IDXT";
  for (uint32_t o : offsets) put_be16(out, o);
  pad_to(out, 4);
  set_be32(out, 20, idxt);
}

}  // namespace detail

// The sizes of the data records of layout.
inline std::vector<uint32_t> record_sizes_of(const IndexLayout& layout) {
  if (!layout.record_sizes.empty()) return layout.record_sizes;
  const auto count = static_cast<uint32_t>(layout.entries.size());
  const uint32_t per = layout.entries_per_record ? layout.entries_per_record : (count ? count : 1);
  std::vector<uint32_t> sizes;
  for (uint32_t done = 0; done < count; done += per)
    sizes.push_back(count - done < per ? count - done : per);
  if (sizes.empty()) sizes.push_back(0);
  return sizes;
}

inline uint32_t separators_of(const std::vector<TagDef>& tagx) {
  uint32_t n = 0;
  for (const TagDef& t : tagx) n += t.end_flag ? 1 : 0;
  return n;
}

// The records of the index: header, data records, pool records.
inline std::vector<std::string> build_index(const IndexLayout& layout) {
  const uint32_t control_bytes = layout.control_bytes.value_or(separators_of(layout.tagx));
  const std::vector<uint32_t> sizes = record_sizes_of(layout);
  std::vector<std::string> data_records;
  std::vector<std::string> header_entries;
  size_t next = 0;
  for (uint32_t size : sizes) {
    std::string record =
        detail::record_fields(kDataHeaderLength, layout.index_type, 1, size, layout.code_page);
    std::vector<std::string> entries;
    std::string last_key;
    for (uint32_t i = 0; i < size && next < layout.entries.size(); ++i, ++next) {
      const Entry& e = layout.entries[next];
      entries.push_back(detail::key_with_length(e.key, layout.index_type) +
                        detail::entry_body(e, layout.tagx, control_bytes));
      last_key = e.key;
    }
    detail::finish_record(record, entries);
    data_records.push_back(record);
    std::string header_entry = detail::key_with_length(last_key, layout.index_type);
    put_be16(header_entry, static_cast<uint32_t>(entries.size()));
    header_entries.push_back(header_entry);
  }

  std::string header =
      detail::record_fields(layout.header_length, layout.index_type, 0,
                            static_cast<uint32_t>(data_records.size()), layout.code_page);
  auto field = [&](uint32_t offset, uint32_t value) {
    if (offset + 4 <= layout.header_length) set_be32(header, offset, value);
  };
  field(32, layout.language);
  field(36, layout.total_entries.value_or(static_cast<uint32_t>(layout.entries.size())));
  field(52, layout.pool_count.value_or(static_cast<uint32_t>(layout.pool_records.size())));
  field(56, layout.like_optim);
  field(160, layout.exact_match);
  header += "TAGX";
  put_be32(header, 12 + 4 * static_cast<uint32_t>(layout.tagx.size()));
  put_be32(header, control_bytes);
  for (const TagDef& t : layout.tagx) {
    header.push_back(static_cast<char>(t.tag));
    header.push_back(static_cast<char>(t.values_per_element));
    header.push_back(static_cast<char>(t.mask));
    header.push_back(static_cast<char>(t.end_flag));
  }
  detail::finish_record(header, header_entries);
  if (layout.ordt.size() == 256) {
    field(40, static_cast<uint32_t>(header.size()));
    header += "ORDT" + layout.ordt;
  }
  if (!layout.ligt.empty()) {
    field(44, static_cast<uint32_t>(header.size()));
    field(48, static_cast<uint32_t>(layout.ligt.size()));
    header += "LIGT";
    for (const LigEntry& l : layout.ligt) {
      header.push_back(static_cast<char>(l.text1));
      header.push_back(static_cast<char>(l.text2));
      header.push_back(static_cast<char>(l.index1));
      header.push_back(static_cast<char>(l.index2));
    }
  }
  if (!layout.ordt1.empty() || !layout.ordt2.empty()) {
    field(164, layout.byte_weights ? 1 : 0);
    field(168,
          static_cast<uint32_t>(layout.ordt2.size() ? layout.ordt2.size() : layout.ordt1.size()));
    pad_to(header, 4);
    field(172, static_cast<uint32_t>(header.size()));
    header += "ORDT";
    for (uint16_t w : layout.ordt1) {
      if (layout.byte_weights) {
        header.push_back(static_cast<char>(w & 0xFF));
      } else {
        put_be16(header, w);
      }
    }
    pad_to(header, 4);
    field(176, static_cast<uint32_t>(header.size()));
    header += "ORDT";
    for (uint16_t c : layout.ordt2) put_be16(header, c);
  }
  if (!layout.name.empty()) {
    field(180, static_cast<uint32_t>(header.size()));
    field(184, static_cast<uint32_t>(layout.name.size()));
    header += layout.name;
  }
  pad_to(header, 4);
  if (layout.phonetic) {
    const PhoneticTables& p = *layout.phonetic;
    field(16, 1);
    const std::pair<uint32_t, std::pair<const char*, const std::string*>> tables[] = {
        {60, {"SPL1", &p.spl1}},
        {64, {"SPL2", &p.spl2}},
        {68, {"SPL4", &p.spl4}},
        {72, {"SPL5", &p.spl5}},
        {76, {"SPL3", &p.rules}}};
    for (const auto& [offset, table] : tables) {
      field(offset, static_cast<uint32_t>(header.size()));
      header += std::string(table.first) + *table.second;
      pad_to(header, 4);
    }
    field(84, static_cast<uint32_t>(p.rules.size()));
    field(80, static_cast<uint32_t>(header.size()));
    header += "SPL6";
    for (uint32_t c = 0; c < 256; ++c)
      put_be16(header, c < p.first_rule.size() ? p.first_rule[c] : 0);
    for (const auto& [offset, value] : p.words) field(offset, value);
  }

  std::vector<std::string> records{header};
  records.insert(records.end(), data_records.begin(), data_records.end());
  records.insert(records.end(), layout.pool_records.begin(), layout.pool_records.end());
  return records;
}

// Offsets inside a record written by build_index.
inline uint32_t idxt_offset(const std::string& record) {
  return get_be32(record, 20);
}
// Offset of entry n (from the IDXT block).
inline uint32_t entry_offset(const std::string& record, uint32_t n) {
  return get_be16(record, idxt_offset(record) + 4 + 2 * n);
}

// Appends records to a database (records numbered from its current count);
// returns the number of the first, or 0xFFFF on failure.
inline uint16_t append_records(PalmDatabase& db, const std::vector<std::string>& records) {
  const uint16_t first = db.RecordsCount();
  for (size_t i = 0; i < records.size(); ++i) {
    const auto n = static_cast<uint32_t>(records[i].size());
    PalmRecord* record = db.NewRecord(static_cast<uint16_t>(first + i), n);
    if (!record) return 0xFFFF;
    if (n) (void)record->Write(0, records[i].data(), n);  // a new record holds n bytes
    db.ReleaseRecord(record, true);
  }
  return first;
}

// A scratch memory database holding the given records.
inline std::unique_ptr<PalmDatabase> scratch_db(const std::vector<std::string>& records = {}) {
  constexpr uint32_t kScratchWritable = OPEN_SCRATCH_WRITABLE;
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      nullptr, kScratchWritable, f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
  if (db && append_records(*db, records) == 0xFFFF) return nullptr;
  return db;
}

// A database of `before` filler records followed by the index of layout;
// header receives the header record number.
inline std::unique_ptr<PalmDatabase> index_db(const IndexLayout& layout, uint16_t& header,
                                              uint16_t before = 1) {
  std::vector<std::string> records(before, std::string("filler"));
  std::unique_ptr<PalmDatabase> db = scratch_db(records);
  if (!db) return nullptr;
  header = append_records(*db, build_index(layout));
  return header == 0xFFFF ? nullptr : std::move(db);
}

}  // namespace indextest
