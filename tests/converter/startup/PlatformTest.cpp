/*
 * Runs the path and temporary-file functions against real folders and files, checking results,
 * written-back sizes, permissions and printed lines. The fixture gives a test its own scratch
 * folder and clears the temporary base before and after the body, because that base outlives a
 * single call and would otherwise carry over into the next test. Functions that make names prefer
 * this base and fall back to the environment, so tests steer them through f_set_temporary_base or
 * ScopedEnv. Size arguments are read and written, so the value left by one call can decide what
 * the next one does.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "PlatformTestSupport.h"
#include "converter/startup/Platform.h"
#include "support/Unprivileged.h"

using platform_test::exists_no_follow;
using platform_test::ScopedEnv;
using platform_test::ScratchFolder;
using platform_test::text_of;
using platform_test::utf8;
using platform_test::write_file;

namespace {

// Uses lstat, so a link is reported as a link and not as its target. A path that cannot be
// examined gives 0, for which S_ISREG and S_ISDIR are both false.
mode_t mode_of(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Counts direct entries without descending into subfolders. A folder that cannot be opened makes
// the iterator throw, which fails the test.
size_t entries_in(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                           std::filesystem::directory_iterator()));
}

// Every test starts and ends without a temporary base folder.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    // False is the expected answer here although the call does its work: it reports that no base
    // is stored afterwards.
    EXPECT_FALSE(f_set_temporary_base(nullptr));  // forgets any base
  }
  void TearDown() override { EXPECT_FALSE(f_set_temporary_base(nullptr)); }

  // Turns the "no base" answer of 0 into an empty string. Otherwise n is the length without the
  // terminator, so it can size the string directly.
  std::string stored_base() {
    char buffer[kTemporaryPathBytes];
    uint32_t size = sizeof buffer;
    const uint32_t n = f_get_temporary_base(size, buffer);
    return n == 0 ? std::string() : std::string(buffer, n);
  }

  // GoogleTest builds a new fixture object for each test, so the folder is fresh and is removed
  // after TearDown.
  ScratchFolder scratch_;
};

// ---- Temporary folder of the environment -------------------------------------

TEST_F(PlatformTest, TemporaryDirectoryTakesTheFirstVariableThatIsSetAndFits) {
  // One byte too long: kTemporaryPathBytes characters leave no room for the terminator.
  const std::string too_long(kTemporaryPathBytes, 'x');
  const struct {
    std::optional<std::string> tmpdir, tmp, temp;
    const char* expected;
  } cases[] = {
      {"/t1", "/t2", "/t3", "/t1"},
      {std::nullopt, "/t2", "/t3", "/t2"},
      {std::nullopt, std::nullopt, "/t3", "/t3"},
      {std::nullopt, std::nullopt, std::nullopt, "/tmp"},
      // A value that does not fit would name another folder.
      {too_long, "/t2", std::nullopt, "/t2"},
      {too_long, std::nullopt, std::nullopt, "/tmp"},
  };
  for (const auto& c : cases) {
    // All three variables are set or unset in each round, so values from the environment of the
    // test run cannot decide a case. They are restored at the end of the round.
    ScopedEnv a("TMPDIR", c.tmpdir), b("TMP", c.tmp), d("TEMP", c.temp);
    char buffer[kTemporaryPathBytes];
    // Filling the buffer first exposes a missing terminator, as the comparison would then run on
    // into the question marks.
    std::memset(buffer, '?', sizeof buffer);
    f_get_temporary_directory(buffer);
    EXPECT_STREQ(buffer, c.expected);
  }
  f_get_temporary_directory(nullptr);  // does nothing
}

TEST_F(PlatformTest, TemporaryDirectoryKeepsAValueOf1023Bytes) {
  // The largest value that fits: 1023 characters and the terminator fill the buffer exactly.
  const std::string longest(kTemporaryPathBytes - 1, 'y');
  ScopedEnv a("TMPDIR", longest);
  char buffer[kTemporaryPathBytes];
  f_get_temporary_directory(buffer);
  EXPECT_EQ(std::string(buffer), longest);
}

// ---- Unique temporary names ---------------------------------------------------

TEST_F(PlatformTest, TemporaryNameIsCreatedWithItsTag) {
  ASSERT_TRUE(f_set_temporary_base(scratch_.path().c_str()));
  char first[kTemporaryPathBytes];
  char second[kTemporaryPathBytes];
  uint32_t size = sizeof first;
  ASSERT_TRUE(f_make_temporary_name(first, size, "css"));
  // The call may have changed size, so it is set again before the second buffer is offered.
  size = sizeof second;
  ASSERT_TRUE(f_make_temporary_name(second, size, nullptr));

  // folder/wqt-, six random characters, then year, month, day, hour,
  // minute, second, millisecond, process, thread and counter in hex.
  const std::regex shape(R"((.*)/wqt-[A-Za-z0-9]{6}([0-9A-F]+)_[0-9A-F]+_[0-9A-F]+_[0-9A-F]+_)"
                         R"([0-9A-F]+_[0-9A-F]+_[0-9A-F]+_([0-9A-F]+)_[0-9A-F]+_([0-9A-F]+))");
  // The match results point into first and second, so neither buffer may be overwritten while a
  // and b are in use. Group 1 is the folder, 2 the year, 3 the process and 4 the counter.
  std::cmatch a, b;
  ASSERT_TRUE(std::regex_match(first, a, shape)) << first;
  ASSERT_TRUE(std::regex_match(second, b, shape)) << second;
  EXPECT_EQ(a[1].str(), scratch_.path());
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, while the name holds the full year in hexadecimal: a tm_year of 100
  // gives 2000, which appears as 7D0.
  EXPECT_EQ(std::stoul(a[2].str(), nullptr, 16), static_cast<unsigned long>(local.tm_year + 1900));
  EXPECT_EQ(std::stoul(a[3].str(), nullptr, 16), static_cast<unsigned long>(getpid()));
  // Two names of one thread differ at least in the counter.
  EXPECT_EQ(std::stoul(b[4].str(), nullptr, 16), std::stoul(a[4].str(), nullptr, 16) + 1);

  // Each name exists as a private empty file, used as created.
  for (const char* name : {first, second}) {
    EXPECT_TRUE(S_ISREG(mode_of(name))) << name;
    EXPECT_EQ(mode_of(name) & 0777, 0600u) << name;
  }
}

TEST_F(PlatformTest, TemporaryNameAnswersTheSizeItNeedsWithoutCreatingAnything) {
  ASSERT_TRUE(f_set_temporary_base(scratch_.path().c_str()));
  char buffer[kTemporaryPathBytes];
  // A size of 0 is answered with the full kTemporaryPathBytes, whereas a size that is merely too
  // small, like the 20 below, gets the size needed for this name.
  uint32_t size = 0;
  EXPECT_FALSE(f_make_temporary_name(buffer, size, nullptr));
  EXPECT_EQ(size, kTemporaryPathBytes);

  size = 20;
  EXPECT_FALSE(f_make_temporary_name(buffer, size, nullptr));
  EXPECT_EQ(entries_in(scratch_.path()), 0u);
  ASSERT_GT(size, 20u);
  ASSERT_LE(size, sizeof buffer);
  // Kept apart because size is passed to the next call, which may write to it.
  const uint32_t needed = size;
  EXPECT_TRUE(f_make_temporary_name(buffer, size, nullptr));
  // The answer was the name's length + 9 (the tag may since have changed
  // by a digit or two).
  EXPECT_NEAR(static_cast<double>(std::strlen(buffer) + 9), needed, 3.0);
  // One file in total: the two refused calls left nothing behind.
  EXPECT_EQ(entries_in(scratch_.path()), 1u);
}

TEST_F(PlatformTest, TemporaryNameUsesTheBaseElseTheEnvironment) {
  ScratchFolder base;
  // TMPDIR stays set for the whole test, so the second name, made below base, shows that the
  // stored base wins over the variable.
  ScopedEnv tmpdir("TMPDIR", scratch_.path());
  char buffer[kTemporaryPathBytes];
  uint32_t size = sizeof buffer;
  ASSERT_TRUE(f_make_temporary_name(buffer, size, nullptr));
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(std::string(buffer).rfind(scratch_.path() + "/wqt-", 0), 0u) << buffer;
  unlink(buffer);

  ASSERT_TRUE(f_set_temporary_base(base.path().c_str()));
  size = sizeof buffer;
  ASSERT_TRUE(f_make_temporary_name(buffer, size, nullptr));
  EXPECT_EQ(std::string(buffer).rfind(base.path() + "/wqt-", 0), 0u) << buffer;
  unlink(buffer);
  EXPECT_FALSE(f_set_temporary_base(nullptr));

  size = sizeof buffer;
  // Dividing by "" yields the scratch path with a trailing slash. The function adds its own slash
  // without looking for one, hence the "//" expected below.
  ASSERT_TRUE(f_make_temporary_name_in((scratch_ / "").c_str(), buffer, size, nullptr));
  EXPECT_EQ(std::string(buffer).rfind(scratch_.path() + "//wqt-", 0), 0u) << buffer;

  size = sizeof buffer;
  EXPECT_FALSE(f_make_temporary_name_in((scratch_ / "missing").c_str(), buffer, size, nullptr));
}

TEST_F(PlatformTest, CreateTemporaryFilenameKeepsTheFileItMade) {
  // The X's are replaced inside the string's own storage, which is why data() is passed. The
  // length does not change, so the std::string stays consistent.
  std::string name = scratch_ / "workXXXXXX";
  ASSERT_TRUE(f_create_temporary_filename(name.data()));
  EXPECT_NE(name, scratch_ / "workXXXXXX");
  EXPECT_TRUE(S_ISREG(mode_of(name)));
  EXPECT_EQ(mode_of(name) & 0777, 0600u);

  // Without trailing X's there is nothing to replace, so the call fails and the printed line ends
  // with the text as it was given.
  std::string bad = scratch_ / "no-pattern";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(f_create_temporary_filename(bad.data()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR:22: unable to create temporary filename string " + bad + "\n");
}

TEST_F(PlatformTest, TavoNameMakesAPrivateFolderOrFile) {
  // SetUp has cleared the base, so the names must come from TMPDIR.
  ScopedEnv tmpdir("TMPDIR", scratch_.path());
  String folder;
  ASSERT_TRUE(f_make_temporary_tavo_name(folder, true));
  const std::string made = text_of(folder);
  EXPECT_TRUE(std::regex_match(made, std::regex(".*/TAVO_TMP-[A-Za-z0-9]{6}"))) << made;
  EXPECT_EQ(made.rfind(scratch_.path() + "/", 0), 0u) << made;
  EXPECT_TRUE(S_ISDIR(mode_of(made)));
  EXPECT_EQ(mode_of(made) & 0777, 0700u);
  EXPECT_EQ(folder.get_encoding(), String::ENC_UTF8);

  String file;
  ASSERT_TRUE(f_make_temporary_tavo_name(file, false));
  EXPECT_TRUE(S_ISREG(mode_of(text_of(file))));
  EXPECT_NE(text_of(file), made);
}

