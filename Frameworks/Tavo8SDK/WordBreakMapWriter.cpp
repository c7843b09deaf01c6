// Writing a word-break map: run codes, chunks, data records, the header
// record and the fields of record 0 that name it.
#include "tavo8sdk/WordBreakMapWriter.h"

#include "Foundation/BookBytes.h"
#include "Foundation/ZlibCompression.h"
#include "tavo8sdk/WordBreakMapReader.h"

namespace Tavo8SDK {

namespace {

constexpr uint32_t kInsertionIndex = 208;
constexpr uint32_t kWordMapField = 264;
constexpr uint32_t kWordMapCount = 268;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Fields of record 0's main header that hold record numbers.
constexpr uint32_t kRecordNumberFields[] = {40,  44,  48,  52,  56,  60,  64,  68,  72,  76,
                                            80,  108, 112, 120, 164, 168, 192, 200, 208, 224,
                                            232, 236, 244, 248, 252, 256, 260, 272};

void put32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[4];
  BookBytes::put32(b, v);
  out.insert(out.end(), b, b + 4);
}

// Returns a private copy, empty if the record can't be read, so the record is released before the
// caller changes the database.
std::vector<uint8_t> copy_record(PalmDatabase& database, uint16_t index) {
  std::vector<uint8_t> bytes;
  if (index >= database.RecordsCount()) return bytes;
  PalmRecord* record = database.GetRecord(index);
  if (!record) return bytes;
  const uint8_t* data = record->Lock();
  if (data) bytes.assign(data, data + record->GetSize());
  database.ReleaseRecord(record, false);
  return bytes;
}

}  // namespace

WordBreakMapWriter::WordBreakMapWriter(PalmDatabase& database) : database_(database) {}

// Has to return 0 before anything is pushed, because insertAt_ decides where the records go. A
// header length below 256 is too short for the map field, so that field is not consulted then.
int WordBreakMapWriter::initialize() {
  const std::vector<uint8_t> record0 = copy_record(database_, 0);
  const BookBytes bytes(record0.data(), static_cast<uint32_t>(record0.size()));
  const bool longHeader = bytes.u32(20) >= 256;
  if (longHeader && bytes.u32(kWordMapField, kNone) != kNone) return WORD_MAP_ALREADY_PRESENT;
  const uint32_t index = bytes.u32(kInsertionIndex, kNone);
  // Record 0 stays where it is: an index of 0 (no such record) is none.
  if (index == kNone || index == 0) return WORD_MAP_NO_INSERTION_INDEX;
  insertAt_ = index;
  return 0;
}

// Runs over 63 are split, and just the last code says whether the run ends: 130 becomes 7F 7F 04
// if it ends and 7F 7F 44 if not. Exactly 63 fits in one code.
void WordBreakMapWriter::add_visual_content_to_map(uint32_t n, bool ends) {
  while (n > 63) {
    chunk_.push_back(0x7F);
    n -= 63;
  }
  chunk_.push_back(static_cast<uint8_t>(ends ? n : (n | 0x40)));
}

// Here the space mark is on every part: 70 gives FF C7 with a space and BF 87 without.
void WordBreakMapWriter::add_non_visual_content_to_map(uint32_t n, bool space) {
  while (n > 63) {
    chunk_.push_back(space ? 0xFF : 0xBF);
    n -= 63;
  }
  chunk_.push_back(static_cast<uint8_t>(n | (space ? 0xC0 : 0x80)));
}

void WordBreakMapWriter::create_new_chunk(uint32_t start, uint32_t skip) {
  headers_.push_back({start, skip, 0});
}

