// A private X display for GTK tests: one Xvfb server started for the whole
// test program (never per case), its number read back through
// -displayfd, DISPLAY set for the program, stopped when the object goes.
// A program that dies without stopping it (an abort) takes the server with
// it, and the server holds none of the program's output streams, so that
// the test runner reading them is not kept waiting. Also helpers that turn
// the GLib main loop until a condition holds.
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
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      return;
    }
    char buffer[32] = {};
    ssize_t got = 0, n;
    while (got < static_cast<ssize_t>(sizeof buffer) - 1 &&
           (n = read(fds[0], buffer + got, sizeof buffer - 1 - got)) > 0) {
      got += n;
      if (buffer[got - 1] == '\n') break;
    }
    close(fds[0]);
    if (got <= 0) return;
    display_ = ":" + std::to_string(std::atoi(buffer));
    setenv("DISPLAY", display_.c_str(), 1);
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
