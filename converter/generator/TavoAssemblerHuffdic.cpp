// The Huffdic steps of the record assembler: the compression run, the
// HUFF and CDIC records in the merge, the check that every text record
// decodes back to its text, and the DATP table of decoded lengths.
#include <cstring>

#include "Foundation/HuffdicDecoder.h"
#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/DirectAccessTables.h"
#include "TavoFormat/TrailingEntries.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/generator/HuffdicCompressor.h"
#include "converter/generator/TavoAssembler.h"

namespace {

// Big-endian offsets counted from the start of the HUFF record; verify_huffdic reads both, so it
// needs a record of at least 24 bytes.
constexpr uint32_t kHuffCodeTableField = 16;
constexpr uint32_t kHuffLimitTableField = 20;
// Read from the first CDIC record only and used for the whole dictionary.
constexpr uint32_t kCdicIndexBitsField = 12;
constexpr uint32_t kCdicDataStart = 16;
// DATP sets of the text-record lengths: groups of 2^4 entries of 2 bytes.
constexpr uint32_t kDatpGroupShift = 4;
// Two bytes hold any length up to 65535, enough for kLargestRecordSize (61440).
constexpr uint32_t kDatpWidth = 2;

uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The records of one run of a database, locked until destruction.
class LockedRun {
 public:
  // Stops at the first record that cannot be had or locked and leaves ok_ false, so test ok()
  // before using the bytes. An empty run still allocates one element, so that null arrays mean
  // only a failed allocation. The database must outlive this object.
  LockedRun(PalmDatabase* db, uint32_t first, uint32_t count) : db_(db), count_(count) {
    records_ = f_new_array<PalmRecord*>(count ? count : 1);
    bytes_ = f_new_array<const uint8_t*>(count ? count : 1);
    sizes_ = f_new_array<uint32_t>(count ? count : 1);
    // The sum is taken in 64 bits: in 32 bits, first 0xFFFFFFFF with count 2 would wrap to 1 and
    // pass.
    ok_ = records_ && bytes_ && sizes_ && uint64_t{first} + count <= db->RecordsCount();
    for (uint32_t i = 0; ok_ && i < count; ++i) {
      records_[i] = db->GetRecord(static_cast<uint16_t>(first + i), false);
      bytes_[i] = records_[i] ? records_[i]->Lock() : nullptr;
      sizes_[i] = bytes_[i] ? records_[i]->GetSize() : 0;
      ok_ = bytes_[i] != nullptr;
    }
  }
  ~LockedRun() {
    for (uint32_t i = 0; records_ && i < count_; ++i) {
      if (!records_[i]) continue;
      records_[i]->Unlock();
      db_->ReleaseRecord(records_[i], false);
    }
    f_delete_array(records_, count_ ? count_ : 1);
    f_delete_array(bytes_, count_ ? count_ : 1);
    f_delete_array(sizes_, count_ ? count_ : 1);
  }
  // A copy would unlock the records and free the arrays a second time.
  LockedRun(const LockedRun&) = delete;
  LockedRun& operator=(const LockedRun&) = delete;

  bool ok() const { return ok_; }
  // The pointer holds only while this object lives, because the destructor unlocks the record.
  const uint8_t* bytes(uint32_t i) const { return bytes_[i]; }
  uint32_t size(uint32_t i) const { return sizes_[i]; }
  const uint8_t* const* all_bytes() const { return bytes_; }

 private:
  PalmDatabase* db_;
  uint32_t count_;
  PalmRecord** records_ = nullptr;
  const uint8_t** bytes_ = nullptr;
  uint32_t* sizes_ = nullptr;
  bool ok_ = false;
};

}  // namespace

// True does not mean success here: it is also the answer when one of the three work databases is
// missing and nothing was compressed.
bool TavoAssembler::compress_huffdic(const uint8_t* text, uint32_t length) {
  huffdic_lengths_.empty();
  if (!work(kWorkText) || !work(kWorkDic) || !work(kWorkHuff)) return true;
  return f_compress_huffdic(text, length, record_size_, String(), work(kWorkText), work(kWorkDic),
                            work(kWorkHuff), huffdic_lengths_, *this);
}

bool TavoAssembler::merge_huffdic_tables(uint32_t& first, uint32_t& count, uint32_t& bytes) {
  // Taken before the merge, so that first is the HUFF record and the CDIC records follow it;
  // verify_huffdic relies on that order.
  first = book_->RecordsCount();
  return merge_work(kWorkHuff, false, false, bytes, count) &&
         merge_work(kWorkDic, true, false, bytes, count);
}