// Entry positions are relative to base. A run reaches from one entry to the next, and the later
// entry decides its kind. last_ holds the absolute position reached, which the next call measures
// its gap from.
int WordBreakMapWriter::push_to_map(uint32_t base, const std::vector<PositionEntry>& entries) {
  if (chunk_.size() <= chunkChopOff_ && base - last_ <= maxNonVisual_ && last_ != 0) {
    add_non_visual_content_to_map(base - last_, true);
  } else {
    const int result = write_current_chunk();
    if (result != 0) return result;
    // The header can't carry the space mark, so one position of the gap is left for a code. With
    // last_ 1000 and base 1500 the reader starts at 1000, skips 499 and takes C1 to reach 1500.
    // With both 0, the skip wraps to 0xFFFFFFFF and the code brings the reader back to 0.
    create_new_chunk(last_, base - last_ - 1);
    add_non_visual_content_to_map(1, true);
  }
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    const PositionEntry& e = entries[i];
    const PositionEntry& next = entries[i + 1];
    const uint32_t f = next.position - e.position;
    if (next.visual) {
      add_visual_content_to_map(f, next.flag);
    } else if ((chunk_.size() > chunkChopOff_ || f > maxNonVisual_) && e.flag) {
      const int result = write_current_chunk();
      if (result != 0) return result;
      create_new_chunk(last_, f);
    } else {
      add_non_visual_content_to_map(f, false);
    }
    last_ = base + next.position;
  }
  if (!entries.empty()) last_ = base + entries.back().position;
  return 0;
}

// Closes the open chunk by filling in the count that create_new_chunk left at 0. It may also write
// a whole record, which empties headers_, so callers start a new chunk afterwards.
int WordBreakMapWriter::write_current_chunk() {
  if (chunk_.empty() || headers_.empty()) return 0;
  headers_.back().count = static_cast<uint32_t>(chunk_.size());
  finishedBytes_ += static_cast<uint32_t>(chunk_.size());
  finished_.push_back(std::move(chunk_));
  // A moved-from vector has no specified content, so it is cleared before reuse.
  chunk_.clear();
  if (finishedBytes_ > recordChopOff_) return write_current_record();
  return 0;
}

// Lays out the headers and then the codes, as WordBreakMapReader expects. It fails when there is
// nothing to write or when the counts in the headers don't add up to the stored code bytes.
bool WordBreakMapWriter::get_record_content(std::vector<uint8_t>& out,
                                            uint32_t& uncompressed) const {
  out.clear();
  uint64_t codes = 0;
  for (const ChunkHeader& h : headers_) {
    put32(out, h.start);
    put32(out, h.skip);
    put32(out, h.count);
    codes += h.count;
  }
  uint64_t total = 0;
  for (const auto& c : finished_) {
    out.insert(out.end(), c.begin(), c.end());
    total += c.size();
  }
  uncompressed = static_cast<uint32_t>(out.size());
  return !out.empty() && total == codes && total == finishedBytes_;
}

