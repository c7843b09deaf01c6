// Reading a word-break map: the header record, data records and the
// run-length codes of their chunks.
#include "tavo8sdk/WordBreakMapReader.h"

#include <algorithm>

#include "Foundation/BookBytes.h"
#include "Foundation/ZlibCompression.h"

namespace Tavo8SDK {

namespace {

// The bytes of a record, released when the holder goes.
class HeldRecord {
 public:
  // The index is compared with the record count before it is narrowed to 16 bits; otherwise 65536
  // would fetch record 0. A missing record leaves record_ null, and bytes() is then empty.
  HeldRecord(PalmDatabase& database, uint32_t index)
      : database_(database),
        record_(index < database.RecordsCount() ? database.GetRecord(static_cast<uint16_t>(index))
                                                : nullptr) {}
  ~HeldRecord() {
    if (record_) database_.ReleaseRecord(record_, false);
  }
  HeldRecord(const HeldRecord&) = delete;
  HeldRecord& operator=(const HeldRecord&) = delete;
  // The view points into the locked record, so it must not outlive the holder.
  BookBytes bytes() const {
    return record_ ? BookBytes(record_->Lock(), record_->GetSize()) : BookBytes();
  }

 private:
  PalmDatabase& database_;
  PalmRecord* record_;
};

}  // namespace

WordBreakMapReader::WordBreakMapReader(PalmDatabase& database, uint32_t headerRecord)
    : database_(database), headerRecord_(headerRecord) {}

// Must succeed before a lookup can. It also drops the reading place, so go_to_map_position has to
// be called before entries can be read again.
bool WordBreakMapReader::load_word_map_store() {
  loaded_ = parse_map_header_record();
  currentRecord_ = -1;
  currentChunk_ = -1;
  entries_.clear();
  entryIndex_ = 0;
  return loaded_;
}

bool WordBreakMapReader::parse_map_header_record() {
  if (headerRecord_ >= database_.RecordsCount()) return false;
  const HeldRecord record(database_, headerRecord_);
  const BookBytes bytes = record.bytes();
  if (bytes.u32(0) != kMagic || !bytes.has(0, 36) || bytes.u32(4) != 1) return false;
  const uint32_t table = bytes.u32(8);
  dataHeaderSize_ = bytes.u32(12);
  chunkHeaderSize_ = bytes.u32(16);
  const uint32_t distance = bytes.u32(20);
  const uint32_t n = bytes.u32(24);
  mask_ = static_cast<uint8_t>(bytes.u32(28));
  flags_ = bytes.u32(32);
  // Every data record must exist and every table entry be inside the
  // record; a chunk header must hold its three fields.
  if (chunkHeaderSize_ < 12 || dataHeaderSize_ < 12) return false;
  // Data records follow the header directly: a header at record 50 with n of 3 needs records 51 to
  // 53. The sum is made in 64 bits so that a huge n can't wrap past the test.
  if (uint64_t{headerRecord_} + n >= database_.RecordsCount()) return false;
  if (n > 0 && !bytes.has(table + uint64_t{distance} * (n - 1), 4)) return false;
  recordStarts_.clear();
  recordStarts_.reserve(n);
  for (uint32_t i = 0; i < n; ++i)
    recordStarts_.push_back(bytes.u32(table + uint64_t{distance} * i));
  return true;
}

// Clears the old record's state first, so a failure leaves no chunks behind. The payload holds the
// chunk headers and then the codes of all chunks in one run; codeBase_ marks where the codes
// begin.
bool WordBreakMapReader::load_current_record() {
  chunks_.clear();
  payload_.clear();
  codeBase_ = codeSize_ = codeOffset_ = 0;
  entries_.clear();
  entryIndex_ = 0;
  currentChunk_ = -1;
  const uint64_t index = headerRecord_ + 1 + static_cast<uint64_t>(currentRecord_);
  if (index >= database_.RecordsCount()) return false;
  const HeldRecord record(database_, static_cast<uint32_t>(index));
  const BookBytes bytes = record.bytes();
  if (bytes.u32(0) != kMagic || !bytes.has(0, dataHeaderSize_)) return false;
  const uint32_t declared = bytes.u32(4);
  const uint32_t count = bytes.u32(8);
  const uint8_t* stored = bytes.data() + dataHeaderSize_;
  const uint32_t storedSize = bytes.size() - dataHeaderSize_;
  if (flags_ & 1) {
    // The size comes from the record itself, so it is capped before that much memory is asked for.
    if (declared > kMaxPayloadSize) return false;
    ZlibBuffer inflated;
    if (!zlibuncompress2(inflated, declared, stored, storedSize)) return false;
    payload_.assign(inflated.get(), inflated.get() + declared);
  } else {
    payload_.assign(stored, stored + storedSize);
  }
  const BookBytes payload(payload_.data(), static_cast<uint32_t>(payload_.size()));
  // Three chunks with 12-byte headers put the codes at offset 36. The check also bounds count
  // before the reserve below.
  const uint64_t headers = uint64_t{count} * chunkHeaderSize_;
  if (headers > payload.size()) return false;
  chunks_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = uint64_t{i} * chunkHeaderSize_;
    chunks_.push_back({payload.u32(at), payload.u32(at + 4), payload.u32(at + 8)});
  }
  codeBase_ = static_cast<uint32_t>(headers);
  codeSize_ = payload.size() - codeBase_;
  return true;
}

