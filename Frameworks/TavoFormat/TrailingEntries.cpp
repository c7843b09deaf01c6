// Trailing entries (layout in TrailingEntries.h): the size readers, the
// index position items, the book's cache of trailing bytes, and the two
// consumers, the index entry at a position and the non-crossable boundary.
#include "TavoFormat/TrailingEntries.h"

#include <cstring>

#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/QLVStream.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/IndexEntryControl.h"

namespace {

// Four bytes of 7 bits each limit an entry size to 28 bits.
constexpr uint32_t kMaxSizeBytes = 4;
// Bits of the flags word that name entries: 1 to 31.
constexpr uint32_t kFirstEntryBit = 1;
constexpr uint32_t kLastEntryBit = 31;
// Free cache elements kept besides those in use.
constexpr uint32_t kMaxFreeElements = 2;

// Item flags of an index position item.
constexpr uint32_t kItemEnd = 1;
constexpr uint32_t kItemAbsolute = 2;
constexpr uint32_t kItemCount = 4;

// Walks the entries from the end of bytes[0..length); calls visit(bit,
// entry start, entry size, size bytes) for each, lowest bit first. False
// on damage.
template <typename Visit>
bool walk_entries(const uint8_t* bytes, uint32_t length, uint32_t flags, Visit visit) {
  // Bit 0 names no entry, so flags of 0 or 1 leave nothing to walk, and even null bytes are then
  // accepted.
  if (flags < 2) return true;
  uint32_t end = length;
  for (uint32_t bit = kFirstEntryBit; bit <= kLastEntryBit; ++bit) {
    if ((flags & (1u << bit)) == 0) continue;
    uint32_t size_bytes = 0;
    const uint32_t size = f_get_trailing_bytes_space(bytes, end, size_bytes);
    // An entry's size includes its own size bytes, so a smaller one is damage. A size beyond what
    // is left would make the subtraction below wrap.
    if (size_bytes == 0 || size < size_bytes || size > end) return false;
    // The next entry ends where this one starts. In 100 bytes with flags 6, a bit 1 entry of size
    // 5 takes bytes 95 to 99 and the bit 2 entry ends before byte 95.
    end -= size;
    // A visitor that stops early still gets true, and the entries further forward are then left
    // unchecked.
    if (!visit(bit, end, size, size_bytes)) return true;
  }
  return true;
}

}  // namespace

// Reads a number backwards from the end, the lowest 7 bits in the last byte, until a byte with the
// top bit set. The bytes 81 02 give 2 + (1 << 7) = 130 with byte_count 2. With no such byte among
// the first four, the value gathered so far stands.
uint32_t f_get_trailing_bytes_space(const uint8_t* bytes, uint32_t length, uint32_t& byte_count) {
  byte_count = 0;
  uint32_t value = 0;
  if (!bytes) return 0;
  while (byte_count < kMaxSizeBytes && byte_count < length) {
    const uint8_t b = bytes[length - 1 - byte_count];
    value |= static_cast<uint32_t>(b & 0x7F) << (7 * byte_count);
    ++byte_count;
    if (b & 0x80) break;
  }
  return value;
}

uint32_t f_get_total_trailing_bytes_space(const uint8_t* bytes, uint32_t length, uint32_t flags) {
  uint32_t total = 0;
  const bool sound =
      walk_entries(bytes, length, flags, [&](uint32_t, uint32_t, uint32_t size, uint32_t) {
        total += size;
        return true;
      });
  // A damaged entry voids the whole sum, since the entries before it can no longer be located.
  return sound ? total : kBadTrailingSize;
}

// The low four bits of the last byte tell how many bytes of a split character precede it, and the
// byte itself adds one: 0x02 gives 3 and 0x00 gives 1. In this encoding an empty record is
// therefore damaged.
uint32_t f_get_utf8_trailing_chars_space(const uint8_t* bytes, uint32_t length, int32_t encoding) {
  if (encoding != kTrailingUtf8) return 0;
  if (!bytes || length == 0) return kBadTrailingSize;
  const uint32_t n = bytes[length - 1] & 0x0F;
  return n + 1 <= length ? n + 1 : kBadTrailingSize;
}