bool WordBreakMapWriter::insert_record(uint32_t index, const std::vector<uint8_t>& bytes) {
  if (index > 0xFFFF) return false;
  PalmRecord* record =
      database_.NewRecord(static_cast<uint16_t>(index), static_cast<uint32_t>(bytes.size()));
  if (!record) return false;
  const bool written = record->Write(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
  database_.ReleaseRecord(record, true);
  return written;
}

int WordBreakMapWriter::write_current_record() {
  std::vector<uint8_t> payload;
  uint32_t size = 0;
  if (!get_record_content(payload, size)) return WORD_MAP_NOTHING_TO_WRITE;
  if (compression_) {
    ZlibBuffer packed;
    uint32_t packedSize = 0;
    if (!zlibcompress2(packed, packedSize, payload.data(), size))
      return WORD_MAP_COMPRESSION_FAILED;
    payload.assign(packed.get(), packed.get() + packedSize);
  }
  std::vector<uint8_t> record;
  put32(record, WordBreakMapReader::kMagic);
  // This is the size before compression, which the reader needs to inflate the payload.
  put32(record, size);
  put32(record, static_cast<uint32_t>(headers_.size()));
  record.insert(record.end(), payload.begin(), payload.end());
  recordStarts_.push_back(headers_.front().start);
  // Data records go in from insertAt_ on. With insertAt_ 50, three of them take 50 to 52, and the
  // header inserted at 50 later moves them to 51 to 53, right behind it.
  if (!insert_record(insertAt_ + recordsWritten_, record)) return WORD_MAP_NOTHING_TO_WRITE;
  (void)database_.save();
  ++recordsWritten_;
  ++recordsAdded_;
  headers_.clear();
  finished_.clear();
  finishedBytes_ = 0;
  return 0;
}

// Must come last, once, after the pushes. The header can be written only now because it lists the
// start of every data record.
int WordBreakMapWriter::write_final_map_records() {
  const uint32_t before = recordsWritten_;
  int result = write_current_chunk();
  if (result != 0) return result;
  // Closing the last chunk may already have written the record; writing again would find nothing
  // and fail. If nothing was ever pushed, the result is WORD_MAP_NOTHING_TO_WRITE.
  if (recordsWritten_ == before) {
    result = write_current_record();
    if (result != 0) return result;
  }
  std::vector<uint8_t> header;
  put32(header, WordBreakMapReader::kMagic);
  // The table of starts begins at 36, right after nine 32-bit fields, and its entries are 4 bytes
  // apart. The two 12s are the sizes of the data record and chunk headers, and the 63 below is the
  // reader's length mask.
  for (uint32_t v : {1u, 36u, 12u, 12u, 4u}) put32(header, v);
  put32(header, static_cast<uint32_t>(recordStarts_.size()));
  put32(header, 63);
  put32(header, compression_ ? 1 : 0);
  for (uint32_t start : recordStarts_) put32(header, start);
  if (!insert_record(insertAt_, header)) return WORD_MAP_NOTHING_TO_WRITE;
  ++recordsAdded_;
  (void)database_.save();
  return upgrade_header();
}

// Works on a copy of record 0 and runs after the insertions, since recordsAdded_ must count the
// header record too.
int WordBreakMapWriter::upgrade_header() {
  std::vector<uint8_t> r = copy_record(database_, 0);
  if (r.size() < 24) return WORD_MAP_NOTHING_TO_WRITE;
  const uint32_t headerLength = BookBytes::get32(r.data() + 20);
  if (headerLength < 256) {
    if (r.size() < 272) r.resize(272, 0);
    // Makes room for the two map fields: a length of 248 becomes 256, from which initialize looks
    // for a map. The three values below grow by the same 8 bytes.
    BookBytes::put32(r.data() + 20, headerLength + 8);
    for (uint32_t offset : {84u, 168u, 184u}) {
      const uint32_t v = BookBytes::get32(r.data() + offset);
      if (offset == 84 || v != kNone) BookBytes::put32(r.data() + offset, v + 8);
    }
    r.insert(r.begin() + 264, 8, 0);
  }
  if (r.size() < 272) r.resize(272, 0);
  // Record numbers that named records at or after the insertion index now
  // name records that many places on.
  for (uint32_t offset : kRecordNumberFields) {
    if (offset + 4 > r.size()) continue;
    const uint32_t v = BookBytes::get32(r.data() + offset);
    if (v != kNone && v >= insertAt_ && v != 0)
      BookBytes::put32(r.data() + offset, v + recordsAdded_);
  }
  // Set after the loop and not part of its list, as the header record stays at insertAt_ itself.
  BookBytes::put32(r.data() + kWordMapField, insertAt_);
  BookBytes::put32(r.data() + kWordMapCount, recordsAdded_);
  // The record is resized before it is fetched, so that the write below fits.
  if (!database_.ResizeRecord(0, static_cast<uint32_t>(r.size()))) return WORD_MAP_NOTHING_TO_WRITE;
  PalmRecord* record = database_.GetRecord(0, true);
  if (!record) return WORD_MAP_NOTHING_TO_WRITE;
  const bool written = record->Write(0, r.data(), static_cast<uint32_t>(r.size()));
  database_.ReleaseRecord(record, true);
  (void)database_.save();
  return written ? 0 : WORD_MAP_NOTHING_TO_WRITE;
}

}  // namespace Tavo8SDK
