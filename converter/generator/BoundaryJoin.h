// The boundary join: the version-7 container stays at the front, its
// end-of-file record becomes a "BOUNDARY" record, the version-8 container
// follows, and the file ends with either the resource containers (behind a
// second "BOUNDARY") or the end-of-file record.
//
// Joined file, record by record (n: records of the version-7 container,
// m: records of the version-8 container):
//   0             version-7 record 0, header flags |= 0x800, EXTH 121 = n
//   1 .. n-2      the other version-7 records but its end-of-file record
//   n-1           "BOUNDARY" (8 bytes)
//   n             version-8 record 0, u32 at offset 256 = m - 1
//   n+1 .. n+m-2  the other version-8 records but its end-of-file record
//   next          the DATP records of the position table, if any
//   then either   "BOUNDARY", every record of the resource container file
//                 (record 0: offset 272 = number of its first record,
//                 276 = its record count - 1, flags |= 0x4000, EXTH 536 =
//                 the containers info string)
//   or            the end-of-file record E9 8E 0D 0A
//
// These functions edit the files, loading and saving the whole front file
// at each step; BoundaryJoinWriter makes the same file in one pass, and the
// driver uses it.
//
// Failure: every function answers false and raises no message (the driver
// reports 23028 or 14225). A joined file that would pass 65535 records is
// refused: nothing past the limit is appended.
// Thread safety: called by the driver after both build threads ended.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class PalmDatabase;

// Steps 1 to 3: rewrites the front file's build-information record when it
// is wanted, adds EXTH 121, replaces the front end-of-file record by
// "BOUNDARY" and appends the version-8 records and the position table.
// The version-8 file is removed once the copy has run. The front file is
// left without an end-of-file record.
[[nodiscard]] bool f_join_versions(const String& front_path, const String& version8_path);

// Ends the front file: with a container path, "BOUNDARY" and every record
// of the container file, the container's place in record 0 and EXTH 536 =
// info; without one (empty path), the end-of-file record. The container
// file is removed after a successful append, and after a failed save.
[[nodiscard]] bool f_append_resource_container(const String& front_path,
                                               const String& container_path, const String& info);

// Opens an existing database read-write, appends the 4-byte end-of-file
// record and saves it.
[[nodiscard]] bool f_append_eof_record(const String& path);

// ORs bits into the header flags of record 0 (offset 128, big-endian);
// false when record 0 is missing or too short, or bits is 0.
[[nodiscard]] bool f_or_header_flags(PalmDatabase& database, uint32_t bits);