uint32_t f_get_trailing_space(const uint8_t* bytes, uint32_t length, uint32_t flags,
                              int32_t encoding, uint32_t& byte_count) {
  byte_count = 0;
  uint32_t total = 0;
  const bool sound = walk_entries(bytes, length, flags,
                                  [&](uint32_t, uint32_t, uint32_t size, uint32_t size_bytes) {
                                    total += size;
                                    // Overwritten at each entry, so it ends as the size byte count
                                    // of the foremost entry, the one with the highest flag bit.
                                    byte_count = size_bytes;
                                    return true;
                                  });
  if (!sound) return kBadTrailingSize;
  // The character bytes lie in front of the entries, so they are looked for at the end of what
  // remains once the entries are cut off.
  const uint32_t overlap = f_get_utf8_trailing_chars_space(bytes, length - total, encoding);
  return overlap == kBadTrailingSize ? kBadTrailingSize : total + overlap;
}

const uint8_t* f_get_typed_trailing_bytes(const uint8_t* bytes, uint32_t length, uint32_t flags,
                                          uint32_t wanted, uint32_t& payload_length) {
  payload_length = 0;
  // wanted must be a single bit, present in flags and not bit 0. The last term refuses mixtures: 6
  // & 5 leaves 4.
  if (flags < 2 || (flags & wanted) == 0 || (wanted & 1) != 0 || (wanted & (wanted - 1)) != 0)
    return nullptr;
  const uint8_t* found = nullptr;
  const bool sound = walk_entries(
      bytes, length, flags, [&](uint32_t bit, uint32_t start, uint32_t size, uint32_t size_bytes) {
        if ((1u << bit) != wanted) return true;
        found = bytes + start;
        // The size bytes stand at the end of the entry, so the payload begins at its start and is
        // shorter by their count. It may be empty while the pointer is not null.
        payload_length = size - size_bytes;
        return false;
      });
  if (!sound || !found) {
    payload_length = 0;
    return nullptr;
  }
  return found;
}

// Carries the bytes of a character split between records into the output. length must already
// exclude the trailing entries, because the count is read from the last byte.
uint32_t f_write_trailing_chars(PalmRecord* record, uint32_t offset, const uint8_t* bytes,
                                uint32_t length, int32_t encoding, uint32_t& n) {
  n = 0;
  const uint32_t space = f_get_utf8_trailing_chars_space(bytes, length, encoding);
  if (space == 0 || space == kBadTrailingSize || !record) return 0;
  // The count byte is not text and is left behind. With length 50 and a last byte of 0x02, bytes
  // 47 and 48 are written and byte 49 is not.
  const uint32_t count = space - 1;
  if (count && !record->Write(offset, bytes + length - space, count)) return 0;
  n = count;
  return n;
}

uint32_t f_read_posinfo_item(const uint8_t* bytes, uint32_t length, int32_t& entry, int32_t& delta,
                             int32_t& index_record, uint32_t& count, int32_t& end) {
  if (length == 0) return 1;
  entry = -1;
  delta = 0;
  index_record = -1;
  count = 1;
  end = -1;
  if (!bytes) return 0;
  uint32_t head = 0;
  // The head decides which fields follow, and they come in a fixed order: index record, count,
  // end. A cut-off field gives 0, which callers take as damage.
  uint32_t used = f_stop_bit_decode(bytes, head, length);
  if (used == 0) return 0;
  if (head & kItemAbsolute) {
    // An absolute item uses all bits above the three flags as the entry number: a head of 0x2A
    // means entry 5.
    entry = static_cast<int32_t>(head >> 3);
    uint32_t record = 0;
    const uint32_t n = f_stop_bit_decode(bytes + used, record, length - used);
    if (n == 0) return 0;
    // Masked to 31 bits so that the result cannot be negative and be mistaken for the -1 of an
    // absent record. The end below is treated the same way.
    index_record = static_cast<int32_t>(record & 0x7FFFFFFF);
    used += n;
  } else {
    // A relative item spends bit 3 on the sign. A head of 0x2C has magnitude 2, the sign set and a
    // count byte to follow, so delta is -2.
    const int32_t magnitude = static_cast<int32_t>(head >> 4);
    delta = (head & 8) ? -magnitude : magnitude;
  }
  if (head & kItemCount) {
    if (used >= length) return 0;
    count = bytes[used++];
  }
  if (head & kItemEnd) {
    uint32_t value = 0;
    const uint32_t n = f_stop_bit_decode(bytes + used, value, length - used);
    if (n == 0) return 0;
    end = static_cast<int32_t>(value & 0x7FFFFFFF);
    used += n;
  }
  return used;
}

