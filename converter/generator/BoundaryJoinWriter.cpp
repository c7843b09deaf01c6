// The boundary join in one pass (see BoundaryJoinWriter.h). Each step does
// to the joined file what the matching step of BoundaryJoin.cpp does to
// the files, in the same order, so that the bytes agree: record 0 is kept
// in memory and edited there, records are appended as new records (their
// unique ids numbered as the record database numbers new records), and the
// front records keep their entries.
#include "converter/generator/BoundaryJoinWriter.h"

#include <cstring>

#include "Foundation/BookBytes.h"
#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "converter/generator/AuxiliaryRecords.h"
#include "converter/generator/BoundaryJoinLayout.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/PositionTable.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/Platform.h"

using namespace boundary_join;

namespace {

// The null-terminated bytes of a path; null when it has none.
const char* path_text(String& path) {
  path.select_all();
  return path.nb_bytes() ? path.to_char() : nullptr;
}

// to becomes the whole of from (assignment copies only the selection).
void assign(String& to, const String& from) {
  String whole(from);
  whole.select_all();
  to = whole;
}

// Bytes of a record, f_alloc'd and owned.
struct Bytes {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ~Bytes() { f_free(data); }
};

uint32_t round_up4(uint32_t n) {
  return (n + 3) & ~3u;
}

}  // namespace

BoundaryJoinWriter::~BoundaryJoinWriter() {
  f_free(record0_);
}

bool BoundaryJoinWriter::set_record0(uint8_t* bytes, uint32_t size) {
  if (bytes == nullptr) return false;
  f_free(record0_);
  record0_ = bytes;
  record0_size_ = size;
  return true;
}

bool BoundaryJoinWriter::merge_items(ExtraHeaderData& items) {
  const SPDBHeader& header = out_.header();
  int32_t result = items.merge_record(record0_, record0_size_, header.creator, header.type);
  if (result > 0) {
    uint32_t size = record0_size_;
    int32_t grown = 0;
    uint8_t* bigger =
        ExtraHeaderData::allocate_record_space(record0_, size, header.creator, header.type,
                                               static_cast<uint32_t>(result) + kExthSlack, grown);
    if (grown != 0 && grown != 22) return false;
    if (bigger) (void)set_record0(bigger, size);  // refuses only a null record
    result = items.merge_record(record0_, record0_size_, header.creator, header.type);
  }
  return result == 0;
}

// The build-information record (the last auxiliary record of the front
// part) with the messages of both builds; on failure it is deleted and
// record 0 forgets it. False only when that cannot be done.
bool BoundaryJoinWriter::rewrite_build_information() {
  BuildInfo& build = f_get_build_info();
  if (build.get_first_record() < 0) return false;
  const int64_t last = build.get_last_record();
  if (last <= 0 || last >= out_.count()) return false;
  const uint16_t r = static_cast<uint16_t>(last);
  Bytes record;
  record.data = out_.read_record(front_, r, record.size);
  String text;
  bool rewritten = record.data && f_build_comment_text(text, 0);
  if (rewritten && record.size < kCommentHeaderSize + uint64_t{text.nb_bytes()}) {
    const uint32_t size = round_up4(kCommentHeaderSize + text.nb_bytes());
    uint8_t* grown = size <= 0xFFFFFF ? static_cast<uint8_t*>(f_alloc(size)) : nullptr;
    rewritten = grown != nullptr;
    if (grown) {
      std::memcpy(grown, record.data, record.size);
      f_free(record.data);
      record.data = grown;
      record.size = size;
    }
  }
  if (rewritten) {
    PalmRecordInFile view(r, record.data, record.size, nullptr, true);
    rewritten = f_fill_comment_record(view, text, record.size) &&
                out_.replace_bytes(r, record.data, record.size);
  }
  if (rewritten) return true;
  build.set_record_wanted(false);
  if (record0_size_ < kField256 + 4 || !out_.delete_record(r)) return false;
  return forget_build_record(record0_);
}

