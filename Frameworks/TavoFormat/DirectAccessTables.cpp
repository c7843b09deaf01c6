// Direct access tables (layout in DirectAccessTables.h): the reader of
// single DATP records, the writer of sets, DirectAccessTable with its
// record cache, and the text-record length tables of Huffdic books.
#include "TavoFormat/DirectAccessTables.h"

#include <cstring>

#include "Foundation/BookBytes.h"
#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"

namespace {

// Stores lists of lengths as DATP records with running sums, so that a position can be turned into
// an entry number, and back, without adding up the whole list. append_abspostab writes a set;
// f_read_datp_record checks one record and yields pointers into its bytes, which f_datp_find
// searches. DirectAccessTable keeps the first record locked and fetches the others through
// DATCache, whereas EBookPDB keeps its few records for good. Those pointers hold only while their
// record stays locked, and that governs who releases a record and when.
constexpr uint32_t kHeaderLength = 12;
// One byte more than the plain header: the entry width is stored at offset 12.
constexpr uint32_t kHeaderLengthWithWidth = 13;
constexpr uint32_t kMaxGroupShift = 15;
// The record count of a set is stored in one header byte.
constexpr uint32_t kMaxSetRecords = 255;
// Room the writer gives the header, the tables and the values of a record.
constexpr uint32_t kRecordBudget = 61440;
// The book's length tables have room for this many records.
constexpr uint32_t kMaxLengthTableRecords = 4;

// Rounds up, so a partly filled last group counts: 10 entries with shift 3 give (10 + 7) >> 3 = 2
// groups, and 0 entries give 0. The sum is formed in 64 bits so that it cannot wrap.
uint32_t groups_for(uint32_t entries, uint32_t shift) {
  return static_cast<uint32_t>((uint64_t{entries} + (uint64_t{1} << shift) - 1) >> shift);
}

}  // namespace

// The tables follow the header in the order first level, group sums, entries; only the first
// record of a set has a first level. Its presence cannot be seen in the record, so the caller must
// say it through first. On failure view is left unchanged.
bool f_read_datp_record(const uint8_t* bytes, uint32_t size, bool first, uint32_t width,
                        SDATPRecordView& view) {
  const BookBytes record(bytes, size);
  if (!record.matches(0, "DATP", 4) || !record.has(0, kHeaderLength)) return false;
  SDATPRecordView read;
  read.header_length = record.u32(4);
  read.record_count = record.u8(8);
  read.group_shift = record.u8(9);
  read.table.entry_count = record.u16(10);
  read.table.width = width == kDATPWidthFromRecord ? record.u8(12) : width;
  if (read.record_count == 0 || read.group_shift > kMaxGroupShift) return false;
  if (read.table.width != 2 && read.table.width != 4) return false;
  // The tables start where the stored header length says, so a header longer than 12 bytes is
  // accepted as long as it lies within the record.
  if (read.header_length < kHeaderLength || !record.has(0, read.header_length)) return false;
  uint64_t offset = read.header_length;
  if (first) {
    read.first_level = record.at(offset, uint64_t{read.record_count} * 4);
    if (!read.first_level) return false;
    offset += uint64_t{read.record_count} * 4;
  }
  read.table.group_count = groups_for(read.table.entry_count, read.group_shift);
  const uint64_t group_bytes = uint64_t{read.table.group_count} * 4;
  const uint64_t entry_bytes = uint64_t{read.table.entry_count} * read.table.width;
  // One test covers both tables. After it f_datp_value can read an entry below entry_count without
  // a check of its own.
  if (!record.has(offset, group_bytes + entry_bytes)) return false;
  read.table.groups = bytes + offset;
  read.table.entries = bytes + offset + group_bytes;
  view = read;
  return true;
}

uint32_t f_datp_value(const SDATPSubTable& table, uint32_t i) {
  // The index is not checked here. Two-byte values are stored high byte first: 01 2C gives 300.
  const uint8_t* p = table.entries + uint64_t{i} * table.width;
  return table.width == 4 ? BookBytes::get32(p) : static_cast<uint32_t>(p[0] << 8 | p[1]);
}