TEST_F(PlatformTest, TavoNamePrefersTheBaseFolder) {
  ScratchFolder other;
  // TMPDIR names a different folder that exists, so a result below scratch_ can come only from the
  // base.
  ScopedEnv tmpdir("TMPDIR", other.path());
  ASSERT_TRUE(f_set_temporary_base(scratch_.path().c_str()));
  String name;
  ASSERT_TRUE(f_make_temporary_tavo_name(name, true));
  EXPECT_EQ(text_of(name).rfind(scratch_.path() + "/TAVO_TMP-", 0), 0u) << text_of(name);
}

TEST_F(PlatformTest, TavoNameFailuresPrintTheirLine) {
  // The parent folder does not exist, so creating either a folder or a file below it fails. The
  // two kinds print different lines.
  ScopedEnv tmpdir("TMPDIR", scratch_ / "missing");
  String name;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(f_make_temporary_tavo_name(name, true));
  const std::string folder_line = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(
      folder_line, std::regex("ERROR: -1 Creating subdir: .*/missing/TAVO_TMP-\\w{6}\n")))
      << folder_line;

  testing::internal::CaptureStdout();
  EXPECT_FALSE(f_make_temporary_tavo_name(name, false));
  const std::string file_line = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(
      file_line,
      std::regex(
          "ERROR:2: unable to create temporary filename string .*/missing/TAVO_TMP-\\w{6}\n")))
      << file_line;
  // Checked after both failures: neither call may store a name that was not created.
  EXPECT_TRUE(name.is_empty());
}

