// PDBFileStream (see PDBFileStream.h). Sources are checked once, when they
// are opened; a record list built from them refers to bytes that were
// within the source file then, and the save reads them with exact-length
// copies that fail when the file has shrunk since.
#include "System/PDBFileStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Foundation/Memory.h"

namespace {

// The count is saved as a 16-bit number, so a longer list could not be written.
constexpr uint32_t kMaxRecords = UINT16_MAX;
// Records held in memory are gathered up to this size before a write.
constexpr uint32_t kStaging = 1u << 20;

// Frees the block on each way out of save, early returns included.
struct Staging {
  uint8_t* bytes = nullptr;
  ~Staging() { f_free(bytes); }
};

}  // namespace

PDBFileStream::~PDBFileStream() {
  // Records that refer to a source hold no bytes of their own; their data is null, and f_free is
  // called on it all the same.
  for (uint32_t i = 0; i < records_.nb_elem(); ++i) f_free(records_[i].data);
  for (Source& source : sources_) {
    f_free(source.entries);
    f_free(source.path);
  }
}

// ---------------------------------------------------------------------------
// Sources

int32_t PDBFileStream::open_source(const char* path) {
  // A source's number is its slot in sources_. The slot counts as used only when source_count_
  // rises at the very end, so a failed open leaves it free for the next try.
  if (path == nullptr || source_count_ >= kMaxSources) return -1;
  Source& source = sources_[source_count_];
  const size_t path_size = std::strlen(path) + 1;
  char* path_copy = static_cast<char*>(f_alloc(path_size));
  if (path_copy == nullptr) return -1;
  std::memcpy(path_copy, path, path_size);
  source.file = f_make_unique<RawFile>();
  if (!source.file || !source.file->Open(path, OPEN_READ | OPEN_EXISTING, 0)) {
    source.file.reset();
    f_free(path_copy);
    return -1;
  }
  RawFile& file = *source.file;
  const uint32_t file_size = file.Size();
  uint8_t head[PDBLayout::kEntriesOffset];
  uint16_t count = 0;
  bool readable = file_size >= PDBLayout::kEntriesOffset && file_size <= PDBLayout::kMaxFileSize &&
                  PDBLayout::read_at(file, 0, head, sizeof head);
  if (readable) {
    count = BookBytes::get16(head + PDBLayout::kCountOffset);
    // The whole list must lie in the file before it is sized by it.
    readable = PDBLayout::list_end(count) <= file_size;
  }
  uint8_t* entries = nullptr;
  if (readable && count != 0) {
    entries = static_cast<uint8_t*>(f_alloc(count * PDBLayout::kEntrySize));
    // The entries are checked here once. entry_of later subtracts neighbouring offsets with no
    // test of its own and depends on this.
    readable = entries != nullptr &&
               PDBLayout::read_at(file, PDBLayout::kEntriesOffset, entries,
                                  count * PDBLayout::kEntrySize) &&
               PDBLayout::check_entries(entries, count, file_size);
  }
  if (!readable) {
    f_free(entries);
    f_free(path_copy);
    source.file.reset();
    return -1;
  }
  source.path = path_copy;
  source.header = f_read_pdb_header(head);
  source.entries = entries;
  source.file_size = file_size;
  source.count = count;
  return source_count_++;
}

const PDBFileStream::Source* PDBFileStream::source_at(int32_t source) const {
  return source >= 0 && source < source_count_ ? &sources_[source] : nullptr;
}

uint16_t PDBFileStream::source_count(int32_t source) const {
  const Source* s = source_at(source);
  return s ? s->count : 0;
}

// Returns the source's header with a seed above all its ids, so that next_unique_id cannot repeat
// one of them. A stored seed of 5 with a largest id of 9 becomes 10, and the next id is 11.
bool PDBFileStream::header_of(int32_t source, SPDBHeader& header) const {
  const Source* s = source_at(source);
  if (s == nullptr) return false;
  header = s->header;
  if (s->count == 0) return true;
  uint32_t largest = 0;
  for (uint32_t i = 0; i < s->count; ++i) {
    PDBSortInfo info;
    // In an entry, bytes 0 to 3 are the offset, byte 4 the attributes and bytes 5 to 7 the id.
    std::memcpy(info.unique_id, s->entries + i * PDBLayout::kEntrySize + 5, 3);
    largest = std::max(largest, PalmDatabase::get_unique_id(info));
  }
  if (header.unique_id_seed < largest + 1) header.unique_id_seed = largest + 1;
  return true;
}

// The caller must pass an index below source.count. The last record runs to the file size noted
// when the source was opened, not the present one.
void PDBFileStream::entry_of(const Source& source, uint16_t index, uint32_t& offset,
                             uint32_t& size) const {
  const uint8_t* entry = source.entries + index * PDBLayout::kEntrySize;
  offset = BookBytes::get32(entry);
  const uint32_t end = index + 1u < source.count ? BookBytes::get32(entry + PDBLayout::kEntrySize)
                                                 : source.file_size;
  size = end - offset;
}

