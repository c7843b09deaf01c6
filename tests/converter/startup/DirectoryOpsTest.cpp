// Folder listing, copying and removal over trees with links that leave
// the tree, links that loop and links inside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "SystemUnix/FileSystem.h"
#include "converter/startup/Platform.h"
#include "support/RunCommand.h"
#include "support/Unprivileged.h"

using platform_test::exists_no_follow;
using platform_test::read_file;
using platform_test::ScratchFolder;
using platform_test::text_of;
using platform_test::utf8;
using platform_test::write_file;

namespace {

namespace fs = std::filesystem;

// base/outside: files that links point to from outside the tree.
// base/src:
//   top.txt, empty.txt (0 bytes), emptydir/, a/mid.css, a/b/deep.txt,
//   a/b/c/ (empty), in_link -> a/mid.css (inside the tree),
//   out_link -> ../outside/secret.txt, out_abs -> <base>/outside/secret.txt,
//   out_dir -> ../outside/dir, loop_a <-> loop_b, self -> self,
//   a/up -> .. (a folder of the tree above the link), dangling -> nowhere
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(base_.path().empty());
    write_file(base_ / "outside/secret.txt", "secret");
    write_file(base_ / "outside/dir/inner.txt", "inner");
    write_file(src("top.txt"), "top");
    write_file(src("empty.txt"), "");
    fs::create_directories(src("emptydir"));
    write_file(src("a/mid.css"), "mid");
    write_file(src("a/b/deep.txt"), "deep");
    fs::create_directories(src("a/b/c"));
    fs::create_symlink("a/mid.css", src("in_link"));
    fs::create_symlink("../outside/secret.txt", src("out_link"));
    fs::create_symlink(base_ / "outside/secret.txt", src("out_abs"));
    fs::create_symlink("../outside/dir", src("out_dir"));
    fs::create_symlink("loop_b", src("loop_a"));
    fs::create_symlink("loop_a", src("loop_b"));
    fs::create_symlink("self", src("self"));
    fs::create_symlink("..", src("a/up"));
    fs::create_symlink("nowhere", src("dangling"));
  }

  std::string src(const std::string& relative = "") const {
    return relative.empty() ? base_ / "src" : base_ / ("src/" + relative);
  }

  void expect_outside_intact() const {
    EXPECT_EQ(read_file(base_ / "outside/secret.txt"), "secret");
    EXPECT_EQ(read_file(base_ / "outside/dir/inner.txt"), "inner");
  }

  // The listed paths without the spare entry, sorted; checks the spare.
  static std::vector<std::string> paths_of(const Storage_d<String>& list) {
    std::vector<std::string> paths;
    EXPECT_GE(list.nb_elem(), 1u);
    if (list.nb_elem() == 0) return paths;
    EXPECT_TRUE(list[list.nb_elem() - 1].is_empty()) << "no spare entry at the end";
    for (uint32_t i = 0; i + 1 < list.nb_elem(); ++i) paths.push_back(text_of(list[i]));
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  ScratchFolder base_;
};

// Runs a command through the shell; its standard output and error, and
// its exit status.
std::string run(const std::string& command, int& status) {
  const testsupport::CommandRun result = testsupport::run_command(command + " 2>&1");
  status = result.status;
  return result.out;
}

// ---- Copying ---------------------------------------------------------------------

