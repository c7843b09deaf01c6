// Recorded temporaries and their removal on a termination signal (see
// TemporaryCleanup.h).
//
// A slot is written under the mutex and published by its state, so that
// the signal handler, which takes no lock, reads only whole paths.
#include "SystemUnix/TemporaryCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>  // mkostemps
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t kSlots = 256;
// The signals that end a run by default and that the cleanup handles:
// SIGPIPE comes when the reader of the run's output goes away (a pipe into
// "head" that has read enough).
constexpr int kTerminationSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGPIPE};
// Deeper trees are left below this level: a book's unpacked folders are
// far shallower, and the handler runs on a bounded stack.
constexpr int kMaxDepth = 48;
// A tree whose folders keep filling (other threads still write) is given up
// after this many passes.
constexpr int kPasses = 3;

enum SlotState : int { kFree = 0, kUsed = 1 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[kTrackedPathBytes] = {};
};

// Constant-initialized: the slots are zero at start without a constructor
// writing the whole table (its pages are touched only as paths come).
constinit Slot g_slots[kSlots];
std::mutex g_slots_mutex;
// Counts the paths recorded: the handler removes again while other threads
// keep recording.
std::atomic<uint32_t> g_recorded{0};
// Set once a termination signal is being handled: a path made after that
// is removed at once instead of being recorded.
std::atomic<bool> g_terminating{false};
constexpr int kRemovalRounds = 8;

// The dirent64 record getdents64 fills.
struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

bool is_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes everything below the open folder fd; true when it was emptied.
// Calls visit with each entry of the open folder fd, from its start. Only
// system calls: the signal handler lists folders with it.
template <typename Visit>
void for_each_entry(int fd, Visit&& visit) {
  lseek(fd, 0, SEEK_SET);
  alignas(8) char buffer[1024];
  for (;;) {
    const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (n <= 0) return;
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
      at += entry->d_reclen;
      visit(*entry);
    }
  }
}

bool empty_folder(int fd, int depth) {
  for (int pass = 0; pass < kPasses; ++pass) {
    bool left = false;
    bool removed = false;
    for_each_entry(fd, [&](const LinuxDirent64& entry) {
      const char* name = entry.d_name;
      if (is_dot(name)) return;
      unsigned char type = entry.d_type;
      if (type == DT_UNKNOWN) {
        struct stat info;
        if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return;
        type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
      }
      if (type == DT_DIR) {
        const int child = depth < kMaxDepth
                              ? openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                              : -1;
        if (child >= 0) {
          empty_folder(child, depth + 1);
          close(child);
        }
        if (unlinkat(fd, name, AT_REMOVEDIR) == 0)
          removed = true;
        else
          left = true;
      } else if (unlinkat(fd, name, 0) == 0) {
        removed = true;
      } else {
        left = true;
      }
    });
    if (!left && !removed) return true;
  }
  return false;
}

// True when path is gone.
bool remove_path(const char* path) {
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A file, or a link; a missing path is already gone.
    return unlink(path) == 0 || errno == ENOENT;
  }
  empty_folder(fd, 0);
  close(fd);
  return rmdir(path) == 0 || errno == ENOENT;
}

// Removes the recorded paths; true when every one is gone (those left stay
// recorded).
bool remove_recorded() {
  bool all_gone = true;
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) != kUsed) continue;
    if (remove_path(slot.path))
      slot.state.store(kFree, std::memory_order_release);
    else
      all_gone = false;
  }
  return all_gone;
}

// The signal that holds the run's other threads still while one removes the
// temporaries: without it they keep making files (and filling the folders
// being removed) until the process ends. 0 until the cleanup is installed.
std::atomic<int> g_freeze_signal{0};
// Counts the threads that have stopped on the freeze signal.
std::atomic<int> g_frozen{0};
// Threads the cleaning thread stops; a run has far fewer.
constexpr int kMaxFrozenThreads = 512;
// How long the cleaning thread waits for the threads it stopped, in steps of
// a millisecond: a thread making a temporary holds the freeze signal back
// until the temporary is recorded, which takes microseconds.
constexpr int kFreezeWaitSteps = 1000;

// Sleeps for good: the process ends by the signal the cleaning thread raises.
[[noreturn]] void sleep_until_the_end(const sigset_t& mask) {
  for (;;) sigsuspend(&mask);
}

void on_freeze_signal(int) {
  g_frozen.fetch_add(1);
  sigset_t all;
  sigfillset(&all);
  sleep_until_the_end(all);
}

