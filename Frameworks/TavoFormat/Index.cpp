// Index: opening, the current data record, entries, the string pool, the
// lock table and key links (record layout in Index.h and IndexRecord.h).
// Numbering across data records lives in IndexNumbering.cpp.
#include "TavoFormat/Index.h"

#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/QLVStream.h"
#include "Unicode/CodePages.h"

namespace {

constexpr uint32_t kCodePageWestern = 1252;
constexpr uint32_t kCodePageUtf8 = 65001;
// Keys under this code page are UTF-16 units, while pool strings under it are UTF-8, which is why
// to_strdescriptor needs its pool flag.
constexpr uint32_t kCodePageUtf16 = 65002;
// A pool string's length takes at most this many bytes.
constexpr uint32_t kPoolLengthBytes = 4;
// Room in UTF-8 for one byte of code page 1252 (0x80 is U+20AC: 3 bytes).
constexpr uint64_t kUtf8PerWesternByte = 3;

}  // namespace

Index::Index() : scratch_{} {}

// The order matters: close() gives up the header, data and pool records but keeps database_, which
// free_lock_table still needs to return records that callers hold through lock_entry.
Index::~Index() {
  close();
  free_lock_table();
  set_key_linking_nb(0);
}

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
// The lock is dropped before the record goes back to the database.
void Index::release_record(PalmRecord*& record) {
  if (!record) return;
  record->Unlock();
  if (database_) database_->ReleaseRecord(record, false);
  record = nullptr;
}

void Index::free_lock_table() {
  // Records still held by lock_entry callers are given back here: the
  // database would otherwise keep them for ever.
  for (uint32_t i = 0; i < lock_table_size_; ++i) release_record(lock_table_[i].record);
  f_delete_array(lock_table_, lock_table_size_);
  lock_table_ = nullptr;
  lock_table_size_ = 0;
}

Outcome Index::open(PalmDatabase* db, uint16_t record) {
  close();
  // Records of the previous opening go back to the database they came from.
  free_lock_table();
  if (!db) return Outcome::failure();
  // Set only after the old records are released, because release_record returns them through
  // database_.
  database_ = db;
  PalmRecord* header = db->GetRecord(record, false);
  if (!header) return Outcome::failure();
  const uint8_t* bytes = header->Lock();
  IndexRecord view;
  if (bytes && view.attach(bytes, header->GetSize()).ok() &&
      view.get_subsystem() == IndexRecord::kHeaderKind) {
    // The entry count of a header fits its record, so N + 1 slots are few.
    const uint32_t slots = view.get_entry_count() + 1;
    // One slot more than there are data records, because data records count from 1: with N = 5 the
    // table has 6 slots, 1 to 5 are used and slot 0 stays empty.
    SLockSlot* table = f_new_array<SLockSlot>(slots);
    if (table) {
      lock_table_ = table;
      lock_table_size_ = slots;
      // Members are filled only once the header is validated and the table allocated; until then
      // the local view and pointer carry the state, and the exit below has just one record to
      // release.
      header_ = view;
      header_record_ = header;
      header_record_number_ = record;
      return Outcome::success();
    }
  }
  release_record(header);
  return Outcome::failure();
}

// Leaves database_ and the lock table in place, so a caller that still holds a record from
// lock_entry can call unlock_entry after the index is closed. The views are reset because the
// bytes they look at are no longer locked.
void Index::close() {
  release_record(pool_record_);
  pool_record_number_ = 0xFFFFFFFFu;
  pool_data_ = nullptr;
  pool_length_ = 0;
  release_record(current_record_);
  current_record_number_ = 0xFFFFFFFFu;
  release_record(header_record_);
  header_record_number_ = 0xFFFFFFFFu;
  current_.reset();
  header_.reset();
}

uint16_t Index::get_language() const {
  return header_.get_language();
}

uint32_t Index::get_object_id() const {
  return header_record_number_;
}

// The cast wraps modulo 65536: header record 65535 with n = 1 gives record 0. Meaningful only
// while the index is open, so callers check header_record_ first.
uint16_t Index::data_record_number(uint32_t n) const {
  return static_cast<uint16_t>(header_record_number_ + n);
}