TEST_F(TreeTest, CopyHoldsTheNonEmptyFilesOfTheTreeAndNothingFromOutsideIt) {
  const std::string dst = base_ / "dst";
  ASSERT_TRUE(f_copy_directory(utf8(src()), utf8(dst)));

  // Everything diff reports is what the copy leaves out by design: empty
  // files and folders that would stay empty (as folders are made only on
  // the way to a copied file), and every link that leaves the tree, loops,
  // dangles or leads to a folder. The link to a file inside the tree is
  // copied as a file with that file's bytes, so diff finds it equal.
  int status = 0;
  const std::string report = run("cd '" + base_.path() + "' && diff -r src dst", status);
  EXPECT_EQ(status, 1) << report;
  EXPECT_EQ(report,
            "Only in src/a/b: c\n"
            "Only in src/a: up\n"
            "Only in src: dangling\n"
            "Only in src: empty.txt\n"
            "Only in src: emptydir\n"
            "Only in src: loop_a\n"
            "Only in src: loop_b\n"
            "Only in src: out_abs\n"
            "Only in src: out_dir\n"
            "Only in src: out_link\n"
            "Only in src: self\n");

  struct stat info;
  ASSERT_EQ(lstat((dst + "/in_link").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(read_file(dst + "/in_link"), "mid");
  expect_outside_intact();
}

TEST_F(TreeTest, CopyIntoAnExistingTargetCreatesOnlyMissingFolders) {
  const std::string dst = base_ / "dst";
  write_file(dst + "/a/keep.txt", "keep");
  ASSERT_TRUE(f_copy_directory(utf8(src()), utf8(dst)));
  EXPECT_EQ(read_file(dst + "/a/keep.txt"), "keep");
  EXPECT_EQ(read_file(dst + "/a/b/deep.txt"), "deep");
}

TEST(CopyDirectoryTest, FilesTwoLevelsDownCreateBothFolderLevels) {
  ScratchFolder base;
  write_file(base / "src/one/two/file.bin", std::string("\0\x01\xFF", 3));
  ASSERT_TRUE(f_copy_directory(utf8(base / "src"), utf8(base / "dst")));
  EXPECT_TRUE(fs::is_directory(base / "dst/one/two"));
  EXPECT_EQ(read_file(base / "dst/one/two/file.bin"), std::string("\0\x01\xFF", 3));
}

TEST(CopyDirectoryTest, NeverWritesThroughALinkInTheTarget) {
  ScratchFolder base;
  write_file(base / "src/a/file.txt", "new");
  write_file(base / "src/top.txt", "top");
  fs::create_directories(base / "dst");
  fs::create_directories(base / "elsewhere");
  fs::create_directory_symlink(base / "elsewhere", base / "dst/a");
  EXPECT_FALSE(f_copy_directory(utf8(base / "src"), utf8(base / "dst")));
  EXPECT_FALSE(exists_no_follow(base / "elsewhere/file.txt"));
  // The other files are copied all the same.
  EXPECT_EQ(read_file(base / "dst/top.txt"), "top");
}

TEST(CopyDirectoryTest, NothingHappensUnlessTheSourceIsAFolder) {
  ScratchFolder base;
  write_file(base / "file", "x");
  EXPECT_FALSE(f_copy_directory(utf8(base / "file"), utf8(base / "dst")));
  EXPECT_FALSE(f_copy_directory(utf8(base / "missing"), utf8(base / "dst")));
  EXPECT_FALSE(exists_no_follow(base / "dst"));
}

// ---- Listing ---------------------------------------------------------------------

TEST_F(TreeTest, ListingTakesRegularFilesAndLinksToFilesInsideTheTree) {
  Storage_d<String> list;
  ASSERT_TRUE(f_list_directory_entries(utf8(src()), list));
  const std::string s = src() + "/";
  EXPECT_EQ(paths_of(list),
            (std::vector<std::string>{s + "a/b/deep.txt", s + "a/mid.css", s + "empty.txt",
                                      s + "in_link", s + "top.txt"}));
}

TEST(ListDirectoryTest, NamePatternIsACaseSensitiveSubstringTest) {
  ScratchFolder base;
  for (const char* name : {"a/style.css", "x.css.bak", "STYLE.CSS", "plain", "b/c/d.css"})
    write_file(base / ("dir/" + std::string(name)), "x");
  Storage_d<String> list;
  ASSERT_TRUE(f_list_directory(utf8(base / "dir/*.css"), list));
  std::vector<std::string> paths;
  for (uint32_t i = 0; i + 1 < list.nb_elem(); ++i) paths.push_back(text_of(list[i]));
  std::sort(paths.begin(), paths.end());
  const std::string d = base / "dir/";
  EXPECT_EQ(paths, (std::vector<std::string>{d + "a/style.css", d + "b/c/d.css", d + "x.css.bak"}));
  // The part of the name pattern before its "." is not used.
  ASSERT_TRUE(f_list_directory(utf8(base / "dir/zzz.bak"), list));
  ASSERT_EQ(list.nb_elem(), 2u);
  EXPECT_EQ(text_of(list[0]), d + "x.css.bak");
}

TEST(ListDirectoryTest, AFolderThatCannotBeOpenedListsNothing) {
  ScratchFolder base;
  Storage_d<String> list;
  list[0].copy("stale", 5, String::ENC_UTF8);
  EXPECT_TRUE(f_list_directory(utf8(base / "missing/*"), list));
  ASSERT_EQ(list.nb_elem(), 1u);
  EXPECT_TRUE(list[0].is_empty());
  EXPECT_TRUE(f_list_directory(utf8("no-slash-at-all"), list));
  EXPECT_EQ(list.nb_elem(), 1u);
}

// ---- Removal ---------------------------------------------------------------------

TEST_F(TreeTest, RemovalDeletesLinksButNeverWhatTheyPointTo) {
  ASSERT_TRUE(f_remove_directory(utf8(src())));
  EXPECT_FALSE(exists_no_follow(src()));
  expect_outside_intact();
  EXPECT_TRUE(fs::exists(base_ / "outside/dir"));
}

TEST_F(TreeTest, RemovalAcceptsATrailingSlash) {
  EXPECT_TRUE(f_remove_directory(utf8(src() + "/")));
  EXPECT_FALSE(exists_no_follow(src()));
}

TEST_F(TreeTest, RemovalRefusesALinkAsTheFolder) {
  fs::create_directory_symlink(base_ / "outside", base_ / "alias");
  EXPECT_FALSE(f_remove_directory(utf8(base_ / "alias")));
  EXPECT_FALSE(f_remove_directory(utf8(base_ / "alias/")));
  EXPECT_TRUE(exists_no_follow(base_ / "alias"));
  expect_outside_intact();
  EXPECT_FALSE(f_remove_directory(utf8(base_ / "missing")));
  EXPECT_FALSE(f_remove_directory(utf8(src("top.txt"))));
}

TEST_F(TreeTest, RemovalStopsAtAnEntryItCannotRemove) {
  // A folder that may not be changed keeps its entry; the walk stops there.
  chmod(src("a/b").c_str(), 0555);
  testsupport::run_unprivileged({base_.path()}, [&] {
    ASSERT_NE(access(src("a/b").c_str(), W_OK), 0) << "the process may write anywhere";
    EXPECT_FALSE(f_remove_directory(utf8(src())));
    EXPECT_TRUE(exists_no_follow(src("a/b/deep.txt")));
  });
  chmod(src("a/b").c_str(), 0755);
}

}  // namespace