// Returns a new block that the caller must give back to f_free. size is written only on success. A
// source whose file was let go by remove_used_sources gives null.
uint8_t* PDBFileStream::read_record(int32_t source, uint16_t index, uint32_t& size) {
  const Source* s = source_at(source);
  if (s == nullptr || !s->file || index >= s->count) return nullptr;
  uint32_t offset = 0;
  uint32_t length = 0;
  entry_of(*s, index, offset, length);
  // One byte more than nothing, so that an empty record still gets a block.
  uint8_t* bytes = static_cast<uint8_t*>(f_alloc(std::max(length, 1u)));
  if (bytes == nullptr || !PDBLayout::read_at(*s->file, offset, bytes, length)) {
    f_free(bytes);
    return nullptr;
  }
  size = length;
  return bytes;
}

// ---------------------------------------------------------------------------
// Records

uint64_t PDBFileStream::file_size() const {
  // Summed in 64 bits: many records can refer to the same source bytes, so the total may pass 32
  // bits before save checks it.
  uint64_t total = PDBLayout::list_end(count()) + PDBLayout::kPadSize;
  for (uint32_t i = 0; i < count(); ++i) total += records_[i].size;
  return total;
}

// The same numbering as PDBFile::NewRecord: 0 for the first record, then 2, 4, 6. It looks at
// count(), so call it before the record is pushed.
uint32_t PDBFileStream::next_unique_id() {
  if (count() == 0) {
    header_.unique_id_seed = 1;
    return 0;
  }
  const uint32_t id = ++header_.unique_id_seed;
  ++header_.unique_id_seed;
  return id;
}

// Assigning one past the end grows the list; an unchanged element count means that failed. The
// caller then still owns record.data.
bool PDBFileStream::push(const Record& record) {
  const uint32_t at = count();
  records_[at] = record;
  return records_.nb_elem() == at + 1;
}

// Adds references only; no record bytes are read until save. It is all or nothing: if one push
// fails, the records added so far and the seed are put back as they were.
bool PDBFileStream::append_records(int32_t source, uint16_t first, uint32_t n, bool new_ids) {
  const Source* s = source_at(source);
  // The first sum can wrap for a huge n, but the second, in 64 bits, refuses any n above 65535.
  if (s == nullptr || uint32_t{first} + n > s->count || count() + uint64_t{n} > kMaxRecords)
    return false;
  const uint32_t before = count();
  const uint32_t seed = header_.unique_id_seed;
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t index = static_cast<uint16_t>(first + i);
    Record record;
    record.source = source;
    entry_of(*s, index, record.offset, record.size);
    if (new_ids) {
      PalmDatabase::set_unique_id(record.info, next_unique_id());
    } else {
      const uint8_t* entry = s->entries + index * PDBLayout::kEntrySize;
      record.info.attributes = entry[4];
      std::memcpy(record.info.unique_id, entry + 5, 3);
    }
    if (!push(record)) {
      truncate(before);
      header_.unique_id_seed = seed;
      return false;
    }
  }
  return true;
}

bool PDBFileStream::append_bytes(const void* bytes, uint32_t size) {
  if (count() >= kMaxRecords || size > PDBLayout::kMaxRecordSize) return false;
  Record record;
  record.size = size;
  // At least one byte is asked for, so an empty record has a block too and null can only mean that
  // memory ran out.
  record.data = static_cast<uint8_t*>(f_alloc(std::max(size, 1u)));
  if (record.data == nullptr) return false;
  if (size != 0) std::memcpy(record.data, bytes, size);
  // Noted before next_unique_id moves it, so that a failed push uses up no id.
  const uint32_t seed = header_.unique_id_seed;
  PalmDatabase::set_unique_id(record.info, next_unique_id());
  if (push(record)) return true;
  f_free(record.data);
  header_.unique_id_seed = seed;
  return false;
}

// The record keeps its attributes and id; only its content changes.
bool PDBFileStream::replace_bytes(uint16_t index, const void* bytes, uint32_t size) {
  if (index >= count() || size > PDBLayout::kMaxRecordSize) return false;
  uint8_t* data = static_cast<uint8_t*>(f_alloc(std::max(size, 1u)));
  if (data == nullptr) return false;
  if (size != 0) std::memcpy(data, bytes, size);
  Record& record = records_[index];
  // The old block goes only after the new one is filled. A failed allocation thus leaves the
  // record intact, and bytes may point into the old block.
  f_free(record.data);
  record.data = data;
  record.size = size;
  // A negative source makes write_records take the bytes from data instead of a file.
  record.source = -1;
  record.offset = 0;
  return true;
}

