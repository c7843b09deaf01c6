// EBookPDB text access: the flow table, positions to text records, and
// the text buffers handed out by position.
//
// FDST record (flow table; numbers big-endian, offsets from the record's
// first byte):
//
//   offset      size  type     meaning
//   0           4     char[4]  "FDST" (in every record of the table)
//   4           4     u32      offset of the entries
//   8           4     u32      flows per FDST record k (read from the first record)
//   entries+8i  4     u32      start of flow i of this record
//   entries+8i+4 4    u32      end of flow i of this record
//
// Flow n is entry n mod k of FDST record first + n / k; flow 0 is always
// [0, text length).
//
// Buffers: every buffer is a scratch record of the in-memory scratch
// database, holding one decoded text record. Entry i of locked_buffers_
// describes scratch record i (slot i of scratch_slots_ holds it, locked,
// while it has users); its buffer id is i + 1. A converted buffer's
// position translation table lies behind its text in the same record.
// Invariants: an entry has users exactly when its slot holds a record; the
// scratch database has no record past the last entry with users after a
// buffer is freed.
#include <algorithm>

#include "Foundation/BookBytes.h"
#include "Foundation/HuffdicDecoder.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookFile.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/TextDecompression.h"
#include "TavoFormat/TrailingEntries.h"
#include "Unicode/CodePages.h"

namespace {

// Room behind a record's text for the multibyte overlap.
constexpr uint32_t kTextSlack = 16;
constexpr int32_t kUtf16 = 65002;
// Buffer ids are 16-bit and 0 is none.
constexpr uint32_t kMaxBufferEntries = 0xFFFE;

// Rounds up to a multiple of four: 5 gives 8 and 8 stays 8. convert_scratch_record places the
// translation table at such an offset.
uint64_t round4(uint64_t n) {
  return (n + 3) & ~uint64_t{3};
}

// Sums of positions are made in 64 bits and saturate here instead of wrapping: 3000000000 gives
// 2147483647.
int32_t clamp32(int64_t n) {
  return n > INT32_MAX ? INT32_MAX : (n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n));
}

const SCodePageTranslation* as_table(const uint8_t* bytes) {
  // The converter built the table in these bytes of the scratch record.
  return reinterpret_cast<const SCodePageTranslation*>(bytes);
}

// Text position to converted byte (direction false, see EBookFile.h: the
// reverse flag makes it so for every encoding) and back.
uint32_t to_converted(const uint8_t* table, uint32_t position) {
  // Without a table the text was not shifted by a conversion, so the offset comes back unchanged:
  // 12 gives 12.
  uint32_t out = position;
  if (table) f_translate_position(position, out, false, as_table(table));
  return out;
}
uint32_t to_text(const uint8_t* table, uint32_t offset) {
  uint32_t out = offset;
  if (table) f_translate_position(offset, out, true, as_table(table));
  return out;
}

}  // namespace

EBookPDB::EBookPDB() = default;

EBookPDB::~EBookPDB() {
  close();
}

// The order matters: held records go back while their databases still exist, so the slots are
// cleared before scratch_ is reset, and the flow record and both caches before owned_database_ is.
// Pointers are cleared on the way, so the call from the destructor after an explicit close finds
// nothing left to release.
void EBookPDB::close() {
  for (uint32_t i = 0; i < scratch_slots_.get_count(); ++i) {
    PalmRecord* record = scratch_slots_[i];
    if (!record) continue;
    record->Unlock();
    if (scratch_) scratch_->ReleaseRecord(record, true);
    scratch_slots_[i] = nullptr;
  }
  scratch_slots_.empty();
  locked_buffers_.empty();
  if (flows_record_) {
    flows_record_->Unlock();
    if (database_) database_->ReleaseRecord(flows_record_, false);
  }
  flows_record_ = nullptr;
  flows_bytes_ = nullptr;
  flows_size_ = 0;
  // This value tells read_fdst_entry that the flows per record are not known yet and must be read
  // from the first FDST record of the next book.
  flows_per_fdst_ = 0xFFFF;
  empty_trailing_bytes_cache();
  unload_pdb_cached_data();
  owned_database_.reset();
  database_ = nullptr;
  scratch_.reset();
  has_short_title_ = false;
  text_error_ = TEXT_OK;
}

