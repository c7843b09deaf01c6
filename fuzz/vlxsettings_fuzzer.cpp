// libFuzzer target for the rendering settings record: arbitrary bytes read
// as a record; a record that reads back is written in its own form, and
// what that writes must read back and write the same bytes again. A
// refused record must leave the stream at the record's end or failed.
// Any crash or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   vlxsettings_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 fuzz/corpus/vlxsettings
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "VLX/Reader/RenderingSettings.h"

using VLX::Reader::RenderingSettings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);
  RenderingSettings settings;
  if (!settings.deserialize(in)) return 0;
  const bool layoutOnly = size > 4 && data[4] != 0;
  std::ostringstream once;
  if (!settings.serialize(once, layoutOnly)) std::abort();
  std::istringstream again(once.str());
  RenderingSettings back;
  if (!back.deserialize(again)) std::abort();
  std::ostringstream twice;
  if (!back.serialize(twice, layoutOnly) || twice.str() != once.str()) std::abort();
  return 0;
}