Outcome Index::set_current_rec(uint32_t n) {
  if (!database_) return Outcome::failure();
  if (current_record_) {
    // Repeated reads from one data record stop here without a new fetch, and pointers into that
    // record remain valid.
    if (current_record_number_ == n) return Outcome::success();
    // The old record is given up before n is checked, so a request for an invalid n also ends the
    // life of pointers into the previous record.
    release_record(current_record_);
    current_record_number_ = 0xFFFFFFFFu;
    current_.reset();
  }
  if (!header_record_ || n == 0 || n > get_nb_records()) return Outcome::failure();
  PalmRecord* record = database_->GetRecord(data_record_number(n), false);
  if (!record) return Outcome::failure();
  const uint8_t* bytes = record->Lock();
  IndexRecord view;
  if (bytes && view.attach(bytes, record->GetSize()).ok() &&
      view.get_subsystem() == IndexRecord::kDataKind) {
    current_ = view;
    current_record_ = record;
    current_record_number_ = n;
    return Outcome::success();
  }
  release_record(record);
  return Outcome::failure();
}

// ---- Entries ----------------------------------------------------------------

Outcome Index::read_entry(const IndexState& state, const uint8_t*& key, uint32_t& key_length,
                          const uint8_t*& body, uint32_t& body_length) {
  key = nullptr;
  key_length = 0;
  body = nullptr;
  body_length = 0;
  // Rejects both "no entry" (-1, -1) and "not reachable" (-1, -2) before the casts below could
  // turn a negative number into a huge unsigned one.
  if (state.record < 1 || state.entry < 0) return Outcome::failure();
  if (set_current_rec(static_cast<uint32_t>(state.record)).failed()) return Outcome::failure();
  return current_.read_entry(static_cast<uint32_t>(state.entry), key, key_length, body,
                             body_length);
}

const uint8_t* Index::get_entry_string(const IndexState& state, uint32_t& length) {
  const uint8_t* key = nullptr;
  const uint8_t* body = nullptr;
  uint32_t body_length = 0;
  if (read_entry(state, key, length, body, body_length).failed()) return nullptr;
  return key;
}

const uint8_t* Index::get_entry_data(const IndexState& state, uint32_t* available) {
  const uint8_t* key = nullptr;
  uint32_t key_length = 0;
  const uint8_t* body = nullptr;
  uint32_t body_length = 0;
  const Outcome read = read_entry(state, key, key_length, body, body_length);
  if (available) *available = body_length;
  return read.failed() ? nullptr : body;
}

const uint8_t* Index::get_entry_text(const IndexState& state, uint32_t& length) {
  length = 0;
  uint32_t key_length = 0;
  const uint8_t* key = get_entry_string(state, key_length);
  if (!key) return nullptr;
  const IndexRecord& header = header_;
  // A ligature table takes precedence over Unicode index codes; the second conversion is tried
  // only when the header has no ligatures.
  if (header.get_ligature_count() > 0) {
    uint32_t out_length = kScratchSize;
    convert_index_enc(key, key_length, get_scratch(), out_length, header.get_ligatures(),
                      static_cast<uint32_t>(header.get_ligature_count()), false);
    length = out_length <= kScratchSize ? out_length : kScratchSize;
    return get_scratch();
  }
  if (!header.get_sort_params().unicode_keys) {
    length = key_length;
    return key;
  }
  // Capacity plus one: at most kScratchSize / 2 - 1 characters.
  uint32_t count = kScratchSize / 2;
  convert_from_unicode_index_enc(key, key_length, get_scratch_units(), count);
  // The capacity passed in was 128, one more than the characters allowed. Clamping to 127 keeps
  // the length at 254 bytes or less, within the 256-byte scratch buffer.
  if (count > kScratchSize / 2 - 1) count = kScratchSize / 2 - 1;
  length = 2 * count;
  return get_scratch();
}