bool BoundaryJoinWriter::join_versions(const String& front_path, const String& version8_path) {
  if (joined_ || front_ >= 0) return false;
  assign(front_path_, front_path);
  assign(version8_path_, version8_path);
  front_ = out_.open_source(path_text(front_path_));
  const uint32_t front_count = out_.source_count(front_);
  if (front_count == 0 || !out_.header_of(front_, out_.header()) ||
      !out_.append_records(front_, 0, front_count, false))
    return false;
  uint32_t size = 0;
  uint8_t* first = out_.read_record(front_, 0, size);
  if (!set_record0(first, size)) return false;

  // 1. The build-information record.
  const BuildInfo& build = f_get_build_info();
  if (build.is_record_wanted() && build.get_record_count() > 0 && !rewrite_build_information())
    return false;
  // 2. EXTH 121: where the version-8 part will begin.
  const uint32_t n = out_.count();
  ExtraHeaderData items;
  items.load_from_record(record0_, record0_size_);
  if (!items.add_ulint(EXTH_FIRST_V8_RECORD, n, false) || !merge_items(items)) return false;

  // 3. The records, without the version-8 end-of-file record (its last).
  const int32_t version8 = out_.open_source(path_text(version8_path_));
  // save removes the file; it goes as soon as its records are written.
  (void)out_.remove_on_save(version8);  // an unknown source shows as no records below
  const uint32_t m = out_.source_count(version8);
  if (m == 0 || uint64_t{n} + m - 1 > kMaxRecords || !out_.delete_record(n - 1) ||
      !out_.append_bytes(kBoundary, kBoundarySize))
    return false;
  if (m > 1) {
    Bytes first;
    first.data = out_.read_record(version8, 0, first.size);
    if (!first.data || first.size < kField256 + 4 || record0_size_ < kHeaderFlags + 4) return false;
    BookBytes::put32(record0_ + kHeaderFlags,
                     BookBytes::get32(record0_ + kHeaderFlags) | kFlagJoined);
    BookBytes::put32(first.data + kField256, m - 1);
    if (!out_.append_bytes(first.data, first.size) ||
        !out_.append_records(version8, 1, m - 2, true))
      return false;
  }
  // The position table goes through a database held in memory, then
  // joins the others; a table that does not fit whole is left out (the
  // ids its records took stay taken, as when the table is written into
  // the file's database).
  PDBFile table(nullptr, PDB_RECORDS_IN_MEMORY);
  table.set_read_only(false);
  table.set_temporary(true);
  (void)f_write_position_table(table);
  PositionMap::instance().restart(false);
  const uint32_t rows = table.RecordsCount();
  const uint32_t before = out_.count();
  bool added = true;
  for (uint32_t i = 0; added && i < rows; ++i) {
    PalmRecord* record = table.GetRecord(static_cast<uint16_t>(i), false);
    added = record && out_.append_bytes(record->Lock(), record->GetSize());
    if (record) table.ReleaseRecord(record, false);
  }
  if (!added) out_.truncate(before);
  joined_ = true;
  return true;
}

bool BoundaryJoinWriter::append_eof_record() {
  return joined_ && out_.append_bytes(kEndOfFile, sizeof kEndOfFile);
}

bool BoundaryJoinWriter::append_resource_container(const String& container_path,
                                                   const String& info) {
  if (!joined_) return false;
  if (container_path.nb_bytes() == 0) return append_eof_record();
  String path(container_path);
  const int32_t container = out_.open_source(path_text(path));
  const uint32_t before = out_.count();
  const uint32_t seed = out_.header().unique_id_seed;
  const uint32_t c = out_.source_count(container);
  bool appended = c > 0 && uint64_t{before} + 1 + c <= kMaxRecords &&
                  record0_size_ >= kContainerCount + 4 &&
                  out_.append_bytes(kBoundary, kBoundarySize);
  const uint32_t k = out_.count();
  appended = appended && out_.append_records(container, 0, c, true);
  // Record 0's fields as they were, for the way back.
  uint8_t fields[8] = {};
  uint32_t flags = 0;
  bool edited = false;
  if (appended) {
    std::memcpy(fields, record0_ + kContainerFirst, 8);
    flags = BookBytes::get32(record0_ + kHeaderFlags);
    BookBytes::put32(record0_ + kContainerFirst, k);
    BookBytes::put32(record0_ + kContainerCount, c - 1);
    BookBytes::put32(record0_ + kHeaderFlags, flags | kFlagContainer);
    edited = true;
    // The joined file must be one a database can be saved as.
    appended = out_.replace_bytes(0, record0_, record0_size_) &&
               out_.file_size() <= PDBLayout::kMaxSavedSize;
  }
  // Past this point the three-step join has saved the file with the
  // container: its unique-id seed stays where the container took it.
  bool seed_kept = appended;
  if (appended) {
    ExtraHeaderData items;
    items.load_from_record(record0_, record0_size_);
    String text(info);
    text.select_all();
    appended = items.add_string(EXTH_CONTAINERS_INFO, text, false) && merge_items(items);
  }
  if (appended) {
    assign(container_path_, container_path);
    (void)out_.remove_on_save(container);  // early removal only: the file goes after the save
    return true;
  }
  out_.truncate(before);
  if (!seed_kept) out_.header().unique_id_seed = seed;
  if (edited) {
    std::memcpy(record0_ + kContainerFirst, fields, 8);
    BookBytes::put32(record0_ + kHeaderFlags, flags);
  }
  return false;
}

bool BoundaryJoinWriter::save() {
  if (!joined_) return false;
  String front(front_path_);
  bool saved = out_.replace_bytes(0, record0_, record0_size_) && out_.save(path_text(front));
  f_discard_file(version8_path_);
  if (container_path_.nb_bytes()) f_discard_file(container_path_);
  joined_ = false;
  return saved;
}
