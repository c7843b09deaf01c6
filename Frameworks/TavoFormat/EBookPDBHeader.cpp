// Opening a book: record 0 (layout in EBookPDB.h) and its EXTH items
// (ExtraHeaderData.h), and the static readers that answer metadata
// questions without opening the book.
//
// Record 0 is locked only while it is read and released on every path;
// nothing the book keeps points into it (titles and the font signature are
// copies).
#include <algorithm>

#include "Foundation/BookBytes.h"
#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/EBookSecurity.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "Unicode/CodePages.h"

namespace {

constexpr uint32_t kMinTextRecordSize = 256;
constexpr uint32_t kMaxTextRecordSize = 32768;
constexpr uint32_t kContentDetect = 3;
constexpr uint32_t kContentPlainText = 517;
constexpr uint32_t kFontSignatureMinimum = 32;
// access_database flags of the scratch database: in memory, no file.
constexpr uint32_t kScratchAccess = OPEN_SCRATCH_DATABASE;

// A stored 0xFFFF becomes 0, the value parse_guide tests for before it takes the language from the
// markup, so both ways of saying "no language" lead to the same path.
uint16_t language_field(const BookBytes& record, uint32_t offset) {
  const uint16_t value = record.low16(offset, 0);
  return value == 0xFFFF ? 0 : value;
}

// Holds record 0 of a database locked for the life of the object.
class LockedRecord0 {
 public:
  // A null database gives no record and ok() stays false, so callers such as
  // get_book_title_from_pdb can pass their pointer on and test ok() alone. When the lock gives no
  // bytes, the size stays 0 as well.
  explicit LockedRecord0(PalmDatabase* database)
      : database_(database), record_(database ? database->GetRecord(0, false) : nullptr) {
    if (record_) {
      bytes_ = record_->Lock();
      size_ = bytes_ ? record_->GetSize() : 0;
    }
  }
  // The release goes through database_, so the database must outlive this object.
  ~LockedRecord0() {
    if (!record_) return;
    record_->Unlock();
    database_->ReleaseRecord(record_, false);
  }
  // A copy would unlock and release the same record a second time.
  LockedRecord0(const LockedRecord0&) = delete;
  LockedRecord0& operator=(const LockedRecord0&) = delete;

  bool ok() const { return bytes_ != nullptr; }
  const uint8_t* bytes() const { return bytes_; }
  uint32_t size() const { return size_; }

 private:
  PalmDatabase* database_;
  PalmRecord* record_;
  const uint8_t* bytes_ = nullptr;
  uint32_t size_ = 0;
};

// Whether the text of an EXTH item is to be decoded: data with 4 bytes.
bool four_bytes(const uint8_t* data, uint32_t length) {
  return data && length == 4;
}

// Reads four bytes without a length of its own; callers check for exactly 4 bytes first.
bool any_byte_set(const uint8_t* data) {
  return (data[0] | data[1] | data[2] | data[3]) != 0;
}

}  // namespace

// Gives the fields that an older or shorter header does not set their "absent" values, so that
// nothing from an earlier header survives. For index and record numbers that value is 0xFFFF,
// which load_default_index refuses.
void EBookPDB::reset_header_fields() {
  scan_records_ = true;
  version_ = 0;
  min_version_ = 0;
  std::fill(std::begin(default_indexes_), std::end(default_indexes_), 0xFFFF);
  // The record base is added to relative record numbers, so its neutral value is 0; 0xFFFF here
  // would shift every index record that load_named_index computes.
  default_indexes_[DEFAULT_INDEX_RECORD_BASE] = 0;
  std::fill(std::begin(extra_indexes_), std::end(extra_indexes_), 0xFFFF);
  embedded_base_ = 0xFFFF;
  language_ = dictionary_input_ = dictionary_output_ = 0;
  flags_ = 0;
  extra_data_flags_ = 0;
  flow_count_ = 1;
  fdst_record_ = 0xFFFF;
  has_short_title_ = false;
  short_title_.empty();
  full_title_.empty();
  font_signature_.empty();
  cover_offset_ = second_cover_offset_ = 0xFFFF;
  cover_flag_ = false;
  start_reading_ = -1;
  huffdic_record_ = 0xFFFF;
  huffdic_count_ = 0;
  length_table_record_ = 0xFFFF;
  further_number_ = 0xFFFF;
  compression_ = COMPRESSION_NONE;
  header_issues_ = 0;
}

