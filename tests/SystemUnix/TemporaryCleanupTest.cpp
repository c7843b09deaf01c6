#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SystemUnix/TemporaryCleanup.h"
#include "support/ScratchFolder.h"

namespace {

using testsupport::write_bytes;

bool exists_no_follow(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Waits for the run pid, which must end by SIGTERM and leave folder empty.
void expect_ended_by_the_signal_leaving_nothing(pid_t pid, const std::string& folder) {
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>());
}

// The removal takes every recorded file and folder tree, removes a link
// inside as a link, and leaves what was forgotten or never recorded.
TEST(TemporaryCleanup, RemovesWhatIsRecordedAndNothingElse) {
  testsupport::ScratchFolder scratch("cleanup");
  ASSERT_FALSE(scratch.path().empty());
  const std::string tree = scratch.file("tree");
  const std::string outside = scratch.file("outside");
  std::filesystem::create_directories(tree + "/a/b/c");
  std::filesystem::create_directories(outside);
  write_bytes(tree + "/one.txt", "1");
  write_bytes(tree + "/a/b/c/deep.txt", "2");
  write_bytes(outside + "/kept.txt", "3");
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/a/to-outside").c_str()), 0);
  const std::string file = scratch.file("wqt-file");
  write_bytes(file, "4");
  const std::string forgotten = scratch.file("forgotten");
  write_bytes(forgotten, "5");

  f_track_temporary(tree.c_str());
  f_track_temporary(file.c_str());
  f_track_temporary(forgotten.c_str());
  f_track_temporary(scratch.file("missing").c_str());
  f_untrack_temporary(forgotten.c_str());
  f_remove_tracked_temporaries();

  EXPECT_FALSE(exists_no_follow(tree));
  EXPECT_FALSE(exists_no_follow(file));
  EXPECT_TRUE(exists_no_follow(forgotten));
  EXPECT_TRUE(exists_no_follow(outside + "/kept.txt"));

  // Forgotten after the removal: a later path of the same name stays.
  write_bytes(file, "6");
  f_remove_tracked_temporaries();
  EXPECT_TRUE(exists_no_follow(file));
}

// Slots of paths already gone are taken again: a long run that records and
// removes many files keeps recording new ones.
TEST(TemporaryCleanup, SlotsOfRemovedPathsAreReused) {
  testsupport::ScratchFolder scratch("cleanup");
  ASSERT_FALSE(scratch.path().empty());
  for (int i = 0; i < 2000; ++i) {
    const std::string path = scratch.file("gone-" + std::to_string(i));
    f_track_temporary(path.c_str());  // never made: its slot is free again
  }
  const std::string last = scratch.file("last");
  write_bytes(last, "x");
  f_track_temporary(last.c_str());
  f_remove_tracked_temporaries();
  EXPECT_FALSE(exists_no_follow(last));
}

// A thread that records a temporary while a termination signal is being
// handled, before the handler has stopped it, removes the temporary and
// stops there, as the handler stops it: it never goes on to open the path
// for writing again (as the converter reopens the files it names), which
// made the file anew after the removal and left it behind. The thread here
// holds the signals back all its life, so the window stays open.
TEST(TemporaryCleanup, APathRecordedWhileTheRunEndsStaysRemoved) {
  testsupport::ScratchFolder scratch("cleanup");
  ASSERT_FALSE(scratch.path().empty());
  const std::string folder = scratch.file("run");
  std::filesystem::create_directories(folder);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    f_install_temporary_cleanup();
    std::atomic<int> made{0};
    std::thread maker([&] {
      const TemporaryCreation held;
      for (int i = 0; i < 100000; ++i) {
        const std::string path = folder + "/f-" + std::to_string(i);
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0) _exit(12);
        close(fd);
        f_track_temporary(path.c_str());
        const int again = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        if (again >= 0) close(again);
        made.fetch_add(1);
        usleep(200);
      }
      _exit(13);
    });
    while (made.load() < 5) usleep(100);
    kill(getpid(), SIGTERM);
    for (;;) pause();
  }
  expect_ended_by_the_signal_leaving_nothing(pid, folder);
}

// A termination signal that comes while threads record and forget paths
// never leaves a thread waiting for the slots behind one that was stopped
// holding them: the slots are taken with the signals held. The handler had
// waited for such a thread in vain, given up after a second and left the
// temporary the thread had just made (a conversion stopped under load,
// about one in 60). Here threads record and forget paths without pause
// when the signal comes; each run must end by the signal, with nothing
// left.
TEST(TemporaryCleanup, ASignalAmidRecordingLeavesNothingBehind) {
  testsupport::ScratchFolder scratch("cleanup");
  ASSERT_FALSE(scratch.path().empty());
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE(run);
    const std::string folder = scratch.file("run-" + std::to_string(run));
    std::filesystem::create_directories(folder);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      f_install_temporary_cleanup();
      // The signal goes to one of the threads that record.
      sigset_t termination;
      sigemptyset(&termination);
      sigaddset(&termination, SIGTERM);
      std::atomic<int> made{0};
      std::vector<std::thread> threads;
      // Two threads record and forget a path that is never made, without
      // pause: the slots are nearly always taken.
      for (int r = 0; r < 2; ++r)
        threads.emplace_back([&, r] {
          const std::string path = folder + "/never-" + std::to_string(r);
          for (;;) {
            f_track_temporary(path.c_str());
            f_untrack_temporary(path.c_str());
          }
        });
      // Two make temporaries, and remove and forget them again.
      for (int m = 0; m < 2; ++m)
        threads.emplace_back([&, m] {
          for (;;) {
            std::string name = folder + "/made-" + std::to_string(m) + "-XXXXXX";
            const int fd = f_make_tracked_temporary_file(name.data());
            if (fd < 0) _exit(12);
            close(fd);
            unlink(name.c_str());
            f_untrack_temporary(name.c_str());
            made.fetch_add(1);
          }
        });
      pthread_sigmask(SIG_BLOCK, &termination, nullptr);
      while (made.load() < 200) usleep(100);
      kill(getpid(), SIGTERM);
      for (;;) pause();
    }
    expect_ended_by_the_signal_leaving_nothing(pid, folder);
  }
}

}  // namespace