// ---- Flows and positions --------------------------------------------------------

bool EBookPDB::read_fdst_entry(uint32_t flow, BookRange& range) {
  PalmRecord* record = nullptr;
  const uint8_t* bytes = nullptr;
  // The count is read once and kept. Zero is refused because it divides below, and 0xFFFF because
  // it would look like a count not yet read.
  if (flows_per_fdst_ == 0xFFFF) {
    f_cache_load_record(database_, fdst_record_, record, bytes, flows_record_, flows_bytes_);
    const BookBytes first(bytes, record ? record->GetSize() : 0);
    const uint32_t per_record = first.u32(8);
    if (!first.matches(0, "FDST", 4) || per_record == 0 || per_record >= 0xFFFF)
      return set_text_error(TEXT_BAD_FLOW_TABLE);
    flows_per_fdst_ = static_cast<uint16_t>(per_record);
  }
  // With 100 flows per record, flow 250 lies in the third FDST record (first + 2) as entry 50,
  // which is 400 bytes behind the start of the entries.
  const uint32_t number = fdst_record_ + flow / flows_per_fdst_;
  // Record numbers have 16 bits; without this test the cast below would wrap to an unrelated
  // record.
  if (number > 0xFFFF) return set_text_error(TEXT_BAD_FLOW_TABLE);
  f_cache_load_record(database_, static_cast<uint16_t>(number), record, bytes, flows_record_,
                      flows_bytes_);
  flows_size_ = record ? record->GetSize() : 0;
  const BookBytes table(bytes, flows_size_);
  // The offset of the entries comes from the book and can be close to the 32-bit limit, so the sum
  // is made in 64 bits before it is checked against the record size.
  const uint64_t entry = uint64_t{table.u32(4)} + 8 * uint64_t{flow % flows_per_fdst_};
  if (!table.matches(0, "FDST", 4) || !table.has(entry, 8))
    return set_text_error(TEXT_BAD_FLOW_TABLE);
  const uint32_t start = table.u32(entry);
  const uint32_t end = table.u32(entry + 4);
  // With start no greater than end, bounding end alone makes both casts to signed 32 bits hold.
  if (start > end || end > INT32_MAX) return set_text_error(TEXT_BAD_FLOW_TABLE);
  range.start = static_cast<int32_t>(start);
  range.end = static_cast<int32_t>(end);
  return true;
}

// The range is written only on success. Flow 0 needs no table but asks size(), which may have to
// measure text records the first time; the other flows need an FDST record, and 0xFFFF stands for
// having none.
bool EBookPDB::get_flow_range(uint32_t flow, BookRange& range) {
  if (flow == 0) {
    const int32_t length = size();
    if (length < 0) return false;
    range.start = 0;
    range.end = length;
    return true;
  }
  if (!database_ || flow >= flow_count_ || fdst_record_ == 0xFFFF) return false;
  return read_fdst_entry(flow, range);
}

bool EBookPDB::get_index_for_position(int32_t position, uint16_t& record, int32_t& start,
                                      uint32_t& length) {
  if (position < 0) return false;
  // There are three ways to find the record: adding up measured lengths, asking the HUFFDIC side,
  // whose tables must be loaded first, or dividing by the fixed record size.
  if (scan_records_) return get_doc_index_for_position(position, record, start, length);
  if (compression_ == COMPRESSION_HUFFDIC) {
    if (!load_pdb_cached_data()) return false;
    return get_direct_index_for_position(position, record, start, length);
  }
  const uint32_t record_size = text_record_size_;
  if (record_size == 0) return false;
  // Text records count from 1. With a record size of 4096, position 10000 gives 10000 / 4096 + 1 =
  // 3, and that record starts at 2 * 4096 = 8192.
  const uint32_t number = static_cast<uint32_t>(position) / record_size + 1;
  if (number > 0xFFFF) return false;
  record = static_cast<uint16_t>(number);
  start = static_cast<int32_t>((number - 1) * record_size);
  length = record_size;
  // The last record is usually shorter: a text of 10000 positions leaves 10000 - 8192 = 1808 for
  // record 3. A start at or past the end gives length 0. Numbers past the last record are not
  // refused here; make_temp_buffer does that.
  if (number >= text_record_count_ && text_length_ >= 0 && flow_count_ == 1)
    length = text_length_ > start ? static_cast<uint32_t>(text_length_ - start) : 0;
  return true;
}