bool EBookPDB::verify_header(PalmDatabase* database) {
  open_error_ = OPEN_OK;
  LockedRecord0 record0(database);
  if (!record0.ok()) {
    open_error_ = OPEN_NOT_A_DATABASE;
    return false;
  }
  return read_record0(database, record0.bytes(), record0.size());
}

// The order of steps matters: encoding_ is needed to copy the titles, version_ by the version 4
// fields and read_compression, and flags_, set with the version 3 fields, by read_exth_items. On
// failure open_error_ is set and the fields read up to that point keep their values.
bool EBookPDB::read_record0(PalmDatabase* database, const uint8_t* bytes, uint32_t size) {
  reset_header_fields();
  const BookBytes record(bytes, size);
  int32_t version = 0;
  uint32_t content_code = kContentDetect;  // kept by a record 0 without main header
  const uint8_t* main_header = nullptr;
  if (!EBookSecurity::get_book_info(database, bytes, size, version, content_code, main_header)) {
    open_error_ = OPEN_NOT_A_DATABASE;
    return false;
  }
  content_code_ = content_code;
  scan_records_ = content_code == kContentDetect;
  // Code 3 leaves the type open until find_content_type looks at the text, 517 is plain text, and
  // other codes count as markup.
  content_type_ = scan_records_
                      ? CONTENT_DETECT
                      : (content_code == kContentPlainText ? CONTENT_TEXT : CONTENT_MARKUP);
  if (main_header) {
    // A stored 0xFFFFFFFF becomes -1 here, which open() replaces with the caller's default
    // encoding.
    encoding_ = static_cast<int32_t>(record.u32(28));
    unique_id_ = record.u32(32);
  } else {
    unique_id_ = 0xFFFFFFFF;
  }
  version_ = version;
  if (version >= 2 && !main_header) {
    open_error_ = OPEN_NOT_A_DATABASE;
    return false;
  }
  if (version >= 3) read_version3_fields(bytes, size);
  if (version >= 4) {
    read_version4_fields(bytes, size);
    read_exth_items(bytes, size);
  }
  // Refused after the titles, languages and EXTH items have been read, so these fields are already
  // filled when OPEN_VERSION_TOO_NEW is reported.
  if (version >= 9) {
    open_error_ = OPEN_VERSION_TOO_NEW;
    return false;
  }
  if (!read_compression(database, bytes, size)) {
    open_error_ = OPEN_NOT_A_DATABASE;
    return false;
  }
  text_record_count_ = record.u16(8);
  text_record_size_ = record.u16(10);
  const uint32_t stored_length = record.u32(4);
  // Text positions are signed 32-bit numbers, so a larger stored length is cut to INT32_MAX
  // instead of turning negative.
  text_length_ = stored_length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(stored_length);
  const uint32_t char_length = f_get_max_char_length(65001) < 2 ? 1 : 2;
  translation_shift_ = f_get_code_page_translation_table_shift(char_length * text_record_size_);
  // Text records are numbered from 1, so the count is also the number of the last one. With 20
  // text records the base is 20, and get_embed_id_from_rec_idx gives record 21 the id 1.
  if (version <= 2) embedded_base_ = text_record_count_;
  // Positions are mapped by dividing by the record size and scratch
  // records are sized from it: a book outside the range is not opened.
  if (text_record_size_ < kMinTextRecordSize || text_record_size_ > kMaxTextRecordSize) {
    open_error_ = OPEN_BAD_TEXT_RECORD_SIZE;
    return false;
  }
  // Each text record holds at most the record size: a length beyond what
  // the records present can hold is corrupt. Taken as that bound, so that
  // readers stepping through the text do not walk an empty claimed length
  // (a header of 276 MB over two records of 8 KB, say).
  if (!scan_records_ && database != nullptr) {
    const uint32_t records = database->RecordsCount();
    // Record 0 is counted in present and taken off again below, hence the + 1. With 3 records in
    // the database and a claimed count of 10, present is 3 and the capacity is 2 text records, or
    // 16384 bytes at a record size of 8192.
    const uint32_t present = std::min<uint32_t>(records, text_record_count_ + 1u);
    const int64_t capacity = int64_t{present > 0 ? present - 1 : 0} * text_record_size_;
    if (text_length_ > capacity) text_length_ = static_cast<int32_t>(capacity);
  }
  return true;
}