uint32_t f_collect_posinfo_runs(const uint8_t* payload, uint32_t payload_length,
                                int32_t record_start, int32_t position, int32_t index_record,
                                uint16_t record_base, SPosinfoRun* runs, uint32_t max_runs) {
  // Positions and entry numbers are kept in 64 bits so that damaged deltas and ends cannot
  // overflow while they add up.
  const int64_t base = record_start;
  int64_t range_start = base;
  int64_t entry = -1;
  int64_t record = -1;
  uint32_t count = 0;
  uint32_t mark = 0;
  uint32_t offset = 0;
  while (offset < payload_length) {
    int32_t item_entry = -1;
    int32_t item_delta = 0;
    int32_t item_record = -1;
    uint32_t item_count = 1;
    int32_t item_end = -1;
    const uint32_t used = f_read_posinfo_item(payload + offset, payload_length - offset, item_entry,
                                              item_delta, item_record, item_count, item_end);
    // Damage ends the reading but does not discard the runs gathered up to that point.
    if (used == 0) break;
    offset += used;
    bool found = false;
    // An item's end closes the range that the item itself belongs to, so the item is still
    // collected below before the loop stops. With record_start 1000 and ends 50 and 200, position
    // 1100 misses 1000 to 1049 and is found in 1050 to 1199.
    if (item_end != -1 && position >= range_start && position < base + item_end) found = true;
    if (item_record != -1) {
      record = int64_t{item_record} + record_base;
      entry = item_entry;
    } else {
      // Deltas are chained through all items, including those of other indexes, so the entry has
      // to be tracked even when nothing is stored.
      entry += item_delta;
    }
    if (record == index_record && item_count > 0 && count < max_runs && entry >= 0 &&
        entry <= INT32_MAX) {
      runs[count].first = static_cast<int32_t>(entry);
      runs[count].count = item_count;
      ++count;
    }
    // Moves to the last entry of the run, from which the next delta counts: entry 10 with count 3
    // leaves 12, and a delta of 1 then means 13.
    if (item_count > 0) entry += item_count - 1;
    if (found) break;
    if (item_end != -1) {
      // An end of 0 commits what was gathered so far (entries of the whole
      // record); any other end closes a range that does not hold the
      // position, whose entries are dropped.
      if (item_end == 0) mark = count;
      count = mark;
      // Ends are offsets from the record start, and the next range begins where this one stops.
      range_start = base + item_end;
    }
  }
  return count;
}

// ---- The cache of trailing bytes ----------------------------------------------
//
// Elements whose bytes are null are free slots, reused before the cache
// grows. An element in use has users > 0; an element without users stays
// cached (its record locked, or its copy kept) until it is dropped, at most
// kMaxFreeElements of them.

uint32_t EBookPDB::find_trailing_element(int32_t key) const {
  for (uint32_t i = 0; i < trailing_cache_.get_count(); ++i) {
    const SLockedTrailingBytes& element = trailing_cache_[i];
    // The bytes are tested too, because a free slot still holds a default key that could match.
    if (element.bytes && element.key == key) return i;
  }
  return CombTable::kNoIndex;
}

// Counts cached elements that nobody uses, which are still filled, not the empty slots.
uint32_t EBookPDB::free_trailing_elements() const {
  uint32_t free = 0;
  for (uint32_t i = 0; i < trailing_cache_.get_count(); ++i)
    if (trailing_cache_[i].bytes && trailing_cache_[i].users == 0) ++free;
  return free;
}

// Hands out a slot that is still empty. It counts as taken only once the caller stores an element
// with bytes in it.
uint32_t EBookPDB::new_trailing_element() {
  for (uint32_t i = 0; i < trailing_cache_.get_count(); ++i)
    if (!trailing_cache_[i].bytes) return i;
  SLockedTrailingBytes* top = trailing_cache_.new_top();
  return top ? trailing_cache_.get_count() - 1 : CombTable::kNoIndex;
}

