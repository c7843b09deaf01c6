#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "SystemUnix/TemporaryCleanup.h"
#include "support/ScratchFolder.h"

namespace {

using testsupport::write_bytes;

bool exists_no_follow(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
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

}  // namespace
