/*
 * Loads a record database from one file, keeps its header and records in memory, and writes the
 * whole back by replacing the file. OpenDatabase resolves the mode, opens the file and lets
 * initialize_opened check header and record list before load_records reads any data;
 * CreateDatabase fills in a header in memory. Save encodes header and list, streams the records
 * behind them into a PDBFileReplacement and ends in commit_replacement. These paths share
 * raw_file_, path_ and flags_: keep_path has to run first, because each reopening uses the stored
 * path and flags. With the keep-closed flag raw_file_ may be null between operations, and
 * reload_check compares modification dates to notice a changed file.
 */
#include "System/PDBFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <new>

#include "Foundation/Memory.h"

namespace {

// Shared by every database in the process; null selects the system clock in now_seconds.
std::atomic<PDBFile::Clock> g_clock{nullptr};

constexpr uint32_t kAccessMask = 0x3;
// Covers bits 0x4, 0x8 and 0x10, so reopen_flags also strips the open-existing bit that
// OpenDatabase adds.
constexpr uint32_t kCreationMask = 0x1C;
// Records smaller than this are gathered before they are written.
constexpr uint32_t kSaveStaging = 256u << 10;

// Frees the raw record list on each way out of initialize_opened, including the failures after its
// allocation.
struct EntryBuffer {
  uint8_t* bytes = nullptr;
  ~EntryBuffer() { f_free(bytes); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Layout

bool PDBLayout::read_at(RawFile& file, uint32_t offset, void* buffer, uint32_t count) {
  // An offset past the limit fails even for a count of 0; any other empty read succeeds without
  // touching the file, even a closed one. A short read counts as a failure, so callers never see a
  // partly filled buffer reported as good.
  if (offset > kMaxFileSize) return false;
  // At the offset itself: the stream's seeks would each read a block that
  // the next seek drops again.
  return count == 0 || (file.Valid() && file.ReadAt(offset, buffer, count) == count);
}

// Walks the list once, carrying the previous offset. Example: 2 entries in a file of 120 bytes
// have a list end of 94; offsets 96 and 106 pass and give sizes 10 and 14. Equal neighbours pass
// too and mean an empty record.
bool PDBLayout::check_entries(const uint8_t* entries, uint32_t count, uint32_t file_size) {
  const uint64_t list_end_offset = list_end(count);
  uint64_t previous = list_end_offset;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = BookBytes::get32(entries + i * kEntrySize);
    if (offset < list_end_offset || offset < previous || offset > file_size) return false;
    // The last record has no successor, so the file size closes it.
    const uint32_t next =
        i + 1 < count ? BookBytes::get32(entries + (i + 1) * kEntrySize) : file_size;
    // A next offset below this one would wrap the subtraction, so it is left out here; the
    // following round refuses it by the order test. For the last record the file size is already
    // known to be no smaller than offset.
    if (next >= offset && next - offset > kMaxRecordSize) return false;
    previous = offset;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Records handed out

PalmRecordInFile::PalmRecordInFile(uint16_t index, uint8_t* bytes, uint32_t size, PDBFile* database,
                                   bool borrowed)
    : index_(index), bytes_(bytes), size_(size), database_(database), borrowed_(borrowed) {}

// Borrowed bytes belong to the database's record list, which frees them itself; freeing them here
// would release them twice.
PalmRecordInFile::~PalmRecordInFile() {
  if (!borrowed_) f_free(bytes_);
}

bool PalmRecordInFile::Write(uint32_t offset, const void* bytes, uint32_t count) {
  // Compares count with the room left instead of adding offset and count, which could wrap at 32
  // bits. Example: with size 100 and offset 90, a count of 10 passes and 11 is refused. Offset 100
  // with count 0 is accepted.
  if (offset > size_ || count > size_ - offset) return false;
  if (count != 0) std::memcpy(bytes_ + offset, bytes, count);
  return true;
}

// ---------------------------------------------------------------------------
// Life cycle

PDBFile::PDBFile(std::unique_ptr<RawFile> file, PDBMemoryManagement mode)
    : raw_file_(std::move(file)), mode_(mode) {}

PDBFile::~PDBFile() {
  // Has to come before the records and the path are freed, since Save uses both. Save itself turns
  // down the modes that hold no records.
  if (!read_only_ && !dont_save_ && !temporary_) (void)Save();  // a destructor cannot report
  free_record_bytes();
  f_free(path_);
}

bool PDBFile::verify_set_memory_management(uint32_t flags, uint32_t requested, uint32_t& mode) {
  // mode is left as the caller set it, which is why OpenDatabase starts resolved with the
  // requested value.
  if (requested > PDB_RECORDS_FROM_FLAGS) return true;
  const bool write = (flags & kFlagWrite) != 0;
  if (requested == PDB_RECORDS_ON_DEMAND && write) {
    mode = PDB_RECORDS_FROM_FLAGS;
    return false;
  }
  if (requested == PDB_RECORDS_FROM_FLAGS)
    mode = write ? PDB_RECORDS_IN_MEMORY : PDB_RECORDS_ON_DEMAND;
  else
    mode = requested;
  return true;
}

std::unique_ptr<PDBFile> PDBFile::OpenDatabase(const char* path, uint32_t flags,
                                               PDBMemoryManagement mode, uint32_t, uint32_t) {
  // Preset, because verify_set_memory_management leaves it alone for requests above 3.
  uint32_t resolved = mode;
  if (path == nullptr || !verify_set_memory_management(flags, mode, resolved)) return nullptr;
  // Open flags are bit sets: "adding" 8 sets the open-existing bit.
  const uint32_t open_flags = flags | kFlagExisting;
  std::unique_ptr<RawFile> file = f_make_unique<RawFile>();
  if (!file || !file->Open(path, open_flags, 0)) return nullptr;
  std::unique_ptr<PDBFile> db =
      f_make_unique<PDBFile>(std::move(file), static_cast<PDBMemoryManagement>(resolved));
  if (!db || !db->initialize_opened() || !db->keep_path(path, open_flags)) return nullptr;
  // read_only_ starts out true, so a database dropped by a failed step above is destroyed without
  // a save. Write access is granted once loading and path are both in place.
  db->read_only_ = (flags & kFlagWrite) == 0;
  if (flags & kFlagKeepClosed) db->release_raw_file();
  return db;
}

std::unique_ptr<PDBFile> PDBFile::CreateDatabase(const char* path, uint32_t flags, uint32_t creator,
                                                 uint32_t type, PDBMemoryManagement mode, uint32_t,
                                                 uint32_t) {
  if (path == nullptr || mode == PDB_RECORDS_ON_DEMAND) return nullptr;
  if (mode == PDB_RECORDS_FROM_FLAGS) mode = PDB_RECORDS_IN_MEMORY;
  // Sets both access bits whatever the caller passed, so a new database can be read back as well
  // as written.
  const uint32_t open_flags = flags | kAccessMask;
  std::unique_ptr<RawFile> file = f_make_unique<RawFile>();
  if (!file || !file->Open(path, open_flags, 0)) return nullptr;
  std::unique_ptr<PDBFile> db = f_make_unique<PDBFile>(std::move(file), mode);
  if (!db || !db->keep_path(path, open_flags)) return nullptr;
  db->initialize_header(creator, type);
  // Set last for the same reason as in OpenDatabase: until here a failure must not make the
  // destructor save. From here on, destroying the database saves it unless it is marked
  // do-not-save or temporary.
  db->read_only_ = false;
  if (flags & kFlagKeepClosed) db->release_raw_file();
  return db;
}

bool PDBFile::keep_path(const char* path, uint32_t flags) {
  const size_t length = std::strlen(path);
  // Copied before the old path is freed, so running out of memory keeps the old path and flags,
  // and path may even be path_ itself.
  char* copy = static_cast<char*>(f_alloc(length + 1));
  if (copy == nullptr) return false;
  std::memcpy(copy, path, length + 1);
  f_free(path_);
  path_ = copy;
  flags_ = flags;
  return true;
}

// Reopening never creates or empties the file: the creation bits are
// dropped, and write-only access (which empties) becomes read and write.
uint32_t PDBFile::reopen_flags() const {
  // Example: flags 0x40A (write, existing, keep closed) lose 0x8 and become 0x402; the access bits
  // are then write alone, so the result is 0x403.
  uint32_t flags = flags_ & ~kCreationMask;
  if ((flags & kAccessMask) == kFlagWrite) flags |= kAccessMask;
  return flags;
}

void PDBFile::free_record_bytes() {
  // In the modes that do not load records, record_count_ holds the file's count while the list is
  // empty; taking the smaller number keeps the loop inside the list.
  const uint32_t n = std::min<uint32_t>(record_count_, records_.nb_elem());
  for (uint32_t i = 0; i < n; ++i) {
    f_free(records_[i].data);
    // Cleared so that a second pass over the same elements frees nothing twice.
    records_[i].data = nullptr;
  }
}

void PDBFile::free_records() {
  free_record_bytes();
  if (records_.nb_elem() != 0) records_.reset(StorageSlots<SPDBLocalRecordInfo>::kDefaultSlots - 1);
  record_count_ = 0;
}

// Marking the database do-not-save matters as much as the error code: its records are gone, and a
// save from the destructor would replace the file with an empty database.
bool PDBFile::fail_open(EOpenError error) {
  free_records();
  dont_save_ = true;
  open_error_ = error;
  return false;
}

// ---------------------------------------------------------------------------
// Reading

bool PDBFile::initialize_opened() {
  // Also runs on a database already in use, when reload_check finds a changed file, so the old
  // records are released first.
  free_records();
  open_error_ = OPEN_OK;
  if (!raw_file_) return fail_open(OPEN_NOT_A_DATABASE);
  RawFile& file = *raw_file_;
  const uint32_t file_size = file.Size();
  uint8_t head[PDBLayout::kEntriesOffset];
  if (file_size < PDBLayout::kEntriesOffset || file_size > PDBLayout::kMaxFileSize ||
      !PDBLayout::read_at(file, 0, head, sizeof head))
    return fail_open(OPEN_NOT_A_DATABASE);
  convert_header_local_endianeness(head);
  const uint16_t count = BookBytes::get16(head + PDBLayout::kCountOffset);
  // Without record access the list is neither read nor checked; the count is merely noted, and
  // RecordsCount reports 0 for these modes.
  if (mode_ > PDB_RECORDS_ON_DEMAND) {
    record_count_ = count;
    return true;
  }
  // The whole record list must lie in the file before anything is sized by it.
  if (PDBLayout::list_end(count) > file_size) return fail_open(OPEN_NOT_A_DATABASE);
  // Nothing to allocate or check; free_records has already left the list empty and the count 0.
  if (count == 0) return true;

  EntryBuffer entries;
  entries.bytes = static_cast<uint8_t*>(f_alloc(count * PDBLayout::kEntrySize));
  if (entries.bytes == nullptr) return fail_open(OPEN_NO_MEMORY);
  if (!PDBLayout::read_at(file, PDBLayout::kEntriesOffset, entries.bytes,
                          count * PDBLayout::kEntrySize) ||
      !PDBLayout::check_entries(entries.bytes, count, file_size))
    return fail_open(OPEN_NOT_A_DATABASE);
  // The list is checked here all the same, so that a damaged file is refused at opening, but its
  // entries are not kept.
  if (mode_ == PDB_RECORDS_ON_DEMAND) {
    record_count_ = count;
    return true;
  }
  record_count_ = count;
  return load_records(entries.bytes, file_size);
}

// Mode 0: fills the record list from checked entries and reads every
// record's bytes.
bool PDBFile::load_records(const uint8_t* entries, uint32_t file_size) {
  const uint32_t count = record_count_;
  // Held at 0 until every element has been filled in, so that free_records, on a failure before
  // that, does not walk elements that were never set.
  record_count_ = 0;
  // Room for every entry (slot 0 is the list's spare), so that filling it
  // allocates nothing more. The list's error is sticky: the capacity tells.
  records_.reset(count + 1);
  if (records_.get_capacity() < count + 2) return fail_open(OPEN_NO_MEMORY);
  uint32_t largest_id = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = entries + i * PDBLayout::kEntrySize;
    // A first pass sets all entries and null data pointers before the second pass allocates
    // anything. If a later allocation or read fails, free_records can then walk the whole list and
    // free just the blocks obtained so far.
    SPDBLocalRecordInfo& info = records_[i];
    info.offset = BookBytes::get32(entry);
    info.sort_info.attributes = entry[4];
    std::memcpy(info.sort_info.unique_id, entry + 5, 3);
    const uint32_t end =
        i + 1 < count ? BookBytes::get32(entry + PDBLayout::kEntrySize) : file_size;
    // check_entries has limited this difference to 0xFFFFFF, so the 24-bit mask in size() loses
    // nothing.
    info.size_word = end - info.offset;
    info.data = nullptr;
    largest_id = std::max(largest_id, get_unique_id(info.sort_info));
  }
  record_count_ = static_cast<uint16_t>(count);
  // Keeps the seed above every id in use. Example: ids 5, 9 and 7 with a stored seed of 3 give 10,
  // while a stored seed of 12 stays.
  if (header_.unique_id_seed < largest_id + 1) header_.unique_id_seed = largest_id + 1;

  for (uint32_t i = 0; i < count; ++i) {
    SPDBLocalRecordInfo& info = records_[i];
    info.data = static_cast<uint8_t*>(f_alloc(info.size()));
    if (info.data == nullptr) return fail_open(OPEN_NO_MEMORY);
    if (!PDBLayout::read_at(*raw_file_, info.offset, info.data, info.size()))
      return fail_open(OPEN_NOT_A_DATABASE);
  }
  return true;
}

SPDBHeader f_read_pdb_header(const uint8_t* b) {
  SPDBHeader h;
  // Fills 32 of the 33 characters; the last keeps its initial 0, so a name that uses all 32 file
  // bytes is still terminated.
  std::memcpy(h.name, b, PDBLayout::kNameSize);
  h.attributes = BookBytes::get16(b + 32);
  h.version = BookBytes::get16(b + 34);
  h.creation_date = BookBytes::get32(b + 36);
  h.modification_date = BookBytes::get32(b + 40);
  h.backup_date = BookBytes::get32(b + 44);
  h.modification_number = BookBytes::get32(b + 48);
  std::memcpy(h.app_info_id, b + 52, 4);
  h.sort_info_id = BookBytes::get32(b + 56);
  // Type and creator are copied as bytes, not converted, so their value as a number depends on the
  // host's byte order. f_write_pdb_header copies them back the same way, which keeps the file
  // bytes unchanged.
  std::memcpy(&h.type, b + PDBLayout::kTypeOffset, 4);
  std::memcpy(&h.creator, b + PDBLayout::kCreatorOffset, 4);
  h.unique_id_seed = BookBytes::get32(b + 68);
  return h;
}

void PDBFile::convert_header_local_endianeness(const uint8_t* b) {
  header_ = f_read_pdb_header(b);
}

// Writes 72 bytes and leaves the next-list offset and record count behind them to encode.
// Positions must match f_read_pdb_header field by field.
void f_write_pdb_header(const SPDBHeader& h, uint8_t* b) {
  std::memcpy(b, h.name, PDBLayout::kNameSize);
  BookBytes::put16(b + 32, h.attributes);
  BookBytes::put16(b + 34, h.version);
  BookBytes::put32(b + 36, h.creation_date);
  BookBytes::put32(b + 40, h.modification_date);
  BookBytes::put32(b + 44, h.backup_date);
  BookBytes::put32(b + 48, h.modification_number);
  std::memcpy(b + 52, h.app_info_id, 4);
  BookBytes::put32(b + 56, h.sort_info_id);
  std::memcpy(b + PDBLayout::kTypeOffset, &h.type, 4);
  std::memcpy(b + PDBLayout::kCreatorOffset, &h.creator, 4);
  BookBytes::put32(b + 68, h.unique_id_seed);
}

void PDBFile::convert_header_file_endianeness(uint8_t* b) const {
  f_write_pdb_header(header_, b);
}

void PDBFile::initialize_header(uint32_t creator, uint32_t type) {
  header_.type = type;
  header_.creator = creator;
  // One clock reading serves both dates, so they start out equal.
  header_.creation_date = header_.modification_date = now_seconds();
}

void PDBFile::start_new_database(uint32_t creator, uint32_t type) {
  free_records();
  // Resets the fields that initialize_header does not set, such as name, attributes and unique-id
  // seed.
  header_ = SPDBHeader();
  dont_save_ = false;
  open_error_ = OPEN_OK;
  initialize_header(creator, type);
}

void PDBFile::update_modification_date() {
  header_.modification_date = now_seconds();
}

uint32_t PDBFile::now_seconds() {
  // Loaded once into a local, so the pointer tested is the pointer called.
  if (Clock clock = g_clock.load()) return clock();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Half a second or more rounds up: 10 s and 500,000,000 ns give 11, one nanosecond less gives
  // 10.
  return static_cast<uint32_t>(now.tv_sec + (now.tv_nsec >= 500000000 ? 1 : 0));
}

void PDBFile::set_clock(Clock clock) {
  g_clock.store(clock);
}

bool PDBFile::GetHeader(uint8_t* buffer, uint32_t& length) {
  if (mode_ != PDB_RECORDS_ON_DEMAND) return false;
  std::unique_ptr<RawFile> scratch;
  RawFile* file = file_for_reading(scratch);
  if (file == nullptr) return false;
  const uint32_t file_size = file->Size();
  uint32_t header_size = file_size;
  // The first record's offset marks the end of everything before the data, so padding or other
  // bytes after the list are counted too.
  if (record_count_ != 0) {
    uint8_t offset[4];
    if (!PDBLayout::read_at(*file, PDBLayout::kEntriesOffset, offset, 4)) return false;
    header_size = BookBytes::get32(offset);
  }
  // The offset was checked at opening, but it is read afresh here and the file may have changed
  // since.
  if (header_size > file_size) return false;
  // Saved before length is overwritten. A caller can pass a null buffer to learn the size and call
  // again with enough room; a buffer that is too small also gives true, with nothing copied.
  const uint32_t offered = length;
  length = header_size;
  if (buffer != nullptr && offered >= header_size)
    return PDBLayout::read_at(*file, 0, buffer, header_size);
  return true;
}

// ---------------------------------------------------------------------------
// Saving

// Writes the header and record list into buffer (null: only measures) and
// returns their size. Offsets follow the records in order.
uint32_t PDBFile::encode(uint8_t* buffer, uint32_t modification_date) const {
  uint32_t length = 0;
  // Zeroed, so the next-list field at 72, which nothing below fills, goes out as 0.
  uint8_t head[PDBLayout::kEntriesOffset] = {};
  if (buffer != nullptr) {
    convert_header_file_endianeness(head);
    BookBytes::put32(head + 40, modification_date);
    BookBytes::put16(head + PDBLayout::kCountOffset, record_count_);
  }
  test_write(buffer, length, head, sizeof head);
  // Example: with 2 records the list ends at 94 and the pad brings the first offset to 96; if
  // record 0 has 10 bytes, record 1 starts at 106.
  uint32_t offset = PDBLayout::list_end(record_count_) + PDBLayout::kPadSize;
  for (uint32_t i = 0; i < record_count_; ++i) {
    const SPDBLocalRecordInfo& info = records_[i];
    uint8_t entry[PDBLayout::kEntrySize];
    BookBytes::put32(entry, offset);
    entry[4] = info.sort_info.attributes;
    std::memcpy(entry + 5, info.sort_info.unique_id, 3);
    test_write(buffer, length, entry, sizeof entry);
    offset += info.size();
  }
  static const uint8_t kPad[PDBLayout::kPadSize] = {0, 0};
  test_write(buffer, length, kPad, sizeof kPad);
  return length;
}

bool PDBFile::Save() {
  if (mode_ != PDB_RECORDS_IN_MEMORY || read_only_ || temporary_) return false;
  bool reloaded = false;
  // Comes before the test of raw_file_, because for a keep-closed database this call is what opens
  // the file. Passing false keeps it open when nothing was reloaded.
  reload_check(false, reloaded);
  // A reload replaced the unsaved state with the file's: nothing was saved.
  if (reloaded) return false;
  if (!raw_file_ || path_ == nullptr) return false;

  // Summed in 64 bits: up to 65,535 records of nearly 16 MiB each would overflow 32 bits and could
  // slip under the limit.
  uint64_t total = PDBLayout::list_end(record_count_) + PDBLayout::kPadSize;
  for (uint32_t i = 0; i < record_count_; ++i) total += records_[i].size();
  if (total > PDBLayout::kMaxSavedSize) return false;
  // The header and record list start a staging buffer that small records
  // join; large records go to the file from where they are, so that the
  // file is never copied whole in memory.
  const uint32_t list_size = PDBLayout::list_end(record_count_) + PDBLayout::kPadSize;
  // A full list of 65,535 records takes 524,360 bytes, more than the staging size, so the buffer
  // grows to hold whichever is larger.
  const uint32_t capacity = std::max(list_size, kSaveStaging);
  uint8_t* staging = static_cast<uint8_t*>(f_alloc(capacity));
  if (staging == nullptr) return false;
  // Read once and used for both the file and header_; two readings could differ, and reload_check
  // would then take the database's own save for an outside change.
  const uint32_t date = now_seconds();
  uint32_t staged = encode(staging, date);
  PDBFileReplacement replacement(path_, (flags_ & kFlagWorkFile) == 0);
  bool saved = staged == list_size;
  for (uint32_t i = 0; saved && i < record_count_; ++i) {
    const uint32_t size = records_[i].size();
    // Flushing first keeps the file in record order. Example: with a capacity of 262,144 and
    // 100,000 bytes staged, a record of 200,000 does not fit, so the staged bytes are written and
    // the record then starts the empty buffer.
    if (size > capacity - staged) {
      saved = replacement.write(staging, staged);
      staged = 0;
    }
    // Still too large after the flush means larger than the whole buffer. staged is 0 at this
    // point, so writing the record directly cannot overtake earlier bytes.
    if (size > capacity - staged) {
      saved = saved && replacement.write(records_[i].data, size);
    } else if (size != 0) {
      std::memcpy(staging + staged, records_[i].data, size);
      staged += size;
    }
  }
  saved = saved && (staged == 0 || replacement.write(staging, staged));
  f_free(staging);
  saved = saved && commit_replacement(replacement);
  if (!saved) return false;

  // Date and offsets in memory change only after the file was replaced; a failed save leaves them
  // describing the old file.
  header_.modification_date = date;
  // Repeats the offset arithmetic of encode; the two must stay in step.
  uint32_t offset = PDBLayout::list_end(record_count_) + PDBLayout::kPadSize;
  for (uint32_t i = 0; i < record_count_; ++i) {
    records_[i].offset = offset;
    offset += records_[i].size();
  }
  if (flags_ & kFlagKeepClosed) release_raw_file();
  // Success also needs the file to have been reopened, unless the flag allows it to stay closed.
  return raw_file_ != nullptr || (flags_ & kFlagKeepClosed) != 0;
}

// The file object is closed before the rename (a file opened to be deleted
// on close must not delete the new file) and reopened on the new file.
bool PDBFile::commit_replacement(PDBFileReplacement& replacement) {
  if (!replacement.ok()) return false;
  raw_file_.reset();
  const bool committed = replacement.commit();
  std::unique_ptr<RawFile> file = f_make_unique<RawFile>();
  // Done whether or not the commit succeeded, so after a failure the database is back on its old
  // file. If reopening fails, raw_file_ stays null.
  if (file && file->Open(path_, reopen_flags(), 0)) raw_file_ = std::move(file);
  return committed;
}

bool PDBFile::reload_if_needed(bool close_after) {
  bool reloaded = false;
  return reload_check(close_after, reloaded);
}

// The result tells whether a reload succeeded, while reloaded tells whether one was tried. Save
// needs the second: even a failed reload has already discarded the records in memory.
bool PDBFile::reload_check(bool close_after, bool& reloaded) {
  reloaded = false;
  if ((flags_ & kFlagKeepClosed) == 0 || path_ == nullptr) return false;
  if (!raw_file_) {
    std::unique_ptr<RawFile> file = f_make_unique<RawFile>();
    if (!file || !file->Open(path_, reopen_flags(), 0)) return false;
    raw_file_ = std::move(file);
  }
  bool result = false;
  uint8_t head[PDBLayout::kHeaderFieldsSize];
  // A header that cannot be read in full, as in a new file still empty, counts as unchanged and
  // leaves the memory state alone.
  if (PDBLayout::read_at(*raw_file_, 0, head, sizeof head) &&
      BookBytes::get32(head + 40) != header_.modification_date) {
    result = initialize_opened();
    reloaded = true;
  }
  if (close_after || reloaded) raw_file_.reset();
  return result;
}

// ---------------------------------------------------------------------------
// Small operations

void PDBFile::release_raw_file() {
  if (flags_ & kFlagKeepClosed) raw_file_.reset();
}

bool PDBFile::raw_file_setend(uint32_t size) {
  return raw_file_ && raw_file_->SetSize(size);
}

uint32_t PDBFile::raw_file_size() {
  return raw_file_ ? raw_file_->Size() : 0;
}

// 0 also stands for a closed file, so it cannot be told from a position at the start.
int32_t PDBFile::raw_file_seek(int32_t offset, ERawFileSeekRef ref) {
  return raw_file_ ? raw_file_->Seek(offset, ref) : 0;
}

bool PDBFile::realloc_array(uint8_t*& bytes, uint32_t old_size, uint32_t new_size) {
  if (old_size == new_size) return true;
  // The new block is obtained before the old one is freed, which is what leaves bytes intact on
  // failure. When growing, the part past old_size is not filled here. A null bytes is accepted and
  // copies nothing.
  uint8_t* fresh = static_cast<uint8_t*>(f_alloc(new_size));
  if (fresh == nullptr) return false;
  if (bytes != nullptr) std::memcpy(fresh, bytes, std::min(old_size, new_size));
  f_free(bytes);
  bytes = fresh;
  return true;
}

void PDBFile::test_write(uint8_t* buffer, uint32_t& length, const void* bytes, uint32_t count) {
  if (buffer != nullptr && count != 0) std::memcpy(buffer + length, bytes, count);
  length += count;
}

// Unpacks two list elements into what the caller's comparison expects, data and sort key of each,
// keeping their order so that the sign of the result holds.
int PDBFile::generic_compare(const void* first, const void* second, void* context) {
  const auto* a = static_cast<const SPDBLocalRecordInfo*>(first);
  const auto* b = static_cast<const SPDBLocalRecordInfo*>(second);
  const auto* c = static_cast<const SCompareContext*>(context);
  return c->compare(a->data, b->data, &a->sort_info, &b->sort_info, c->context);
}

// A file opened here lives in the caller's scratch and raw_file_ stays null, so the returned
// pointer is good only as long as scratch is, and the file closes with it.
RawFile* PDBFile::file_for_reading(std::unique_ptr<RawFile>& scratch) {
  if (raw_file_) return raw_file_.get();
  if (path_ == nullptr) return nullptr;
  scratch = f_make_unique<RawFile>();
  if (!scratch || !scratch->Open(path_, reopen_flags(), 0)) return nullptr;
  return scratch.get();
}

// ---------------------------------------------------------------------------
// Header fields

void PDBFile::SetDatabaseName(const char* name) {
  // Clears leftovers of a longer old name and, as at most 31 characters follow, leaves a
  // terminator inside the 32 bytes that are saved. A null name empties the field.
  std::memset(header_.name, 0, sizeof header_.name);
  if (name != nullptr) std::strncpy(header_.name, name, PDBLayout::kNameSize - 1);
}

// A null pointer leaves its field as it is. The change stays in memory until Save, and type and
// creator are taken in the file's byte form.
bool PDBFile::SetDatabaseInfo(const uint16_t* attributes, const uint16_t* version,
                              const uint32_t* modification_number, const uint32_t* type,
                              const uint32_t* creator) {
  if (attributes) header_.attributes = *attributes;
  if (version) header_.version = *version;
  if (modification_number) header_.modification_number = *modification_number;
  if (type) header_.type = *type;
  if (creator) header_.creator = *creator;
  return true;
}

bool PDBFile::DatabaseInfo(uint16_t* attributes, uint16_t* version, uint32_t* modification_number,
                           uint32_t* type, uint32_t* creator) const {
  if (attributes) *attributes = header_.attributes;
  if (version) *version = header_.version;
  if (modification_number) *modification_number = header_.modification_number;
  if (type) *type = header_.type;
  if (creator) *creator = header_.creator;
  return true;
}

bool PDBFile::SetDates(const uint32_t* creation, const uint32_t* modification,
                       const uint32_t* backup) {
  if (creation) header_.creation_date = *creation;
  // Lasts until the next successful Save, which puts the current time in its place.
  if (modification) header_.modification_date = *modification;
  if (backup) header_.backup_date = *backup;
  return true;
}

// Null pointers are skipped, so a caller can ask for a single date.
bool PDBFile::GetDates(uint32_t* creation, uint32_t* modification, uint32_t* backup) const {
  if (creation) *creation = header_.creation_date;
  if (modification) *modification = header_.modification_date;
  if (backup) *backup = header_.backup_date;
  return true;
}

uint16_t PDBFile::RecordsCount() const {
  // Modes without record access report 0 even though record_count_ may hold the count found in the
  // file.
  return mode_ <= PDB_RECORDS_ON_DEMAND ? record_count_ : 0;
}