namespace {

// The last group whose running sum is not above position; false when even
// the first is above it.
bool find_group(const SDATPSubTable& table, uint32_t position, uint32_t& group) {
  if (table.group_count == 0 || BookBytes::get32(table.groups) > position) return false;
  uint32_t low = 0;
  uint32_t high = table.group_count - 1;
  while (low < high) {
    // The middle is rounded up because low can be set to it; rounded down, low = 0 and high = 1
    // would repeat forever. With sums 0, 100, 250 and position 120, middle 1 raises low to 1,
    // middle 2 lowers high to 1, and group 1 is the answer.
    const uint32_t middle = low + (high - low + 1) / 2;
    if (BookBytes::get32(table.groups + 4 * uint64_t{middle}) <= position)
      low = middle;
    else
      high = middle - 1;
  }
  group = low;
  return true;
}

}  // namespace

bool f_datp_find(const SDATPSubTable& table, uint32_t group_shift, uint32_t position,
                 uint32_t& entry, uint32_t& start, uint32_t& value) {
  // Finds the entry whose range from start up to, but not including, start + value holds the
  // position. The group sum gives a starting point close by, and only the entries from there on
  // are added up.
  uint32_t group = 0;
  if (!find_group(table, position, group)) return false;
  uint64_t sum = BookBytes::get32(table.groups + 4 * uint64_t{group});
  for (uint64_t i = uint64_t{group} << group_shift; i < table.entry_count; ++i) {
    const uint32_t v = f_datp_value(table, static_cast<uint32_t>(i));
    // Values 100, 50, 70 from sum 0 with position 120: 100 is not above 120, 150 is, so entry 1 is
    // found with start 100 and value 50. Entries of length 0 are passed over. The sum never
    // exceeds position before a hit, so start fits 32 bits.
    if (sum + v > position) {
      entry = static_cast<uint32_t>(i);
      start = static_cast<uint32_t>(sum);
      value = v;
      return true;
    }
    sum += v;
  }
  return false;
}

// ---- DATCache ----------------------------------------------------------------

DATCache::DATCache(PalmDatabase* database, uint32_t n) : database_(database) {
  slots_ = n ? f_new_array<SSlot>(n) : nullptr;
  // If the slots cannot be allocated, the count becomes 0 and the cache holds nothing; lookups
  // then miss and putDatB releases what it is given.
  n_ = slots_ ? n : 0;
}

// Records go back to the database here, so the database has to outlive the cache.
DATCache::~DATCache() {
  for (uint32_t i = 0; i < n_; ++i) release(slots_[i].record);
  f_delete_array(slots_, n_);
}

void DATCache::release(PalmRecord* record) {
  // Empty slots have no record, so null is accepted.
  if (!record) return;
  record->Unlock();
  if (database_) database_->ReleaseRecord(record, false);
}

const SDATPSubTable* DATCache::getDatB(uint32_t index) const {
  if (n_ == 0) return nullptr;
  const SSlot& slot = slots_[index % n_];
  // The record is tested as well as the number, because an unused slot may carry a matching index.
  // The pointer leads into the slot and is valid only until another record takes that slot.
  return slot.index == index && slot.record ? &slot.table : nullptr;
}

// Takes over the locked record whatever happens: it is kept in the slot or released at once, so
// the caller must not release it afterwards.
void DATCache::putDatB(uint32_t index, PalmRecord* record, const SDATPSubTable& table) {
  if (n_ == 0) {
    release(record);
    return;
  }
  SSlot& slot = slots_[index % n_];
  if (slot.index == index && slot.record) {
    // The table already cached stays in place, so pointers handed out for it remain valid; only
    // the second copy of the record is given back.
    if (record != slot.record) release(record);
    return;
  }
  // Each index has just one possible slot, so the previous holder is dropped without regard to its
  // last use. Tables read from that record must no longer be used.
  release(slot.record);
  slot.index = index;
  slot.record = record;
  slot.table = table;
}

// ---- DirectAccessTable -------------------------------------------------------

