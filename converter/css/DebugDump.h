// The process-wide debug dump: when the converter's debugging output is
// on, every style text as the CSS engine rewrote it (one file per output
// version) and every cleaned HTML text are appended, as numbered or named
// sections, to three files beside the input:
//   0  INPUT_style_t7.css          style texts of the version-7 build
//   1  INPUT_style_zq8.css         style texts of the version-8 build
//   2  INPUT_Html_Cleaner_dump     cleaned HTML (INPUT_Tidy_Cleaner_dump
//                                  when the Tidy cleaner is used)
//
// A section (text, UTF-8):
//   "\n"
//   kind 2: "Index : " and the running index in decimal (then incremented)
//   kinds 0 and 1: the file name (last path component) of the source
//   " ___start" and 66 "_", "\n"
//   the text, whole, in the system encoding (UTF-8)
//   kinds 0 and 1: the file name again, directly after the text
//   "\n"
//   "___end" and 66 "_", "\n"
//
// One object exists per process, made by whoever needs it first (the
// command line, or a builder when the command line has not) and kept until
// the process ends. A file that cannot be created is not written; nothing
// is reported.
//
// Thread safety: made and opened on the main thread before the build
// starts; write may be called from any thread: each call holds the dump's
// lock for its whole section, so sections never interleave.
#pragma once

#include <cstdint>
#include <mutex>

#include "SystemUnix/RawFile.h"
#include "Unicode/String.h"

class DebugDump {
 public:
  // Disabled, index 0, no base path.
  DebugDump() = default;
  DebugDump(const DebugDump&) = delete;
  DebugDump& operator=(const DebugDump&) = delete;
  // Closes the files.
  ~DebugDump();

  // Records enabled and which cleaner's dump is meant (the converter's own
  // HTML cleaner when html_cleaner is set, the Tidy cleaner otherwise).
  // When enabled, keeps a copy of base_path, creates (or empties) the three
  // files named from it and sets the index to 1; the result is whether the
  // last file could be created. When not, changes nothing else and gives
  // true.
  [[nodiscard]] bool open(const String& base_path, bool enabled, bool html_cleaner);

  // Appends a section holding text to dump file kind (0 version-7 styles,
  // 1 version-8 styles, 2 cleaned HTML) when dumping is on; 1 when a
  // section was written, 0 otherwise (dumping off, another kind, a file
  // that could not be created).
  int32_t write(const String& text, const String& source_path, int32_t kind);

  bool is_enabled() const { return enabled_; }
  bool uses_html_cleaner() const { return html_cleaner_; }
  uint32_t get_index() const { return index_; }
  const String& get_base_path() const { return base_path_; }
  // The path of dump file kind (empty before open).
  const String& get_path(int32_t kind) const { return paths_[kind < 0 || kind > 2 ? 0 : kind]; }

 private:
  std::mutex mutex_;  // guards the files and the index while writing
  bool enabled_ = false;
  bool html_cleaner_ = true;
  uint32_t index_ = 0;  // guarded by mutex_
  String base_path_;
  String paths_[3];
  RawFile files_[3];  // guarded by mutex_
};

// The published debug dump, or null when none was made yet.
DebugDump* f_get_debug_dump();
// The published debug dump, made and published first when there is none.
// It lives until the process ends.
DebugDump& f_ensure_debug_dump();
