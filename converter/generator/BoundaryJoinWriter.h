// The boundary join in one pass: the same joined file as f_join_versions
// followed by f_append_resource_container or f_append_eof_record (layout in
// BoundaryJoin.h), byte for byte, but each input is read once and the
// front file written once. The steps only put the joined file together
// (record 0 and the small records in memory, every other record as a
// place in its input file); save writes it.
//
//   BoundaryJoinWriter join;
//   join.join_versions(front, version8)            // else the join failed
//   join.append_resource_container(container, info) // else 14225 and:
//   join.append_eof_record()
//   join.save()                                     // else the join failed
//
// Failure: every step answers false and raises no message, and no file is
// written before save. After a failed join_versions every later step
// fails; a failed append leaves the records put together as they were. save removes the version-8
// file, and the container file when it was appended, once it has run; a failed save leaves the
// front file as it was. Thread safety: none; used by the driver after both build threads ended.
#pragma once

#include <cstdint>

#include "System/PDBFileStream.h"
#include "Unicode/String.h"

class BoundaryJoinWriter {
 public:
  BoundaryJoinWriter() = default;
  ~BoundaryJoinWriter();
  BoundaryJoinWriter(const BoundaryJoinWriter&) = delete;
  BoundaryJoinWriter& operator=(const BoundaryJoinWriter&) = delete;

  // Steps 1 to 3 of the join: the front records, the build-information
  // record rewritten when it is wanted, EXTH 121, "BOUNDARY" in place of
  // the front end-of-file record, the version-8 records and the position
  // table (the global position map is restarted). False when a file does
  // not open or is not a readable database, record 0 is unusable, or the
  // file would pass 65535 records.
  [[nodiscard]] bool join_versions(const String& front_path, const String& version8_path);
  // "BOUNDARY" and every record of the container file, its place in record
  // 0 and EXTH 536 = info; with an empty path, the end-of-file record.
  // False, nothing appended, when the container cannot be read, the file
  // would pass 65535 records or the size a database may be saved at, or
  // record 0 cannot take the item.
  [[nodiscard]] bool append_resource_container(const String& container_path, const String& info);
  // The end-of-file record E9 8E 0D 0A.
  [[nodiscard]] bool append_eof_record();
  // Writes the front file.
  [[nodiscard]] bool save();

 private:
  [[nodiscard]] bool rewrite_build_information();
  // Merges items into record 0, growing it as the EXTH editor grows a
  // file's record 0 when they do not fit.
  [[nodiscard]] bool merge_items(class ExtraHeaderData& items);
  [[nodiscard]] bool set_record0(uint8_t* bytes, uint32_t size);

  PDBFileStream out_;
  int32_t front_ = -1;
  String front_path_;
  String version8_path_;
  String container_path_;
  uint8_t* record0_ = nullptr;  // f_alloc'd, owned
  uint32_t record0_size_ = 0;
  bool joined_ = false;
};