Outcome Index::get_entry_text(const IndexState& state, StrDescriptor& out, bool attach) {
  uint32_t length = 0;
  const uint8_t* text = get_entry_text(state, length);
  if (!text) {
    out.empty();
    return Outcome::failure();
  }
  // With attach and UTF-8 keys, out may view the scratch buffer or the current data record, so it
  // must not be used after the next entry-text call or change of record. The last argument marks
  // the bytes as a key, not a pool string.
  return to_strdescriptor(text, length, out, get_code_page(), attach, false);
}

Outcome Index::get_index_name(StrDescriptor& out) const {
  // A copy of its own: the name may view the header record, which goes
  // away when the index closes.
  out.empty();
  if (!out.concat(header_.get_name())) out.empty();
  return Outcome::failure_if(out.is_empty());
}

// ---- String pool -------------------------------------------------------

const uint8_t* Index::string_from_pool(uint32_t ref, uint32_t* available) {
  if (available) *available = 0;
  const uint32_t pool = ref >> 16;
  const uint32_t offset = ref & 0xFFFF;
  if (!header_record_ || !database_ || pool >= get_pool_record_count()) return nullptr;
  // Pool records follow the N data records. With header 10, N = 3 and ref 0x00010020, pool is 1
  // and offset 32, so the record is 10 + 3 + 1 + 1 = 15.
  const uint32_t number =
      static_cast<uint16_t>(header_record_number_ + get_nb_records() + 1 + pool);
  if (!pool_record_ || pool_record_number_ != number) {
    release_record(pool_record_);
    // The cached number, pointer and length are cleared before the fetch, so a failed fetch cannot
    // leave them describing the released record.
    pool_record_number_ = 0xFFFFFFFFu;
    pool_data_ = nullptr;
    pool_length_ = 0;
    PalmRecord* record = database_->GetRecord(static_cast<uint16_t>(number), false);
    if (!record) return nullptr;
    const uint8_t* bytes = record->Lock();
    if (!bytes) {
      release_record(record);
      return nullptr;
    }
    pool_record_ = record;
    pool_record_number_ = number;
    pool_data_ = bytes;
    pool_length_ = record->GetSize();
  }
  // Checked on every call, since a cached record can be asked for a different offset.
  if (offset >= pool_length_) return nullptr;
  if (available) *available = pool_length_ - offset;
  return pool_data_ + offset;
}

const uint8_t* Index::string_and_length_from_pool(uint32_t ref, uint32_t& length) {
  length = 0;
  uint32_t available = 0;
  const uint8_t* bytes = string_from_pool(ref, &available);
  if (!bytes) return nullptr;
  uint32_t value = 0;
  const uint32_t used =
      f_stop_bit_decode(bytes, value, available < kPoolLengthBytes ? available : kPoolLengthBytes);
  // Compares with the bytes left after the length instead of adding, which could overflow. A
  // length byte 0x85 means 5 bytes follow, so available must be at least 6.
  if (used == 0 || value > available - used) return nullptr;
  length = value;
  return bytes + used;
}

Outcome Index::get_pool_string(uint32_t ref, StrDescriptor& out, bool attach) {
  uint32_t length = 0;
  const uint8_t* bytes = string_and_length_from_pool(ref, length);
  if (!bytes) {
    out.empty();
    return Outcome::failure();
  }
  return to_strdescriptor(bytes, length, out, get_code_page(), attach, true);
}

Outcome Index::get_pool_string(uint32_t ref, uint32_t length, StrDescriptor& out, bool attach) {
  out.empty();
  if (length == 0) return Outcome::success();
  uint32_t available = 0;
  const uint8_t* bytes = string_from_pool(ref, &available);
  if (!bytes || length > available) return Outcome::failure();
  return to_strdescriptor(bytes, length, out, get_code_page(), attach, true);
}

// ---- Text --------------------------------------------------------------------