uint32_t DirectAccessTable::append_abspostab(PalmDatabase* database, const uint32_t* values,
                                             uint32_t count, uint32_t s, uint32_t width,
                                             bool with_width_byte) {
  if (!database || !values || count == 0 || s > kMaxGroupShift) return 0;
  const uint32_t header = with_width_byte ? kHeaderLengthWithWidth : kHeaderLength;
  // Without the width byte a reader cannot learn the width from the record, so such sets use
  // two-byte values whatever was asked for.
  if (!with_width_byte) width = 2;
  if (width != 2 && width != 4) return 0;
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (width == 2 && values[i] > 0xFFFF) return 0;
    total += values[i];
  }
  // The group sums and first-level sums are 32-bit, so a list whose total does not fit is refused
  // before a record is made.
  if (total > 0xFFFFFFFFu) return 0;

  const uint64_t group = uint64_t{1} << s;
  // An entry costs width bytes plus its share of a 4-byte group sum. With shift 3, width 2 and
  // header 12 this gives 61428 * 8 / 20 = 24571 entries.
  uint64_t per_record = ((kRecordBudget - header) * group) / (width * group + 4);
  // Rounded up to whole groups, here from 24571 to 24576, so that records other than the last have
  // no partial group. get_position_for_index relies on this when it reduces a location to an entry
  // within its record.
  per_record = (per_record + group - 1) / group * group;
  const uint64_t k = (count + per_record - 1) / per_record;
  const uint32_t first = database->RecordsCount();
  // Record numbers are 16-bit, and 0xFFFF must stay unused because the reader takes it to mean
  // that there is no table.
  if (k > kMaxSetRecords || first + k > 0xFFFF) return 0;

  uint32_t sums[kMaxSetRecords] = {};
  uint64_t running = 0;
  for (uint32_t r = 0; r < k; ++r) {
    const uint32_t begin = static_cast<uint32_t>(r * per_record);
    const uint32_t n =
        static_cast<uint32_t>(count - begin < per_record ? count - begin : per_record);
    const uint32_t groups = groups_for(n, s);
    // Room for the first level is reserved in each record, though only the first one uses it. The
    // size is rounded up to a multiple of 4, and the clearing below leaves the unused bytes 0.
    const uint32_t size =
        (n * width + header + groups * 4 + static_cast<uint32_t>(k) * 4 + 3) & ~3u;
    PalmRecord* record = database->NewRecord(static_cast<uint16_t>(first + r), size);
    uint8_t* bytes = record ? record->LockWrite(true) : nullptr;
    if (!bytes) {
      if (record) database->ReleaseRecord(record, false);
      // Undoes the set so far, counting the current record only if it was created. Deleting from
      // the highest number down keeps the lower numbers valid: with first = 10 and a failure at r
      // = 2, records 12, 11 and 10 go in turn.
      for (uint32_t done = r + (record ? 1 : 0); done > 0; --done)
        (void)database->DeleteRecord(static_cast<uint16_t>(first + done - 1));  // cleanup only
      return 0;
    }
    std::memset(bytes, 0, size);
    std::memcpy(bytes, "DATP", 4);
    BookBytes::put32(bytes + 4, header);
    bytes[8] = static_cast<uint8_t>(k);
    bytes[9] = static_cast<uint8_t>(s);
    bytes[10] = static_cast<uint8_t>(n >> 8);
    bytes[11] = static_cast<uint8_t>(n);
    if (with_width_byte) bytes[12] = static_cast<uint8_t>(width);
    // The first-level area of the first record is skipped here and filled after the loop, when the
    // sums of the later records are known.
    uint8_t* group_table = bytes + header + (r == 0 ? k * 4 : 0);
    uint8_t* entries = group_table + uint64_t{groups} * 4;
    for (uint32_t i = 0; i < n; ++i) {
      // The sum is written before the group's first value is added, so it is the position where
      // the group starts. It runs on across records and does not restart, which lets a global
      // position be compared with the sums of any record.
      if ((i & (group - 1)) == 0)
        BookBytes::put32(group_table + 4 * uint64_t{i >> s}, static_cast<uint32_t>(running));
      const uint32_t v = values[begin + i];
      if (width == 4) {
        BookBytes::put32(entries + 4 * uint64_t{i}, v);
      } else {
        entries[2 * uint64_t{i}] = static_cast<uint8_t>(v >> 8);
        entries[2 * uint64_t{i} + 1] = static_cast<uint8_t>(v);
      }
      running += v;
    }
    // The position at which record r ends, which becomes its first-level value. A reader looks for
    // the first such value above its position.
    sums[r] = static_cast<uint32_t>(running);
    record->Unlock();
    database->ReleaseRecord(record, true);
  }
  PalmRecord* record = database->GetRecord(static_cast<uint16_t>(first), true);
  uint8_t* bytes = record ? record->LockWrite(true) : nullptr;
  if (bytes)
    for (uint32_t r = 0; r < k; ++r) BookBytes::put32(bytes + header + 4 * r, sums[r]);
  if (record) {
    record->Unlock();
    database->ReleaseRecord(record, true);
  }
  return static_cast<uint32_t>(k);
}