// ---- Temporary base folder ------------------------------------------------------

TEST_F(PlatformTest, TemporaryBaseIsStoredOnlyForAWritableFolderUnder150Bytes) {
  // A folder whose path is exactly 149 bytes, and one of 150.
  std::string longest = scratch_.path() + "/";
  // Pads the last component up to the limit: a scratch path of 30 bytes is 31 with its slash, so
  // 118 letters are added to reach 149.
  longest += std::string(149 - longest.size(), 'n');
  ASSERT_EQ(longest.size(), 149u);
  std::filesystem::create_directory(longest);
  const std::string too_long = longest + "m";
  std::filesystem::create_directory(too_long);
  write_file(scratch_ / "file", "x");

  const struct {
    std::string path;
    bool stored;
  } cases[] = {
      {scratch_.path(), true}, {scratch_.path() + "/", true}, {longest, true},
      {too_long, false},       {scratch_ / "missing", false}, {scratch_ / "file", false},
  };
  for (const auto& c : cases) {
    // Setting a good base first gives the refused path something to forget; starting without one,
    // the check below would pass even if the old base were kept.
    ASSERT_TRUE(f_set_temporary_base(scratch_.path().c_str()));
    EXPECT_EQ(f_set_temporary_base(c.path.c_str()), c.stored) << c.path;
    // A refused path forgets the base set before.
    EXPECT_EQ(stored_base(), c.stored ? c.path : std::string()) << c.path;
  }
}