// Measures the decoded text of one record without decoding it into a buffer: the trailing space is
// taken off, then the rest is counted as it is or by the PalmDOC length routine. Other
// compressions report 0. Once the record was got, it is unlocked and released on success and
// failure alike.
bool EBookPDB::scan_record_length(uint16_t number, uint32_t& length) {
  length = 0;
  PalmRecord* record = database_ ? database_->GetRecord(number, false) : nullptr;
  if (!record) return false;
  const uint8_t* bytes = record->Lock();
  const uint32_t size = bytes ? record->GetSize() : 0;
  uint32_t size_bytes = 0;
  const uint32_t space =
      f_get_trailing_space(bytes, size, extra_data_flags_, encoding_, size_bytes);
  const bool sound = bytes && space != kBadTrailingSize;
  if (sound) {
    const uint32_t text = size - space;
    if (compression_ == COMPRESSION_NONE) length = text;
    if (compression_ == COMPRESSION_PALMDOC) length = docstd_uncompressed_length(bytes, text);
  }
  record->Unlock();
  database_->ReleaseRecord(record, false);
  return sound || set_text_error(TEXT_BAD_TRAILING_SIZE);
}

// Finds the record by adding up record lengths, starting from the last record found so that
// reading on in the book does not measure everything again. The cache fields change only on
// success, so a failed search leaves the earlier starting point intact.
bool EBookPDB::get_doc_index_for_position(int32_t position, uint16_t& record, int32_t& start,
                                          uint32_t& length) {
  if (position < 0 || !database_) return false;
  if (position == cache_start_) {
    record = cache_record_;
    start = cache_start_;
    length = cache_length_;
    return true;
  }
  // Text records are 1 .. limit - 1.
  const uint32_t limit = std::min<uint32_t>(database_->RecordsCount(), text_record_count_ + 1u);
  uint32_t number = cache_record_;
  int64_t at = cache_start_;
  uint32_t found_length = 0;
  bool found = false;
  // The walk takes the nearer start. With a cached start of 8000, position 9000 walks on from the
  // cached record, 3000 starts over at record 1 because it is below 4000, and 6000 walks backwards
  // from the record before the cached one.
  if (position > cache_start_ || position < cache_start_ / 2) {
    if (position < cache_start_) {
      number = 1;
      at = 0;
    }
    for (; number >= 1 && number < limit; ++number) {
      if (!scan_record_length(static_cast<uint16_t>(number), found_length)) return false;
      // A record without text is passed over, since no position lies below its end that was not
      // below its start.
      if (position < at + found_length) {
        found = true;
        break;
      }
      at += found_length;
    }
  } else {
    // The number is unsigned, so going below zero would give a huge value; the test against limit
    // ends the loop in that case too.
    for (number = cache_record_ - 1u; number >= 1 && number < limit; --number) {
      if (!scan_record_length(static_cast<uint16_t>(number), found_length)) return false;
      at -= found_length;
      if (position >= at) {
        // A start below zero means that the measured lengths do not agree with the cached start,
        // so the search fails instead of storing it.
        found = at >= 0;
        break;
      }
    }
  }
  if (!found) return false;
  cache_record_ = static_cast<uint16_t>(number);
  cache_start_ = static_cast<int32_t>(at);
  cache_length_ = found_length;
  record = cache_record_;
  start = cache_start_;
  length = cache_length_;
  return true;
}

// A negative text_length_ means not known yet; the result is worked out once and then kept.
// Without a database or text records it answers -1, which get_flow_range turns into a failure.
int32_t EBookPDB::size() {
  if (text_length_ >= 0) return text_length_;
  if (!database_ || text_record_count_ == 0) return -1;
  int64_t total = 0;
  uint32_t length = 0;
  if (scan_records_) {
    for (uint32_t number = 1; number <= text_record_count_; ++number) {
      // A record that cannot be measured ends the sum, so the length then covers only the records
      // before it.
      if (!scan_record_length(static_cast<uint16_t>(number), length)) break;
      total += length;
    }
    if (encoding_ == kUtf16) total /= 2;
  } else {
    // All records but the last count as full: three records of 4096 with 1000 in the last give 2 *
    // 4096 + 1000 = 9192.
    total = int64_t{text_record_size_} * (text_record_count_ - 1);
    if (compression_ != COMPRESSION_HUFFDIC && scan_record_length(text_record_count_, length))
      total += length;
  }
  text_length_ = clamp32(total);
  return text_length_;
}

