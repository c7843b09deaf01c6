// Text record decoders (TextDecompression.h) and the loading of the
// Huffdic tables of a book. The records the tables point into stay locked
// in the book's kept records until unload_pdb_cached_data.
#include "TavoFormat/TextDecompression.h"

#include <new>

#include "Foundation/BookBytes.h"
#include "Foundation/HuffdicDecoder.h"
#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/PalmDocCompression.h"
#include "TavoFormat/EBookPDB.h"

namespace {

constexpr uint32_t kCdicIndexBitsOffset = 12;
// Also supplies the default for an index width that cannot be read: one more than this is passed,
// so that the range check refuses it.
constexpr uint32_t kMaxIndexBits = 31;

}  // namespace

// Defined here because delete needs the complete decoder type, which TextDecompression.h only
// declares.
void HuffDicDecoderDeleter::operator()(HuffDicDecoder* decoder) const noexcept {
  delete decoder;
}

// Adds up what each token would produce without writing anything. For the bytes 02 61 62 80 0A E1
// it counts 2 literals, a copy of (0x0A & 7) + 3 = 5 and a space with its character, 9 in all.
uint32_t docstd_uncompressed_length(const uint8_t* input, uint32_t length) {
  if (!input) return 0;
  uint32_t count = 0;
  uint32_t i = 0;
  // A token cut off by the end of the input counts nothing: decoding it
  // fails.
  while (i < length) {
    const uint8_t c = input[i];
    if (c >= 0x01 && c <= 0x08) {
      // The token byte itself is not among the c bytes it announces, hence the 1 taken off what is
      // left.
      if (length - i - 1 < c) break;
      count += c;
      i += 1 + c;
    } else if (c < 0x80) {
      count += 1;
      i += 1;
    } else if (c < 0xC0) {
      if (length - i < 2) break;
      // The low three bits of the second byte hold the copy length less 3, so a copy yields 3 to
      // 10 bytes. The distance does not matter for counting.
      count += (input[i + 1] & 7) + 3;
      i += 2;
    } else {
      count += 2;
      i += 1;
    }
  }
  return count;
}

bool docstd_uncompress(const uint8_t* input, uint32_t length, PalmRecord* output,
                       uint32_t& out_length) {
  out_length = 0;
  uint8_t* out = output ? output->LockWrite(true) : nullptr;
  if (!out) return false;
  const EPalmDocStatus status =
      f_palmdoc_decompress(input, input ? length : 0, out, output->GetSize(), out_length);
  // Unlocks before the status is looked at, so success and failure both leave the record unlocked.
  output->Unlock();
  return status == PALMDOC_OK;
}

bool huffdic_uncompress(const uint8_t* input, uint32_t length, HuffDicDecoder& decoder,
                        PalmRecord* output, uint32_t& out_length) {
  out_length = 0;
  uint8_t* out = output ? output->LockWrite(true) : nullptr;
  if (!out) return false;
  // Has to precede buffer_decode and is repeated for each record, because the address belongs to
  // the lock taken just above.
  decoder.set_output(out, output->GetSize());
  out_length = decoder.buffer_decode(input, input ? length : 0);
  output->Unlock();
  return decoder.get_status() == HUFFDIC_OK;
}

// Cheap test before the real loading. A non-null dictionaries_ is the mark that the Huffdic tables
// are loaded, and record number 0xFFFF means there is no length table.
bool EBookPDB::load_pdb_cached_data() {
  const bool huffdic_pending = huffdic_count_ != 0 && !dictionaries_;
  const bool lengths_pending = length_table_record_ != 0xFFFF && !length_tables_.loaded;
  if (!huffdic_pending && !lengths_pending) return true;
  return load_pdb_no_slow_check_cached_data();
}

// Loads what is still pending and is all or nothing: if either part fails, tables from an earlier
// successful call are dropped too.
bool EBookPDB::load_pdb_no_slow_check_cached_data() {
  if (load_huffdic_tables() && load_length_tables()) return true;
  // Whatever this attempt kept goes back, so that failed attempts do not
  // pile up locked records.
  unload_pdb_cached_data();
  return false;
}

void EBookPDB::unload_pdb_cached_data() {
  // The decoder goes first, then the arrays it was given, and last the records whose bytes those
  // arrays point into.
  huffdic_.reset();
  f_free(dictionaries_);
  dictionaries_ = nullptr;
  f_free(dictionary_sizes_);
  dictionary_sizes_ = nullptr;
  length_tables_ = SLengthTables();
  for (uint32_t i = kept_records_.get_count(); i > 0; --i) {
    PalmRecord* record = kept_records_[i - 1];
    if (!record) continue;
    record->Unlock();
    if (database_) database_->ReleaseRecord(record, false);
  }
  // Without this a second unload would unlock and release the same records again.
  kept_records_.empty();
}

