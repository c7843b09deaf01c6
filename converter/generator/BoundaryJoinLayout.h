// What the two writers of the joined file (BoundaryJoin.cpp, which edits
// the files through the record-database classes, and BoundaryJoinWriter,
// which writes them in one pass) share: the fixed records and the record-0
// fields they edit.
#pragma once

#include <cstdint>

#include "Foundation/BookBytes.h"

namespace boundary_join {

// The record database counts its records in 16 bits.
inline constexpr uint32_t kMaxRecords = 0xFFFF;
inline constexpr uint8_t kEndOfFile[4] = {0xE9, 0x8E, 0x0D, 0x0A};
inline constexpr char kBoundary[] = "BOUNDARY";
inline constexpr uint32_t kBoundarySize = 8;
inline constexpr uint32_t kNone = 0xFFFFFFFFu;
// Record-0 fields.
inline constexpr uint32_t kHeaderFlags = 128;
inline constexpr uint32_t kFirstAuxiliary = 224;
inline constexpr uint32_t kAuxiliaryCount = 228;
inline constexpr uint32_t kField256 = 256;
inline constexpr uint32_t kContainerFirst = 272;
inline constexpr uint32_t kContainerCount = 276;
inline constexpr uint32_t kFlagJoined = 0x800;
inline constexpr uint32_t kFlagContainer = 0x4000;
// Extra room given to record 0 when an EXTH item no longer fits.
inline constexpr uint32_t kExthSlack = 8192;

// Record 0 (at least kField256 + 4 bytes) after the build-information
// record, the last auxiliary record, was deleted: one auxiliary record
// less, and field 256 lowered. False when the fields do not allow it.
[[nodiscard]] inline bool forget_build_record(uint8_t* bytes) {
  const uint32_t first = BookBytes::get32(bytes + kFirstAuxiliary);
  const uint32_t count = BookBytes::get32(bytes + kAuxiliaryCount);
  if (first == kNone || count == 0) return false;
  BookBytes::put32(bytes + kAuxiliaryCount, count - 1);
  if (count == 1) BookBytes::put32(bytes + kFirstAuxiliary, kNone);
  const uint32_t field = BookBytes::get32(bytes + kField256);
  if (field != kNone) BookBytes::put32(bytes + kField256, field - 1);
  return true;
}

}  // namespace boundary_join