// ---- Buffers ---------------------------------------------------------------------

bool EBookPDB::get_buffer(int32_t position, SBuffer& buffer, uint32_t flow, bool raw) {
  // A held buffer is shared before a record is decoded again. Either way a success adds one user,
  // which the caller gives back by passing buffer.id to free_buffer once.
  if (!database_ || !scratch_) return false;
  return find_existing_buffer(position, buffer, flow, raw) ||
         make_temp_buffer(position, buffer, flow, raw);
}

void EBookPDB::free_buffer(uint16_t id) {
  free_temp_buffer(id);
}

// The position counts from the start of the flow and is made absolute first: in a flow starting at
// 5000, position 100 is 5100, which a held record covering 4096 to 8191 contains. Entries keep the
// uncut range of their record, so one record can serve several flows. Raw and converted text are
// never exchanged for each other.
bool EBookPDB::find_existing_buffer(int32_t position, SBuffer& buffer, uint32_t flow, bool raw) {
  BookRange range;
  if (position < 0 || !get_flow_range(flow, range)) return false;
  const int64_t absolute = int64_t{position} + range.start;
  if (absolute >= range.end) return false;
  for (uint32_t i = 0; i < locked_buffers_.get_count(); ++i) {
    SLockedBuffer& entry = locked_buffers_[i];
    const SBuffer& held = entry.buffer;
    if (entry.users == 0 || held.raw != raw || absolute < held.record_start ||
        absolute >= int64_t{held.record_start} + held.positions)
      continue;
    ++entry.users;
    // Only the caller's copy is cut to the flow; the entry must stay whole for later lookups from
    // other flows.
    buffer = held;
    rerange_buffer(buffer, range, entry.translation_table);
    return true;
  }
  return false;
}

// Picks the lowest entry without users, or adds one. The entry is not marked as taken here: that
// happens only after decoding succeeded, so a failure in between leaves it free for the next call.
bool EBookPDB::take_buffer_entry(uint32_t& entry) {
  uint32_t i = 0;
  while (i < locked_buffers_.get_count() && locked_buffers_[i].users != 0) ++i;
  // The highest entry is thus 0xFFFD, whose id 0xFFFE still fits in 16 bits.
  if (i >= kMaxBufferEntries) return false;
  // Both lists hold the entry before it is used; a list that could not
  // grow is grown again by the next call.
  while (scratch_slots_.get_count() <= i) {
    PalmRecord** slot = scratch_slots_.new_top();
    if (!slot) return set_text_error(TEXT_NO_MEMORY);
    *slot = nullptr;
  }
  if (i == locked_buffers_.get_count()) {
    SLockedBuffer* fresh = locked_buffers_.new_top();
    if (!fresh) return set_text_error(TEXT_NO_MEMORY);
    *fresh = SLockedBuffer();
  }
  entry = i;
  return true;
}

// Returns scratch record entry with room for at least size bytes, or null. An existing record is
// grown when too small but not shrunk, so it can be larger than asked. The caller releases it to
// scratch_.
PalmRecord* EBookPDB::scratch_record(uint32_t entry, uint32_t size) {
  if (!scratch_) return nullptr;
  const uint32_t count = scratch_->RecordsCount();
  if (entry < count) {
    uint32_t have = 0;
    if (!scratch_->RecordSize(static_cast<uint16_t>(entry), have)) return nullptr;
    if (have < size && !scratch_->ResizeRecord(static_cast<uint16_t>(entry), size)) return nullptr;
    return scratch_->GetRecord(static_cast<uint16_t>(entry), true);
  }
  // Unused records past the last one in use are deleted, so a new entry
  // always comes right after the existing records.
  if (entry != count) return nullptr;
  return scratch_->NewRecord(static_cast<uint16_t>(entry), size);
}