TEST_F(PlatformTest, TemporaryBaseRefusesAReadOnlyFolder) {
  const std::string folder = scratch_ / "locked";
  std::filesystem::create_directory(folder);
  chmod(folder.c_str(), 0555);
  // A process running as root ignores the permission bits, so the checks run without privileges.
  testsupport::run_unprivileged({scratch_.path()}, [&] {
    // Confirms that the folder really is closed to writing; otherwise the two checks that follow
    // would prove nothing.
    ASSERT_NE(access(folder.c_str(), W_OK), 0) << "the process may write anywhere";
    EXPECT_TRUE(f_is_read_only(utf8(folder)));
    EXPECT_FALSE(f_set_temporary_base(folder.c_str()));
  });
}

TEST_F(PlatformTest, GetTemporaryBaseAnswersSizes) {
  char buffer[kTemporaryPathBytes];
  uint32_t size = sizeof buffer;
  EXPECT_EQ(f_get_temporary_base(size, buffer), 0u);  // none set

  ASSERT_TRUE(f_set_temporary_base(scratch_.path().c_str()));
  // With size 0 the buffer is not needed, so null is allowed. The maximum size comes back both as
  // the result and in size.
  size = 0;
  EXPECT_EQ(f_get_temporary_base(size, nullptr), kTemporaryPathBytes);
  EXPECT_EQ(size, kTemporaryPathBytes);

  // Five bytes are too few: the result is 0, size becomes the path length plus one for the
  // terminator, and the buffer keeps its question marks.
  size = 5;
  std::memset(buffer, '?', sizeof buffer);
  EXPECT_EQ(f_get_temporary_base(size, buffer), 0u);
  EXPECT_EQ(size, scratch_.path().size() + 1);
  EXPECT_EQ(buffer[0], '?');

  // Uses the size left by the refused call, which is exactly enough. The result counts the
  // characters without the terminator.
  EXPECT_EQ(f_get_temporary_base(size, buffer), scratch_.path().size());
  EXPECT_EQ(std::string(buffer), scratch_.path());
}

// ---- Paths and files ------------------------------------------------------------

TEST_F(PlatformTest, ResolveRealPathFollowsLinksAndDots) {
  write_file(scratch_ / "real/file.txt", "x");
  std::filesystem::create_symlink(scratch_ / "real", scratch_ / "alias");
  // The ".." follows the link to real and then goes up to the scratch folder, so the second alias
  // is found there.
  String path = utf8(scratch_ / "alias/../alias/./file.txt");
  ASSERT_TRUE(f_resolve_real_path(path));
  // The expected path is made canonical too, since the system's temporary folder may itself lie
  // behind a link.
  EXPECT_EQ(text_of(path), std::filesystem::canonical(scratch_ / "real/file.txt").string());

  String missing = utf8(scratch_ / "nothing/here");
  EXPECT_FALSE(f_resolve_real_path(missing));
  // On failure the argument keeps its text, so a caller can still print or use the original path.
  EXPECT_EQ(text_of(missing), scratch_ / "nothing/here");

  String empty;
  EXPECT_TRUE(f_resolve_real_path(empty));
  EXPECT_TRUE(empty.is_empty());
}