namespace {

// Addresses and sizes of the run of Huffdic records while they are loaded.
struct SHuffdicRun {
  const uint8_t** address = nullptr;
  uint32_t* size = nullptr;
  // Stays 0 when either allocation failed, which is what the caller compares with the number it
  // asked for.
  uint32_t count = 0;

  explicit SHuffdicRun(uint32_t n)
      : address(static_cast<const uint8_t**>(f_alloc(sizeof(uint8_t*) * n))),
        size(static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * n))),
        count(address && size ? n : 0) {}
  ~SHuffdicRun() {
    f_free(address);
    f_free(size);
  }
  SHuffdicRun(const SHuffdicRun&) = delete;
  SHuffdicRun& operator=(const SHuffdicRun&) = delete;
};

}  // namespace

bool EBookPDB::load_huffdic_tables() {
  if (huffdic_count_ == 0 || dictionaries_) return true;
  const uint32_t n = huffdic_count_;
  // A run needs the HUFF record and at least one CDIC record. The sum is taken in 64 bits so that
  // a damaged count cannot wrap past the test.
  if (!database_ || n < 2 || huffdic_record_ == 0xFFFF ||
      uint64_t{huffdic_record_} + n > database_->RecordsCount())
    return set_text_error(TEXT_BAD_HUFFDIC_TABLES);
  SHuffdicRun run(n);
  // Room is reserved before any record is fetched, so that no fetched record can miss its place in
  // the list that releases it.
  if (run.count != n || !kept_records_.extends_to(kept_records_.get_count() + n))
    return set_text_error(TEXT_NO_MEMORY);
  // With direct access the addresses are used without locks, and nothing is added to
  // kept_records_.
  if (database_->handles_direct_access()) {
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t* address = nullptr;
      const auto number = static_cast<uint16_t>(huffdic_record_ + i);
      if (!database_->GetRecordAddress(number, &address) ||
          !database_->RecordSize(number, run.size[i]) || !address)
        return set_text_error(TEXT_BAD_HUFFDIC_TABLES);
      run.address[i] = address;
    }
  } else {
    PalmRecord** records = f_new_array<PalmRecord*>(n);
    if (!records) return set_text_error(TEXT_NO_MEMORY);
    const bool got =
        database_->MultiGetRecord(huffdic_record_, static_cast<uint16_t>(n), false, records);
    for (uint32_t i = 0; got && i < n; ++i) {
      kept_records_.push(records[i]);  // capacity reserved above
      run.address[i] = records[i]->Lock();
      run.size[i] = run.address[i] ? records[i]->GetSize() : 0;
    }
    // Frees only the array of pointers; the records now belong to kept_records_.
    f_delete_array(records, n);
    if (!got) return set_text_error(TEXT_BAD_HUFFDIC_TABLES);
  }

  const BookBytes huff(run.address[0], run.size[0]);
  const uint8_t* code_table = huff.at(huff.u32(16), HuffDicDecoder::kCodeTableSize);
  const uint8_t* limit_table = huff.at(huff.u32(20), HuffDicDecoder::kLimitTableSize);
  const BookBytes first_cdic(run.address[1], run.size[1]);
  const uint32_t index_bits = first_cdic.u32(kCdicIndexBitsOffset, kMaxIndexBits + 1);
  if (!huff.matches(0, "HUFF", 4) || !code_table || !limit_table || index_bits > kMaxIndexBits)
    return set_text_error(TEXT_BAD_HUFFDIC_TABLES);

  // From here on the tables count as loaded. A later failure relies on the caller's unload to
  // clear the pointer, or the next load would return true with half-filled tables.
  dictionaries_ = static_cast<const uint8_t**>(f_alloc(sizeof(uint8_t*) * (n - 1)));
  dictionary_sizes_ = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * (n - 1)));
  huffdic_.reset(f_make<HuffDicDecoder>().release());
  if (!dictionaries_ || !dictionary_sizes_ || !huffdic_) return set_text_error(TEXT_NO_MEMORY);
  for (uint32_t i = 1; i < n; ++i) {
    const BookBytes cdic(run.address[i], run.size[i]);
    // A record too short for the field reads as the largest number and so fails the header test
    // below.
    const uint32_t header = cdic.u32(4, 0xFFFFFFFFu);
    if (!cdic.matches(0, "CDIC", 4) || header > cdic.size())
      return set_text_error(TEXT_BAD_HUFFDIC_TABLES);
    // The HUFF record has no dictionary, so record i of the run fills slot i - 1.
    dictionaries_[i - 1] = run.address[i] + header;
    dictionary_sizes_[i - 1] = cdic.size() - header;
  }
  huffdic_->set_decode_data(dictionaries_, dictionary_sizes_, index_bits, n, code_table,
                            limit_table);
  return true;
}