// Stops every other thread of the process on the freeze signal and waits
// (bounded) until they have stopped; threads started meanwhile are found by
// a further pass.
void freeze_other_threads() {
  const int freeze = g_freeze_signal.load();
  if (freeze == 0) return;
  const pid_t process = getpid();
  const auto self = static_cast<pid_t>(syscall(SYS_gettid));
  pid_t stopped[kMaxFrozenThreads];
  int count = 0;
  for (int pass = 0; pass < 3; ++pass) {
    const int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    bool found = false;
    for_each_entry(fd, [&](const LinuxDirent64& entry) {
      pid_t thread = 0;
      const char* digit = entry.d_name;
      for (; *digit >= '0' && *digit <= '9'; ++digit) thread = thread * 10 + (*digit - '0');
      if (*digit != '\0' || thread <= 0 || thread == self) return;
      bool known = false;
      for (int i = 0; i < count && !known; ++i) known = stopped[i] == thread;
      if (known || count == kMaxFrozenThreads) return;
      if (syscall(SYS_tgkill, process, thread, freeze) == 0) {
        stopped[count++] = thread;
        found = true;
      }
    });
    close(fd);
    if (!found) return;
    // A thread that ended before taking the signal never counts: the wait
    // then runs out.
    const struct timespec step { 0, 1000000 };
    for (int i = 0; i < kFreezeWaitSteps && g_frozen.load() < count; ++i) nanosleep(&step, nullptr);
  }
}

void on_termination_signal(int signal_number) {
  const int saved_errno = errno;
  if (g_terminating.exchange(true)) {
    // Another thread is already removing: this one stops like the rest.
    sigset_t all_but_freeze;
    sigfillset(&all_but_freeze);
    sigdelset(&all_but_freeze, g_freeze_signal.load());
    sleep_until_the_end(all_but_freeze);
  }
  freeze_other_threads();
  // What a thread stopped too late to hold recorded meanwhile goes in a
  // further round.
  for (int round = 0; round < kRemovalRounds; ++round) {
    const uint32_t recorded = g_recorded.load();
    if (remove_recorded() && g_recorded.load() == recorded) break;
  }
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal_number, &plain, nullptr);
  errno = saved_errno;
  raise(signal_number);
}

// A free slot, freeing those whose path is gone when none is; null when
// all hold existing paths. The mutex is held.
Slot* free_slot() {
  for (Slot& slot : g_slots)
    if (slot.state.load(std::memory_order_acquire) == kFree) return &slot;
  Slot* found = nullptr;
  for (Slot& slot : g_slots) {
    struct stat info;
    if (lstat(slot.path, &info) == 0) continue;
    slot.state.store(kFree, std::memory_order_release);
    if (found == nullptr) found = &slot;
  }
  return found;
}

}  // namespace

void f_track_temporary(const char* path) {
  if (path == nullptr) return;
  const size_t n = std::strlen(path);
  if (n == 0 || n >= kTrackedPathBytes) return;
  // The slots are taken with the signals held: a thread stopped or handling
  // a termination signal while it held them would keep every other thread
  // that records from stopping, and the handler would wait for them in
  // vain.
  const TemporaryCreation held;
  if (g_terminating.load()) {
    // The handler is under way and has not stopped this thread yet (it
    // holds the signals back while it makes a temporary): the path goes at
    // once, and the thread stops here as the others are stopped, for its
    // caller would open the path again (a named file reopened for
    // writing) and make it anew after the removal.
    (void)remove_path(path);
    g_frozen.fetch_add(1);
    sigset_t all;
    sigfillset(&all);
    sleep_until_the_end(all);
  }
  std::lock_guard<std::mutex> lock(g_slots_mutex);
  Slot* slot = free_slot();
  if (slot == nullptr) return;
  std::memcpy(slot->path, path, n + 1);
  slot->state.store(kUsed, std::memory_order_release);
  g_recorded.fetch_add(1);
}

int f_make_tracked_temporary_file(char* name_template, int suffix_length) {
  if (name_template == nullptr) {
    errno = EINVAL;
    return -1;
  }
  const TemporaryCreation creation;
  const int fd = mkostemps(name_template, suffix_length, O_CLOEXEC);
  if (fd >= 0) f_track_temporary(name_template);
  return fd;
}

void f_untrack_temporary(const char* path) {
  if (path == nullptr) return;
  const TemporaryCreation held;  // as in f_track_temporary
  std::lock_guard<std::mutex> lock(g_slots_mutex);
  for (Slot& slot : g_slots)
    if (slot.state.load(std::memory_order_acquire) == kUsed && std::strcmp(slot.path, path) == 0)
      slot.state.store(kFree, std::memory_order_release);
}

void f_remove_tracked_temporaries() {
  remove_recorded();
  // What could not be removed is forgotten all the same.
  for (Slot& slot : g_slots) slot.state.store(kFree, std::memory_order_release);
}

TemporaryCreation::TemporaryCreation() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal_number : kTerminationSignals) sigaddset(&held, signal_number);
  if (const int freeze = g_freeze_signal.load(); freeze != 0) sigaddset(&held, freeze);
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

TemporaryCreation::~TemporaryCreation() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void f_install_temporary_cleanup() {
  // The first real-time signals may serve the thread library; this one is
  // the cleanup's own.
  const int freeze = SIGRTMIN + 2;
  struct sigaction stop {};
  stop.sa_handler = on_freeze_signal;
  sigfillset(&stop.sa_mask);
  if (freeze <= SIGRTMAX && sigaction(freeze, &stop, nullptr) == 0) g_freeze_signal.store(freeze);
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kTerminationSignals) sigaddset(&action.sa_mask, signal_number);
  for (const int signal_number : kTerminationSignals) {
    struct sigaction previous {};
    // A signal the run was started to ignore stays ignored.
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    sigaction(signal_number, &action, nullptr);
  }
}