DirectAccessTable::DirectAccessTable(PalmDatabase* database)
    : database_(database), cache_(database, kCacheSlots) {}

DirectAccessTable::~DirectAccessTable() {
  // The first record is held outside the cache from load_first on, so it is released here; the
  // cache member releases the others itself.
  if (first_) {
    first_->Unlock();
    database_->ReleaseRecord(first_, false);
  }
}

bool DirectAccessTable::is_location_dat_present(uint16_t record) {
  // The number is remembered even if the answer is false, as the later position and index calls
  // use it to load the set. The probe itself keeps no record locked.
  first_number_ = record;
  if (!database_) return false;
  PalmRecord* probe = database_->GetRecord(record, false);
  if (!probe) return false;
  const uint8_t* bytes = probe->Lock();
  const BookBytes view(bytes, bytes ? probe->GetSize() : 0);
  const bool present = view.size() > kHeaderLength && view.matches(0, "DATP", 4);
  probe->Unlock();
  database_->ReleaseRecord(probe, false);
  return present;
}

bool DirectAccessTable::load_first() {
  if (!database_) return false;
  PalmRecord* record = database_->GetRecord(first_number_, false);
  if (!record) return false;
  const uint8_t* bytes = record->Lock();
  SDATPRecordView view;
  if (!bytes || !f_read_datp_record(bytes, record->GetSize(), true, kDATPWidthFromRecord, view) ||
      (view.record_count > 1 && view.table.entry_count == 0)) {
    record->Unlock();
    database_->ReleaseRecord(record, false);
    return false;
  }
  // These members must be set before load_record is called, since it takes the record count and
  // the value width from first_view_.
  first_ = record;
  first_view_ = view;
  n0_ = view.table.entry_count;
  total_ = n0_;
  if (view.record_count == 1) return true;
  if (!load_record(view.record_count - 1)) {
    // Without its last record the set's size is unknown: nothing is read.
    first_ = nullptr;
    n0_ = total_ = 0;
    record->Unlock();
    database_->ReleaseRecord(record, false);
    return false;
  }
  // Records before the last are taken to be as full as the first, so only the last one has to be
  // read: 3 records with 24576 entries in the first and 848 in the last give 2 * 24576 + 848 =
  // 50000.
  const uint64_t total =
      uint64_t{view.record_count - 1} * n0_ + cache_.getDatB(view.record_count - 1)->entry_count;
  total_ = total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
  return true;
}

bool DirectAccessTable::load_record(uint32_t index) {
  if (index >= first_view_.record_count || uint64_t{first_number_} + index > 0xFFFF) return false;
  PalmRecord* record = database_->GetRecord(static_cast<uint16_t>(first_number_ + index), false);
  if (!record) return false;
  const uint8_t* bytes = record->Lock();
  SDATPRecordView view;
  if (!bytes ||
      !f_read_datp_record(bytes, record->GetSize(), false, first_view_.table.width, view)) {
    record->Unlock();
    database_->ReleaseRecord(record, false);
    return false;
  }
  cache_.putDatB(index, record, view.table);
  // A cache without slots has already released the record, so its table must not be used; asking
  // the cache again turns that case into a failure.
  return cache_.getDatB(index) != nullptr;
}

