// Helpers shared by the book classes: a record over a memory block, a
// one-record cache, and the conversion of decoded text records into the
// output encoding (UTF-8) with a position translation table behind the
// text.
//
// With UTF-8 characters of up to 4 bytes, every book is converted, with a
// translation table.
//
// Thread safety: none; each call works on the caller's objects.
#pragma once

#include <cstdint>

#include "Foundation/PalmDatabase.h"

// A record over a memory block that it does not own. Lock and LockWrite
// give the block, Unlock does nothing, GetIndex is 0, Write copies into the
// block (false, nothing written, past its size).
class FakePalmRecord : public PalmRecord {
 public:
  FakePalmRecord(uint8_t* data, uint32_t size) : data_(data), size_(data ? size : 0) {}

  uint8_t* Lock() override { return data_; }
  void Unlock() override {}
  uint8_t* LockWrite(bool) override { return data_; }
  bool Write(uint32_t offset, const void* bytes, uint32_t count) override;
  uint16_t GetIndex() const override { return 0; }
  uint32_t GetSize() const override { return size_; }

 private:
  uint8_t* data_;
  uint32_t size_;
};

// One-record cache: when cached_record is the record asked for, it is
// returned; otherwise the cached one is unlocked and released, and the
// asked record is fetched (not for writing), locked and cached. Without a
// database, or when the record is missing, both outputs and the cache are
// none. The caller releases the cached record (unlock, ReleaseRecord) when
// done with the cache.
void f_cache_load_record(PalmDatabase* database, uint16_t record_number, PalmRecord*& record,
                         const uint8_t*& bytes, PalmRecord*& cached_record,
                         const uint8_t*& cached_bytes);

// 1 when UTF-8 characters take at most one byte, else 2.
uint32_t f_get_output_char_length();
// False only for UTF-8 text of one-byte characters without force.
bool f_has_to_convert_chars(int32_t encoding, bool force);
bool f_need_translation_table(int32_t encoding);
bool f_need_reverse_translation_table(int32_t encoding);

// Where the translation table of a converted buffer goes and how it is set
// up (SCodePageTranslation's first three fields).
struct STranslationParameters {
  uint32_t table_offset = 0;  // a multiple of 4, behind the room of the text
  uint8_t shift = 0;
  bool reverse = false;
};

// Converts length bytes of text in encoding into UTF-8 in record, from
// source, or from the record's own bytes when source is null. With
// with_table, a translation table (source units to UTF-8 bytes) is built
// at parameters.table_offset of the record, and the text must end before
// it. Returns the converted length; 0 when the encoding cannot be
// converted, the table does not fit the record, the text does not fit its
// room, or memory runs out.
uint32_t f_convert_record(PalmRecord* record, const uint8_t* source, uint32_t length,
                          int32_t encoding, bool force, const STranslationParameters& parameters,
                          bool with_table);
