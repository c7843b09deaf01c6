// What the converter remembers about its own run for the build-information
// record that the container generator writes into each output book: the
// command line, the version, the platform and the start time, the code page
// of the record's text and where the record lies in the output database.
// Also the creator numbers and build string written as EXTH items 204 to 207
// and 535.
//
// One BuildInfo exists per process (f_get_build_info); it is made before
// main and never destroyed.
//
// Thread safety: the command line, start time and version are set on the
// main thread before any worker starts; the record fields are set and read
// by the generation step. The object takes no lock.
#pragma once

#include <cstdint>
#include <ctime>

#include "Unicode/String.h"

// Version and build of this converter, as the banner and EXTH items show
// them.
inline constexpr uint32_t kCreatorId = 202;
inline constexpr uint32_t kTomeforgeMajorVersion = 2;
inline constexpr uint32_t kTomeforgeMinorVersion = 9;
inline constexpr const char kTomeforgeBuildText[] = "1217-5c3e0f1";

class BuildInfo {
 public:
  enum TextIndex : uint32_t {
    kCommandLineText = 0,
    kVersionText = 1,
    kPlatformText = 2,
  };
  static constexpr uint32_t kTextCount = 3;

  BuildInfo() = default;
  BuildInfo(const BuildInfo&) = delete;
  BuildInfo& operator=(const BuildInfo&) = delete;

  // The source of the current time; nullptr restores the system clock.
  // For tests, so that the build-information record comes out the same in
  // two builds; must not race with builds.
  using Clock = std::time_t (*)();
  static void set_clock(Clock clock);

  // Stores the current time, in whole seconds.
  void set_start_time();
  // Seconds since the start time.
  double get_elapsed_seconds() const;
  std::time_t get_start_time() const { return start_time_; }

  // Text 0 becomes "NOCLA" when count is 2 (the program and one argument);
  // otherwise every argument from 1 to count - 1 but the input argument,
  // each followed by "|". Text 2 becomes the name of the platform the
  // converter is built for ("Linux", "Mac" or "Windows"). Arguments are
  // UTF-8 (the converter's system code page); both texts are stored as
  // UTF-8. False when memory runs out (the texts may then be incomplete).
  bool set_command_line(const char* const* argv, int count, int input_index);
  // Text 1 becomes "V" + major + "." + minor, in decimal, UTF-8.
  bool set_version(uint32_t major, uint32_t minor);
  // Text 0 to 2; an empty String for any other index.
  const String& get_text(uint32_t index) const;

  // Code page into which the record's text is converted.
  void set_code_page(uint32_t code_page) { code_page_ = code_page; }
  uint32_t get_code_page() const { return code_page_; }

  // Where the record lies in the output database.
  void set_record_range(int32_t first, int32_t count) {
    first_record_ = first;
    record_count_ = count;
  }
  int32_t get_first_record() const { return first_record_; }
  int32_t get_record_count() const { return record_count_; }
  // first + count - 1.
  int32_t get_last_record() const { return first_record_ + record_count_ - 1; }

  // Whether the record is still to be written; the writer clears it when
  // writing fails.
  void set_record_wanted(bool wanted) { record_wanted_ = wanted; }
  bool is_record_wanted() const { return record_wanted_; }

 private:
  bool record_wanted_ = true;
  int32_t first_record_ = 0;
  int32_t record_count_ = 0;
  uint32_t code_page_ = 0;
  String texts_[kTextCount];
  std::time_t start_time_ = 0;
};

// The process's BuildInfo.
BuildInfo& f_get_build_info();

// Sets the creator id (202), the major (2) and minor (9) version and the
// build string ("1217-5c3e0f1", UTF-8). Returns true.
bool f_get_creator_version(uint32_t& creator_id, uint32_t& major, uint32_t& minor, String& build);