bool DirectAccessTable::get_datp_record(uint16_t first_record, uint32_t record_index) {
  // 0xFFFF stands for no table and counts as success with nothing loaded. Callers that go on to
  // read the table must test for it first, as the two lookups below do.
  if (first_record == 0xFFFF) return true;
  // Once a set is loaded the object stays bound to it, since the cached indexes are relative to
  // that first record.
  if (first_ && first_record != first_number_) return false;
  first_number_ = first_record;
  if (!first_ && !load_first()) return false;
  if (record_index == 0) return true;
  if (cache_.getDatB(record_index)) return true;
  return load_record(record_index);
}

const SDATPSubTable* DirectAccessTable::record_table(uint32_t r) {
  // The first record never enters the cache, so its table cannot be evicted. A table of another
  // record is valid only until the next load.
  if (r == 0) return &first_view_.table;
  if (!get_datp_record(first_number_, r)) return nullptr;
  return cache_.getDatB(r);
}

uint32_t DirectAccessTable::get_position_for_index(uint32_t location) {
  if (first_number_ == 0xFFFF || !get_datp_record(first_number_, 0) || total_ == 0 || n0_ == 0)
    return kNone;
  const uint32_t k = first_view_.record_count;
  // Locations count from 1 and the result is the position where the entry ends. Location 0 wraps
  // to the largest number and, like one past the end, is treated as the last entry.
  uint32_t a = location - 1;
  uint32_t r = a / n0_;
  if (r >= k || a >= total_) {
    r = k - 1;
    a = total_ - 1;
  }
  const SDATPSubTable* table = record_table(r);
  if (!table) return kNone;
  const uint32_t shift = first_view_.group_shift;
  const uint64_t span = uint64_t{first_view_.table.group_count} << shift;
  const uint32_t e = static_cast<uint32_t>(a % span);
  if (e >= table->entry_count || (e >> shift) >= table->group_count) return kNone;
  uint64_t sum = BookBytes::get32(table->groups + 4 * uint64_t{e >> shift});
  // Adds from the start of the group up to and including entry e. For values 100, 50, 70 in one
  // group that starts at 0, location 2 gives e = 1 and 150.
  for (uint32_t i = (e >> shift) << shift; i <= e; ++i) sum += f_datp_value(*table, i);
  return sum > 0xFFFFFFFFu ? kNone : static_cast<uint32_t>(sum);
}

uint32_t DirectAccessTable::get_index_for_position(uint32_t position) {
  if (first_number_ == 0xFFFF || !get_datp_record(first_number_, 0)) return kNone;
  const uint32_t k = first_view_.record_count;
  // If no first-level sum is above the position, the last record is used, and the search in it
  // then ends one past its last entry.
  uint32_t r = k - 1;
  for (uint32_t i = 0; i < k; ++i) {
    if (BookBytes::get32(first_view_.first_level + 4 * i) > position) {
      r = i;
      break;
    }
  }
  const SDATPSubTable* table = record_table(r);
  if (!table) return kNone;
  const uint64_t before = uint64_t{r} * n0_;
  uint32_t entry = 0;
  uint32_t start = 0;
  uint32_t value = 0;
  const uint64_t location =
      f_datp_find(*table, first_view_.group_shift, position, entry, start, value)
          ? before + entry + 1
          : before + table->entry_count + 1;
  return location > 0xFFFFFFFFu ? kNone : static_cast<uint32_t>(location);
}

// ---- The length tables of a Huffdic book -------------------------------------

