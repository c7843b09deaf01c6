// The record assembler: its work databases, the record-0 values and the
// text records. The merge and record 0 are in TavoAssemblerMerge.cpp.
#include "converter/generator/TavoAssembler.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/PalmDocCompression.h"
#include "SystemUnix/TemporaryCleanup.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/generator/Record0.h"
#include "converter/generator/TextRecordPacker.h"
#include "converter/generator/UnicodeRangeCollector.h"
#include "converter/startup/Platform.h"

namespace {

// Threads that help compress a long text's records.
constexpr unsigned kPackerHelpers = 3;

// Open flags of access_database: a new, empty database in a file opened
// for reading and writing and truncated (the first three work databases,
// the others and the output), and an existing database read-only. The work
// databases live in the build's own temporary folder and go with it: their
// saves do not wait for the disk, those of the output do, unless the output
// is a part of a joined book (the join saves the book for good).
constexpr uint32_t kOpenNewFirst = OPEN_NEW_FILE_INERT | OPEN_WORK_FILE;
constexpr uint32_t kOpenNew = OPEN_NEW_FILE | OPEN_WORK_FILE;
constexpr uint32_t kOpenOutput = OPEN_NEW_FILE;
constexpr uint32_t kOpenOutputPart = OPEN_NEW_FILE | OPEN_WORK_FILE;
constexpr uint32_t kOpenExistingReadOnly = OPEN_READ_BOOK;
constexpr uint16_t kAppend = 0xFFFF;

// Indexed like work_paths_ and work_, so the place of a suffix has to match its EWork value.
const char* const kWorkSuffixes[] = {".mhuf", ".mdic", ".mtxt", ".mmed", ".mapx",
                                     ".mpos", ".msrc", ".midx", ".frm",  ".wrn"};

// The rows of a table have to ascend, since the first match wins.
struct SRecordSizeRow {
  uint32_t below;
  uint32_t size;
};
// The first row whose bound the text length stays under gives the size.
constexpr SRecordSizeRow kPalmDocSizes[] = {
    {0x0F000000u, 4096}, {0x1E000000u, 8192}, {0x3C000000u, 16384}, {0x76C00000u, 32768}};
// The bounds are lower than for PalmDOC, so the same text can need larger records: one of
// 0x0E000000 bytes gets 8192 here and 4096 there.
constexpr SRecordSizeRow kHuffdicSizes[] = {
    {0x0D200000u, 4096}, {0x1B800000u, 8192}, {0x38400000u, 16384}, {0x70800000u, 32768}};

// Info 1018 comes before every s-th record.
constexpr uint32_t kProgressSteps = 50;

int register_text(const String& text) {
  return Error::register_name(text, Error::PERSIST_SHORT);
}

// A negative id means that the text could not be registered; the message then goes out without it.
uint32_t name_value(int id) {
  return id < 0 ? Error::kNoValue : static_cast<uint32_t>(id);
}

}  // namespace

// Chooses the record size so that the number of text records stays small enough for 16-bit record
// numbers: just below 0x0F000000 bytes, records of 4096 make 61440. Answers 0 for an unknown
// compression and for a text that is too long.
uint32_t TavoAssembler::record_size_for(uint32_t compression, uint32_t length) {
  const SRecordSizeRow* rows = nullptr;
  if (compression == kCompressionNone || compression == kCompressionPalmDoc)
    rows = kPalmDocSizes;
  else if (compression == kCompressionHuffdic)
    rows = kHuffdicSizes;
  else
    return 0;
  // The bound itself belongs to the next row: a PalmDOC text of exactly 0x0F000000 bytes gets
  // 8192.
  for (uint32_t i = 0; i < 4; ++i)
    if (length < rows[i].below) return rows[i].size;
  return length > kMaxTextLength ? 0 : kLargestRecordSize;
}

// ---- Construction and the work databases -----------------------------------------------

