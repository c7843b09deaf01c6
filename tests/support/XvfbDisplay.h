// A private X display for GTK tests: one Xvfb server started for the whole
// test program (never per case) on a free display number of its own,
// DISPLAY set for the program, stopped when the object goes. A program that
// dies without stopping it (an abort) takes the server with it, and the
// server holds none of the program's output streams, so that the test
// runner reading them is not kept waiting. Also helpers that turn the GLib
// main loop until a condition holds.
//
// The number is explicit, never left to -displayfd alone: a server that
// tries numbers from 0 upward removes the socket file of a server already
// on a number it tries before it gives that number up, so that displays
// that had just started could not be reached in a full test run (see
// support/xvfb_display.py, which the Python tests use). Xvfb locks an
// explicit number before it opens any socket; -displayfd then tells when
// it is ready, and a number taken meanwhile makes it end, so the next one
// is tried.
#pragma once

#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace testsupport {

class XvfbDisplay {
 public:
  // Starts "Xvfb :N -screen 0 WIDTHxHEIGHTx24"; ok() tells whether a display
  // is up.
  XvfbDisplay(int width, int height) {
    constexpr int kFirst = 100, kSpan = 800;
    const int offset = static_cast<int>(getpid() % kSpan);
    for (int step = 0; step < kSpan && display_.empty(); ++step) {
      const int number = kFirst + (offset + step) % kSpan;
      const std::string n = std::to_string(number);
      if (access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0 ||
          access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0)
        continue;
      if (start(number, width, height)) display_ = ":" + n;
    }
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
  }
  ~XvfbDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

 private:
  // Starts the server on the number; true once it says it is ready
  // (otherwise it has ended and been waited for).
  bool start(int number, int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
      const std::string display = ":" + std::to_string(number);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
             screen.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      return false;
    }
    char buffer[32] = {};
    ssize_t got = 0, n;
    while (got < static_cast<ssize_t>(sizeof buffer) - 1 &&
           (n = read(fds[0], buffer + got, sizeof buffer - 1 - got)) > 0) {
      got += n;
      if (buffer[got - 1] == '\n') break;
    }
    close(fds[0]);
    if (got <= 0 || std::atoi(buffer) != number) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return false;
    }
    pid_ = pid;
    return true;
  }

  pid_t pid_ = -1;
  std::string display_;
};

// Turns the default main context until done() or seconds pass; done().
inline bool spinUntil(const std::function<bool()>& done, double seconds) {
  GTimer* clock = g_timer_new();
  while (!done() && g_timer_elapsed(clock, nullptr) < seconds) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  g_timer_destroy(clock);
  return done();
}

// Turns the main context for a while (to let pending events run).
inline void spinFor(double seconds) {
  spinUntil([] { return false; }, seconds);
}

}  // namespace testsupport