// Needs the text records at 1 to text_records of the book and room for as many lengths. The flag
// matched carries a failure through the later steps, which are then skipped, so that the buffers
// are freed on one common path.
bool TavoAssembler::verify_huffdic(const uint8_t* text, uint32_t length, uint32_t huff_first,
                                   uint32_t huff_count, uint32_t text_records,
                                   uint32_t* decoded_lengths) {
  // One HUFF and at least one CDIC record.
  bool matched = huff_count >= 2;
  LockedRun tables(book_.get(), huff_first, huff_count);
  const uint8_t* code_table = nullptr;
  const uint8_t* limit_table = nullptr;
  uint32_t index_bits = 0;
  uint32_t* sizes = f_new_array<uint32_t>(huff_count ? huff_count : 1);
  const uint8_t** data = f_new_array<const uint8_t*>(huff_count ? huff_count : 1);
  matched = matched && tables.ok() && sizes && data;
  if (matched) {
    const uint8_t* huff = tables.bytes(0);
    const uint32_t huff_size = tables.size(0);
    const uint32_t code_offset = huff_size >= 24 ? be32(huff + kHuffCodeTableField) : huff_size;
    const uint32_t limit_offset = huff_size >= 24 ? be32(huff + kHuffLimitTableField) : huff_size;
    matched = huff_size >= 24 && std::memcmp(huff, "HUFF", 4) == 0 &&
              uint64_t{code_offset} + HuffDicDecoder::kCodeTableSize <= huff_size &&
              uint64_t{limit_offset} + HuffDicDecoder::kLimitTableSize <= huff_size &&
              tables.size(1) >= kCdicDataStart;
    if (matched) {
      code_table = huff + code_offset;
      limit_table = huff + limit_offset;
      index_bits = be32(tables.bytes(1) + kCdicIndexBitsField);
      // Record 0 is the HUFF, so CDIC record i fills slot i - 1 without its header: a 1000-byte
      // record gives 984 bytes of data.
      for (uint32_t i = 1; i < huff_count && matched; ++i) {
        matched = tables.size(i) >= kCdicDataStart;
        data[i - 1] = tables.bytes(i) + kCdicDataStart;
        sizes[i - 1] = tables.size(i) - kCdicDataStart;
      }
    }
  }
  HuffDicDecoder decoder;
  if (matched) {
    decoder.set_decode_data(data, sizes, index_bits, huff_count, code_table, limit_table);
    matched = decoder.has_tables();
  }
  uint8_t* output = static_cast<uint8_t*>(f_alloc(kHuffDicMaxDecodedSize));
  matched = matched && output;
  uint64_t offset = 0;
  for (uint32_t r = 0; matched && r < text_records; ++r) {
    // Record 0 of the book is the header, hence the 1.
    PalmRecord* record = book_->GetRecord(static_cast<uint16_t>(1 + r), false);
    const uint8_t* bytes = record ? record->Lock() : nullptr;
    const uint32_t size = bytes ? record->GetSize() : 0;
    uint32_t size_bytes = 0;
    const uint32_t trailing =
        bytes ? f_get_trailing_space(bytes, size, trailing_flags_, code_page_, size_bytes)
              : kBadTrailingSize;
    // Trailing entries are not compressed text and must be cut off before decoding: 2050 bytes
    // with 50 trailing give the decoder 2000.
    matched = trailing != kBadTrailingSize && trailing <= size;
    if (matched) {
      decoder.set_output(output, kHuffDicMaxDecodedSize);
      const uint32_t decoded = decoder.buffer_decode(bytes, size - trailing);
      // The bound is tested before the comparison so that memcmp stays inside text: with length
      // 10000 and offset 8192, a decoded size of 4096 would end at 12288 and fails here.
      matched = decoder.get_status() == HUFFDIC_OK && offset + decoded <= length &&
                (decoded == 0 || std::memcmp(output, text + offset, decoded) == 0);
      decoded_lengths[r] = decoded;
      offset += decoded;
    }
    if (record) {
      record->Unlock();
      book_->ReleaseRecord(record, false);
    }
  }
  // Catches records that all match but stop before the end of the text. With no text records, only
  // an empty text passes.
  matched = matched && offset == length;
  f_free(output);
  f_delete_array(sizes, huff_count ? huff_count : 1);
  f_delete_array(data, huff_count ? huff_count : 1);
  if (!matched) {
    set_error(kErrHuffdicVerification);
    return false;
  }
  set_info(kInfoHuffdicVerified);
  return true;
}

bool TavoAssembler::index_huffdic_records(const uint8_t* text, uint32_t length, uint32_t huff_first,
                                          uint32_t huff_count, uint32_t text_records,
                                          uint32_t& datp_first, uint32_t& datp_count) {
  uint32_t* decoded = f_new_array<uint32_t>(text_records ? text_records : 1);
  if (!decoded) {
    // Without the lengths the reader could not find its way in the text.
    set_error(kErrNotEnoughMemory);
    return false;
  }
  bool ok = verify_huffdic(text, length, huff_first, huff_count, text_records, decoded);
  // Taken after verify_huffdic, which appends nothing; the DATP records start here, and with none
  // appended datp_count stays 0.
  datp_first = book_->RecordsCount();
  datp_count = 0;
  if (ok && text_records > 0) {
    datp_count = DirectAccessTable::append_abspostab(book_.get(), decoded, text_records,
                                                     kDatpGroupShift, kDatpWidth, false);
    // There were lengths to store, so no record at all is a failure.
    if (datp_count == 0) {
      set_error(kErrNotEnoughMemory);
      ok = false;
    }
  }
  f_delete_array(decoded, text_records ? text_records : 1);
  return ok;
}
