// The merge of the work databases into the output, record 0, the database
// name and the statistics (TavoAssembler::assemble).
//
// The output is built in this order: the record-0 placeholder, the text
// records with their trailing entries, a padding record, the index
// records, the Huffdic tables, the media records, the DATP records, the
// frameset records, the external databases, the auxiliary records and the
// end-of-file record; record 0 is written last. Every step appends; a step
// that fails ends the assembly (false) and nothing is saved.
#include <cstring>

#include "Foundation/PalmDatabase.h"
#include "converter/generator/DatabaseName.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/generator/Record0.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/generator/TrailingEntryWriter.h"
#include "converter/startup/BuildInfo.h"

namespace {

constexpr uint16_t kAppend = 0xFFFF;
constexpr uint32_t kMaxRecords = 0xFFFF;
constexpr uint8_t kEndOfFile[4] = {0xE9, 0x8E, 0x0D, 0x0A};
constexpr uint32_t kFirstExcludedKind = 200;
constexpr uint32_t kLastExcludedKind = 230;

uint32_t pad4(uint32_t n) {
  return (n + 3) & ~3u;
}

uint32_t name_value(int id) {
  return id < 0 ? Error::kNoValue : static_cast<uint32_t>(id);
}

}  // namespace

struct TavoAssembler::SMergeCounts {
  uint32_t text_records = 0;
  uint32_t text_bytes = 0;  // text records without their trailing entries
  uint32_t trailing_bytes = 0;
  uint32_t first_non_text = 0;
  uint32_t index_bytes = 0;
  uint32_t index_records = 0;
  uint32_t huff_first = 0;
  uint32_t huff_records = 0;
  uint32_t huff_bytes = 0;
  uint32_t image_first = 0;
  uint32_t datp_first = 0;
  uint32_t datp_records = 0;
  bool frames_merged = false;
  uint32_t frames_bytes = 0;
  uint32_t frames_records = 0;
  uint32_t auxiliary_first = Record0::kNone;
  uint32_t auxiliary_records = 0;
  bool huffdic_verified = true;
};

bool TavoAssembler::append_record(const uint8_t* bytes, uint32_t length, uint32_t padded_length,
                                  const uint8_t* tail, uint32_t tail_length) {
  if (book_->RecordsCount() >= kMaxRecords) {
    // The record database counts its records in 16 bits.
    set_error(kErrBookTooLarge);
    return false;
  }
  const uint32_t size = padded_length + tail_length;
  PalmRecord* record = book_->NewRecord(kAppend, size);
  uint8_t* out = record ? record->LockWrite(true) : nullptr;
  if (!out) {
    if (record) book_->ReleaseRecord(record, false);
    set_error(kErrNotEnoughMemory);
    return false;
  }
  if (length) std::memcpy(out, bytes, length);
  if (padded_length > length) std::memset(out + length, 0, padded_length - length);
  if (tail_length) std::memcpy(out + padded_length, tail, tail_length);
  record->Unlock();
  book_->ReleaseRecord(record, true);
  return true;
}

bool TavoAssembler::merge_work(EWork which, bool pad, bool count_excluded, uint32_t& bytes,
                               uint32_t& count) {
  PalmDatabase* source = reopen_work(which);
  if (!source) return false;
  bool merged = true;
  const uint32_t n = source->RecordsCount();
  for (uint32_t i = 0; merged && i < n; ++i) {
    uint32_t size = 0;
    merged = append_copy(*source, i, pad, size);
    if (merged) {
      const uint32_t padded = pad ? pad4(size) : size;
      bytes += padded;
      ++count;
      if (count_excluded) excluded_bytes_ += padded;
    }
  }
  release_work(which);
  return merged;
}

