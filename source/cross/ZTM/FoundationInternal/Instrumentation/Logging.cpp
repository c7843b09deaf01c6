/*
 * Builds each log line in a fixed stack buffer and sends it out in a single write, to the file or
 * to standard output. The constructor settles the destination for the logger's life. log() puts
 * the indent, the tag and the message into the buffer in that order, and logTime() goes through
 * it.
 */
#include "ZTM/FoundationInternal/Instrumentation/Logging.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ZTM {
namespace FoundationInternal {
namespace Instrumentation {

Logging g_globalLogger(nullptr);

namespace {

constexpr size_t kLineBuffer = 512;
// Characters of a line before its newline.
constexpr size_t kLineLimit = kLineBuffer - 2;

const char* const kTags[] = {"N/A", "C", "E", "I", "D", "T"};

}  // namespace

Logging::Logging(const char* path) : toFile_(path != nullptr), depth_(0), maxLevel_(5) {
  if (toFile_) file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
}

void Logging::log(int level, const char* format, ...) {
  // The level also indexes kTags, so this range check has to come before the tag is written.
  if (level > maxLevel_ || level < 0 || !format) return;
  char line[kLineBuffer];
  size_t used = 0;
  for (int i = 0; i < depth_ && used + 4 <= kLineLimit; ++i, used += 4)
    std::memcpy(line + used, "    ", 4);
  int n = std::snprintf(line + used, kLineLimit + 1 - used, "[%s-0]", kTags[level]);
  if (n > 0) used = std::min(kLineLimit, used + static_cast<size_t>(n));
  va_list arguments;
  va_start(arguments, format);
  n = std::vsnprintf(line + used, kLineLimit + 1 - used, format, arguments);
  va_end(arguments);
  // vsnprintf returns the length the whole message needed, not what fitted, hence the clamp. The
  // newline then replaces the terminator.
  if (n > 0) used = std::min(kLineLimit, used + static_cast<size_t>(n));
  line[used++] = '\n';
  if (toFile_) {
    if (!file_.is_open()) return;
    file_.write(line, static_cast<std::streamsize>(used));
    file_.flush();
  } else {
    std::fwrite(line, 1, used, stdout);
  }
}

void Logging::logTime(const char* name, long long value) {
  log(5, "O-%s-%fms", name ? name : "", static_cast<double>(value) / 1000000.0);
}

}  // namespace Instrumentation
}  // namespace FoundationInternal
}  // namespace ZTM