void EBookPDB::read_version3_fields(const uint8_t* bytes, uint32_t size) {
  const BookBytes record(bytes, size);
  default_indexes_[0] = record.low16(40);
  default_indexes_[6] = record.low16(44);
  default_indexes_[7] = record.low16(48);
  default_indexes_[1] = record.low16(52);
  // All six numbers are kept for get_hard_wired_palmdb_idx_extra, which hands out the first five.
  // The last three, from offsets 68, 72 and 76, also serve as default indexes 3, 5 and 9.
  for (uint32_t i = 0; i < 6; ++i) extra_indexes_[i] = record.low16(56 + 4 * i);
  default_indexes_[3] = extra_indexes_[3];
  default_indexes_[5] = extra_indexes_[4];
  default_indexes_[9] = extra_indexes_[5];
  default_indexes_[DEFAULT_INDEX_RECORD_BASE] = record.low16(80, 0);

  const uint32_t title_offset = record.u32(84);
  const uint32_t title_length = record.u32(88);
  // An offset of 0 means that the header names no title and is not an issue. A range outside the
  // record is noted in header_issues_, but the book still opens; full_title_ stays empty and
  // parse_guide may fill it from the markup.
  if (title_offset != 0) {
    if (record.has(title_offset, title_length))
      full_title_.copy(bytes + title_offset, title_length, encoding_);
    else
      header_issues_ |= HEADER_TITLE_OUTSIDE;
  }
  language_ = language_field(record, 92);
  dictionary_input_ = language_field(record, 96);
  dictionary_output_ = language_field(record, 100);
  min_version_ = record.u32(104);
  // The field holds the first embedded record, and the base is one below it so that ids start at
  // 1: a field of 30 gives base 29 and record 30 the id 1. A field of 0 wraps to 0xFFFF, above
  // which no 16-bit record number lies, so no record but 0xFFFF itself gets an id.
  embedded_base_ = static_cast<uint16_t>(record.low16(108, 0) - 1);
  // The same mark selects COMPRESSION_HUFFDIC in read_compression; without it these four fields
  // keep their reset values.
  if (record.matches(0, "DH", 2)) {
    huffdic_record_ = record.low16(112);
    huffdic_count_ = record.low16(116, 0);
    length_table_record_ = record.low16(120);
    further_number_ = record.low16(124);
  }
  flags_ = record.u32(128);
}

void EBookPDB::read_version4_fields(const uint8_t* bytes, uint32_t size) {
  const BookBytes record(bytes, size);
  default_indexes_[2] = record.low16(164);
  fdst_record_ = record.low16(192);
  flow_count_ = record.u32(196, 1);
  if (version_ >= 5) default_indexes_[DEFAULT_INDEX_EMBEDDED_TEXT] = record.low16(232);
  if (version_ >= 6) {
    extra_data_flags_ = record.u32(240);
    if (record.u32(20) >= 232) default_indexes_[4] = record.low16(244);
  }
}

