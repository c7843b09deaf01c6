// PDBFileReplacement: a committed replacement leaves the new bytes under
// the target's name with the target's permissions and nothing else in the
// folder, durable or not; only a durable one waits for the disk; a failed
// or abandoned one leaves the target as it was, also when a termination
// signal stops the program before the commit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "System/PDBFile.h"
#include "SystemUnix/TemporaryCleanup.h"
#include "support/SaveLog.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

class PDBFileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = scratch_.path();
    testsupport::clear_save_log();
  }

  std::string path(const std::string& name) const { return scratch_.file(name); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    return names;
  }

  testsupport::ScratchFolder scratch_{"replacement"};
  fs::path dir_;
};

struct ReplaceCase {
  const char* name;
  bool durable;
  const char* old_bytes;  // null: no target yet
  mode_t old_mode;
  mode_t new_mode;
};

TEST_F(PDBFileReplacementTest, CommitPutsTheNewBytesInTheTargetsPlace) {
  const ReplaceCase cases[] = {
      {"durable, over a file", true, "old bytes, longer than the new", 0640, 0640},
      {"durable, new file", true, nullptr, 0, 0644},
      {"work file, over a file", false, "old bytes, longer than the new", 0640, 0640},
      {"work file, over an empty file", false, "", 0600, 0600},
      {"work file, new file", false, nullptr, 0, 0644},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = path("book");
    fs::remove(target);
    if (c.old_bytes) {
      testsupport::write_bytes(target, c.old_bytes);
      ASSERT_EQ(chmod(target.c_str(), c.old_mode), 0);
    }
    testsupport::clear_save_log();
    {
      PDBFileReplacement replacement(target.c_str(), c.durable);
      ASSERT_TRUE(replacement.ok());
      ASSERT_TRUE(replacement.write("new ", 4));
      ASSERT_TRUE(replacement.write("bytes", 5));
      ASSERT_TRUE(replacement.write_at(0, "N", 1));
      ASSERT_TRUE(replacement.commit());
    }
    EXPECT_EQ(testsupport::read_bytes(target), "New bytes");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, c.new_mode);
    // No temporary file and no old file is left beside the target.
    EXPECT_EQ(entries(), std::vector<std::string>{"book"});
    EXPECT_EQ(testsupport::take_renames(), std::vector<std::string>{target});
    // Only a durable replacement waits for the file and its folder.
    EXPECT_EQ(testsupport::take_disk_waits().size(), c.durable ? 2u : 0u);
  }
}

TEST_F(PDBFileReplacementTest, AFolderInTheTargetsPlaceIsNotReplaced) {
  for (const bool durable : {true, false}) {
    SCOPED_TRACE(durable);
    const std::string target = path("book");
    ASSERT_TRUE(fs::create_directory(target));
    testsupport::write_bytes(path("book/inside"), "kept");
    {
      PDBFileReplacement replacement(target.c_str(), durable);
      ASSERT_TRUE(replacement.write("new", 3));
      EXPECT_FALSE(replacement.commit());
    }
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(testsupport::read_bytes(path("book/inside")), "kept");
    EXPECT_EQ(entries(), std::vector<std::string>{"book"});
    fs::remove_all(target);
  }
}

TEST_F(PDBFileReplacementTest, AnAbandonedReplacementLeavesTheTarget) {
  for (const bool durable : {true, false}) {
    SCOPED_TRACE(durable);
    const std::string target = path("book");
    testsupport::write_bytes(target, "old");
    {
      PDBFileReplacement replacement(target.c_str(), durable);
      ASSERT_TRUE(replacement.write("new", 3));
    }
    EXPECT_EQ(testsupport::read_bytes(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"book"});
  }
}

// A program with the termination cleanup installed that is stopped while it
// writes a replacement ends by the signal and leaves the target as it was,
// with no half-written file beside it.
TEST_F(PDBFileReplacementTest, ATerminationSignalLeavesNoPartialReplacement) {
  for (const int signal_number : {SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    const std::string target = path("book");
    testsupport::write_bytes(target, "old");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      f_install_temporary_cleanup();
      PDBFileReplacement replacement(target.c_str(), signal_number != SIGHUP);
      if (!replacement.write("new bytes", 9)) _exit(10);
      raise(signal_number);
      _exit(11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(testsupport::read_bytes(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"book"});
  }
}

}  // namespace
