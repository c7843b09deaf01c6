/*
 * Keeps one process-wide record of the current run: a start time taken from a replaceable clock,
 * and three UTF-8 texts for the command line, the version and the platform. The setters empty a
 * text and rebuild it piece by piece, reporting failure through their result, while readers fetch
 * a text by its index. Elapsed time is meaningful only once the start time has been stored.
 */
#include "converter/startup/BuildInfo.h"

#include <cstring>

namespace {

// The platform this converter is built for.
#if defined(_WIN32)
constexpr char kPlatformName[] = "Windows";
#elif defined(__APPLE__)
constexpr char kPlatformName[] = "Mac";
#else
constexpr char kPlatformName[] = "Linux";
#endif

// An empty piece succeeds without touching text. A length that does not fit is refused before the
// cast to 32 bits could cut it short.
bool append_utf8(String& text, const char* bytes) {
  const size_t n = std::strlen(bytes);
  if (n == 0) return true;
  if (n > 0xFFFFFFFEu) return false;
  return text.concat(bytes, static_cast<uint32_t>(n), String::ENC_UTF8);
}

// Empties text and labels it UTF-8.
void reset_utf8(String& text) {
  text.empty();
  text.set_encoding(String::ENC_UTF8);
}

std::time_t system_now() {
  return std::time(nullptr);
}

BuildInfo::Clock g_clock = system_now;

}  // namespace

void BuildInfo::set_clock(Clock clock) {
  g_clock = clock != nullptr ? clock : system_now;
}

void BuildInfo::set_start_time() {
  start_time_ = g_clock();
}

double BuildInfo::get_elapsed_seconds() const {
  return std::difftime(g_clock(), start_time_);
}

bool BuildInfo::set_command_line(const char* const* argv, int count, int input_index) {
  String& line = texts_[kCommandLineText];
  reset_utf8(line);
  bool ok = true;
  if (count == 2) {
    ok = append_utf8(line, "NOCLA");
  } else {
    for (int i = 1; i < count && argv != nullptr; ++i) {
      if (i == input_index || argv[i] == nullptr) continue;
      // ok stands last, so a failed append does not keep later arguments from being tried, yet the
      // result stays false. With input_index 1, the arguments book.html -c1 -gif give "-c1|-gif|".
      ok = append_utf8(line, argv[i]) && append_utf8(line, "|") && ok;
    }
  }
  String& platform = texts_[kPlatformText];
  reset_utf8(platform);
  return append_utf8(platform, kPlatformName) && ok;
}

bool BuildInfo::set_version(uint32_t major, uint32_t minor) {
  String& version = texts_[kVersionText];
  reset_utf8(version);
  // The chain stops at the first append that fails; 2 and 9 give "V2.9".
  return append_utf8(version, "V") && version.cat_num(major, 10) && append_utf8(version, ".") &&
         version.cat_num(minor, 10);
}

const String& BuildInfo::get_text(uint32_t index) const {
  static const String kNone;
  return index < kTextCount ? texts_[index] : kNone;
}

// Made on first use (before main, by the start-up) and kept to the end of
// the process, so that code running at exit still finds it.
BuildInfo& f_get_build_info() {
  static BuildInfo* info = new BuildInfo();
  return *info;
}

bool f_get_creator_version(uint32_t& creator_id, uint32_t& major, uint32_t& minor, String& build) {
  creator_id = kCreatorId;
  major = kTomeforgeMajorVersion;
  minor = kTomeforgeMinorVersion;
  build.empty();
  build.set_encoding(String::ENC_UTF8);
  append_utf8(build, kTomeforgeBuildText);
  return true;
}