bool EBookPDB::load_length_tables() {
  // Having no length tables is not an error, so 0xFFFF answers true without loading, and a second
  // call after a successful load does nothing.
  if (length_table_record_ == 0xFFFF || length_tables_.loaded) return true;
  if (!database_) return false;
  SDATPRecordView first_view;
  PalmRecord* record = database_->GetRecord(length_table_record_, false);
  const uint8_t* bytes = record ? record->Lock() : nullptr;
  const bool usable = bytes && f_read_datp_record(bytes, record->GetSize(), true, 2, first_view) &&
                      first_view.record_count <= kMaxLengthTableRecords &&
                      uint64_t{length_table_record_} + first_view.record_count <= 0x10000;
  // The record is pushed only if it is usable. From then on kept_records_ holds it locked, which
  // keeps the table pointers taken below valid; until then it has to be released here.
  if (!usable || kept_records_.push(record) == CombTable::kNoIndex) {
    if (record) {
      record->Unlock();
      database_->ReleaseRecord(record, false);
    }
    return set_text_error(usable ? TEXT_NO_MEMORY : TEXT_BAD_LENGTH_TABLES);
  }
  SLengthTables tables;
  tables.first = record;
  tables.record_count = static_cast<uint8_t>(first_view.record_count);
  tables.group_shift = static_cast<uint8_t>(first_view.group_shift);
  tables.first_level = first_view.first_level;
  SDATPRecordView view = first_view;
  uint32_t before = 0;
  for (uint32_t r = 0; r < tables.record_count; ++r) {
    if (r > 0) {
      record = database_->GetRecord(static_cast<uint16_t>(length_table_record_ + r), false);
      bytes = record ? record->Lock() : nullptr;
      // From the second record on, the push comes before the contents are checked. A record
      // rejected below is therefore already in kept_records_ and is not released at that point.
      if (!record || kept_records_.push(record) == CombTable::kNoIndex) {
        if (record) {
          record->Unlock();
          database_->ReleaseRecord(record, false);
        }
        return set_text_error(record ? TEXT_NO_MEMORY : TEXT_BAD_LENGTH_TABLES);
      }
      if (!bytes || !f_read_datp_record(bytes, record->GetSize(), false, 2, view) ||
          view.group_shift != tables.group_shift)
        return set_text_error(TEXT_BAD_LENGTH_TABLES);
    }
    // entries_before is a 16-bit field, so the count is tested before the cast would cut it.
    if (before > 0xFFFF) return set_text_error(TEXT_BAD_LENGTH_TABLES);
    SLengthSubTable& sub = tables.sub[r];
    sub.groups = view.table.groups;
    sub.entries = view.table.entries;
    sub.group_count = view.table.group_count;
    sub.entry_count = view.table.entry_count;
    sub.entries_before = static_cast<uint16_t>(before);
    before += view.table.entry_count;
  }
  tables.loaded = true;
  // Copied only when complete: after a failure loaded stays false, and
  // get_direct_index_for_position refuses to search.
  length_tables_ = tables;
  return true;
}

bool EBookPDB::get_direct_index_for_position(int32_t position, uint16_t& record, int32_t& start,
                                             uint32_t& length) {
  if (!length_tables_.loaded || position < 0) return false;
  const uint32_t p = static_cast<uint32_t>(position);
  for (uint32_t r = 0; r < length_tables_.record_count; ++r) {
    // The first record whose end lies above the position holds it. Unlike get_index_for_position,
    // this does not fall back to the last record, so a position past the end answers false.
    if (BookBytes::get32(length_tables_.first_level + 4 * r) <= p) continue;
    const SLengthSubTable& sub = length_tables_.sub[r];
    SDATPSubTable table;
    table.groups = sub.groups;
    table.entries = sub.entries;
    table.group_count = sub.group_count;
    table.entry_count = sub.entry_count;
    uint32_t entry = 0;
    uint32_t entry_start = 0;
    uint32_t value = 0;
    if (!f_datp_find(table, length_tables_.group_shift, p, entry, entry_start, value)) return false;
    // Numbers start at 1 and run on across the set: with 24576 entries before this record, its
    // entry 4 is number 24581.
    const uint32_t number = sub.entries_before + entry + 1u;
    if (number > 0xFFFF || entry_start > INT32_MAX) return false;
    record = static_cast<uint16_t>(number);
    start = static_cast<int32_t>(entry_start);
    length = value;
    return true;
  }
  return false;
}