void EBookPDB::release_trailing_bytes_internal(uint32_t element) {
  if (element >= trailing_cache_.get_count()) return;
  SLockedTrailingBytes& e = trailing_cache_[element];
  if (e.record) {
    e.record->Unlock();
    if (database_) database_->ReleaseRecord(e.record, false);
  }
  f_free(e.copy);
  // Resetting the element empties the slot in place, so the indexes of the others stay valid.
  e = SLockedTrailingBytes();
}

// Drops elements that still have users as well, so pointers handed out earlier must not be used
// afterwards.
void EBookPDB::empty_trailing_bytes_cache() {
  for (uint32_t i = 0; i < trailing_cache_.get_count(); ++i) release_trailing_bytes_internal(i);
  trailing_cache_.empty();
}

// Gives the newest stamp among all filled elements, but the oldest only among those without users.
// With none of these, the index stays kNoIndex.
uint32_t EBookPDB::trailing_bytes_cache_stats(uint32_t& highest_stamp, uint32_t& lowest_free_stamp,
                                              uint32_t& lowest_free_index) {
  highest_stamp = 0;
  lowest_free_stamp = 0xFFFFFFFFu;
  lowest_free_index = CombTable::kNoIndex;
  uint32_t free = 0;
  for (uint32_t i = 0; i < trailing_cache_.get_count(); ++i) {
    const SLockedTrailingBytes& e = trailing_cache_[i];
    if (!e.bytes) continue;
    if (e.stamp > highest_stamp) highest_stamp = e.stamp;
    if (e.users != 0) continue;
    ++free;
    if (e.stamp < lowest_free_stamp) {
      lowest_free_stamp = e.stamp;
      lowest_free_index = i;
    }
  }
  return free;
}

// Recovers the start of the record from the address a lock returned. Callers need it because the
// offsets in the entries count from there.
int32_t EBookPDB::get_beg_pos_from_trailing_cache(const uint8_t* bytes) {
  if (!bytes) return -1;
  for (uint32_t i = 0; i < trailing_cache_.get_count(); ++i)
    if (trailing_cache_[i].bytes == bytes) return trailing_cache_[i].key;
  return -1;
}

// Serves two callers. A reader passes a position in the record and becomes a user, to be ended
// with unlock_trailing_bytes. The decoder passes the record it already holds and its start
// position, and only leaves the bytes in the cache without a user.
const uint8_t* EBookPDB::lock_trailing_bytes_internal(int32_t position, uint32_t& size,
                                                      PalmRecord* record, bool from_decoding,
                                                      bool& record_kept) {
  size = 0;
  record_kept = false;
  if (!database_ || version_ <= 5) return nullptr;
  int32_t key = position;
  uint16_t number = 0;
  if (!from_decoding) {
    uint32_t length = 0;
    // Replaces the key by the start of the record, so that all positions in one record share one
    // element.
    if (!get_index_for_position(position, number, key, length)) return nullptr;
  } else if (!record) {
    return nullptr;
  }
  const uint32_t existing = find_trailing_element(key);
  if (existing != CombTable::kNoIndex) {
    SLockedTrailingBytes& e = trailing_cache_[existing];
    if (!from_decoding) ++e.users;
    size = e.size;
    return e.bytes;
  }
  uint32_t highest = 0;
  uint32_t oldest_stamp = 0;
  uint32_t oldest = 0;
  // A new element from decoding has no users and counts as free at once, so the oldest free one
  // makes way first. The call that counts them also fills in oldest.
  if (from_decoding &&
      trailing_bytes_cache_stats(highest, oldest_stamp, oldest) >= kMaxFreeElements)
    release_trailing_bytes_internal(oldest);
  if (!from_decoding) record = database_->GetRecord(number, false);
  const uint8_t* bytes = record ? record->Lock() : nullptr;
  const uint32_t record_size = bytes ? record->GetSize() : 0;
  // Fails on a damaged size, and no slot is taken then. The record is given back below.
  const uint32_t total = f_get_total_trailing_bytes_space(bytes, record_size, extra_data_flags_);
  const uint32_t slot =
      bytes && total != kBadTrailingSize ? new_trailing_element() : CombTable::kNoIndex;
  if (bytes && total == kBadTrailingSize) set_text_error(TEXT_BAD_TRAILING_SIZE);
  if (slot == CombTable::kNoIndex) {
    if (record) record->Unlock();
    // A record that came from the decoder stays the decoder's to release; only the lock taken here
    // is undone.
    if (record && !from_decoding) database_->ReleaseRecord(record, false);
    return nullptr;
  }
  // Repeated because the statistics above are skipped for readers, and the new stamp needs the
  // highest one.
  trailing_bytes_cache_stats(highest, oldest_stamp, oldest);
  SLockedTrailingBytes e;
  e.key = key;
  e.size = total;
  e.users = from_decoding ? 0 : 1;
  // Stamps order elements by when they entered the cache. A later hit does not renew them.
  e.stamp = highest + 1;
  e.bytes = bytes + (record_size - total);
  e.record = record;
  // Where records load slowly the trailing bytes are copied and the record is let go at once.
  // Otherwise the element keeps the record locked and points into it.
  if (database_->do_records_load_slowly()) {
    // At least one byte is allocated even for an empty block, as null bytes would mark the slot as
    // free.
    e.copy = static_cast<uint8_t*>(f_alloc(total ? total : 1));
    if (e.copy && total) std::memcpy(e.copy, e.bytes, total);
    record->Unlock();
    if (!from_decoding) database_->ReleaseRecord(record, false);
    e.record = nullptr;
    e.bytes = e.copy;
    // Nothing has been stored in the slot yet, so it simply remains free.
    if (!e.copy) {
      set_text_error(TEXT_NO_MEMORY);
      return nullptr;
    }
  } else {
    // Tells the decoder that its record now belongs to the cache, which unlocks and releases it
    // later.
    record_kept = from_decoding;
  }
  trailing_cache_[slot] = e;
  size = total;
  return e.bytes;
}