bool TavoAssembler::merge_text_records(const uint8_t* text, uint32_t length, SMergeCounts& counts) {
  PalmDatabase* source = reopen_work(kWorkText);
  if (!source) return false;
  TrailingEntryWriter trailing(text, length, trailing_flags_, page_breaks_, page_break_flags_,
                               index_positions_);
  if (!trailing.init()) {
    set_error(kErrTrailingBytes);
    return false;
  }
  const bool huffdic = compression_ == kCompressionHuffdic;
  const uint32_t n = source->RecordsCount();
  uint64_t start = 0;
  bool merged = true;
  for (uint32_t i = 0; merged && i < n; ++i) {
    uint64_t end = start + record_size_;
    if (huffdic) end = i < huffdic_lengths_.get_count() ? start + huffdic_lengths_[i] : length;
    if (end > length) end = length;
    if (!trailing.build(static_cast<uint32_t>(start), static_cast<uint32_t>(end))) {
      set_error(kErrTrailingBytes);
      merged = false;
      break;
    }
    uint32_t size = 0;
    merged = append_copy(*source, i, false, size, trailing.bytes(), trailing.size());
    if (merged) {
      ++counts.text_records;
      counts.text_bytes += size;
      counts.trailing_bytes += trailing.size();
    }
    start = end;
  }
  release_work(kWorkText);
  return merged;
}

bool TavoAssembler::merge_media(SMergeCounts& counts) {
  counts.image_first = book_->RecordsCount();
  PalmDatabase* source = reopen_work(kWorkMedia);
  if (!source) return false;
  const uint32_t n = source->RecordsCount();
  uint32_t cursor = 0;
  bool merged = true;
  for (uint32_t k = 0; merged && k < n; ++k) {
    uint32_t size = 0;
    merged = append_copy(*source, k, true, size);
    if (!merged) break;
    if (cursor < media_entries_.get_count() && media_entries_[cursor].record_plus_one == k)
      ++cursor;
    if (cursor < media_entries_.get_count()) {
      const uint32_t kind = media_entries_[cursor].kind;
      if (kind >= kFirstExcludedKind && kind <= kLastExcludedKind)
        excluded_bytes_ += pad4(size) - 4;
    }
    media_bytes_ += pad4(size);
  }
  release_work(kWorkMedia);
  if (!merged) return false;
  bool added = exth_.add_ulint(EXTH_COUNT_125, n, false);
  if (cover_offset_ != -1 && thumbnail_offset_ != -1)
    added = added && exth_.add_ulint(EXTH_COVER, static_cast<uint32_t>(cover_offset_), false) &&
            exth_.add_ulint(EXTH_FLAG_203, fake_cover_, false) &&
            exth_.add_ulint(EXTH_SECOND_COVER, static_cast<uint32_t>(thumbnail_offset_), false);
  if (!added) set_error(kErrNotEnoughMemory);
  return added;
}

bool TavoAssembler::merge_frames(SMergeCounts& counts) {
  if (frameset_info_.fcis_count == 0) return true;
  const uint32_t base = book_->RecordsCount();
  if (!merge_work(kWorkFrames, true, false, counts.frames_bytes, counts.frames_records))
    return false;
  counts.frames_merged = true;
  auto raise = [base](uint16_t& first) {
    if (first != FramesetRecordInfo::kNone) first = static_cast<uint16_t>(first + base);
  };
  raise(frameset_info_.fdst_first);
  raise(frameset_info_.fcis_first);
  raise(frameset_info_.flis_first);
  return true;
}

bool TavoAssembler::append_copy(PalmDatabase& source, uint32_t index, bool pad, uint32_t& size,
                                const uint8_t* tail, uint32_t tail_length) {
  PalmRecord* record = source.GetRecord(static_cast<uint16_t>(index), false);
  const uint8_t* data = record ? record->Lock() : nullptr;
  size = data ? record->GetSize() : 0;
  bool copied = false;
  if (data == nullptr)
    set_error(kErrNotEnoughMemory);
  else
    copied = append_record(data, size, pad ? pad4(size) : size, tail, tail_length);
  if (record) {
    record->Unlock();
    source.ReleaseRecord(record, false);
  }
  return copied;
}

