// The codes and records of a Huffdic run: the piece file, the code table
// over the dictionary, and the text, CDIC and HUFF records.
//
// HUFF record (2584 bytes, big-endian header):
//   offset  size  meaning
//   0       4     "HUFF"
//   4       4     24: header length
//   8       4     24: offset of the big-endian lookup table
//   12      4     1048: offset of the big-endian limits
//   16      4     1304: offset of the little-endian lookup table
//   20      4     2328: offset of the little-endian limits
//   24      1024  lookup table, 256 big-endian u32
//   1048    256   limits, 32 pairs (low, base) of big-endian u32
//   1304    1024  lookup table, little-endian
//   2328    256   limits, little-endian
// CDIC record (created with 61440 bytes, cut to its use):
//   0       4     "CDIC"
//   4       4     16: header length
//   8       4     E: entries in all CDIC records
//   12      4     k: 2^k entries per record (the last may hold fewer)
//   16      2^k*2 big-endian u16 offsets of the entries, from byte 16
//   then          entries at even offsets: a big-endian u16 length word
//                 (bit 15: literal text; clear: codes to decode), the bytes
// Records but the last are rounded up to a multiple of 4. Bytes no reader
// interprets (the pad after an odd entry, spare offset slots, the rounding)
// are zero.
// Piece file: 4-byte items in the machine's order, a node number per piece
// and 0 before each further text record.
#include <algorithm>
#include <cstring>

#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "converter/generator/BitWriter.h"
#include "converter/generator/ElimTree.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/generator/HuffCodeTable.h"
#include "converter/startup/Platform.h"