// Damage is recorded in header_issues_ but does not stop the lookups or the opening. An item that
// is missing or has the wrong length leaves its field at the reset value.
void EBookPDB::read_exth_items(const uint8_t* bytes, uint32_t size) {
  if ((flags_ & 0x40) != 0 &&
      ExtraHeaderData::check_datablock(bytes, size) != ExtraHeaderData::BLOCK_OK)
    header_issues_ |= HEADER_EXTH_DAMAGED;
  uint32_t length = 0;
  if (const uint8_t* data = ExtraHeaderData::get_dataitem(EXTH_SHORT_TITLE, bytes, size, length)) {
    short_title_.copy(data, length, encoding_);
    // Set apart from the text itself, so an item whose text comes out empty still makes
    // get_very_short_book_title succeed.
    has_short_title_ = true;
  }
  const uint8_t* data = ExtraHeaderData::get_dataitem(EXTH_FONT_SIGNATURE, bytes, size, length);
  if (data && length >= kFontSignatureMinimum) font_signature_ = StrDescriptor(data, length);
  data = ExtraHeaderData::get_dataitem(EXTH_COVER, bytes, size, length);
  // The value is big-endian and its low 16 bits are kept: bytes 00 00 01 02 give 258. 0xFFFF, the
  // reset value, therefore means no cover.
  if (four_bytes(data, length)) cover_offset_ = static_cast<uint16_t>(data[2] << 8 | data[3]);
  data = ExtraHeaderData::get_dataitem(EXTH_SECOND_COVER, bytes, size, length);
  if (four_bytes(data, length))
    second_cover_offset_ = static_cast<uint16_t>(data[2] << 8 | data[3]);
  data = ExtraHeaderData::get_dataitem(EXTH_FLAG_203, bytes, size, length);
  if (four_bytes(data, length)) cover_flag_ = any_byte_set(data);
  data = ExtraHeaderData::get_dataitem(EXTH_START_READING, bytes, size, length);
  if (four_bytes(data, length)) start_reading_ = static_cast<int32_t>(BookBytes::get32(data));
}

// Needs version_ to be set. Byte 1 settles the two simple kinds; in a header starting with "DH"
// that byte is 'H', 72, so it passes both tests and reaches the HUFFDIC check. With a version
// below 3 such a header falls through to the guess.
bool EBookPDB::read_compression(PalmDatabase* database, const uint8_t* bytes, uint32_t size) {
  const BookBytes record(bytes, size);
  const uint8_t kind = record.u8(1);
  if (kind == 1) {
    compression_ = COMPRESSION_NONE;
    return true;
  }
  if (kind == 2) {
    compression_ = COMPRESSION_PALMDOC;
    return true;
  }
  if (record.matches(0, "DH", 2) && version_ >= 3) {
    compression_ = COMPRESSION_HUFFDIC;
    return true;
  }
  // Guess from record 1: a record that decodes to a full text record is
  // PalmDOC.
  compression_ = COMPRESSION_NONE;
  PalmRecord* first = database->GetRecord(1, false);
  if (!first) return false;
  const int64_t record_size = record.u16(10);
  const int64_t header_size = size;
  if (header_size != record_size && header_size != record_size - 1) {
    const uint8_t* text = first->Lock();
    const int64_t count = text ? docstd_uncompressed_length(text, first->GetSize()) : -2;
    if (count == record_size || count == record_size - 1) compression_ = COMPRESSION_PALMDOC;
    first->Unlock();
  }
  database->ReleaseRecord(first, false);
  return true;
}