bool TavoAssembler::merge_external(SMergeCounts& counts) {
  if (external_databases_.get_count() == 0) return true;
  counts.auxiliary_first = book_->RecordsCount();
  for (uint32_t i = 0; i < external_databases_.get_count(); ++i) {
    String& path = external_databases_[i];
    const int id = register_name(path, PERSIST_SHORT);
    const char* name = path.to_char();
    std::unique_ptr<PalmDatabase> source;
    if (name) source = PalmDatabase::access_database(name, OPEN_READ_BOOK, 0, 0, nullptr);
    if (!source) {
      set_error(kErrCouldNotOpenFile, name_value(id));
      return false;
    }
    set_info(kInfoMergingFile, name_value(id));
    const uint32_t n = source->RecordsCount();
    for (uint32_t k = 0; k < n; ++k) {
      uint32_t size = 0;
      if (!append_copy(*source, k, false, size)) {
        if (is_ok()) set_error(kErrCouldNotOpenFile, name_value(id));
        return false;
      }
      excluded_bytes_ += size;
      ++counts.auxiliary_records;
    }
  }
  return true;
}

bool TavoAssembler::merge_auxiliary(SMergeCounts& counts) {
  const EWork order[] = {kWorkPageMap, kWorkPositions, kWorkSources, kWorkComment};
  for (EWork which : order) {
    const bool comment = which == kWorkComment;
    if (comment && !comment_wanted_) continue;
    PalmDatabase* source = reopen_work(which);
    if (!source) {
      if (!comment) return false;
      // Without its record the build information is only left out.
      f_get_build_info().set_record_wanted(false);
      continue;
    }
    if (source->RecordsCount() > 0) {
      const uint32_t number = book_->RecordsCount();
      uint32_t size = 0;
      if (!append_copy(*source, 0, false, size)) return false;
      excluded_bytes_ += size;
      if (counts.auxiliary_first == Record0::kNone) counts.auxiliary_first = number;
      ++counts.auxiliary_records;
      if (comment && !version8_)
        f_get_build_info().set_record_range(static_cast<int32_t>(counts.auxiliary_first),
                                            static_cast<int32_t>(counts.auxiliary_records));
    }
    release_work(which);
  }
  return true;
}

void TavoAssembler::add_creator_items() {
  uint32_t creator = 0;
  uint32_t major = 0;
  uint32_t minor = 0;
  String build;
  if (!f_get_creator_version(creator, major, minor, build)) return;
  build.select_all();
  if (code_page_ > 0 && build.get_encoding() != code_page_) build.convert(code_page_);
  const bool added = build.get_error() == 0 &&
                     exth_.add_ulint(EXTH_CREATOR_PROGRAM, creator, false) &&
                     exth_.add_ulint(EXTH_CREATOR_MAJOR, major, false) &&
                     exth_.add_ulint(EXTH_CREATOR_MINOR, minor, false) &&
                     exth_.add_string(EXTH_BUILD_LABEL, build, false) &&
                     exth_.add_ulint(EXTH_NUMBER_207, 0, false);
  if (!added) {
    set_error(kErrNotEnoughMemory);
    failed_ = true;
  }
}

void TavoAssembler::decide_file_version() {
  SFileVersionInputs in;
  in.version8 = version8_;
  in.utf8_indexes = utf8_indexes_;
  in.auto_breadth = auto_breadth_;
  in.code_page = code_page_;
  in.compression = compression_;
  in.header_flags = header_flags_;
  in.trailing_flags = trailing_flags_;
  in.flow_count = frameset_info_.flow_count;
  in.exth_items = exth_.get_count();
  in.database_name_set = database_name_.nb_bytes() > 0;
  // Index fields by their place in index_records_ (Record0::kIndexFields).
  in.field40 = index_records_[0];
  in.field164 = index_records_[4];
  in.field68 = index_records_[8];
  in.field72 = index_records_[9];
  in.field244 = index_records_[10];
  in.field232 = index_records_[11];
  file_version_ = f_decide_file_version(in);
}