void EBookPDB::unlock_trailing_bytes(const uint8_t* bytes) {
  if (!bytes) return;
  uint32_t index = CombTable::kNoIndex;
  for (uint32_t i = 0; i < trailing_cache_.get_count(); ++i)
    if (trailing_cache_[i].bytes == bytes && trailing_cache_[i].users > 0) index = i;
  // An address that is not in use, such as one unlocked once too often, is ignored.
  if (index == CombTable::kNoIndex) return;
  // Counted before the user is taken off, so this element is not among the free ones.
  const uint32_t free_before = free_trailing_elements();
  SLockedTrailingBytes& e = trailing_cache_[index];
  --e.users;
  if (e.users > 0 || free_before < kMaxFreeElements) return;
  uint32_t highest = 0;
  uint32_t oldest_stamp = 0xFFFFFFFFu;
  uint32_t oldest = CombTable::kNoIndex;
  for (uint32_t i = 0; i < trailing_cache_.get_count(); ++i) {
    const SLockedTrailingBytes& other = trailing_cache_[i];
    if (i == index || !other.bytes || other.users != 0) continue;
    if (other.stamp < oldest_stamp) {
      oldest_stamp = other.stamp;
      oldest = i;
    }
  }
  (void)highest;
  // Of this element and the oldest free one, the older goes. With free stamps 3 and 7 and this one
  // at 5, stamp 3 is dropped; were this one at 2, it would go itself.
  release_trailing_bytes_internal(oldest != CombTable::kNoIndex && oldest_stamp < e.stamp ? oldest
                                                                                          : index);
}

// ---- Index entry at a position -------------------------------------------------

namespace {

// Reads the ranges of an entry and tells whether one holds position;
// shortest is lowered to the length of the shortest such range.
bool entry_holds(const Index& index, const IndexState& state, int32_t position,
                 uint64_t& shortest) {
  IndexEntryControl control(index);
  if (!control.is_valid() || control.set_entry(state).failed()) return false;
  bool match = false;
  int64_t start = -1;
  int64_t length = -1;
  uint32_t byte_length = 0;
  uint32_t per_element = 0;
  // The bound ends the loop even if a damaged entry never reports its last subgroup.
  for (uint32_t guard = 0; guard < 256; ++guard) {
    const uint8_t tag = control.get_next_subgroup(byte_length, per_element);
    if (tag == 255) break;
    uint32_t values[2] = {0, 0};
    // Tags 1 and 2 carry start and length separately, while tags 101 to 108 carry both as a pair.
    // A range is tested once both are known.
    if (tag == 1 && control.get_next_sub(values, 1).ok()) start = values[0];
    if (tag == 2 && control.get_next_sub(values, 1).ok()) length = values[0];
    if (tag >= 101 && tag <= 108 && control.get_next_sub(values, 2).ok()) {
      start = values[0];
      length = values[1];
    }
    if (start < 0 || length < 0) continue;
    // The range excludes its end, and the strict comparison lets the first of several equally
    // short ranges win.
    if (position >= start && position < start + length &&
        static_cast<uint64_t>(length) < shortest) {
      shortest = static_cast<uint64_t>(length);
      match = true;
    }
    start = -1;
  }
  return match;
}

}  // namespace