// Deletes from the end until a record in use is met. With records 0 to 2 and only 0 in use, 2 and
// then 1 go; with 2 in use, a free record 1 stays and take_buffer_entry hands it out again. A
// failed delete ends the loop, which would otherwise not finish.
void EBookPDB::trim_scratch_records() {
  while (scratch_) {
    const uint32_t count = scratch_->RecordsCount();
    if (count == 0) return;
    const uint32_t last = count - 1;
    if (last < locked_buffers_.get_count() && locked_buffers_[last].users > 0) return;
    if (last < scratch_slots_.get_count() && scratch_slots_[last]) return;
    if (!scratch_->DeleteRecord(static_cast<uint16_t>(last))) return;
  }
}

// Converts in two passes: the first has no output and only measures, the second writes into the
// scratch record after it was made large enough. A null source means that decompression already
// left the text in the scratch record itself. The scratch pointer is a reference because growing
// can replace the record.
bool EBookPDB::convert_scratch_record(uint32_t entry, PalmRecord*& scratch, const uint8_t* source,
                                      uint32_t length, SLockedBuffer& locked) {
  // The room of the converted text comes from the conversion itself: text
  // of one-byte code pages can take three times its length in UTF-8.
  const uint8_t* text = source ? source : scratch->Lock();
  uint32_t needed = 0;
  f_convert_to_utf8(text, length, encoding_, nullptr, needed);
  if (!source) scratch->Unlock();
  const bool with_table = f_need_translation_table(encoding_);
  STranslationParameters parameters;
  parameters.shift = translation_shift_;
  parameters.reverse = f_need_reverse_translation_table(encoding_);
  // The table must start behind whichever is longest, the converted text, the unconverted text or
  // a full record of output characters. If the longest is 5001 bytes, the table starts at 5004.
  const uint64_t table_offset = round4(std::max<uint64_t>(
      {needed, length, uint64_t{f_get_output_char_length()} * text_record_size_}));
  const uint64_t required = with_table
                                ? table_offset + f_get_code_page_translation_table_size(length)
                                : std::max<uint64_t>(needed, length);
  // The offset is tested on its own as well, because without a table it is not part of the
  // required size.
  if (table_offset > 0xFFFFFF || required > 0xFFFFFF) return set_text_error(TEXT_CONVERSION_FAILED);
  parameters.table_offset = static_cast<uint32_t>(table_offset);
  if (scratch->GetSize() < required) {
    // The old record is released before it is asked for again in the new size. If that fails,
    // scratch is null, which keeps the caller's failure path from releasing it a second time.
    scratch_->ReleaseRecord(scratch, true);
    scratch = scratch_record(entry, static_cast<uint32_t>(required));
    if (!scratch) return set_text_error(TEXT_NO_MEMORY);
  }
  const uint32_t converted =
      f_convert_record(scratch, source, length, encoding_, false, parameters, with_table);
  // Zero bytes are a failure only when there was text to convert.
  if (converted == 0 && length != 0) return set_text_error(TEXT_CONVERSION_FAILED);
  locked.buffer.length = converted;
  locked.translation_table = nullptr;
  if (with_table) {
    const uint8_t* bytes = scratch->Lock();
    locked.translation_table = bytes ? bytes + parameters.table_offset : nullptr;
    scratch->Unlock();
  }
  return true;
}

// Uncompressed text is not copied: the call only reports its size, and the caller goes on reading
// it from the book's record. For the two compressions the decoded text goes into scratch.
EBookPDB::ETextError EBookPDB::decode_record_text(PalmRecord* scratch, const uint8_t* text,
                                                  uint32_t size, uint32_t& decoded) {
  decoded = size;
  if (compression_ == COMPRESSION_PALMDOC)
    return docstd_uncompress(text, size, scratch, decoded) ? TEXT_OK : TEXT_DECODE_FAILED;
  if (compression_ != COMPRESSION_HUFFDIC) return TEXT_OK;
  if (!huffdic_) return TEXT_BAD_HUFFDIC_TABLES;
  if (huffdic_uncompress(text, size, *huffdic_, scratch, decoded)) return TEXT_OK;
  // The decoder's status separates entries nested too deeply from other damaged data, so that
  // callers see which one stopped the text.
  return huffdic_->get_status() == HUFFDIC_TOO_DEEP ? TEXT_HUFFDIC_TOO_DEEP : TEXT_DECODE_FAILED;
}

