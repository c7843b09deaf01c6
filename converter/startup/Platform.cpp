// Temporary names and folders, the temporary base folder, path tests and
// the random seed (see Platform.h). Folder listing, copying and removal are
// in DirectoryOps.cpp.
#include "converter/startup/Platform.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "SystemUnix/TemporaryCleanup.h"
#include "converter/startup/SystemPath.h"

namespace {

constexpr char kUniquePattern[] = "XXXXXX";
constexpr uint32_t kUniquePatternLength = sizeof(kUniquePattern) - 1;
// A size answer asks for this much more than the name needs.
constexpr uint32_t kSizeAnswerSlack = 9;
// Longest tag: ten numbers of up to 16 hexadecimal digits and their "_".
constexpr size_t kTagBytes = 10 * 17 + 1;

// The temporary base folder; length 0 when none is set.
std::mutex g_base_mutex;
char g_base[kTemporaryBaseBytes];  // guarded by g_base_mutex
uint32_t g_base_length = 0;        // guarded by g_base_mutex

std::atomic<uint32_t> g_unique_counter{0};

// A zero-terminated byte text on the heap (f_alloc through String), grown
// by appending; `failed` once an append ran out of memory.
class PathText {
 public:
  PathText() { text_.set_encoding(String::ENC_UTF8); }
  void append(const char* bytes, size_t n) {
    if (n > UINT32_MAX || !text_.concat(bytes, static_cast<uint32_t>(n), String::ENC_UTF8))
      failed_ = true;
  }
  void append(const char* text) { append(text, std::strlen(text)); }
  bool failed() const { return failed_ || text_.get_error() != 0; }
  uint32_t size() const { return text_.nb_bytes(); }
  // The writable, terminated text; null when memory ran out.
  char* get() { return failed() ? nullptr : text_.to_char(); }

 private:
  String text_;
  bool failed_ = false;
};

// The tag that follows the random characters of a temporary name.
void make_unique_tag(char* tag) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const uint32_t counter = ++g_unique_counter;
  std::snprintf(
      tag, kTagBytes, "%X_%X_%X_%X_%X_%X_%lX_%lX_%lX_%X",
      static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
      static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_hour),
      static_cast<unsigned>(local.tm_min), static_cast<unsigned>(local.tm_sec),
      static_cast<unsigned long>(now.tv_nsec / 1000000), static_cast<unsigned long>(getpid()),
      static_cast<unsigned long>(pthread_self()), counter);
}

// The stored base folder into folder (kTemporaryBaseBytes bytes); false
// when none is set.
bool copy_base(char* folder) {
  std::lock_guard<std::mutex> lock(g_base_mutex);
  if (g_base_length == 0) return false;
  std::memcpy(folder, g_base, g_base_length + 1);
  return true;
}

void print_name_error(int error, const char* name) {
  std::printf("ERROR:%d: unable to create temporary filename string %s\n", error, name);
}

}  // namespace

// ---- Temporary names and folders -------------------------------------------

