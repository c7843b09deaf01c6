/*
 * Converts text records to UTF-8 with an optional position table behind the text, and supplies the
 * record access around that. f_convert_record locks the record, picks the output memory and leaves
 * the conversion and the table's placement to convert_into. The small predicates tell from the
 * encoding and from character lengths whether conversion or a table is needed. No state is kept
 * here: the record cache lives in variables that the caller passes in on each call.
 */
#include "TavoFormat/EBookFile.h"

#include <cstring>
#include <new>

#include "Foundation/Memory.h"
#include "Unicode/CodePages.h"

namespace {
constexpr int32_t kUtf8 = 65001;
constexpr int32_t kUtf16 = 65002;
}  // namespace

bool FakePalmRecord::Write(uint32_t offset, const void* bytes, uint32_t count) {
  // The sum is taken in 64 bits: offset 4294967295 with count 2 would wrap to 1 in 32 bits and
  // pass.
  if (static_cast<uint64_t>(offset) + count > size_) return false;
  if (count) std::memcpy(data_ + offset, bytes, count);
  return true;
}

void f_cache_load_record(PalmDatabase* database, uint16_t record_number, PalmRecord*& record,
                         const uint8_t*& bytes, PalmRecord*& cached_record,
                         const uint8_t*& cached_bytes) {
  record = nullptr;
  bytes = nullptr;
  if (!database) return;
  if (cached_record && cached_record->GetIndex() == record_number) {
    record = cached_record;
    bytes = cached_bytes;
    return;
  }
  // The old record is given back before its pointer is overwritten, so bytes handed out for it
  // must no longer be used after this call.
  if (cached_record) {
    cached_record->Unlock();
    database->ReleaseRecord(cached_record, false);
  }
  cached_record = database->GetRecord(record_number, false);
  // A failed fetch leaves the cache empty, so the next call for the same number asks the database
  // again.
  cached_bytes = cached_record ? cached_record->Lock() : nullptr;
  record = cached_record;
  bytes = cached_bytes;
}

uint32_t f_get_output_char_length() {
  return f_get_max_char_length(kUtf8) < 2 ? 1 : 2;
}

bool f_has_to_convert_chars(int32_t encoding, bool force) {
  return force || encoding != kUtf8 || f_get_max_char_length(kUtf8) >= 2;
}

bool f_need_translation_table(int32_t encoding) {
  if (f_get_max_char_length(kUtf8) > 1) return true;
  return encoding != kUtf8 && encoding != kUtf16 && f_get_max_char_length(encoding) > 1;
}

bool f_need_reverse_translation_table(int32_t encoding) {
  return encoding != kUtf8 && encoding != kUtf16 && f_get_max_char_length(encoding) == 1 &&
         f_get_max_char_length(kUtf8) > 1;
}

namespace {

// Converts source into out (capacity bytes), with the table at
// parameters.table_offset of out when asked; 0 on failure.
uint32_t convert_into(const uint8_t* source, uint32_t length, int32_t encoding, uint8_t* out,
                      uint32_t capacity, const STranslationParameters& parameters,
                      bool with_table) {
  SCodePageTranslation* table = nullptr;
  uint32_t room = capacity;
  if (with_table) {
    const uint64_t table_end =
        uint64_t{parameters.table_offset} + f_get_code_page_translation_table_size(length);
    // The table is constructed in place, so its offset must keep it aligned and its end must lie
    // inside out.
    if (parameters.table_offset % 4 != 0 || table_end > capacity) return 0;
    // The table lives in out's bytes behind the text; the text stops before it.
    table = new (out + parameters.table_offset) SCodePageTranslation();
    table->offset = parameters.table_offset;
    table->shift = parameters.shift;
    table->swap = parameters.reverse;
    room = parameters.table_offset;
  }
  // A size answer means the text did not fit its room: nothing usable.
  if (f_convert_to_utf8(source, length, encoding, out, room, table)) return 0;
  // room went in as the space available and came back as the converted length; a length of 0 reads
  // as failure to the caller.
  return room <= capacity ? room : 0;
}

}  // namespace

uint32_t f_convert_record(PalmRecord* record, const uint8_t* source, uint32_t length,
                          int32_t encoding, bool force, const STranslationParameters& parameters,
                          bool with_table) {
  (void)force;
  if (!record) return 0;
  const uint32_t capacity = record->GetSize();
  const uint8_t* own = nullptr;
  if (!source) {
    own = record->Lock();
    if (!own || length > capacity) {
      record->Unlock();
      return 0;
    }
  }
  // Converting the record's own text in place must not put the table over it.
  if (own && with_table && parameters.table_offset < length) {
    record->Unlock();
    return 0;
  }
  const uint8_t* text = source ? source : own;
  uint32_t converted = 0;
  // A separate source converts straight into the record; the record's own
  // text goes through a buffer, since conversions may not run in place.
  if (source) {
    // The output is the record's own memory, so source must not overlap it.
    uint8_t* out = record->LockWrite(false);
    if (out)
      converted = convert_into(text, length, encoding, out, capacity, parameters, with_table);
    record->Unlock();
  } else {
    const uint64_t room = with_table ? uint64_t{parameters.table_offset} +
                                           f_get_code_page_translation_table_size(length)
                                     : uint64_t{f_get_output_char_length()} * length;
    // With 2 output bytes per input byte, 3000 bytes without a table ask for 6000; a record of
    // 4096 caps that at 4096. A table that the cap would cut off is refused by convert_into.
    const uint32_t buffer_size = static_cast<uint32_t>(room < capacity ? room : capacity);
    uint8_t* buffer = static_cast<uint8_t*>(f_alloc(buffer_size ? buffer_size : 1));
    if (buffer) {
      converted = convert_into(text, length, encoding, buffer, buffer_size, parameters, with_table);
      // The whole buffer is written, not just the converted bytes, because the table lies behind
      // the text.
      if (converted && !record->Write(0, buffer, buffer_size)) converted = 0;
      f_free(buffer);
    }
  }
  // text points into the record up to here, so the lock has to outlast the conversion.
  if (own) record->Unlock();
  return converted;
}
