// Where the frameset writer put the FCIS, FLIS and FDST records in the
// frameset work database, and how many flows the text has. The frameset
// writer fills it; record 0 takes the numbers, raised by the record count
// in front of the frameset records of the output.
#pragma once

#include <cstdint>

struct FramesetRecordInfo {
  static constexpr uint16_t kNone = 0xFFFF;

  uint16_t fcis_first = kNone;
  uint16_t fcis_count = 0;
  uint16_t flis_first = kNone;
  uint16_t flis_count = 0;
  uint16_t fdst_first = kNone;
  uint16_t fdst_count = 0;
  int32_t flow_count = 1;
};