TavoAssembler::TavoAssembler() {
  // Index fields that are not set later stay marked as having no record.
  for (uint32_t i = 0; i < Record0::kIndexFieldCount; ++i) index_records_[i] = Record0::kNone;
  // The other methods test work_ok_ before they use a work database, because a constructor cannot
  // answer a failure.
  work_ok_ = create_work_databases();
  if (!work_ok_) set_error(kErrCannotCreateTempFile);
}

TavoAssembler::~TavoAssembler() {
  remove_work_files();
  if (!saved_) (void)save();  // removes an output that was never saved
}

// Makes the folder and then one file and database per suffix. When it stops halfway, what exists
// already stays until remove_work_files clears it away.
bool TavoAssembler::create_work_databases() {
  if (!f_make_temporary_tavo_name(work_folder_, true)) {
    work_folder_.empty();
    return false;
  }
  for (uint32_t i = 0; i < kWorkCount; ++i) {
    work_paths_[i].copy(work_folder_);
    String suffix(kWorkSuffixes[i], String::ENC_UTF8);
    const bool named = work_paths_[i].get_error() == 0 &&
                       work_paths_[i].concat(String("/book", String::ENC_UTF8)) &&
                       work_paths_[i].concat(suffix) && work_paths_[i].to_char();
    if (!named) return false;
    // The whole path, not the folder copied into it, is what is named and
    // removed.
    work_paths_[i].select_all();
    const uint32_t flags = i <= kWorkText ? kOpenNewFirst : kOpenNew;
    work_[i] =
        PalmDatabase::access_database(work_paths_[i].to_char(), flags, f_four_char_code("TAVO"),
                                      f_four_char_code("TEMP"), nullptr);
    if (!work_[i]) return false;
  }
  return true;
}

// Saves and closes a work database so that reopen_work can read it back. One that is not open
// counts as saved.
bool TavoAssembler::close_work(EWork which) {
  if (!work_[which]) return true;
  const bool saved = work_[which]->save();
  // Saved or not, the database is not written again when it goes.
  work_[which]->dont_save();
  work_[which].reset();
  return saved;
}

// The database stays owned by work_, so callers must not delete the pointer, and it ends with
// release_work or close_work. With report false, a missing database answers null without setting
// an error.
PalmDatabase* TavoAssembler::reopen_work(EWork which, bool report) {
  // A database still open is read where it is: saving it and reading it
  // back would only cost time.
  if (work_ok_ && work_[which]) return work_[which].get();
  if (work_ok_)
    work_[which] =
        PalmDatabase::access_database(work_paths_[which].to_char(), kOpenExistingReadOnly,
                                      f_four_char_code("TAVO"), f_four_char_code("TEMP"), nullptr);
  if (!work_[which] && report)
    set_error(kErrCouldNotOpenFile, name_value(register_text(work_paths_[which])));
  return work_[which].get();
}

// Closes without saving, for a database whose contents are no longer needed or are on disk
// already.
void TavoAssembler::release_work(EWork which) {
  if (work_[which]) work_[which]->dont_save();
  work_[which].reset();
}

// Copes with a partly finished creation: null databases and empty paths are passed over. Each
// database is closed before its file goes, and the folder comes last, when its files are gone.
void TavoAssembler::remove_work_files() {
  for (uint32_t i = 0; i < kWorkCount; ++i) {
    if (work_[i]) work_[i]->dont_save();
    work_[i].reset();
    if (work_paths_[i].nb_bytes()) f_discard_file(work_paths_[i]);
  }
  if (work_folder_.nb_bytes()) f_discard_directory(work_folder_);
  work_folder_.empty();
}

PalmDatabase* TavoAssembler::get_index_database() {
  return work_ok_ ? work(kWorkIndex) : nullptr;
}

// A failed save reaches the caller through the error state, as there is no result to return.
void TavoAssembler::close_index_database() {
  if (work_ok_ && !close_work(kWorkIndex)) set_error(kErrCannotCreateTempFile);
}

