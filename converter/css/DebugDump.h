// The process-wide debug dump of the style-sheet processing: whether the
// parsed style sheets and the cleaned HTML are to be dumped beside the
// input, and the running index of the dumps.
//
// One object exists per process, made by whoever needs it first (the
// command line, or a builder when the command line has not) and kept until
// the process ends.
//
// This build records the settings only; write is declared for its callers
// and comes with the dump files.
//
// Thread safety: made and opened on the main thread before the build
// starts; f_ensure_debug_dump may be called from any thread.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class DebugDump {
 public:
  // Disabled, index 0, no base path.
  DebugDump() = default;
  DebugDump(const DebugDump&) = delete;
  DebugDump& operator=(const DebugDump&) = delete;

  // Records enabled and which cleaner's dump is meant (the converter's own
  // HTML cleaner when html_cleaner is set, the Tidy cleaner otherwise).
  // When enabled, keeps a copy of base_path and sets the index to 1; when
  // not, changes nothing else.
  void open(const String& base_path, bool enabled, bool html_cleaner);

  // Appends a section holding text to dump file kind (0 version-7 styles,
  // 1 version-8 styles, 2 cleaned HTML; sections of kind 2 are numbered by
  // the index) when dumping is on; nothing otherwise or for another kind.
  // Sections of concurrent writers never interleave.
  int32_t write(const String& text, const String& source_path, int32_t kind);

  bool is_enabled() const { return enabled_; }
  bool uses_html_cleaner() const { return html_cleaner_; }
  uint32_t get_index() const { return index_; }
  const String& get_base_path() const { return base_path_; }

 private:
  bool enabled_ = false;
  bool html_cleaner_ = true;
  uint32_t index_ = 0;
  String base_path_;
};

// The published debug dump, or null when none was made yet.
DebugDump* f_get_debug_dump();
// The published debug dump, made and published first when there is none.
// It lives until the process ends.
DebugDump& f_ensure_debug_dump();