bool TavoAssembler::write_record0(const SMergeCounts& counts, uint32_t text_length) {
  Record0 r;
  r.set_text_header(static_cast<uint16_t>(compression_), text_length,
                    static_cast<uint16_t>(counts.text_records),
                    static_cast<uint16_t>(record_size_));
  r.set(24, book_type_);
  r.set(28, static_cast<uint32_t>(code_page_));
  r.set(32, unique_id_);
  r.set(36, file_version_);
  bool any_index = false;
  for (uint32_t i = 0; i < Record0::kIndexFieldCount; ++i) {
    uint32_t value = index_records_[i];
    if (value != Record0::kNone) {
      value += counts.first_non_text;
      any_index = true;
    }
    r.set(Record0::kIndexFields[i], value);
  }
  r.set(80, any_index ? counts.first_non_text : Record0::kNone);
  r.set(92, language_);
  r.set(96, dictionary_input_);
  r.set(100, dictionary_output_);
  r.set(104, file_version_);
  r.set(108, counts.image_first);
  if (compression_ == kCompressionHuffdic) {
    r.set(112, counts.huff_first);
    r.set(116, counts.huff_records);
    r.set(120, counts.datp_first);
    r.set(124, counts.datp_records);
  }
  r.set(128, header_flags_);
  if (counts.frames_merged) {
    r.set(192, frameset_info_.fdst_first == FramesetRecordInfo::kNone ? Record0::kNone
                                                                      : frameset_info_.fdst_first);
    r.set(196, static_cast<uint32_t>(frameset_info_.flow_count));
    r.set(200, frameset_info_.fcis_first);
    r.set(204, frameset_info_.fcis_count);
    r.set(208, frameset_info_.flis_first);
    r.set(212, frameset_info_.flis_count);
  }
  r.set(224, counts.auxiliary_first);
  r.set(228, counts.auxiliary_records);
  r.set(240, trailing_flags_);

  uint32_t exth_size = 0;
  const uint8_t* exth = exth_.get_count() ? exth_.build(exth_size) : nullptr;
  if (exth_.get_count() && !exth) {
    set_error(kErrNotEnoughMemory);
    return false;
  }
  const uint8_t* title = title_.to_bytes();
  const uint32_t title_size = title ? title_.nb_bytes() : 0;
  const uint32_t size = Record0::size(exth_size, title_size);
  PalmRecord* record = book_->ResizeRecord(0, size) ? book_->GetRecord(0, true) : nullptr;
  uint8_t* out = record ? record->LockWrite(true) : nullptr;
  if (!out) {
    if (record) book_->ReleaseRecord(record, false);
    set_error(kErrNotEnoughMemory);
    return false;
  }
  r.write(out, exth, exth_size, title, title_size);
  record->Unlock();
  book_->ReleaseRecord(record, true);
  return true;
}

void TavoAssembler::set_database_name_field() {
  char name[kDatabaseNameSize];
  const bool from_name = database_name_.nb_bytes() > 0;
  const bool changed =
      f_make_database_name(from_name ? database_name_ : title_, file_version_, name);
  book_->SetDatabaseName(name);
  if (from_name && changed) {
    const int id = register_name(String(name, String::ENC_WESTERN), PERSIST_SHORT);
    set_warning(kWarnDatabaseNameAltered, name_value(id));
  }
}