// Closes the previous book first. With own set, the database is taken over before anything can
// fail, so the caller must not free it even when an error is returned.
EOpenError EBookPDB::open(PalmDatabase* database, bool own, int32_t default_encoding) {
  close();
  if (own) owned_database_.reset(database);
  database_ = database;
  if (!database) {
    open_error_ = OPEN_NO_DATABASE;
    return open_error_;
  }
  // Compared after a failed read: if the count has moved, an allocation was refused meanwhile and
  // OPEN_NOT_A_DATABASE is reported as OPEN_NO_MEMORY. Other errors keep their code.
  const long refused = f_refused_allocations();
  if (!verify_header(database)) {
    // A header that could not be read for want of memory is no sign of a
    // damaged book.
    if (open_error_ == OPEN_NOT_A_DATABASE && f_refused_allocations() != refused)
      open_error_ = OPEN_NO_MEMORY;
    return open_error_;
  }
  if (encoding_ == -1) encoding_ = default_encoding;
  EOpenError scratch_error = OPEN_OK;
  scratch_ = PalmDatabase::access_database(nullptr, kScratchAccess, f_four_char_code("TAVO"),
                                           f_four_char_code("TEMP"), &scratch_error);
  if (!scratch_) {
    open_error_ = OPEN_NO_MEMORY;
    return open_error_;
  }
  guide_parsed_ = false;
  // The text starts in record 1, since record 0 is the header, so the cache begins at position 0
  // with the length of one full text record.
  cache_record_ = 1;
  cache_start_ = 0;
  cache_length_ = text_record_size_;
  return OPEN_OK;
}

namespace {

// Appends an EXTH text (bytes in encoding) to out in code page 65002,
// after "; " when join is set and out holds text already. A text that
// cannot be converted is left out.
void add_text(String& out, const uint8_t* data, uint32_t length, int32_t encoding, bool join) {
  String piece;
  // The piece is converted before out is touched, so a failure leaves the text gathered so far as
  // it was.
  if (!piece.copy(data, length, encoding) || !piece.convert(String::ENC_UTF16)) return;
  if (out.is_empty()) {
    out.move_from(piece);
    out.select_all();
    return;
  }
  // Two authors "A" and "B" end up as "A; B". If the separator cannot be added the piece is
  // dropped too, so two texts never run together.
  if (join) {
    String separator("; ", String::ENC_UTF8);
    if (!separator.convert(String::ENC_UTF16) ||
        !out.concat(separator.to_bytes(), separator.nb_bytes(), String::ENC_UTF16))
      return;
  }
  out.concat(piece.to_bytes(), piece.nb_bytes(), String::ENC_UTF16);
  out.select_all();
}

void read_extra_item(EBookPDB::SBookExtraInfo& info, uint32_t type, const uint8_t* data,
                     uint32_t length, int32_t encoding, uint32_t& seen) {
  // Texts taken from their first item only, by bit.
  auto first = [&seen](uint32_t bit) {
    // The bit is set before the text is converted, so a first item that fails to convert still
    // shuts out later ones of its type. Each text needs a bit of its own.
    const bool is_first = (seen & bit) == 0;
    seen |= bit;
    return is_first;
  };
  switch (type) {
    case EXTH_AUTHOR:
      add_text(info.author, data, length, encoding, true);
      break;
    case EXTH_PUBLISHER:
      if (first(1)) add_text(info.publisher, data, length, encoding, false);
      break;
    case EXTH_TEXT_103:
      if (first(2)) add_text(info.text103, data, length, encoding, false);
      break;
    case EXTH_TEXT_105:
      add_text(info.text105, data, length, encoding, true);
      break;
    case EXTH_CTID:
      if (first(4)) add_text(info.ctid, data, length, encoding, false);
      break;
    case EXTH_TEXT_501:
      if (first(8)) add_text(info.text501, data, length, encoding, false);
      break;
    case EXTH_TITLE:
      if (first(16)) add_text(info.title, data, length, encoding, false);
      break;
    case EXTH_SAMPLE:
      if (length == 4) info.sample = any_byte_set(data);
      break;
    case EXTH_COVER:
      // The first item giving a value other than 0xFFFF wins here and for the second cover, while
      // for the sample, 203 and 420 items the last one of 4 bytes wins.
      if (length == 4 && info.cover == 0xFFFF)
        info.cover = static_cast<uint16_t>(data[2] << 8 | data[3]);
      break;
    case EXTH_SECOND_COVER:
      if (length == 4 && info.second_cover == 0xFFFF)
        info.second_cover = static_cast<uint16_t>(data[2] << 8 | data[3]);
      break;
    case EXTH_FLAG_203:
      if (length == 4) info.flag203 = any_byte_set(data);
      break;
    case EXTH_NUMBER_420:
      if (length == 4) info.number420 = BookBytes::get32(data);
      break;
    default:
      break;
  }
}

}  // namespace

