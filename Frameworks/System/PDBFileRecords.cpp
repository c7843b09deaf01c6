// PDBFile's record operations. Mode 0 works on the loaded record list;
// mode 1 reads the entries and bytes it needs from the file each time,
// checking them again (the file may have changed since it was opened).
#include <algorithm>
#include <cstring>

#include "Foundation/Memory.h"
#include "Foundation/Sorting.h"
#include "System/PDBFile.h"

namespace {

// The largest record count: numbers are 16-bit.
constexpr uint32_t kMaxRecords = UINT16_MAX;

}  // namespace

// Gate for every edit here. Only the loaded list can be edited, so mode 1 refuses even when the
// file is not read-only.
bool PDBFile::can_change() const {
  return mode_ == PDB_RECORDS_IN_MEMORY && !read_only_;
}

// An entry stores no size, so a record ends where the next one starts, and the last ends with the
// file. With offsets 400 and 450 in a 500-byte file, both records have 50 bytes. On failure offset
// may already hold a refused value, while size and info are written only on success.
bool PDBFile::read_entry(uint16_t index, uint32_t& offset, uint32_t& size, PDBSortInfo* info) {
  if (index >= record_count_) return false;
  std::unique_ptr<RawFile> scratch;
  RawFile* file = file_for_reading(scratch);
  if (file == nullptr) return false;
  const uint32_t file_size = file->Size();
  const bool last = index + 1u == record_count_;
  uint8_t entries[2 * PDBLayout::kEntrySize];
  const uint32_t wanted = last ? PDBLayout::kEntrySize : 2 * PDBLayout::kEntrySize;
  // list_end(index) is the end of the entries before this one, hence where this entry starts.
  // Entry and successor come in one read.
  if (!PDBLayout::read_at(*file, PDBLayout::list_end(index), entries, wanted)) return false;
  offset = BookBytes::get32(entries);
  const uint32_t end = last ? file_size : BookBytes::get32(entries + PDBLayout::kEntrySize);
  // The order matters: end < offset is refused before end - offset is computed, as the unsigned
  // difference would wrap to a huge size.
  if (offset < PDBLayout::list_end(record_count_) || end < offset || end > file_size ||
      end - offset > PDBLayout::kMaxRecordSize)
    return false;
  size = end - offset;
  if (info != nullptr) {
    info->attributes = entries[4];
    std::memcpy(info->unique_id, entries + 5, 3);
  }
  return true;
}

PalmRecord* PDBFile::GetRecord(uint16_t index) {
  return GetRecord(index, !read_only_);
}

// The writable flag is ignored. Mode 0 returns a view of the list's own bytes, mode 1 a view of a
// fresh copy read from the file. Either goes back through ReleaseRecord.
PalmRecord* PDBFile::GetRecord(uint16_t index, bool /*writable*/) {
  if (index >= RecordsCount()) return nullptr;
  if (mode_ == PDB_RECORDS_IN_MEMORY) {
    SPDBLocalRecordInfo& info = records_[index];
    // The view gets the list's pointer, not a copy: DeleteRecord frees that block and ResizeRecord
    // may move it. It also gets the number of this moment, which later inserts, deletes and sorts
    // can make stale.
    return f_make<PalmRecordInFile>(index, info.data, info.size(), this, true).release();
  }
  uint32_t offset = 0;
  uint32_t size = 0;
  if (!read_entry(index, offset, size, nullptr)) return nullptr;
  std::unique_ptr<RawFile> scratch;
  RawFile* file = file_for_reading(scratch);
  uint8_t* bytes = static_cast<uint8_t*>(f_alloc(size));
  if (bytes == nullptr || file == nullptr || !PDBLayout::read_at(*file, offset, bytes, size)) {
    f_free(bytes);
    return nullptr;
  }
  PalmRecord* record = f_make<PalmRecordInFile>(index, bytes, size, this, false).release();
  // With no view to hand them to, the bytes are still this method's to free.
  if (record == nullptr) f_free(bytes);
  return record;
}

void PDBFile::ReleaseRecord(PalmRecord* record, bool) {
  if (mode_ > PDB_RECORDS_ON_DEMAND || record == nullptr) return;
  // The view was made by f_make (GetRecord): destroyed through its virtual
  // destructor, its whole block given back to f_free.
  f_destroy(record);
}

// Mode 1 finds only the first record's entry and counts skip from its start. The run may continue
// into later records but must end within the file.
bool PDBFile::RecordsCopy(uint16_t first, uint32_t skip, uint32_t length, uint8_t* buffer) {
  if (mode_ == PDB_RECORDS_IN_MEMORY) return PalmDatabase::RecordsCopy(first, skip, length, buffer);
  // Without record access nothing is copied, and saying otherwise would
  // hand the caller a buffer it believes filled.
  if (mode_ != PDB_RECORDS_ON_DEMAND) return false;
  uint32_t offset = 0;
  uint32_t size = 0;
  if (!read_entry(first, offset, size, nullptr)) return false;
  std::unique_ptr<RawFile> scratch;
  RawFile* file = file_for_reading(scratch);
  if (file == nullptr) return false;
  // Records are contiguous in the file: one read covers the whole run.
  const uint64_t start = static_cast<uint64_t>(offset) + skip;
  // start is 64-bit, so a large skip or length cannot wrap round and pass this test.
  if (start + length > file->Size()) return false;
  return PDBLayout::read_at(*file, static_cast<uint32_t>(start), buffer, length);
}