bool PDBFileStream::delete_record(uint16_t index) {
  if (index >= count()) return false;
  f_free(records_[index].data);
  records_.delete_elem(index);
  return true;
}

// Deletes from the end, so no remaining record changes its number.
void PDBFileStream::truncate(uint32_t n) {
  while (count() > n) (void)delete_record(static_cast<uint16_t>(count() - 1));  // in range
}

// ---------------------------------------------------------------------------
// Saving

bool PDBFileStream::save(const char* path) {
  if (path == nullptr || !records_.is_ok()) return false;
  const uint32_t n = count();
  // Checked before any offset is worked out, since the entries hold offsets in 32 bits.
  if (file_size() > PDBLayout::kMaxSavedSize) return false;
  const uint32_t list_size = PDBLayout::list_end(n) + PDBLayout::kPadSize;
  // The header and list must fit in the block whole; the rest of it gathers the first records held
  // in memory.
  const uint32_t capacity = std::max(list_size, kStaging);
  Staging staging;
  staging.bytes = static_cast<uint8_t*>(f_alloc(capacity));
  if (staging.bytes == nullptr) return false;
  uint8_t* out = staging.bytes;
  std::memset(out, 0, list_size);
  // The date goes into a copy, so header_ is unchanged by a save.
  SPDBHeader saved = header_;
  saved.modification_date = PDBFile::now_seconds();
  f_write_pdb_header(saved, out);
  BookBytes::put16(out + PDBLayout::kCountOffset, static_cast<uint16_t>(n));
  // The first record starts right after the list and its pad, and each next one where the last
  // ended. Sizes 10, 0 and 5 give list_size, list_size + 10 and list_size + 10 again: an empty
  // record shares its successor's offset. write_records must write in this same order.
  uint32_t offset = list_size;
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* entry = out + PDBLayout::list_end(i);
    BookBytes::put32(entry, offset);
    entry[4] = records_[i].info.attributes;
    std::memcpy(entry + 5, records_[i].info.unique_id, 3);
    offset += records_[i].size;
  }
  // The output goes to a temporary file, so path may itself be one of the sources being copied. On
  // an early return the destructor removes the temporary.
  PDBFileReplacement replacement(path);
  if (!write_records(replacement, staging.bytes, capacity, list_size)) return false;
  remove_used_sources();
  return replacement.commit();
}

// Only marks the source; its file stays open and readable until a save.
bool PDBFileStream::remove_on_save(int32_t source) {
  if (source_at(source) == nullptr) return false;
  sources_[source].remove_on_save = true;
  return true;
}

void PDBFileStream::remove_used_sources() {
  for (int32_t i = 0; i < source_count_; ++i) {
    Source& source = sources_[i];
    // A source already let go has no file, so a later save does not remove its path a second time.
    if (!source.remove_on_save || !source.file) continue;
    source.file.reset();
    std::remove(source.path);
  }
}

// Appends every record behind the staged header: runs of records that lie
// one after the other in a source go over in one copy.
bool PDBFileStream::write_records(PDBFileReplacement& replacement, uint8_t* staging,
                                  uint32_t capacity, uint32_t staged) {
  const uint32_t n = count();
  bool ok = replacement.ok();
  for (uint32_t i = 0; ok && i < n;) {
    const Record& record = records_[i];
    if (record.source < 0) {
      // Flushes when the record does not fit in what is left. With 1048576 bytes of capacity and
      // 1048000 staged, 576 remain: a record of 1000 bytes forces a write and then starts the
      // block afresh.
      if (record.size > capacity - staged) {
        ok = replacement.write(staging, staged);
        staged = 0;
      }
      // Tested again after the flush: a record larger than the whole block is written directly.
      if (record.size > capacity - staged) {
        ok = ok && replacement.write(record.data, record.size);
      } else if (record.size != 0) {
        std::memcpy(staging + staged, record.data, record.size);
        staged += record.size;
      }
      ++i;
      continue;
    }
    uint64_t run = record.size;
    uint32_t j = i + 1;
    // Records at offset 100 with 20 bytes and at 120 with 30 become one copy of 50 bytes from 100.
    // A gap, a changed order or another source ends the run.
    while (j < n && records_[j].source == record.source &&
           records_[j].offset == record.offset + run) {
      run += records_[j].size;
      ++j;
    }
    RawFile* file = sources_[record.source].file.get();
    // The staged bytes must go out first, as they belong before this run in the file and the
    // replacement only appends.
    ok = file != nullptr && (staged == 0 || replacement.write(staging, staged)) &&
         replacement.copy_range(*file, record.offset, static_cast<uint32_t>(run));
    staged = 0;
    i = j;
  }
  // Writes what is still staged, which for a list without records is the header and pad alone.
  return ok && (staged == 0 || replacement.write(staging, staged));
}
