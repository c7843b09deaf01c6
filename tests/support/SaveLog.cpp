/*
 * The linker's wrap option sends the program's calls to these __wrap_ functions, which note a path
 * and pass the call on to the __real_ counterpart. Three vectors hold the paths under one mutex.
 * The lock covers just the vector work, so a slow disk call does not block other threads that log.
 */
#include "support/SaveLog.h"

#include <unistd.h>

#include <mutex>

extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __real_renameat2(int from_dir, const char* from, int to_dir, const char* to,
                                unsigned int flags);
extern "C" int __real_remove(const char* path);

namespace {
std::mutex g_mutex;
std::vector<std::string> g_waits;     // guarded by g_mutex
std::vector<std::string> g_renames;   // guarded by g_mutex
std::vector<std::string> g_removals;  // guarded by g_mutex

// Swapping with an empty local under the lock reads and empties the log in one step: an entry
// added meanwhile lands in the next result.
std::vector<std::string> take(std::vector<std::string>& log) {
  std::lock_guard<std::mutex> hold(g_mutex);
  std::vector<std::string> taken;
  taken.swap(log);
  return taken;
}
}  // namespace

extern "C" int __wrap_fsync(int fd) {
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    // readlink adds no terminating null, so its length bounds the path. When it fails (-1), an
    // empty entry still counts the wait.
    g_waits.emplace_back(target, length > 0 ? static_cast<size_t>(length) : 0);
  }
  return __real_fsync(fd);
}

extern "C" int __wrap_rename(const char* from, const char* to) {
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_renames.emplace_back(to ? to : "");
  }
  return __real_rename(from, to);
}

// An exchange of two names replaces its target as a rename does.
extern "C" int __wrap_renameat2(int from_dir, const char* from, int to_dir, const char* to,
                                unsigned int flags) {
  // Runs first because failures are not logged here, whereas the rename wrapper logs attempts
  // before their outcome is known.
  const int result = __real_renameat2(from_dir, from, to_dir, to, flags);
  if (result == 0) {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_renames.emplace_back(to ? to : "");
  }
  return result;
}

extern "C" int __wrap_remove(const char* path) {
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_removals.emplace_back(path ? path : "");
  }
  return __real_remove(path);
}

namespace testsupport {

void clear_save_log() {
  std::lock_guard<std::mutex> hold(g_mutex);
  g_waits.clear();
  g_renames.clear();
  g_removals.clear();
}

std::vector<std::string> take_disk_waits() {
  return take(g_waits);
}

std::vector<std::string> take_renames() {
  return take(g_renames);
}

std::vector<std::string> take_removals() {
  return take(g_removals);
}

}  // namespace testsupport