bool EBookPDB::get_book_extra_info(PalmDatabase* database, SBookExtraInfo& info) {
  // Cleared before the checks, so a caller that gets false finds default values and not those of
  // another book.
  info = SBookExtraInfo();
  if (!database) return false;
  LockedRecord0 record0(database);
  if (!record0.ok()) return false;
  uint32_t type = 0;
  uint32_t creator = 0;
  int32_t encoding = -1;
  if (!database->DatabaseInfo(nullptr, nullptr, nullptr, &type, &creator) ||
      !ExtraHeaderData::is_version_ok(record0.bytes(), record0.size(), creator, type, &encoding))
    return false;
  uint32_t remaining = 0;
  uint32_t count = 0;
  const uint8_t* position =
      ExtraHeaderData::get_datablock(record0.bytes(), record0.size(), remaining, count);
  if (!position) return false;
  uint32_t seen = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t item_type = 0;
    uint32_t item_length = 0;
    position = ExtraHeaderData::get_next_dataitem(position, remaining, item_type, item_length);
    // A walk that stops early keeps what was gathered, and the result is still true.
    if (!position) break;
    // The item length includes its head. Items with no data are skipped, which also keeps the
    // unsigned subtraction below from wrapping.
    if (item_length <= ExtraHeaderData::kItemHeadSize) continue;
    read_extra_item(info, item_type, position + ExtraHeaderData::kItemHeadSize,
                    item_length - ExtraHeaderData::kItemHeadSize, encoding, seen);
  }
  return true;
}

// The result does not tell whether a title was found: it is true, with title untouched, when
// record 0 cannot be read, the version is below 3 or the title lies outside the record. Callers
// must look at title itself.
bool EBookPDB::get_book_title_from_pdb(PalmDatabase* database, String& title) {
  LockedRecord0 record0(database);
  if (!record0.ok()) return true;
  int32_t version = 0;
  uint32_t content_code = 0;
  const uint8_t* main_header = nullptr;
  if (!EBookSecurity::get_book_info(database, record0.bytes(), record0.size(), version,
                                    content_code, main_header))
    return false;
  const BookBytes record(record0.bytes(), record0.size());
  const uint32_t offset = record.u32(84);
  const uint32_t length = record.u32(88);
  if (version >= 3 && main_header && record.has(offset, length))
    title.copy(record0.bytes() + offset, length, static_cast<int32_t>(record.u32(28)));
  return true;
}

uint16_t EBookPDB::get_first_embedded_record_index(PalmDatabase* database) {
  LockedRecord0 record0(database);
  if (!record0.ok()) return 0xFFFF;
  int32_t version = 0;
  uint32_t content_code = 0;
  const uint8_t* main_header = nullptr;
  if (!EBookSecurity::get_book_info(database, record0.bytes(), record0.size(), version,
                                    content_code, main_header) ||
      !main_header)
    return 0xFFFF;
  const BookBytes record(record0.bytes(), record0.size());
  // Computed the same way as embedded_base_, but without opening the book. A field of 0 wraps to
  // 0xFFFF, so the return below gives 0xFFFF for it whatever the record count.
  const uint16_t base =
      version < 3 ? record.u16(8) : static_cast<uint16_t>(record.low16(108, 0) - 1);
  return base < database->RecordsCount() ? base : 0xFFFF;
}

// A book of content code 3 says nothing of its text: it is markup when its
// first tag is HTML, else plain text. Detected once, on first need.
int32_t EBookPDB::find_content_type() {
  if (content_type_ == CONTENT_DETECT) {
    bool markup = false;
    // When is_html fails the type stays CONTENT_DETECT and is returned as such, so the next call
    // tries again.
    if (is_html(markup)) content_type_ = markup ? CONTENT_MARKUP : CONTENT_TEXT;
  }
  return content_type_;
}