namespace {

constexpr uint16_t kAppend = 0xFFFF;
constexpr uint32_t kHuffSize = 2584;
constexpr uint32_t kCdicSize = 61440;
constexpr uint32_t kCdicHeader = 16;
constexpr uint16_t kLiteral = 0x8000;

void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

void put32le(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

bool delete_all(PalmDatabase* db) {
  for (uint32_t n = db->RecordsCount(); n > 0; --n)
    if (!db->DeleteRecord(static_cast<uint16_t>(n - 1))) return false;
  return true;
}

uint32_t total_size(PalmDatabase* db) {
  uint32_t total = 0;
  const uint32_t n = db->RecordsCount();
  if (n && !db->RecordsSizes(0, static_cast<uint16_t>(n), total)) return 0;
  return total;
}

}  // namespace

// ---- The piece file -------------------------------------------------------------------------

bool ElimTree::open_piece_file() {
  close_piece_file();
  char path[kTemporaryPathBytes];
  uint32_t size = sizeof path;
  bool named = false;
  if (temporary_folder_.nb_bytes() && temporary_folder_.to_char())
    named = f_make_temporary_name_in(temporary_folder_.to_char(), path, size, nullptr);
  if (!named) {
    size = sizeof path;
    named = f_make_temporary_name(path, size, nullptr);
  }
  if (!named) return true;
  piece_path_.copy(path, static_cast<uint32_t>(std::strlen(path)), String::ENC_UTF8);
  piece_file_ = std::fopen(path, "w+b");
  if (!piece_file_) {
    f_discard_file(piece_path_);
    piece_path_.empty();
  }
  return piece_file_ == nullptr;
}

void ElimTree::close_piece_file() {
  if (piece_file_) std::fclose(piece_file_);
  piece_file_ = nullptr;
  if (piece_path_.nb_bytes()) f_discard_file(piece_path_);
  piece_path_.empty();
}

bool ElimTree::emit_piece(uint32_t node, uint32_t length, bool entry_mode) {
  if (entry_mode) {
    if (part_buffer_ && part_fill_ < 4 * record_size_)
      part_buffer_[part_fill_++] = node;
    else
      part_overflow_ = true;
    return false;
  }
  if (!piece_file_) return true;
  const uint32_t last = record_lengths_.get_count() - 1;
  if (record_size_ < uint64_t{record_lengths_[last]} + length) {
    const uint32_t zero = 0;
    if (std::fwrite(&zero, sizeof zero, 1, piece_file_) != 1) return true;
    if (record_lengths_.push(0) == CombTable::kNoIndex) return true;
  }
  if (std::fwrite(&node, sizeof node, 1, piece_file_) != 1) return true;
  record_lengths_[record_lengths_.get_count() - 1] += length;
  return false;
}

// ---- Codes ----------------------------------------------------------------------------------

bool ElimTree::sort_words() {
  const uint32_t n = words_.get_count();
  if (n < 2) return true;
  DicWordState* sorted = f_new_array<DicWordState>(n);
  if (!sorted) return false;
  for (uint32_t i = 0; i < n; ++i) sorted[i] = words_[i];
  std::stable_sort(sorted, sorted + n, [this](const DicWordState& a, const DicWordState& b) {
    return nodes_[a.node].use < nodes_[b.node].use;
  });
  for (uint32_t i = 0; i < n; ++i) words_[i] = sorted[i];
  f_delete_array(sorted, n);
  return true;
}

bool ElimTree::build_codes(bool writing, CombStorage<uint32_t>* lengths, PalmDatabase* text,
                           PalmDatabase* dictionary, PalmDatabase* huff, SBuildResult& result) {
  result = SBuildResult();
  if (!sort_words()) {
    Error list;
    list.set_error(kErrStorageMemory);
  }
  HuffCodeTable table;
  for (uint32_t i = 0; i < words_.get_count(); ++i) {
    const DicWordState& word = words_[i];
    if (nodes_[word.node].use != 0 &&
        !table.add(static_cast<uint32_t>(nodes_[word.node].use), word.node))
      return false;
  }
  if (!table.assign_codes()) return false;
  result.longest = table.longest();
  result.entries = table.size();
  uint64_t frequency = 0;
  table.totals(frequency, result.estimated);
  if (!writing || result.longest < 8 || result.longest > 32) return true;
  return write_records(table, lengths, text, dictionary, huff, result);
}

bool ElimTree::write_records(HuffCodeTable& table, CombStorage<uint32_t>* lengths,
                             PalmDatabase* text, PalmDatabase* dictionary, PalmDatabase* huff,
                             SBuildResult& result) {
  if (!text || !dictionary || !huff) return false;
  // A node leads to its code: its count holds the code's index.
  for (uint32_t j = 0; j < table.size(); ++j) nodes_[table[j].node].count = j;
  if (lengths && !lengths->copy(record_lengths_)) return false;
  const uint32_t text_bytes = piece_file_ ? write_text_records(table, text) : 0;
  const uint32_t cdic_bytes = write_cdic(table, dictionary);
  const uint32_t huff_bytes = write_huff(table, huff);
  result.all_bytes = text_bytes + cdic_bytes + huff_bytes;
  result.table_bytes = cdic_bytes + huff_bytes;
  return huff_bytes != 0 && cdic_bytes != 0 && (text_bytes != 0 || n_ == 0);
}

uint32_t ElimTree::write_text_records(HuffCodeTable& table, PalmDatabase* text) {
  if (!delete_all(text)) return 0;
  uint8_t* buffer = static_cast<uint8_t*>(f_alloc(4 * uint64_t{record_size_}));
  if (!buffer || std::fflush(piece_file_) != 0 || std::fseek(piece_file_, 0, SEEK_SET) != 0) {
    f_free(buffer);
    return 0;
  }
  BitWriter bits;
  bits.start(buffer);
  bool ok = true;
  for (;;) {
    uint32_t item = 0;
    const bool more = std::fread(&item, sizeof item, 1, piece_file_) == 1;
    if (more && item != 0) {
      const HuffCode& code = table[nodes_[item].count];
      bits.put(code.code, code.length);
      continue;
    }
    const uint32_t size = bits.flush();
    if (size > 0) {
      PalmRecord* record = text->NewRecord(kAppend, size);
      ok = record && record->Write(0, buffer, size);
      if (record) text->ReleaseRecord(record, true);
    }
    bits.start(buffer);
    if (!more || !ok) break;
  }
  f_free(buffer);
  return ok ? total_size(text) : 0;
}

uint32_t ElimTree::write_cdic(HuffCodeTable& table, PalmDatabase* dictionary) {
  if (!delete_all(dictionary)) return 0;
  const uint32_t e = table.size();
  if (e == 0) return 0;
  // The word of each code.
  uint32_t* word_of = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * e));
  uint32_t* sizes = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * e));
  uint8_t* buffer = static_cast<uint8_t*>(f_alloc(4 * uint64_t{record_size_}));
  uint32_t total = 0;
  const auto release = [&] {
    f_free(word_of);
    f_free(sizes);
    f_free(buffer);
  };
  if (!word_of || !sizes || !buffer) {
    release();
    return 0;
  }
  for (uint32_t w = 0; w < words_.get_count(); ++w) {
    const uint32_t node = words_[w].node;
    if (nodes_[node].use != 0) word_of[nodes_[node].count] = w;
  }
  // Entry bytes: the codes of the parts, or the string from the text.
  auto entry_bytes = [&](uint32_t j, const uint8_t*& bytes, bool& literal) -> uint32_t {
    // An entry with parts is stored compressed, however deep its parts
    // nest (the assembler's decoding check refuses a dictionary the
    // reader cannot follow).
    const DicWordState& word = words_[word_of[j]];
    literal = word.part_count == 0;
    if (literal) {
      const ElimNode& node = nodes_[word.node];
      bytes = text_ + node.start + node.length - word.length;
      return word.length;
    }
    BitWriter bits;
    bits.start(buffer);
    for (uint32_t p = 0; p < word.part_count; ++p) {
      const HuffCode& code = table[nodes_[parts_[word.part_first + p]].count];
      bits.put(code.code, code.length);
    }
    bytes = buffer;
    return bits.flush();
  };

  // Sizing: the most entries any run of consecutive entries may hold in
  // one record.
  uint32_t m = 0xFFFFFFFFu;
  uint64_t window_bytes = kCdicHeader;
  uint32_t window_first = 0;
  for (uint32_t s = 0; s < e; ++s) {
    const uint8_t* bytes = nullptr;
    bool literal = false;
    const uint32_t f = entry_bytes(e - 1 - s, bytes, literal);
    sizes[s] = f + (f & 1) + 4;
    if (window_bytes + sizes[s] >= kCdicSize) {
      m = std::min(m, s - window_first);
      while (window_first < s && window_bytes + sizes[s] > kCdicSize - 1)
        window_bytes -= sizes[window_first++];
    }
    window_bytes += sizes[s];
  }
  m = std::min(m, e - window_first);
  uint32_t k = 0;
  while (m > 1 && (uint64_t{2} << k) <= m) ++k;
  const uint32_t per_record = 1u << k;

  // Writing.
  PalmRecord* record = nullptr;
  uint8_t* out = nullptr;
  uint32_t record_size = kCdicSize;
  uint32_t d = 0;
  uint32_t held = 0;
  bool ok = true;
  auto finish = [&](uint32_t cut) {
    const uint16_t index = record->GetIndex();
    record->Unlock();
    dictionary->ReleaseRecord(record, true);
    record = nullptr;
    if (!dictionary->ResizeRecord(index, cut)) ok = false;
  };
  for (uint32_t s = 0; s < e && ok; ++s) {
    if (record && held == per_record) {
      finish((d + 3) & ~3u);
      record = nullptr;
    }
    const uint8_t* bytes = nullptr;
    bool literal = false;
    const uint32_t f = entry_bytes(e - 1 - s, bytes, literal);
    if (!record) {
      record_size = std::max<uint32_t>(kCdicSize, 2 * per_record + kCdicHeader + f + 4);
      record = dictionary->NewRecord(kAppend, record_size);
      out = record ? record->LockWrite(true) : nullptr;
      if (!out) {
        if (record) dictionary->ReleaseRecord(record, false);
        record = nullptr;
        ok = false;
        break;
      }
      std::memset(out, 0, record_size);
      std::memcpy(out, "CDIC", 4);
      put32(out + 4, kCdicHeader);
      put32(out + 8, e);
      put32(out + 12, k);
      d = 2 * per_record + kCdicHeader;
      held = 0;
    }
    if (d + 2 + f > record_size || d - kCdicHeader > 0xFFFF) {
      ok = false;
      break;
    }
    put16(out + kCdicHeader + 2 * held, d - kCdicHeader);
    put16(out + d, f | (literal ? kLiteral : 0));
    if (f) std::memcpy(out + d + 2, bytes, f);
    d = (d + 2 + f + 1) & ~1u;
    ++held;
  }
  if (record) {
    if (held == 0) {
      const uint16_t index = record->GetIndex();
      record->Unlock();
      dictionary->ReleaseRecord(record, false);
      // An empty record left behind would be a wrong dictionary.
      if (!dictionary->DeleteRecord(index)) ok = false;
    } else {
      finish(d);
    }
  }
  total = ok ? total_size(dictionary) : 0;
  release();
  return total;
}