// Takes one text record to a locked scratch record: cut the trailing data, decode, add the
// overlapping character bytes, convert to UTF-8 unless raw. On success locked describes the buffer
// with one user and the slot is filled; the caller still has to store locked in locked_buffers_.
// On failure neither list has been changed.
bool EBookPDB::decode_text_record(uint16_t number, int32_t start, uint32_t expected, bool raw,
                                  uint32_t entry, SLockedBuffer& locked) {
  PalmRecord* text_record = database_->GetRecord(number, false);
  const uint8_t* bytes = text_record ? text_record->Lock() : nullptr;
  const uint32_t size = bytes ? text_record->GetSize() : 0;
  PalmRecord* scratch = nullptr;
  // Gives back both records on a failure.
  auto fail = [&](ETextError error) {
    if (scratch) scratch_->ReleaseRecord(scratch, true);
    if (text_record) {
      text_record->Unlock();
      database_->ReleaseRecord(text_record, false);
    }
    // TEXT_OK means failing without a new error, either because the record is merely empty or
    // because the conversion already set its own.
    return error == TEXT_OK ? false : set_text_error(error);
  };
  if (size == 0) return fail(TEXT_OK);
  // Both parts are cut from the end, the trailing entries first. A record of 4110 bytes with 11
  // trailing bytes and an overlap space of 3 has 4110 - 11 - 3 = 4096 bytes of text and 2 overlap
  // bytes; the third byte of that space is not character data.
  const uint32_t trailing = f_get_total_trailing_bytes_space(bytes, size, extra_data_flags_);
  const uint32_t overlap_space =
      trailing == kBadTrailingSize
          ? kBadTrailingSize
          : f_get_utf8_trailing_chars_space(bytes, size - trailing, encoding_);
  if (overlap_space == kBadTrailingSize) return fail(TEXT_BAD_TRAILING_SIZE);
  const uint32_t text_size = size - trailing - overlap_space;
  const uint32_t overlap = overlap_space ? overlap_space - 1 : 0;
  const bool last = number >= text_record_count_;

  const bool uncompressed = compression_ == COMPRESSION_NONE;
  // The room is counted in characters. An uncompressed record may hold more than the record size
  // says and is copied whole, so its own size counts too. For 4096 this gives 4112.
  const uint64_t room =
      uint64_t{std::max({uint32_t{text_record_size_}, expected, uncompressed ? text_size : 0u})} +
      kTextSlack;
  const uint64_t initial = round4(f_get_output_char_length() * room) +
                           f_get_code_page_translation_table_size(static_cast<uint32_t>(room));
  scratch = initial <= 0xFFFFFF ? scratch_record(entry, static_cast<uint32_t>(initial)) : nullptr;
  if (!scratch) return fail(TEXT_NO_MEMORY);

  uint32_t decoded = text_size;
  const ETextError decode_error = decode_record_text(scratch, bytes, text_size, decoded);
  if (decode_error != TEXT_OK) return fail(decode_error);
  // The positions of a record come from the position mapping; a record
  // that does not fill them would leave a hole in the text.
  if (decoded != expected && !last && !scan_records_) return fail(TEXT_LENGTH_MISMATCH);
  // From here on expected is the real decoded length, also for a last or scanned record where the
  // two may differ, and it becomes the buffer's number of positions.
  expected = decoded;

  uint32_t length = decoded;
  // The overlap completes a character that runs into the next record. In uncompressed text its
  // bytes already follow the text in the source; decoded text gets them written behind it. They
  // add to length but not to positions: 4096 positions can come with 4098 bytes. Raw buffers leave
  // them out.
  if (overlap) {
    uint32_t written = overlap;
    if (!uncompressed)
      written =
          f_write_trailing_chars(scratch, decoded, bytes, size - trailing, encoding_, written);
    if (written != overlap) return fail(TEXT_BAD_TRAILING_SIZE);
    if (!raw) length += overlap;
  }
  const uint8_t* source = uncompressed ? bytes : nullptr;
  locked = SLockedBuffer();
  locked.buffer.length = length;
  if (!raw && f_has_to_convert_chars(encoding_, false)) {
    // Three cases end here: text to convert, uncompressed text to copy as it is, and decoded text
    // that already lies in the scratch record and needs nothing more.
    if (!convert_scratch_record(entry, scratch, source, length, locked)) return fail(TEXT_OK);
  } else if (uncompressed && length && !scratch->Write(0, bytes, length)) {
    return fail(TEXT_NO_MEMORY);
  }
  if (locked.buffer.length == 0) return fail(TEXT_OK);

  SBuffer& buffer = locked.buffer;
  buffer.position = start;
  // This lock lasts as long as the buffer has users; free_temp_buffer or close undoes it.
  buffer.data = scratch->Lock();
  buffer.record_start = start;
  buffer.offset = 0;
  buffer.positions = expected;
  buffer.raw = raw;
  buffer.id = static_cast<uint16_t>(entry + 1);
  locked.users = 1;
  // The slot is filled only after the last step that can fail, so a slot with a record goes with
  // an entry that has users.
  scratch_slots_[entry] = scratch;
  // For these versions the decoded last record settles the real end of the text, replacing the
  // length worked out before.
  if (version_ <= 2 && last) text_length_ = clamp32(int64_t{start} + expected);

  // The trailing cache keeps the text record, or it goes back now.
  text_record->Unlock();
  uint32_t trailing_size = 0;
  bool kept = false;
  lock_trailing_bytes_internal(start, trailing_size, text_record, true, kept);
  // When kept is set, the trailing cache gives the record back later; releasing it here as well
  // would release it twice.
  if (!kept) database_->ReleaseRecord(text_record, false);
  return true;
}

