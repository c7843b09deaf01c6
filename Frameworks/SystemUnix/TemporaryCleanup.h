// The temporary files and folders of a run that a termination signal must
// not leave behind. A program removes its temporaries itself on every
// normal way out; once the program installs the cleanup (the converter
// does), a run stopped by SIGINT, SIGHUP, SIGTERM or SIGPIPE removes what
// is still recorded here before the signal ends it. The framework records
// the files it writes beside a file it replaces.
#pragma once

#include <signal.h>

#include <cstddef>

// Records path (a file or a folder made for this run). Paths longer than
// kTrackedPathBytes - 1 bytes, and paths beyond the last free slot once the
// slots of paths already gone are freed, are not recorded. While a
// termination signal is being handled, the path is removed instead and the
// calling thread stops for good (the process is about to end).
void f_track_temporary(const char* path);
// Forgets path when it is recorded (byte for byte).
void f_untrack_temporary(const char* path);
// Removes every recorded path, a folder with everything below it (links are
// removed as links, never followed), and forgets them. Async-signal-safe:
// only system calls, no allocation, no lock.
void f_remove_tracked_temporaries();
// Installs the handler of SIGINT, SIGHUP, SIGTERM and SIGPIPE: it stops the
// run's other threads (a real-time signal of the cleanup's own), removes the
// recorded paths, then restores the signal's default action and raises it
// again, so that the run ends as the signal asked.
void f_install_temporary_cleanup();

inline constexpr size_t kTrackedPathBytes = 1024;

// Makes the file that name_template names ("XXXXXX" followed by
// suffix_length more bytes, as mkostemps takes it), open for reading and
// writing with close-on-exec and mode 0600, and records it, the termination
// signals held between the two. The descriptor, or -1 with errno set.
int f_make_tracked_temporary_file(char* name_template, int suffix_length = 0);

// Holds SIGINT, SIGHUP, SIGTERM, SIGPIPE and the signal that stops the other
// threads back from the calling thread while it lives: a temporary made and
// recorded in its scope is never caught between the two steps.
class TemporaryCreation {
 public:
  TemporaryCreation();
  ~TemporaryCreation();
  TemporaryCreation(const TemporaryCreation&) = delete;
  TemporaryCreation& operator=(const TemporaryCreation&) = delete;

 private:
  sigset_t previous_;
};