// Finds the innermost entry of the index that holds the position. state is reset first, so it
// names no entry when the answer is false.
bool EBookPDB::get_current_entry(int32_t position, Index* index, IndexState& state) {
  load_pdb_cached_data();
  state = IndexState();
  if (!index || position == -1) return false;
  uint32_t size = 0;
  bool kept = false;
  const uint8_t* trailing = lock_trailing_bytes_internal(position, size, nullptr, false, kept);
  if (!trailing) return false;
  uint32_t payload_length = 0;
  // Value 2 selects the entry of flag bit 1, whose payload lists the index entries touching this
  // record.
  const uint8_t* payload =
      f_get_typed_trailing_bytes(trailing, size, extra_data_flags_, 2, payload_length);
  const int32_t record_start = get_beg_pos_from_trailing_cache(trailing);
  // Every item takes at least one byte: the payload length bounds the runs.
  SPosinfoRun* runs = payload ? f_new_array<SPosinfoRun>(payload_length) : nullptr;
  const uint32_t run_count =
      runs ? f_collect_posinfo_runs(
                 payload, payload_length, record_start, position, index->get_object_id(),
                 default_indexes_[DEFAULT_INDEX_RECORD_BASE], runs, payload_length)
           : 0;
  bool found = false;
  uint64_t shortest = UINT64_MAX;
  int64_t previous = -1;
  for (uint32_t r = 0; r < run_count; ++r) {
    for (uint32_t i = 0; i < runs[r].count; ++i) {
      const int64_t candidate = int64_t{runs[r].first} + i;
      // Skips an entry that directly repeats the one before, as when a run from 10 to 12 is
      // followed by one starting at 12.
      if (candidate == previous || candidate > INT32_MAX) continue;
      previous = candidate;
      const IndexState linked = index->follow_xlink(static_cast<uint32_t>(candidate));
      if (linked.is_none()) continue;
      // shortest carries over between candidates, so a later entry replaces an earlier one only
      // with a shorter range: a section of 800 wins over its chapter of 5000.
      if (entry_holds(*index, linked, position, shortest)) {
        state = linked;
        found = true;
      }
    }
  }
  f_delete_array(runs, payload_length);
  // Comes after the last use of payload, which points into these bytes.
  unlock_trailing_bytes(trailing);
  return found;
}

// An entry that is found but has empty text counts as not found.
bool EBookPDB::get_current_embeddedtext(int32_t position, StrDescriptor& text) {
  Index index;
  uint16_t record = 0xFFFF;
  if (!load_default_index(DEFAULT_INDEX_EMBEDDED_TEXT, record, index)) return false;
  IndexState state;
  if (!get_current_entry(position, &index, state)) return false;
  // get_entry_text answers true on failure.
  return index.get_entry_text(state, text, false).ok() && !text.is_empty();
}

// ---- Non-crossable boundaries ---------------------------------------------------