bool EBookPDB::make_temp_buffer(int32_t position, SBuffer& buffer, uint32_t flow, bool raw) {
  BookRange range;
  if (position < 0 || !get_flow_range(flow, range)) return false;
  const int64_t absolute = int64_t{position} + range.start;
  if (absolute >= range.end) return false;
  // get_index_for_position does not load the tables when records are scanned, yet decoding needs
  // them, so they are loaded here for both cases.
  if (compression_ == COMPRESSION_HUFFDIC && !load_pdb_cached_data()) return false;
  uint16_t number = 0;
  int32_t start = 0;
  uint32_t expected = 0;
  if (!get_index_for_position(static_cast<int32_t>(absolute), number, start, expected))
    return false;
  // Record 0 is not text, and dividing a position can give a number past the last text record.
  if (number == 0 || number > text_record_count_) return false;
  uint32_t entry = 0;
  if (!take_buffer_entry(entry)) return false;
  SLockedBuffer locked;
  if (!decode_text_record(number, start, expected, raw, entry, locked)) {
    // The failed attempt may have left a new scratch record at the end that no entry uses.
    trim_scratch_records();
    return false;
  }
  locked_buffers_[entry] = locked;
  buffer = locked.buffer;
  // Decoding the last record of an old book may have set the text length.
  if (flow == 0) range.end = size();
  rerange_buffer(buffer, range, locked.translation_table);
  // A record shorter than the mapping said may not reach the position.
  if (position < buffer.position ||
      int64_t{position} >= int64_t{buffer.position} + buffer.positions || buffer.length == 0) {
    // The entry was already stored with one user, so the failure has to give it back like any
    // other buffer.
    free_temp_buffer(buffer.id);
    return false;
  }
  return true;
}