// Expects codeOffset_ at this chunk's first code and leaves it at the next chunk's, so chunks are
// decoded in order unless the offset is set first. With start 100, skip 4 and mask 63, the codes
// C1 05 81 42 give a gap to 105, a word at 105 to 109 marked as after a space, a gap to 111, and a
// run at 111 to 112 whose third field is false because bit 0x40 is set.
void WordBreakMapReader::load_current_chunk() {
  entries_.clear();
  entryIndex_ = 0;
  const TWordSegmenterChunkHeader& chunk = chunks_[static_cast<size_t>(currentChunk_)];
  const uint32_t first = codeOffset_;
  const uint32_t count = chunk.count & 0xFFFF;
  codeOffset_ = first + count;
  // Codes past the payload do not exist.
  const uint32_t last = std::min(codeOffset_, codeSize_);
  uint32_t position = chunk.start + chunk.skip;
  bool space = false;
  for (uint32_t i = first; i < last; ++i) {
    const uint8_t code = payload_[codeBase_ + i];
    if (code & 0x80) {
      // The mark is gathered over successive gap codes, because a long gap takes several, and is
      // spent on the next entry.
      space = space || (code & 0x40);
      position += code & mask_;
      continue;
    }
    const uint32_t length = (code & 0x40) ? (code & mask_) : code;
    entries_.push_back({position, position + length - 1, (code & 0x40) == 0, space});
    space = false;
    position += length;
  }
}

bool WordBreakMapReader::chunkHasCodes() const {
  return codeOffset_ < codeSize_;
}

// Narrows from record to chunk to entry, decoding again only when record or chunk changes. It
// succeeds on the entry at or after p.
bool WordBreakMapReader::go_to_map_position(uint32_t p) {
  if (!loaded_ || recordStarts_.empty()) return false;
  const size_t n = recordStarts_.size();
  // The last record has no following start to compare with, so it is the default. With starts 0,
  // 5000 and 9000, position 5000 picks the second record and 12000 the third.
  size_t i = n - 1;
  for (size_t k = 0; k + 1 < n; ++k) {
    if (recordStarts_[k] <= p && p < recordStarts_[k + 1]) {
      i = k;
      break;
    }
  }
  bool loadedRecord = false;
  if (static_cast<int64_t>(i) != currentRecord_ || chunks_.empty()) {
    currentRecord_ = static_cast<int64_t>(i);
    if (!load_current_record()) {
      currentRecord_ = -1;
      return false;
    }
    loadedRecord = true;
  }
  if (chunks_.empty()) return false;
  const size_t c = chunks_.size();
  size_t j = c - 1;
  for (size_t k = 0; k + 1 < c; ++k) {
    if (chunks_[k].start <= p && p < chunks_[k + 1].start) {
      j = k;
      break;
    }
  }
  if (static_cast<int64_t>(j) != currentChunk_ || loadedRecord) {
    uint32_t offset = 0;
    // Codes carry no chunk boundaries, so the offset is the sum of the earlier counts, cut to 16
    // bits just as load_current_chunk does.
    for (size_t k = 0; k < j; ++k) offset += chunks_[k].count & 0xFFFF;
    codeOffset_ = offset;
    currentChunk_ = static_cast<int64_t>(j);
    load_current_chunk();
  }
  for (size_t k = 0; k < entries_.size(); ++k) {
    const Word& e = entries_[k];
    // For a word at 105 to 109 and p of 107, sameWord_ picks that word; without it the search goes
    // on to the next.
    if (e.startPosition >= p || (sameWord_ && e.endPosition >= p)) {
      entryIndex_ = k;
      return true;
    }
  }
  // Nothing at or after p in this chunk: the first entry of the chunks
  // that follow is the one at or after p.
  entryIndex_ = entries_.size();
  return advance();
}

bool WordBreakMapReader::get_current_word_entry(Word& word) const {
  if (entryIndex_ >= entries_.size()) return false;
  word = entries_[entryIndex_];
  return true;
}

// Hands out the entry at the cursor and then steps past it, so the first call after
// go_to_map_position returns the entry found there.
bool WordBreakMapReader::get_next_word_entry(Word& word) {
  if (!advance()) return false;
  word = entries_[entryIndex_++];
  return true;
}

// Makes entryIndex_ point at an existing entry, moving through chunks and records as needed, and
// doesn't move if it already does.
bool WordBreakMapReader::advance() {
  if (!loaded_ || currentRecord_ < 0) return false;
  // Chunks that decode to no entry are passed over.
  while (entryIndex_ >= entries_.size()) {
    if (currentChunk_ + 1 < static_cast<int64_t>(chunks_.size()) && chunkHasCodes()) {
      ++currentChunk_;
    } else {
      if (currentRecord_ + 1 >= static_cast<int64_t>(recordStarts_.size())) return false;
      ++currentRecord_;
      if (!load_current_record()) {
        // With no current record, further calls return false until a new go_to_map_position.
        currentRecord_ = -1;
        return false;
      }
      // Loading cleared entries_, so the loop goes on to the next record.
      if (chunks_.empty()) continue;
      currentChunk_ = 0;
    }
    load_current_chunk();
  }
  return true;
}

}  // namespace Tavo8SDK