Outcome Index::to_strdescriptor(const uint8_t* bytes, uint32_t length, StrDescriptor& out,
                                uint32_t code_page, bool attach, bool pool) {
  out.empty();
  // An empty text succeeds even with a null pointer; null bytes with a nonzero length fail.
  if (!bytes || length == 0) return Outcome::failure_if(length != 0);
  const uint32_t effective = code_page == kCodePageUtf16 && pool ? kCodePageUtf8 : code_page;
  const bool utf16 = effective == kCodePageUtf16;
  if (effective == kCodePageWestern || utf16) {
    if (utf16 && length % 2 != 0) return Outcome::failure();
    // Worst-case room: a UTF-16 unit takes 2 bytes and gives at most 3 in UTF-8, and a surrogate
    // pair turns 4 into 4, so doubling is enough. Ten bytes are 5 units, at most 15 bytes in a
    // room of 20. The product is 64-bit so that a large length is refused below, not wrapped.
    const uint64_t room64 = utf16 ? uint64_t{length} * 2 : uint64_t{length} * kUtf8PerWesternByte;
    if (room64 > 0xFFFFFFFFu) return Outcome::failure();
    uint32_t room = static_cast<uint32_t>(room64);
    unsigned char* target = nullptr;
    if (!out.get_range(target, 0, room)) {
      out.empty();
      return Outcome::failure();
    }
    uint32_t written = room;
    // The converter answers true on failure and on a size answer.
    if (f_convert_to_utf8(bytes, length, static_cast<int32_t>(effective), target, written) ||
        written > room) {
      out.empty();
      return Outcome::failure();
    }
    // The range was sized for the worst case, so the text is cut to the bytes actually written.
    out.mid_of(out, 0, written);
    return Outcome::success();
  }
  if (effective != kCodePageUtf8) return Outcome::failure();
  const bool stored = attach ? out.attach(bytes, length) : out.concat(bytes, length);
  if (!stored) out.empty();
  return Outcome::failure_if(!stored);
}

// ---- Lock table --------------------------------------------------------------

int32_t Index::lock_entry(const IndexState& state) {
  if (!database_ || !header_record_ || state.record < 1 ||
      static_cast<uint32_t>(state.record) >= lock_table_size_) {
    return -1;
  }
  // Only the record number counts, so locks on different entries of one data record share a slot
  // and its counter. These locks are separate from current_record_ and survive set_current_rec.
  SLockSlot& slot = lock_table_[state.record];
  if (slot.record) {
    ++slot.count;
    return state.record;
  }
  PalmRecord* record = database_->GetRecord(data_record_number(state.record), false);
  if (!record) return -1;
  if (!record->Lock()) {
    database_->ReleaseRecord(record, false);
    return -1;
  }
  slot.record = record;
  slot.count = 1;
  return state.record;
}

void Index::unlock_entry(uint32_t n) {
  // The -1 that lock_entry answers on failure arrives here as 0xFFFFFFFF, so callers may pass its
  // result back unchecked.
  if (n == 0xFFFFFFFFu || n >= lock_table_size_) return;
  SLockSlot& slot = lock_table_[n];
  if (!slot.record || slot.count == 0) return;
  // The last unlock also nulls the slot's pointer, which makes the next lock_entry fetch the
  // record again.
  if (--slot.count == 0) release_record(slot.record);
}

// ---- Key links ---------------------------------------------------------------

void Index::set_key_linking_nb(uint32_t n) {
  f_delete_array(key_links_, key_link_count_);
  key_links_ = nullptr;
  key_link_count_ = 0;
  if (n == 0) return;
  key_links_ = f_new_array<SKeyLink>(n);
  // The count stays 0 when allocation fails, so the loop in get_key_link never touches a null
  // table.
  if (key_links_) key_link_count_ = n;
}

void Index::set_key_link(uint32_t i, uint32_t key, uint32_t target) {
  if (!key_links_ || i >= key_link_count_) return;
  key_links_[i].key = key;
  key_links_[i].target = target;
}

uint32_t Index::get_key_link(uint32_t key) const {
  // A linear scan in slot order: with duplicate keys the lowest index wins. Pairs not yet stored
  // hold key 0 and take part in the scan.
  for (uint32_t i = 0; i < key_link_count_; ++i) {
    if (key_links_[i].key == key) return key_links_[i].target;
  }
  return 0xFFFFFFFFu;
}