// Cuts a whole-record buffer to a flow and makes its position relative to it. For a record at 4096
// with 4096 positions and a flow from 5000 to 9000, cut is 904, 3192 positions remain and position
// is 0. For a flow starting at 1000 the same record gets position 3096 and no cut. Expects the
// uncut buffer.
void EBookPDB::rerange_buffer(SBuffer& buffer, const BookRange& flow_range, const uint8_t* table) {
  const int64_t record_start = buffer.record_start;
  uint64_t cut = 0;
  uint64_t positions = buffer.positions;
  if (record_start < flow_range.start) {
    cut = static_cast<uint64_t>(flow_range.start - record_start);
    positions = cut >= positions ? 0 : positions - cut;
    buffer.position = 0;
  } else {
    buffer.position = clamp32(record_start - flow_range.start);
  }
  // Room is what the flow has left from the buffer's position on. If the flow above ended at 6000,
  // room would be 1000 and the end would be cut there.
  const int64_t room = int64_t{flow_range.end} - flow_range.start - buffer.position;
  const bool end_cut = static_cast<int64_t>(positions) > room;
  if (end_cut) positions = room > 0 ? static_cast<uint64_t>(room) : 0;

  const uint64_t full = buffer.length;
  uint64_t from = 0;
  uint64_t to = full;
  if (buffer.raw) {
    from = cut;
    to = cut + positions;
  } else if (table) {
    // Cut and positions count text positions, while from and to count converted bytes, so they go
    // through the table. When the flow does not cut the end, to stays at the full length and the
    // overlap bytes remain.
    from = to_converted(table, static_cast<uint32_t>(cut));
    if (end_cut) to = to_converted(table, static_cast<uint32_t>(cut + positions));
  } else {
    from = cut;
    if (end_cut) to = cut + positions;
  }
  // Limiting to first and then from keeps from no greater than to, so the unsigned length below
  // cannot wrap.
  to = std::min(to, full);
  from = std::min(from, to);
  buffer.offset = static_cast<uint32_t>(from);
  // A raw buffer is translated by the table of the converted one of its
  // record, if any is held: only converted buffers can tell.
  buffer.linear = !buffer.raw && (!table || f_is_identity_translation(as_table(table)));
  buffer.data += from;
  buffer.length = static_cast<uint32_t>(to - from);
  buffer.positions = static_cast<uint32_t>(positions);
}

// Drops one user; id 3 means entry 2. Id 0, an unknown id or an entry without users is ignored.
// Only the last user unlocks and releases the record.
void EBookPDB::free_temp_buffer(uint16_t id) {
  if (id == 0 || id > locked_buffers_.get_count()) return;
  const uint32_t entry = id - 1u;
  SLockedBuffer& locked = locked_buffers_[entry];
  if (locked.users == 0) return;
  if (--locked.users > 0) return;
  PalmRecord* record = entry < scratch_slots_.get_count() ? scratch_slots_[entry] : nullptr;
  if (record) {
    record->Unlock();
    scratch_->ReleaseRecord(record, true);
    // The slot must be empty before trimming, because trim_scratch_records keeps a record whose
    // slot is filled.
    scratch_slots_[entry] = nullptr;
  }
  locked = SLockedBuffer();
  trim_scratch_records();
}

// ---- Position translation --------------------------------------------------------

const uint8_t* EBookPDB::translation_table_for(int32_t record_start) const {
  // Null means either that no converted buffer of this record is held or that its conversion
  // needed no table; the callers then count offsets one to one. A table can thus be found only
  // while the buffer is held.
  for (uint32_t i = 0; i < locked_buffers_.get_count(); ++i) {
    const SLockedBuffer& entry = locked_buffers_[i];
    if (entry.users && !entry.buffer.raw && entry.buffer.record_start == record_start)
      return entry.translation_table;
  }
  return nullptr;
}

// Turns a position in a flow into a byte offset in the converted text of its record. With a flow
// start of 5000 and a record start of 4096, position 100 is 5100 - 4096 = 1004 in the record,
// which the table then translates.
int32_t EBookPDB::translate_position_to_relbook(int32_t record_start, int32_t position,
                                                uint32_t flow) {
  BookRange range;
  // Flow 0 begins at 0, so its range is not asked for; a flow whose range cannot be read is
  // treated the same way.
  if (flow == 0 || !get_flow_range(flow, range)) range.start = 0;
  const int64_t relative = int64_t{position} + range.start - record_start;
  const uint8_t* table = translation_table_for(record_start);
  // The table takes unsigned 32-bit offsets, so a position before the record is returned
  // untranslated, as a negative number.
  if (!table || relative < 0 || relative > UINT32_MAX) return clamp32(relative);
  return clamp32(to_converted(table, static_cast<uint32_t>(relative)));
}

// The way back: the table turns the converted offset into a text offset first, then 4096 + 1004 -
// 5000 gives position 100 in the flow. A negative offset skips the table.
int32_t EBookPDB::translate_position_to_flowpos(int32_t record_start, int32_t offset,
                                                uint32_t flow) {
  BookRange range;
  if (flow == 0 || !get_flow_range(flow, range)) range.start = 0;
  const uint8_t* table = translation_table_for(record_start);
  const int64_t text_offset =
      table && offset >= 0 ? int64_t{to_text(table, static_cast<uint32_t>(offset))} : offset;
  return clamp32(int64_t{record_start} + text_offset - range.start);
}