namespace {

// A tag is searched for at most this many bytes to either side of a boundary, so longer tags can
// go unnoticed.
constexpr uint32_t kTagSearch = 7;

// Moves a boundary to a tag edge of the record's text (text[0..n) holds
// the positions from record_start on).
int64_t to_tag_edge(const uint8_t* text, uint32_t n, int64_t record_start, int64_t boundary) {
  // A boundary outside the text at hand cannot be examined and is returned unmoved.
  if (!text || boundary < record_start || boundary >= record_start + n) return boundary;
  const uint32_t o = static_cast<uint32_t>(boundary - record_start);
  if (text[o] == '>') return boundary + 1;
  if (text[o] == '<') return boundary;
  int64_t lt = -1;
  // The second condition keeps o - k from wrapping near the start of the text.
  for (uint32_t k = 1; k <= kTagSearch && k <= o; ++k) {
    if (text[o - k] == '<') {
      lt = o - k;
      break;
    }
  }
  int64_t gt = -1;
  uint32_t stop = o;
  for (uint32_t k = 1; k <= kTagSearch && o + k < n; ++k) {
    stop = o + k;
    if (text[o + k] == '>') {
      gt = o + k;
      break;
    }
  }
  // Inside a closing or self-closing tag the boundary moves behind it, otherwise in front. In
  // "abc</b>d" offset 5 becomes 7, while in "abc<b>d" offset 4 becomes 3.
  const bool closing = lt >= 0 && lt + 1 < n && text[lt + 1] == '/';
  const bool self_closing = gt > 0 && text[gt - 1] == '/';
  if (closing || self_closing) return record_start + stop + 1;
  if (lt >= 0) return record_start + lt;
  if (gt >= 0) return record_start + gt + 1;
  return boundary;
}

}  // namespace

// Walks the records from the one holding end - 1 towards the start. Backward takes the last
// boundary not beyond end; forward takes the first one after start. Gives -1 when there is none in
// the range.
int32_t EBookPDB::get_noncrossable_position(int32_t start, int32_t end, bool backward) {
  const int32_t total = size();
  if (total < 0) return -1;
  if (start > total) start = total;
  if (end > total) end = total;
  if (start < 0 || start >= end) return -1;
  const int64_t target = backward ? end : start;
  int64_t before = -1;
  int64_t after = -1;
  int64_t result = -1;
  int32_t position = end - 1;
  // Each step moves to an earlier record, so the walk ends.
  for (uint32_t steps = 0; steps <= text_record_count_; ++steps) {
    uint16_t number = 0;
    int32_t record_start = 0;
    uint32_t length = 0;
    if (!get_index_for_position(position, number, record_start, length)) break;
    uint32_t trailing_size = 0;
    bool kept = false;
    const uint8_t* trailing =
        lock_trailing_bytes_internal(record_start, trailing_size, nullptr, false, kept);
    if (!trailing) break;
    uint32_t payload_length = 0;
    // Value 4 selects the entry of flag bit 2, whose payload holds the boundary distances.
    const uint8_t* payload =
        f_get_typed_trailing_bytes(trailing, trailing_size, extra_data_flags_, 4, payload_length);
    if (!payload) {
      unlock_trailing_bytes(trailing);
      break;
    }
    SBuffer buffer;
    // The text serves only to shift boundaries to tag edges. Without it they are used as stored.
    const bool have_text = get_buffer(record_start, buffer, 0, true);
    int64_t boundary = record_start;
    for (uint32_t offset = 0; offset < payload_length;) {
      uint32_t value = 0;
      const uint32_t used = f_stop_bit_decode(payload + offset, value, payload_length - offset);
      if (used == 0) break;
      offset += used;
      // Each value is a distance from the previous boundary in units of 8 positions: from 4096,
      // the values 3 and 5 give 4120 and 4160. The shifted position is kept apart so that it does
      // not distort the later ones.
      boundary += int64_t{value} * 8;
      const int64_t moved = have_text ? to_tag_edge(buffer.data, buffer.length,
                                                    buffer.record_start + buffer.offset, boundary)
                                      : boundary;
      if (moved > target) {
        if (after < 0 || moved < after) after = moved;
      } else if (moved > before) {
        before = moved;
      }
    }
    if (have_text) free_buffer(buffer.id);
    unlock_trailing_bytes(trailing);
    // Records are visited from the end, so the first one with a suitable boundary already has the
    // closest.
    if (backward && before >= 0) {
      result = before;
      break;
    }
    // A forward result has to wait for the record that holds start, because earlier records can
    // still offer a closer boundary. after keeps the smallest across all of them.
    if (!backward && after >= 0 && start >= record_start) {
      result = after;
      break;
    }
    if (start >= record_start || record_start == 0) break;
    // The last position of the preceding record, which makes the next lookup land there.
    position = record_start - 1;
  }
  // Shifting to a tag edge can carry a boundary out of the range, so the result is checked once
  // more. A result of -1 fails here too, because start is not negative.
  return result >= start && result < end ? static_cast<int32_t>(result) : -1;
}