uint32_t ElimTree::write_huff(HuffCodeTable& table, PalmDatabase* huff) {
  if (!delete_all(huff)) return 0;
  uint32_t lookup[HuffCodeTable::kLookupEntries];
  uint32_t limits[2 * HuffCodeTable::kLimitPairs];
  if (!table.build_huff_tables(lookup, limits)) return 0;
  PalmRecord* record = huff->NewRecord(0, kHuffSize);
  uint8_t* out = record ? record->LockWrite(true) : nullptr;
  if (!out) {
    if (record) huff->ReleaseRecord(record, false);
    return 0;
  }
  std::memset(out, 0, kHuffSize);
  std::memcpy(out, "HUFF", 4);
  put32(out + 4, 24);
  put32(out + 8, 24);
  put32(out + 12, 1048);
  put32(out + 16, 1304);
  put32(out + 20, 2328);
  for (uint32_t c = 0; c < HuffCodeTable::kLookupEntries; ++c) {
    put32(out + 24 + 4 * c, lookup[c]);
    put32le(out + 1304 + 4 * c, lookup[c]);
  }
  for (uint32_t i = 0; i < 2 * HuffCodeTable::kLimitPairs; ++i) {
    put32(out + 1048 + 4 * i, limits[i]);
    put32le(out + 2328 + 4 * i, limits[i]);
  }
  record->Unlock();
  huff->ReleaseRecord(record, true);
  return total_size(huff);
}