// Inserts a record of size bytes, whose content is not set here, and returns a view of it. An
// index past the end appends: with 3 records, index 9 becomes 3.
PalmRecord* PDBFile::NewRecord(uint16_t index, uint32_t size) {
  if (!can_change() || record_count_ >= kMaxRecords || size > PDBLayout::kMaxRecordSize)
    return nullptr;
  SPDBLocalRecordInfo info;
  info.data = static_cast<uint8_t*>(f_alloc(size));
  if (info.data == nullptr) return nullptr;
  info.size_word = size;
  const uint16_t at = std::min(index, record_count_);
  // Grow by one at the end, then move the later entries up one number.
  records_[record_count_] = info;
  // Writing one past the end is what grows the list. If the element count did not rise, growth
  // failed and the new block has no other owner.
  if (records_.nb_elem() != record_count_ + 1u) {
    f_free(info.data);
    return nullptr;
  }
  // Runs from the top down so that no entry is overwritten before it is copied. With 3 records and
  // at = 1, entry 2 goes to 3, then 1 to 2, and slot 1 is free for the new one.
  for (uint32_t k = record_count_; k > at; --k) records_[k] = records_[k - 1];
  records_[at] = info;
  uint32_t id = 0;
  // The first record of an empty list gets id 0 and sets the seed to 1. Later ones step the seed
  // twice and take the middle value: ids 2, 4, 6, leaving the seed at 3, 5, 7.
  if (record_count_ == 0) {
    header_.unique_id_seed = 1;
  } else {
    id = ++header_.unique_id_seed;
    ++header_.unique_id_seed;
  }
  set_unique_id(records_[at].sort_info, id);
  // Must come before GetRecord, which refuses numbers not below the count; a record appended at
  // the end would otherwise get no view.
  ++record_count_;
  PalmRecord* view = GetRecord(at, true);
  // A record its caller never saw is not kept.
  if (view == nullptr) (void)DeleteRecord(at);  // just inserted: in range
  return view;
}

bool PDBFile::DeleteRecord(uint16_t index) {
  if (!can_change() || index >= record_count_) return false;
  // The list does not free a record's bytes when an entry goes, so they are freed first, while the
  // entry still holds the pointer. Later records move down one number.
  f_free(records_[index].data);
  records_.delete_elem(index);
  --record_count_;
  return true;
}

bool PDBFile::ResizeRecord(uint16_t index, uint32_t size) {
  if (!can_change() || index >= record_count_ || size > PDBLayout::kMaxRecordSize) return false;
  SPDBLocalRecordInfo& info = records_[index];
  if (!realloc_array(info.data, info.size(), size)) return false;
  // size_word keeps other bits above the size, and those are preserved. The limit checked at the
  // top stops size from reaching into them.
  info.size_word = (info.size_word & ~PDBLayout::kMaxRecordSize) | size;
  return true;
}

bool PDBFile::RecordSize(uint16_t index, uint32_t& size) {
  if (index >= RecordsCount()) return false;
  if (mode_ == PDB_RECORDS_IN_MEMORY) {
    size = records_[index].size();
    return true;
  }
  uint32_t offset = 0;
  return read_entry(index, offset, size, nullptr);
}

// Gives the same sizes as asking RecordSize for each record, but mode 1 reads the file once. After
// a failure in mode 1, sizes may be partly filled.
bool PDBFile::RecordsSizes(uint16_t first, uint16_t count, uint32_t* sizes) {
  if (static_cast<uint32_t>(first) + count > RecordsCount()) return false;
  if (count == 0) return true;
  if (mode_ == PDB_RECORDS_IN_MEMORY) {
    for (uint32_t k = 0; k < count; ++k) sizes[k] = records_[first + k].size();
    return true;
  }
  // Mode 1: the entries of the range (and the next one, when there is one)
  // in one read.
  const bool to_end = static_cast<uint32_t>(first) + count == record_count_;
  // n sizes need n + 1 offsets unless the range ends the list. Of 10 records, first 2 and count 3
  // reads 4 entries; first 7 and count 3 reads 3 and takes the file size as the last end.
  const uint32_t entries = count + (to_end ? 0 : 1);
  uint8_t* bytes = static_cast<uint8_t*>(f_alloc(entries * PDBLayout::kEntrySize));
  if (bytes == nullptr) return PalmDatabase::RecordsSizes(first, count, sizes);
  std::unique_ptr<RawFile> scratch;
  RawFile* file = file_for_reading(scratch);
  bool ok = file != nullptr && PDBLayout::read_at(*file, PDBLayout::list_end(first), bytes,
                                                  entries * PDBLayout::kEntrySize);
  const uint32_t file_size = ok ? file->Size() : 0;
  for (uint32_t k = 0; ok && k < count; ++k) {
    const uint32_t offset = BookBytes::get32(bytes + k * PDBLayout::kEntrySize);
    const uint32_t end =
        k + 1 < entries ? BookBytes::get32(bytes + (k + 1) * PDBLayout::kEntrySize) : file_size;
    // The same tests as in read_entry, since these offsets are also fresh from the file.
    ok = offset >= PDBLayout::list_end(record_count_) && end >= offset && end <= file_size &&
         end - offset <= PDBLayout::kMaxRecordSize;
    if (ok) sizes[k] = end - offset;
  }
  f_free(bytes);
  return ok;
}