// ---- The output ----------------------------------------------------------------------

bool TavoAssembler::open(const String& path, int32_t compression, bool durable) {
  output_path_.copy(path);
  output_path_.select_all();
  compression_ = static_cast<uint32_t>(compression);
  book_.reset();
  durable_ = durable;
  // A path that could not be copied or turned into characters gives null and ends in the same
  // error as a file that cannot be created.
  const char* name = output_path_.get_error() == 0 ? output_path_.to_char() : nullptr;
  if (name) {
    // Lives until the end of the block, so it spans both the creation of the file and its
    // tracking.
    const TemporaryCreation creation;
    book_ =
        PalmDatabase::access_database(name, durable ? kOpenOutput : kOpenOutputPart,
                                      f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
    if (book_) f_track_temporary(name);
  }
  if (!book_) {
    set_error(kErrCannotWriteOutputFile, name_value(register_text(path)));
    return false;
  }
  return true;
}

void TavoAssembler::discard_output() {
  // The order matters: the unwanted contents are marked as not to be saved, the file is closed,
  // and then it is removed. Without an open book nothing happens, so a finished output is left
  // alone.
  if (book_) {
    book_->dont_save();
    book_.reset();
    f_discard_file(output_path_);
  }
}

// The first call settles the matter; later ones, the destructor's included, repeat its answer. The
// book is written only when it was assembled and nothing failed, and is discarded otherwise.
bool TavoAssembler::save() {
  if (saved_) return save_result_;
  saved_ = true;
  // Stays false on each early return below, so a repeated call reports the failure again.
  save_result_ = false;
  if (!book_) return false;
  if (!assembled_ || failed_) {
    discard_output();
    return false;
  }
  if (!book_->save()) {
    set_error(kErrBookTooLarge);
    discard_output();
    return false;
  }
  // The book is on disk now, and closing it must not write it a second time.
  book_->dont_save();
  book_.reset();
  // A part of a joined book stays tracked, as it is needed only until the join.
  if (durable_) f_untrack_temporary(output_path_.to_char());
  save_result_ = true;
  return true;
}

// ---- Record-0 values -------------------------------------------------------------------

void TavoAssembler::set_title(const String& title) {
  title_.copy(title);
  title_.select_all();
}

void TavoAssembler::set_database_name(const String& name) {
  database_name_.copy(name);
  database_name_.select_all();
}

void TavoAssembler::set_unique_id(uint32_t id) {
  unique_id_ = id;
}

void TavoAssembler::set_text_length(uint32_t length) {
  text_length_ = length;
  // Tells a length that was set to 0 from one that was not set.
  text_length_set_ = true;
}

void TavoAssembler::set_book_format(uint32_t book_type, int32_t code_page, uint16_t language) {
  book_type_ = book_type;
  code_page_ = code_page;
  language_ = language;
  // The bits of trailing_flags_ gather over several calls: 1 for UTF-8 text here, 2 in
  // set_index_positions, 4 in set_page_breaks.
  if (code_page == String::ENC_UTF8) trailing_flags_ |= 1;
}

void TavoAssembler::add_exth_data(const uint8_t* bytes, uint32_t length, uint32_t type) {
  if (!exth_.add_binary(type, bytes, length, true)) set_error(kErrNotEnoughMemory);
}

void TavoAssembler::add_exth_text(const String& text, uint32_t type) {
  if (!exth_.add_string(type, text, true)) set_error(kErrNotEnoughMemory);
}

void TavoAssembler::add_header_flags(uint32_t flags) {
  // Flags are added to those of earlier calls; none is cleared.
  header_flags_ |= flags;
}

void TavoAssembler::set_index_records(uint32_t default_lookup, uint32_t inflections,
                                      uint32_t naming, uint32_t first_key, uint32_t reserved) {
  // Fills slots 0 to 4 of index_records_; set_more_index_records goes on at slot 5.
  const uint32_t values[] = {default_lookup, inflections, naming, first_key, reserved};
  for (uint32_t i = 0; i < 5; ++i) index_records_[i] = values[i];
}

void TavoAssembler::set_more_index_records(uint32_t f56, uint32_t f60, uint32_t f64, uint32_t f68,
                                           uint32_t f72, uint32_t f244, uint32_t f232, uint32_t f76,
                                           uint32_t f248, uint32_t f252, uint32_t f256,
                                           uint32_t f260) {
  // The slots follow the order of the parameters, which does not ascend: f244 and f232 stand
  // between f72 and f76. Sorting the list would move values to other fields.
  const uint32_t values[] = {f56, f60, f64, f68, f72, f244, f232, f76, f248, f252, f256, f260};
  for (uint32_t i = 0; i < 12; ++i) index_records_[5 + i] = values[i];
}

// Answers true on failure and false on success, an empty list included. The list passed in is not
// changed, as a sorted copy is used. No error is set here, so the caller has to act on the result.
bool TavoAssembler::set_index_positions(CombStorage<SIndexPosInfo>& positions) {
  const uint32_t n = positions.get_count();
  if (n == 0) return false;
  SIndexPosInfo* sorted = f_new_array<SIndexPosInfo>(n);
  if (!sorted) return true;
  for (uint32_t i = 0; i < n; ++i) sorted[i] = positions[i];
  // Sorts by start, and at the same start puts the longer entry first, so an enclosing range
  // precedes the ranges inside it: (10,5), (10,20), (3,1) become (3,1), (10,20), (10,5). The
  // comparison is unsigned, so a start of -1 goes last.
  std::stable_sort(sorted, sorted + n, [](const SIndexPosInfo& a, const SIndexPosInfo& b) {
    const uint32_t sa = static_cast<uint32_t>(a.start);
    const uint32_t sb = static_cast<uint32_t>(b.start);
    if (sa != sb) return sa < sb;
    return static_cast<uint32_t>(a.length) > static_cast<uint32_t>(b.length);
  });
  // Entries with owner -1 are dropped. They are counted first so that the list can grow once for
  // the rest.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (sorted[i].owner != -1) ++kept;
  // Growing before the pushes means that either the whole batch is taken or none of it. The batch
  // goes behind earlier ones, and the order holds within one call.
  const bool grown = index_positions_.extends_to(index_positions_.get_count() + kept);
  if (grown)
    for (uint32_t i = 0; i < n; ++i)
      if (sorted[i].owner != -1) index_positions_.push(sorted[i]);
  f_delete_array(sorted, n);
  if (!grown) return true;
  if (index_positions_.get_count() > 0) trailing_flags_ |= 2;
  return false;
}

// Answers true on failure, like set_index_positions, but sets the error itself.
bool TavoAssembler::set_page_breaks(CombStorage<uint32_t>& positions, CombStorage<bool>& flags) {
  const uint32_t n = positions.get_count();
  if (n == 0) return false;
  struct SBreak {
    uint32_t position;
    uint8_t round_up;
  };
  SBreak* sorted = f_new_array<SBreak>(n);
  const uint32_t total = page_breaks_.get_count() + n;
  // Both lists grow first, so that a break is taken by both or by neither.
  const bool grown =
      sorted && page_breaks_.extends_to(total) && page_break_flags_.extends_to(total);
  if (!grown) {
    f_delete_array(sorted, n);
    set_error(kErrStorageMemory);
    return true;
  }
  for (uint32_t i = 0; i < n; ++i)
    sorted[i] = {positions[i], static_cast<uint8_t>(i < flags.get_count() && flags[i] ? 1 : 0)};
  // Stable, so breaks at the same position keep the order in which they were given. A position
  // without an entry in flags gets 0.
  std::stable_sort(sorted, sorted + n,
                   [](const SBreak& a, const SBreak& b) { return a.position < b.position; });
  for (uint32_t i = 0; i < n; ++i) {
    page_breaks_.push(sorted[i].position);
    page_break_flags_.push(sorted[i].round_up);
  }
  f_delete_array(sorted, n);
  trailing_flags_ |= 4;
  return false;
}

// ---- Media and other records --------------------------------------------------------

bool TavoAssembler::add_raw_media_record(const uint8_t* bytes, uint32_t length) {
  PalmDatabase* media = work_ok_ ? work(kWorkMedia) : nullptr;
  PalmRecord* record = media ? media->NewRecord(kAppend, length) : nullptr;
  if (!record) {
    set_error(kErrNotEnoughMemory);
    return false;
  }
  // An empty record is valid and needs no write.
  const bool written = length == 0 || record->Write(0, bytes, length);
  media->ReleaseRecord(record, true);
  if (!written) set_error(kErrNotEnoughMemory);
  return written;
}

bool TavoAssembler::add_media_entry(const SMediaEntryDesc& entry) {
  return media_entries_.push(entry) != CombTable::kNoIndex;
}

void TavoAssembler::set_cover(int32_t cover, int32_t thumbnail, uint8_t fake) {
  cover_offset_ = cover;
  thumbnail_offset_ = thumbnail;
  fake_cover_ = fake;
}

bool TavoAssembler::add_external_database(const String& path) {
  // The copy is checked before it is stored, so a path that could not be copied is refused.
  String copy(path);
  return copy.get_error() == 0 && external_databases_.push(copy) != CombTable::kNoIndex;
}

// ---- Text records ------------------------------------------------------------------------

void TavoAssembler::collect_unicode_ranges(const uint8_t* text, uint32_t length) {
  // Scans the whole text and stores the collected ranges as one EXTH item. A failure here also
  // sets failed_, which makes save discard the book.
  UnicodeRangeCollector collector;
  collector.add_text(text, length, code_page_);
  uint8_t bytes[UnicodeRangeCollector::kMaxBytes];
  const uint32_t n = collector.get_bytes(bytes, sizeof bytes);
  if (!exth_.add_binary(EXTH_FONT_SIGNATURE, bytes, n, false)) {
    set_error(kErrNotEnoughMemory);
    failed_ = true;
  }
}

// Chooses the record size, collects the Unicode ranges and stores the text in the chosen
// compression. Works once per assembler, after open; a second call, or a null text with a length,
// marks the whole book as failed. The result shows in failed_ and the error state.
void TavoAssembler::write_text_records(const uint8_t* text, uint32_t length) {
  if (failed_ || !work_ok_ || !book_ || text_written_ || (!text && length)) {
    failed_ = true;
    return;
  }
  text_written_ = true;
  // A text that is refused is not scanned first.
  record_size_ = record_size_for(compression_, length);
  if (record_size_ == 0) {
    set_error(kErrTooMuchText);
    failed_ = true;
    return;
  }
  // A long PalmDOC text's records are compressed by helpers meanwhile.
  TextRecordPacker packer;
  if (compression_ == kCompressionPalmDoc) {
    // hardware_concurrency may answer 0 when the count is unknown; that and a single core give no
    // helpers. Two cores give one helper, and four or more give three.
    const unsigned cores = std::thread::hardware_concurrency();
    // The helpers read text while the ranges are collected below, so it has to stay unchanged
    // until finish.
    packer.start(text, length, record_size_, std::min(kPackerHelpers, cores > 1 ? cores - 1 : 0));
  }
  collect_unicode_ranges(text, length);
  if (compression_ == kCompressionHuffdic) {
    // True means failure. With an error set the book is given up; without one the text falls back
    // to PalmDOC.
    const bool huffdic_failed = compress_huffdic(text, length);
    if (huffdic_failed && !is_ok()) {
      failed_ = true;
    } else if (huffdic_failed) {
      // The text is written again with PalmDOC.
      compression_ = kCompressionPalmDoc;
      huffdic_lengths_.empty();
      collect_unicode_ranges(text, length);
      // The size depends on the compression, so the one chosen for Huffdic may not hold for
      // PalmDOC.
      record_size_ = record_size_for(compression_, length);
      // New records are appended, so those left by the Huffdic attempt have to go first.
      if (!delete_text_records() || !write_uncompressed_records(text, length)) failed_ = true;
    }
  } else if (!write_uncompressed_records(text, length, packer.finish() ? &packer : nullptr)) {
    failed_ = true;
  }
  // Some steps below fail without naming a reason; this makes sure that a failed text leaves an
  // error behind.
  if (failed_ && is_ok()) set_error(kErrCannotCreateTempFile);
}

bool TavoAssembler::delete_text_records() {
  PalmDatabase* records = work(kWorkText);
  if (!records) return false;
  // Goes from the last record to the first, so that a deletion does not shift the numbers still to
  // come.
  for (uint32_t n = records->RecordsCount(); n > 0; --n)
    if (!records->DeleteRecord(static_cast<uint16_t>(n - 1))) return false;
  return true;
}

bool TavoAssembler::write_uncompressed_records(const uint8_t* text, uint32_t length,
                                               const TextRecordPacker* packed) {
  // Whole records first, then the rest: 10000 bytes in records of 4096 make 2 full ones and a last
  // one of 1808 bytes from offset 8192.
  const uint32_t full = length / record_size_;
  set_info(kInfoRecordCount, full + 1);
  // Adding 1 keeps the step above zero for short texts. With 1000 full records the step is 21,
  // which gives 48 messages.
  const uint32_t step = full / kProgressSteps + 1;
  // compress is given no limit for its output, and PalmDOC data can be longer than its source, so
  // the buffer has twice the room.
  uint8_t* buffer = static_cast<uint8_t*>(f_alloc(2 * record_size_));
  if (!buffer) {
    set_error(kErrNotEnoughMemory);
    return false;
  }
  bool written = true;
  for (uint32_t i = 0; written && i < full; ++i) {
    if (i % step == 0) set_info(kInfoBuildingRecord, i);
    // Records prepared by the packer are stored as they are; without it write_text_record
    // compresses the slice here when PalmDOC is set. The offset is computed in 64 bits.
    written = packed ? store_text_record(packed->record(i))
                     : write_text_record(text + uint64_t{i} * record_size_, record_size_, buffer);
  }
  const uint64_t rest_start = uint64_t{full} * record_size_;
  // A text that ends exactly on a record boundary, or an empty one, gets no further record.
  if (written && rest_start < length) {
    if (full % step == 0) set_info(kInfoBuildingRecord, full);
    written = packed ? store_text_record(packed->record(full))
                     : write_text_record(text + rest_start,
                                         static_cast<uint32_t>(length - rest_start), buffer);
  }
  f_free(buffer);
  return written;
}

// Without PalmDOC the slice itself is stored and buffer stays unused.
bool TavoAssembler::write_text_record(const uint8_t* slice, uint32_t length, uint8_t* buffer) {
  const uint8_t* bytes = slice;
  uint32_t size = length;
  if (compression_ == kCompressionPalmDoc) {
    size = compress(slice, buffer, length);
    bytes = buffer;
  }
  return store_text_record(bytes, size);
}

bool TavoAssembler::store_text_record(const uint8_t* bytes, uint32_t size) {
  PalmDatabase* records = work(kWorkText);
  PalmRecord* record = records ? records->NewRecord(kAppend, size) : nullptr;
  if (!record) {
    set_error(kErrNotEnoughMemory);
    return false;
  }
  const bool written = record->Write(0, bytes, size);
  records->ReleaseRecord(record, true);
  // A failed write is answered without setting an error; write_text_records supplies a general
  // one.
  return written;
}