void TavoAssembler::report_statistics(const SMergeCounts& counts, uint32_t text_length) {
  const uint32_t total_records = book_->RecordsCount();
  uint32_t total_bytes = 0;
  if (!book_->RecordsSizes(0, static_cast<uint16_t>(total_records), total_bytes)) total_bytes = 0;
  const uint32_t text_bytes = counts.text_bytes + counts.huff_bytes;
  const uint32_t text_records = counts.text_records + counts.huff_records;
  set_info(kInfoStatsText, text_bytes, text_records);
  set_info(kInfoStatsPictures, 0, 0);
  set_info(kInfoStatsIndexes, counts.index_bytes, counts.index_records);
  set_info(kInfoStatsTrailing, counts.trailing_bytes, counts.text_records);
  set_info(kInfoStatsFrames, counts.frames_bytes, counts.frames_records);
  // The trailing entries belong to the text records: their records are
  // counted once.
  set_info(
      kInfoStatsOther,
      total_bytes - text_bytes - counts.index_bytes - counts.trailing_bytes - counts.frames_bytes,
      total_records - text_records - counts.index_records - counts.frames_records);
  set_info(kInfoStatsTotal, total_bytes, total_records);
  if (text_length > 0) {
    const uint64_t hundredths = uint64_t{text_bytes} * 10000 / text_length;
    set_info(kInfoTextCompressedTo, static_cast<uint32_t>(hundredths / 100),
             static_cast<uint32_t>(hundredths % 100));
  }
  const int id =
      register_name(String(book_->GetDatabaseName(), String::ENC_WESTERN), PERSIST_SHORT);
  set_info(kInfoDocumentIdentifier, name_value(id));
  set_info(kInfoFileFormatVersion, file_version_);
}

bool TavoAssembler::assemble(const uint8_t* text, uint32_t length) {
  if (!book_ || assembled_) return false;
  if (failed_ || !work_ok_ || !text_written_ || (!text && length)) {
    failed_ = true;
    return false;
  }
  const uint32_t text_length = text_length_set_ ? text_length_ : length;
  add_creator_items();
  decide_file_version();
  set_info(kInfoRecordSize, record_size_);
  SMergeCounts counts;
  PalmRecord* placeholder = failed_ ? nullptr : book_->NewRecord(0, 8);
  if (!placeholder) {
    if (is_ok()) set_error(kErrNotEnoughMemory);
    failed_ = true;
    return false;
  }
  book_->ReleaseRecord(placeholder, true);

  bool ok = merge_text_records(text, length, counts);
  if (ok && file_version_ > 2 && (counts.text_bytes + counts.trailing_bytes) % 4 != 0) {
    static constexpr uint8_t kZeros[4] = {0, 0, 0, 0};
    ok = append_record(kZeros, 4 - (counts.text_bytes + counts.trailing_bytes) % 4,
                       4 - (counts.text_bytes + counts.trailing_bytes) % 4);
  }
  counts.first_non_text = book_->RecordsCount();
  ok = ok && merge_work(kWorkIndex, false, false, counts.index_bytes, counts.index_records);
  const bool huffdic = compression_ == kCompressionHuffdic;
  if (huffdic)
    ok = ok && merge_huffdic_tables(counts.huff_first, counts.huff_records, counts.huff_bytes);
  ok = ok && merge_media(counts);
  if (huffdic && ok) {
    ok = index_huffdic_records(text, length, counts.huff_first, counts.huff_records,
                               counts.text_records, counts.datp_first, counts.datp_records);
    counts.huffdic_verified = ok;
  }
  ok = ok && merge_frames(counts);
  ok = ok && merge_external(counts);
  ok = ok && merge_auxiliary(counts);
  if (ok) {
    header_flags_ |= Record0::kFlagAlways;
    ok = append_record(kEndOfFile, sizeof kEndOfFile, sizeof kEndOfFile);
  }
  ok = ok && write_record0(counts, text_length);
  if (!ok) {
    failed_ = true;
    return false;
  }
  set_database_name_field();
  if (counts.huffdic_verified) report_statistics(counts, text_length);
  assembled_ = true;
  return true;
}
