// The boundary join of the two versions and the end of the joined file
// (layout in BoundaryJoin.h).
//
// Every step opens the files it edits, and closes them before the EXTH
// editor, which works on files, rewrites record 0. A step that fails
// before its save leaves its file as it was (the database is dropped
// unsaved).
#include "converter/generator/BoundaryJoin.h"

#include <cstring>
#include <memory>

#include "Foundation/BookBytes.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "converter/generator/AuxiliaryRecords.h"
#include "converter/generator/BoundaryJoinLayout.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/PositionTable.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/Platform.h"

namespace {

constexpr uint16_t kAppend = 0xFFFF;
using namespace boundary_join;

using Database = std::unique_ptr<PalmDatabase>;

Database open_database(const String& path, uint32_t flags) {
  String name(path);
  name.select_all();
  const char* text = name.nb_bytes() ? name.to_char() : nullptr;
  if (!text) return nullptr;
  return PalmDatabase::access_database(text, flags, 0, 0, nullptr);
}

// Closes a database without writing it.
void drop(Database& database) {
  if (database) database->dont_save();
  database.reset();
}

// Saves and closes; false when saving failed.
bool close_saved(Database& database) {
  const bool saved = database->save();
  drop(database);
  return saved;
}

bool append_record(PalmDatabase& database, const uint8_t* bytes, uint32_t size) {
  if (database.RecordsCount() >= kMaxRecords) return false;
  PalmRecord* record = database.NewRecord(kAppend, size);
  if (!record) return false;
  const bool written = size == 0 || record->Write(0, bytes, size);
  database.ReleaseRecord(record, written);
  return written;
}

// Copies record index of source to the end of target; patch, when given,
// edits the copy first. The bytes are read straight into the new record.
template <typename Patch>
bool copy_record(PalmDatabase& source, uint16_t index, PalmDatabase& target, Patch patch) {
  if (target.RecordsCount() >= kMaxRecords) return false;
  uint32_t size = 0;
  if (!source.RecordSize(index, size)) return false;
  PalmRecord* to = target.NewRecord(kAppend, size);
  uint8_t* out = to ? to->LockWrite(true) : nullptr;
  bool copied = false;
  if (out) {
    copied = (size == 0 || source.RecordsCopy(index, 0, size, out)) && patch(out, size);
    to->Unlock();
  }
  if (to) target.ReleaseRecord(to, copied);
  return copied;
}

bool no_patch(uint8_t*, uint32_t) {
  return true;
}

// Edits record 0 in place; false when it is missing or shorter than
// needed bytes.
template <typename Edit>
bool edit_record0(PalmDatabase& database, uint32_t needed, Edit edit) {
  PalmRecord* record = database.RecordsCount() ? database.GetRecord(0, true) : nullptr;
  uint8_t* bytes = record ? record->LockWrite(true) : nullptr;
  const bool edited = bytes && record->GetSize() >= needed && edit(bytes);
  if (bytes) record->Unlock();
  if (record) database.ReleaseRecord(record, edited);
  return edited;
}

// Writes the items into record 0 of the file, growing record 0 by the
// missing size plus kExthSlack when they do not fit.
bool merge_exth(ExtraHeaderData& items, const String& path) {
  String name(path);
  name.select_all();
  const char* text = name.to_char();
  if (!text) return false;
  int32_t result = items.merge(text);
  if (result > 0) {
    const int32_t grown =
        ExtraHeaderData::allocate_space(text, static_cast<uint32_t>(result) + kExthSlack);
    if (grown != 0 && grown != 22) return false;
    result = items.merge(text);
  }
  return result == 0;
}

// Rewrites the build-information record (the last auxiliary record of the
// front part) with the messages of both builds. On failure the record is
// deleted and record 0 forgets it; false only when that cannot be done.
bool rewrite_build_information(PalmDatabase& front) {
  BuildInfo& build = f_get_build_info();
  if (build.get_first_record() < 0) return false;
  const int64_t last = build.get_last_record();
  if (last <= 0 || last >= front.RecordsCount()) return false;
  const uint16_t r = static_cast<uint16_t>(last);
  uint32_t size = 0;
  String text;
  bool rewritten = front.RecordSize(r, size) && f_build_comment_text(text, 0);
  if (rewritten && size < kCommentHeaderSize + uint64_t{text.nb_bytes()}) {
    size = (kCommentHeaderSize + text.nb_bytes() + 3) & ~3u;
    rewritten = front.ResizeRecord(r, size);
  }
  if (rewritten) {
    PalmRecord* record = front.GetRecord(r, true);
    rewritten = record && f_fill_comment_record(*record, text, size);
    if (record) front.ReleaseRecord(record, rewritten);
  }
  if (rewritten) return true;
  build.set_record_wanted(false);
  if (!front.DeleteRecord(r)) return false;
  return edit_record0(front, kField256 + 4, forget_build_record);
}

}  // namespace

bool f_or_header_flags(PalmDatabase& database, uint32_t bits) {
  if (bits == 0) return false;
  return edit_record0(database, kHeaderFlags + 4, [bits](uint8_t* bytes) {
    BookBytes::put32(bytes + kHeaderFlags, BookBytes::get32(bytes + kHeaderFlags) | bits);
    return true;
  });
}

