/*
 * Supplies the parts of the record-database interface that work without knowing the storage. The
 * run operations walk consecutive record numbers through the virtual GetRecord, ReleaseRecord and
 * RecordSize, so an implementation gets them for free and may override them. They count in 32
 * bits, since a 16-bit number would wrap from 65535 to record 0. The remaining defaults simply
 * report that a feature is absent.
 */
#include "Foundation/PalmDatabase.h"

#include <algorithm>

PalmRecord::~PalmRecord() = default;

bool PalmRecord::ZeroPad(uint32_t& offset, uint32_t n) {
  if (n == 0) return true;
  static const uint8_t kZero = 0;
  bool written = true;
  // The mask works because n is a power of two: offset 5 with n = 4 writes at 5, 6 and 7 and ends
  // at 8. A refused write does not stop the loop, so offset ends aligned either way.
  while ((offset & (n - 1)) != 0) {
    if (!Write(offset, &kZero, 1)) written = false;
    ++offset;
  }
  return written;
}

PalmDatabase::~PalmDatabase() = default;

uint32_t PalmDatabase::get_unique_id(const PDBSortInfo& info) {
  return (static_cast<uint32_t>(info.unique_id[0]) << 16) |
         (static_cast<uint32_t>(info.unique_id[1]) << 8) | info.unique_id[2];
}

void PalmDatabase::set_unique_id(PDBSortInfo& info, uint32_t id) {
  info.unique_id[0] = static_cast<uint8_t>(id >> 16);
  info.unique_id[1] = static_cast<uint8_t>(id >> 8);
  info.unique_id[2] = static_cast<uint8_t>(id);
}

bool PalmDatabase::save() {
  return false;
}
void PalmDatabase::dont_save() {}
bool PalmDatabase::handles_direct_access() const {
  return false;
}
// The address is left untouched, so callers may use it only after true.
bool PalmDatabase::GetRecordAddress(uint16_t, uint8_t**) {
  return false;
}
bool PalmDatabase::is_mapped() {
  return false;
}
bool PalmDatabase::remap() {
  return false;
}
bool PalmDatabase::reload_if_needed(bool) {
  return false;
}

// With records of 10 and 20 bytes, skip 15 and length 10, the first record only lowers skip to 5
// and the second supplies bytes 5 to 14. A length of 0 succeeds without fetching a record; after a
// failure the buffer may be partly filled.
bool PalmDatabase::RecordsCopy(uint16_t first, uint32_t skip, uint32_t length, uint8_t* buffer) {
  uint32_t copied = 0;
  // Record numbers are 16-bit: a run past the last possible number has no
  // record to copy from.
  for (uint32_t index = first; copied < length; ++index) {
    if (index > UINT16_MAX) return false;
    PalmRecord* record = GetRecord(static_cast<uint16_t>(index), false);
    if (record == nullptr) return false;
    const uint32_t size = record->GetSize();
    if (size <= skip) {
      skip -= size;
    } else {
      const uint32_t n = std::min(size - skip, length - copied);
      std::memcpy(buffer + copied, record->Lock() + skip, n);
      record->Unlock();
      copied += n;
      skip = 0;
    }
    ReleaseRecord(record, false);
  }
  return true;
}

bool PalmDatabase::MultiGetRecord(uint16_t first, uint16_t count, bool writable,
                                  PalmRecord** records) {
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t index = static_cast<uint32_t>(first) + k;
    PalmRecord* record =
        index <= UINT16_MAX ? GetRecord(static_cast<uint16_t>(index), writable) : nullptr;
    if (record == nullptr) {
      // Only the slots before k hold records to give back; the rest were never set here and are
      // just cleared.
      for (uint32_t j = 0; j < k; ++j) {
        ReleaseRecord(records[j], false);
        records[j] = nullptr;
      }
      std::fill(records + k, records + count, nullptr);
      return false;
    }
    records[k] = record;
  }
  return true;
}

bool PalmDatabase::RecordsSizes(uint16_t first, uint16_t count, uint32_t& total) {
  total = 0;
  // Summed in 64 bits so that passing 32 bits is noticed rather than wrapped; total stays 0 on
  // failure.
  uint64_t sum = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t index = static_cast<uint32_t>(first) + k;
    uint32_t size = 0;
    if (index > UINT16_MAX || !RecordSize(static_cast<uint16_t>(index), size)) return false;
    sum += size;
    if (sum > UINT32_MAX) return false;
  }
  total = static_cast<uint32_t>(sum);
  return true;
}

// On failure the entries before the failing record are already filled in.
bool PalmDatabase::RecordsSizes(uint16_t first, uint16_t count, uint32_t* sizes) {
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t index = static_cast<uint32_t>(first) + k;
    if (index > UINT16_MAX || !RecordSize(static_cast<uint16_t>(index), sizes[k])) return false;
  }
  return true;
}