void f_get_temporary_directory(char* buffer) {
  if (buffer == nullptr) return;
  for (const char* variable : {"TMPDIR", "TMP", "TEMP"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    const size_t n = std::strlen(value);
    if (n >= kTemporaryPathBytes) continue;
    std::memcpy(buffer, value, n + 1);
    return;
  }
  std::strcpy(buffer, "/tmp");
}

bool f_create_temporary_filename(char* name_template) {
  if (name_template == nullptr) return false;
  const int fd = f_make_tracked_temporary_file(name_template);
  if (fd < 0) {
    print_name_error(errno, name_template);
    return false;
  }
  close(fd);
  return true;
}

bool f_make_temporary_name_in(const char* folder, char* buffer, uint32_t& size,
                              const char* /*suffix*/) {
  if (folder == nullptr) return false;
  char tag[kTagBytes];
  make_unique_tag(tag);
  const size_t tag_length = std::strlen(tag);
  PathText name;
  name.append(folder);
  name.append("/wqt-");
  name.append(kUniquePattern, kUniquePatternLength);
  name.append(tag, tag_length);
  char* text = name.get();
  if (text == nullptr) return false;
  const uint32_t length = name.size();
  if (buffer == nullptr || size < length + 1) {
    size = length + kSizeAnswerSlack;
    return false;
  }
  // The random characters stand before the tag, which stays as it is.
  const int fd = f_make_tracked_temporary_file(text, static_cast<int>(tag_length));
  if (fd < 0) return false;
  close(fd);
  std::memcpy(buffer, text, length + 1);
  return true;
}

bool f_make_temporary_name(char* buffer, uint32_t& size, const char* suffix) {
  if (size == 0) {
    size = kTemporaryPathBytes;
    return false;
  }
  char folder[kTemporaryPathBytes];
  f_get_temporary_folder(folder);
  return f_make_temporary_name_in(folder, buffer, size, suffix);
}

void f_get_temporary_folder(char* buffer) {
  if (buffer == nullptr) return;
  if (!copy_base(buffer)) f_get_temporary_directory(buffer);
}

bool f_make_temporary_tavo_name(String& out, bool make_folder) {
  char folder[kTemporaryPathBytes];
  f_get_temporary_folder(folder);
  char name[kTemporaryPathBytes];
  const int n = std::snprintf(name, sizeof name, "%s/TAVO_TMP-%s", folder, kUniquePattern);
  const bool fits = n > 0 && static_cast<size_t>(n) < sizeof name;
  const TemporaryCreation creation;
  if (make_folder) {
    if (!fits || mkdtemp(name) == nullptr) {
      std::printf("ERROR: %d Creating subdir: %s\n", -1, name);
      return false;
    }
  } else {
    const int fd = fits ? mkstemp(name) : -1;
    if (fd < 0) {
      print_name_error(fits ? errno : ENAMETOOLONG, name);
      return false;
    }
    close(fd);
  }
  f_track_temporary(name);
  if (!out.copy(name, static_cast<uint32_t>(n), String::ENC_UTF8) || out.get_error() != 0) {
    // The caller cannot learn the name: nothing may stay behind.
    if (make_folder)
      rmdir(name);
    else
      unlink(name);
    f_untrack_temporary(name);
    return false;
  }
  return true;
}

bool f_set_temporary_base(const char* path) {
  {
    std::lock_guard<std::mutex> lock(g_base_mutex);
    g_base_length = 0;
  }
  if (path == nullptr) return false;
  const size_t n = std::strlen(path);
  if (n >= kTemporaryBaseBytes) return false;
  const String folder(path, String::ENC_UTF8);
  if (!f_is_directory(folder) || f_is_read_only(folder)) return false;
  std::lock_guard<std::mutex> lock(g_base_mutex);
  std::memcpy(g_base, path, n + 1);
  g_base_length = static_cast<uint32_t>(n);
  return true;
}

uint32_t f_get_temporary_base(uint32_t& size, char* buffer) {
  if (size == 0) {
    size = kTemporaryPathBytes;
    return kTemporaryPathBytes;
  }
  std::lock_guard<std::mutex> lock(g_base_mutex);
  if (g_base_length == 0) return 0;
  if (buffer == nullptr || size < g_base_length + 1) {
    size = g_base_length + 1;
    return 0;
  }
  std::memcpy(buffer, g_base, g_base_length + 1);
  return g_base_length;
}

// ---- Paths and files ---------------------------------------------------------

bool f_resolve_real_path(String& path) {
  if (path.selected_empty()) return true;
  const SystemPath name(path);
  if (!name.ok()) return false;
  // The system sizes the result: no fixed buffer can be overrun.
  char* real = realpath(name.c_str(), nullptr);
  if (real == nullptr) return false;
  String resolved;
  const bool stored =
      resolved.copy(real, static_cast<uint32_t>(std::strlen(real)), String::ENC_UTF8) &&
      resolved.get_error() == 0;
  std::free(real);
  if (!stored) return false;
  path.move_from(resolved);
  path.select_all();
  return true;
}

bool f_path_is_directory(const String& path) {
  const SystemPath name(path);
  struct stat info {};
  return name.ok() && stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool f_is_directory(const String& path) {
  const SystemPath name(path);
  if (!name.ok()) return false;
  const uint32_t n = name.size();
  if (n < 2 || name.c_str()[n - 1] != '/') return f_path_is_directory(path);
  String trimmed;
  trimmed.copy(name.c_str(), n - 1, String::ENC_UTF8);
  return trimmed.get_error() == 0 && f_path_is_directory(trimmed);
}

bool f_is_read_only(const String& path) {
  const SystemPath name(path);
  return name.ok() && access(name.c_str(), R_OK) == 0 && access(name.c_str(), W_OK) != 0;
}

bool f_remove_file(const String& path) {
  const SystemPath name(path);
  if (!name.ok() || std::remove(name.c_str()) != 0) return false;
  f_untrack_temporary(name.c_str());
  return true;
}

void f_seed_random() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}