bool PDBFile::RecordsSizes(uint16_t first, uint16_t count, uint32_t& total) {
  if (static_cast<uint32_t>(first) + count > RecordsCount()) return false;
  uint32_t* sizes = static_cast<uint32_t*>(f_alloc(count * sizeof(uint32_t)));
  if (sizes == nullptr) return PalmDatabase::RecordsSizes(first, count, total);
  uint64_t sum = 0;
  const bool ok = RecordsSizes(first, count, sizes);
  for (uint32_t k = 0; ok && k < count; ++k) sum += sizes[k];
  f_free(sizes);
  // The sum is kept in 64 bits so that a total too large for the caller's 32 bits is refused, not
  // cut. total is written only on success.
  if (!ok || sum > UINT32_MAX) return false;
  total = static_cast<uint32_t>(sum);
  return true;
}

bool PDBFile::RecordInfo(uint16_t index, uint32_t* attributes, uint32_t* unique_id) {
  if (index >= RecordsCount()) return false;
  PDBSortInfo info;
  if (mode_ == PDB_RECORDS_IN_MEMORY) {
    info = records_[index].sort_info;
  } else {
    uint32_t offset = 0;
    uint32_t size = 0;
    if (!read_entry(index, offset, size, &info)) return false;
  }
  if (attributes) *attributes = info.attributes;
  if (unique_id) *unique_id = get_unique_id(info);
  return true;
}

// A null pointer leaves that field as it is. Only the low byte of the attributes is kept: 0x1FF is
// stored as 0xFF.
bool PDBFile::SetRecordInfo(uint16_t index, const uint32_t* attributes, const uint32_t* unique_id) {
  if (!can_change() || index >= record_count_) return false;
  PDBSortInfo& info = records_[index].sort_info;
  if (attributes) info.attributes = static_cast<uint8_t>(*attributes);
  if (unique_id) set_unique_id(info, *unique_id);
  return true;
}

// A linear search that returns the lowest matching number and leaves index alone when there is
// none. In mode 1 each step reads the file, and an entry that cannot be read is passed over.
bool PDBFile::FindRecordByKey(uint32_t id, uint16_t& index) {
  const uint16_t count = RecordsCount();
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t found = 0;
    if (mode_ == PDB_RECORDS_IN_MEMORY)
      found = get_unique_id(records_[i].sort_info);
    else if (!RecordInfo(static_cast<uint16_t>(i), nullptr, &found))
      continue;
    if (found == id) {
      index = static_cast<uint16_t>(i);
      return true;
    }
  }
  return false;
}

// The list's elements are contiguous: element i at &records_[0] + i.
bool PDBFile::InsertionSortDatabase(PDBRecordCompareFunction compare, void* context) {
  if (!can_change() || compare == nullptr) return false;
  // Besides saving work, this keeps records_[0] from being touched on an empty list, where
  // indexing one past the end adds an element.
  if (record_count_ < 2) return true;
  SCompareContext c{compare, context};
  // The entries are reordered in place: data pointers, attributes and ids move together, the
  // record bytes stay where they are. c carries both compare and the caller's context through the
  // one pointer generic_compare receives.
  return insert_sort(&records_[0], record_count_, sizeof(SPDBLocalRecordInfo), generic_compare, &c);
}

bool PDBFile::QuickSortDatabase(PDBRecordCompareFunction compare, void* context) {
  if (!can_change() || compare == nullptr) return false;
  if (record_count_ < 2) return true;
  SCompareContext c{compare, context};
  return quick_sort(&records_[0], record_count_, sizeof(SPDBLocalRecordInfo), generic_compare, &c);
}

// Binary search, so the list must already be sorted by the same compare. index receives the
// position found even when the result is false, except when the mode or a null compare is refused
// at the start.
bool PDBFile::FindSortPosition(PDBRecordCompareFunction compare, const uint8_t* data,
                               const PDBSortInfo& info, uint16_t& index, void* context) const {
  if (mode_ != PDB_RECORDS_IN_MEMORY || compare == nullptr) return false;
  SPDBLocalRecordInfo probe;
  // The probe only borrows the caller's bytes for the comparisons. The cast is needed because the
  // list's entries hold a non-const pointer.
  probe.data = const_cast<uint8_t*>(data);
  probe.sort_info = info;
  SCompareContext c{compare, context};
  unsigned position = 0;
  const void* base = record_count_ ? &records_[0] : nullptr;
  const bool found = binary_search(position, &probe, base, record_count_,
                                   sizeof(SPDBLocalRecordInfo), generic_compare, &c);
  index = static_cast<uint16_t>(position);
  return found;
}
