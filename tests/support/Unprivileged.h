// Tests of permissions that do not bind the super-user (read-only files and
// folders): when the suite runs as root, as it does in CI, such a test runs
// its checks in a child process that has given up root's rights, as
// setpriv(1) would: user and group "nobody", no supplementary groups. The
// folders the test made are handed to that user first.
//
//   run_unprivileged({scratch}, [&] { EXPECT_FALSE(...); });
//
// Not root: the checks run here, in the test's own process. Root: they run
// in the child; its failures are printed as usual, and the test fails when
// the child reports any, or cannot give up root's rights.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The user and group that the checks run as when the suite runs as root.
inline void unprivileged_ids(uid_t& uid, gid_t& gid) {
  uid = 65534;
  gid = 65534;
  if (const passwd* user = getpwnam("nobody")) {
    uid = user->pw_uid;
    gid = user->pw_gid;
  }
}

// Gives every entry under each folder (the folders included, links not
// followed) to the user and group.
inline void give_to(const std::vector<std::string>& folders, uid_t uid, gid_t gid) {
  namespace fs = std::filesystem;
  for (const std::string& folder : folders) {
    EXPECT_EQ(lchown(folder.c_str(), uid, gid), 0) << folder;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
      EXPECT_EQ(lchown(it->path().c_str(), uid, gid), 0) << it->path();
  }
}

inline void run_unprivileged(const std::vector<std::string>& folders,
                             const std::function<void()>& checks) {
  if (geteuid() != 0) {
    checks();
    return;
  }
  uid_t uid;
  gid_t gid;
  unprivileged_ids(uid, gid);
  give_to(folders, uid, gid);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0) << "cannot start a process for the unprivileged checks";
  if (child == 0) {
    // 2: the rights could not be given up; 1: a check failed.
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
        setresuid(uid, uid, uid) != 0 || geteuid() == 0)
      _exit(2);
    checks();
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged checks did not end normally";
  EXPECT_NE(WEXITSTATUS(status), 2) << "cannot run as user " << uid << ", group " << gid;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks failed as user " << uid << " (above)";
}

}  // namespace testsupport