bool f_join_versions(const String& front_path, const String& version8_path) {
  // 1. The build-information record. The front file is opened for writing
  // only when that record is rewritten: a writable open loads every record.
  const BuildInfo& build = f_get_build_info();
  const bool rewrite = build.is_record_wanted() && build.get_record_count() > 0;
  Database front = open_database(front_path, rewrite ? OPEN_UPDATE_EXISTING : OPEN_READ_BOOK);
  if (!front) return false;
  if (rewrite && !rewrite_build_information(*front)) {
    drop(front);
    return false;
  }
  // 2. EXTH 121: where the version-8 part will begin.
  const uint32_t n = front->RecordsCount();
  const bool closed = rewrite ? close_saved(front) : (drop(front), true);
  if (n == 0 || !closed) return false;
  ExtraHeaderData items;
  String front_name(front_path);
  front_name.select_all();
  if (!front_name.to_char()) return false;
  items.load_from_book(front_name.to_char());
  if (!items.add_ulint(EXTH_FIRST_V8_RECORD, n, false) || !merge_exth(items, front_path))
    return false;

  // 3. The records: the version-8 file is only read; its end-of-file
  // record (the last one) is not copied.
  Database version8 = open_database(version8_path, OPEN_READ_BOOK);
  if (!version8) return false;
  const uint32_t m = version8->RecordsCount();
  front = open_database(front_path, OPEN_UPDATE_EXISTING);
  bool joined = front && m > 0 && uint64_t{n} + m - 1 <= kMaxRecords &&
                front->DeleteRecord(static_cast<uint16_t>(front->RecordsCount() - 1)) &&
                append_record(*front, reinterpret_cast<const uint8_t*>(kBoundary), 8);
  if (joined && m > 1) {
    joined = f_or_header_flags(*front, kFlagJoined) &&
             copy_record(*version8, 0, *front, [m](uint8_t* bytes, uint32_t size) {
               if (size < kField256 + 4) return false;
               BookBytes::put32(bytes + kField256, m - 1);
               return true;
             });
    for (uint32_t i = 1; joined && i + 1 < m; ++i)
      joined = copy_record(*version8, static_cast<uint16_t>(i), *front, no_patch);
  }
  drop(version8);
  if (!joined) {
    drop(front);
    return false;
  }
  // Without a table (nothing to write, or warning 21001 raised) the book
  // joins all the same.
  (void)f_write_position_table(*front);
  PositionMap::instance().restart(false);
  const bool saved = close_saved(front);
  f_discard_file(version8_path);
  return saved;
}

bool f_append_eof_record(const String& path) {
  Database database = open_database(path, OPEN_UPDATE_EXISTING);
  if (!database) return false;
  if (!append_record(*database, kEndOfFile, sizeof kEndOfFile)) {
    drop(database);
    return false;
  }
  return close_saved(database);
}

bool f_append_resource_container(const String& front_path, const String& container_path,
                                 const String& info) {
  if (container_path.nb_bytes() == 0) return f_append_eof_record(front_path);
  Database front = open_database(front_path, OPEN_UPDATE_EXISTING);
  if (!front) return false;
  Database container = open_database(container_path, OPEN_READ_BOOK);
  const uint32_t before = front->RecordsCount();
  const uint32_t c = container ? container->RecordsCount() : 0;
  // The joined file must stay within the record count of the format.
  bool appended = container && c > 0 && uint64_t{before} + 1 + c <= kMaxRecords &&
                  append_record(*front, reinterpret_cast<const uint8_t*>(kBoundary), 8);
  const uint32_t k = front->RecordsCount();
  for (uint32_t i = 0; appended && i < c; ++i)
    appended = copy_record(*container, static_cast<uint16_t>(i), *front, no_patch);
  drop(container);
  // Record 0's fields as they were, for the way back.
  uint8_t saved_fields[8] = {};
  uint32_t saved_flags = 0;
  appended = appended && edit_record0(*front, kContainerCount + 4, [&](uint8_t* bytes) {
               std::memcpy(saved_fields, bytes + kContainerFirst, 8);
               saved_flags = BookBytes::get32(bytes + kHeaderFlags);
               BookBytes::put32(bytes + kContainerFirst, k);
               BookBytes::put32(bytes + kContainerCount, c - 1);
               return true;
             });
  appended = appended && f_or_header_flags(*front, kFlagContainer);
  if (!appended) {
    drop(front);
    return false;
  }
  if (!close_saved(front)) {
    f_discard_file(container_path);
    return false;
  }
  ExtraHeaderData items;
  String front_name(front_path);
  front_name.select_all();
  if (front_name.to_char()) items.load_from_book(front_name.to_char());
  String text(info);
  text.select_all();
  const bool merged = front_name.to_char() && items.add_string(EXTH_CONTAINERS_INFO, text, false) &&
                      merge_exth(items, front_path);
  f_discard_file(container_path);
  if (merged) return true;
  // Without its EXTH item the container cannot be found: it is taken out
  // again, so that the caller can end the file without it.
  front = open_database(front_path, OPEN_UPDATE_EXISTING);
  bool restored = front != nullptr;
  while (restored && front->RecordsCount() > before)
    restored = front->DeleteRecord(static_cast<uint16_t>(front->RecordsCount() - 1));
  restored = restored && edit_record0(*front, kContainerCount + 4, [&](uint8_t* bytes) {
               std::memcpy(bytes + kContainerFirst, saved_fields, 8);
               BookBytes::put32(bytes + kHeaderFlags, saved_flags);
               return true;
             });
  if (restored)
    close_saved(front);
  else
    drop(front);
  return false;
}