TEST_F(PlatformTest, ResolveRealPathReturnsPathsLongerThan1024Bytes) {
  std::string deep = scratch_.path();
  // Six levels of 200 letters and a slash add 1206 bytes, while each component stays below the
  // usual limit of 255 bytes for one name.
  for (int level = 0; level < 6; ++level)
    deep += "/" + std::string(200, static_cast<char>('a' + level));
  std::filesystem::create_directories(deep);
  write_file(deep + "/leaf", "x");
  // The link keeps the input short, so only the resolved result exceeds 1024 bytes.
  std::filesystem::create_symlink(deep, scratch_ / "short");
  String path = utf8(scratch_ / "short/leaf");
  ASSERT_TRUE(f_resolve_real_path(path));
  const std::string expected = std::filesystem::canonical(deep + "/leaf").string();
  // Guards the setup: a shorter path would pass without testing the long case.
  ASSERT_GT(expected.size(), 1024u);
  EXPECT_EQ(text_of(path), expected);
}

TEST_F(PlatformTest, DirectoryTests) {
  write_file(scratch_ / "dir/file", "x");
  std::filesystem::create_directory_symlink(scratch_ / "dir", scratch_ / "dirlink");
  // Links to folders count as folders in both functions, and a trailing slash does not turn a file
  // into one.
  const struct {
    std::string path;
    bool path_is_directory;
    bool is_directory;
  } cases[] = {
      {scratch_ / "dir", true, true},
      {scratch_ / "dir/", true, true},
      {"/", true, true},
      {scratch_ / "dirlink", true, true},
      {scratch_ / "dir/file", false, false},
      {scratch_ / "dir/file/", false, false},
      {scratch_ / "missing", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f_path_is_directory(utf8(c.path)), c.path_is_directory) << c.path;
    EXPECT_EQ(f_is_directory(utf8(c.path)), c.is_directory) << c.path;
  }
}

TEST_F(PlatformTest, ReadOnlyTest) {
  write_file(scratch_ / "file", "x");
  EXPECT_FALSE(f_is_read_only(utf8(scratch_ / "file")));
  EXPECT_FALSE(f_is_read_only(utf8(scratch_ / "missing")));  // cannot be read either
  chmod((scratch_ / "file").c_str(), 0444);
  // Run without privileges because root could still write to a file of mode 0444.
  testsupport::run_unprivileged({scratch_.path()},
                                [&] { EXPECT_TRUE(f_is_read_only(utf8(scratch_ / "file"))); });
}

TEST_F(PlatformTest, RemoveFileRemovesFilesLinksAndEmptyFolders) {
  write_file(scratch_ / "target", "kept");
  write_file(scratch_ / "file", "x");
  write_file(scratch_ / "full/inside", "x");
  std::filesystem::create_directory(scratch_ / "empty");
  std::filesystem::create_symlink(scratch_ / "target", scratch_ / "link");

  EXPECT_TRUE(f_remove_file(utf8(scratch_ / "file")));
  EXPECT_FALSE(exists_no_follow(scratch_ / "file"));
  EXPECT_TRUE(f_remove_file(utf8(scratch_ / "link")));
  EXPECT_FALSE(exists_no_follow(scratch_ / "link"));
  // Removing the link must leave its target and the target's contents alone.
  EXPECT_EQ(platform_test::read_file(scratch_ / "target"), "kept");
  EXPECT_TRUE(f_remove_file(utf8(scratch_ / "empty")));
  // A folder with contents is refused, so removal is not recursive.
  EXPECT_FALSE(f_remove_file(utf8(scratch_ / "full")));
  EXPECT_FALSE(f_remove_file(utf8(scratch_ / "missing")));
}

TEST_F(PlatformTest, PathsInOtherCodePagesReachTheSystemAsUtf8) {
  // "café" in code page 1252: the file is created under its UTF-8 name.
  write_file(scratch_ / "caf\xC3\xA9", "x");
  std::string western = scratch_ / "caf\xE9";
  // The tag tells how to read the byte E9. It has to become C3 A9 before the system call, because
  // no file with the raw byte in its name exists.
  String path(western.c_str(), String::ENC_WESTERN);
  EXPECT_TRUE(f_remove_file(path));
  EXPECT_FALSE(exists_no_follow(scratch_ / "caf\xC3\xA9"));
}

}  // namespace
