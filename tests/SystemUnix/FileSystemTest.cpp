// The file-system layer: sizes, folders, copies, absolute paths, and
// names outside ASCII.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SystemUnix/FileSystem.h"
#include "SystemUnix/RawFile.h"
#include "support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

// Names that differ from their 7-bit squeeze.
const std::string kAccented = "d\xC3\xA9j\xC3\xA0 vu";  // "déjà vu"
// Four bytes in UTF-8 and a surrogate pair in UTF-16, so it also tests conversions that handle
// only 16-bit code points.
const std::string kBook = "\xF0\x9F\x93\x96";           // U+1F4D6

// Gives each test its own empty temporary folder, so a test may compare the whole folder listing
// to prove that nothing was left behind.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so the string must be writable and holds the real
    // folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "filesystem-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Gives the owner access to the top folder again so that it can be emptied. Folders below are
    // not touched, so a test that locks one has to unlock it itself.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Reads up to the first zero byte. Paths that contain one must be built with String::copy and a
  // length.
  static String str(const std::string& utf8) { return String(utf8.c_str(), String::ENC_UTF8); }

  static void put(const std::string& p, const std::string& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file when put returns. An existing file is overwritten.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // A file that can't be opened reads as "", so comparing with "" alone does not prove that the
  // file exists.
  static std::string get(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Names of the entries of a folder, sorted.
  static std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    // Directory order is unspecified; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Makes repeatable noise from a linear congruential generator that wraps at 32 bits. Unlike a
  // constant fill, it shows chunks that were dropped, doubled or swapped by a copy.
  static std::string pattern_bytes(size_t n) {
    std::string bytes(n, '\0');
    uint32_t x = 12345;
    for (char& b : bytes) {
      x = x * 1103515245u + 12345u;
      // Takes the top byte, because the low bits of such a generator repeat after short periods.
      b = static_cast<char>(x >> 24);
    }
    return bytes;
  }

  fs::path dir_;
};

// ---- f_is_absolute_file_name --------------------------------------------------------------

TEST(FileSystemAbsoluteTest, FirstCharacterIsSlash) {
  const struct {
    const char* path;
    bool absolute;
  } cases[] = {{"", false},    {"/", true},     {"/a/b", true},       {"./a", false},
               {"a/b", false}, {"../a", false}, {"\xC3\xA9/a", false}};
  for (const auto& c : cases) {
    String utf8(c.path, String::ENC_UTF8);
    EXPECT_EQ(f_is_absolute_file_name(utf8), c.absolute) << c.path;
    String wide(utf8);
    // In UTF-16 the slash takes two bytes and one of them is zero, so the answer must come from
    // the first character and not the first byte.
    wide.convert(String::ENC_UTF16);
    EXPECT_EQ(f_is_absolute_file_name(wide), c.absolute) << c.path;
  }
  String none;
  EXPECT_FALSE(f_is_absolute_file_name(none));
}

// ---- f_get_file_size ---------------------------------------------------------------------

TEST_F(FileSystemTest, FileSizeOfFilesAndMissingPaths) {
  put(path("ten"), "0123456789");
  // 99 is a marker: the zero expected after a failed call shows that the size is written on
  // failure too.
  uint32_t size = 99;
  EXPECT_TRUE(f_get_file_size(str(path("ten")), size));
  EXPECT_EQ(size, 10u);

  size = 99;
  EXPECT_FALSE(f_get_file_size(str(path("missing")), size));
  EXPECT_EQ(size, 0u);

  String empty_path;
  EXPECT_FALSE(f_get_file_size(empty_path, size));
}

TEST_F(FileSystemTest, FileSizeOfFoldersAndEmptyFiles) {
  put(path("empty"), "");
  uint32_t size = 99;
#ifdef FRAMEWORK_CONVERTER
  EXPECT_FALSE(f_get_file_size(str(dir_.string()), size));
  EXPECT_FALSE(f_get_file_size(str(path("empty")), size));
  EXPECT_EQ(size, 0u);
#else
  // Only success is checked for a folder, since the size reported for one depends on the file
  // system.
  EXPECT_TRUE(f_get_file_size(str(dir_.string()), size));  // folders are not refused
  EXPECT_TRUE(f_get_file_size(str(path("empty")), size));
  EXPECT_EQ(size, 0u);
#endif
}

TEST_F(FileSystemTest, PathsAreUsedAsGivenInEveryEncoding) {
  const std::string name = path(kAccented + " " + kBook + ".txt");
  put(name, "abc");
  uint32_t size = 0;

  // UTF-8 text, and the same bytes labelled as raw 8-bit text.
  EXPECT_TRUE(f_get_file_size(str(name), size));
  EXPECT_EQ(size, 3u);
  String raw;
  // The label says 7-bit though the bytes are not. They must reach the system unchanged, without
  // being squeezed to fit the label.
  raw.copy(name.data(), static_cast<uint32_t>(name.size()), String::ENC_ASCII7);
  EXPECT_TRUE(f_get_file_size(raw, size));

  // UTF-16 text reaches the system as UTF-8.
  String wide = str(name);
  wide.convert(String::ENC_UTF16);
  EXPECT_TRUE(f_get_file_size(wide, size));

  // Windows-1252 text: 0xE9 is "é", which the file system spells in UTF-8.
  put(path("caf\xC3\xA9"), "12345");
  // Here "é" is the single byte 0xE9, while the file just written has the two bytes C3 A9. Without
  // conversion the name would not be found.
  String western((path("caf") + "\xE9").c_str(), String::ENC_WESTERN);
  EXPECT_TRUE(f_get_file_size(western, size));
  EXPECT_EQ(size, 5u);

  // The squeezed name must not be what was opened.
  EXPECT_FALSE(fs::exists(path("dj vu")));
}

TEST_F(FileSystemTest, PathWithZeroByteIsRefused) {
  // "a" exists on purpose: a system call that stops at the zero byte would find this file and
  // report success for the longer name.
  put(path("a"), "x");
  // The zero is added as a counted string, because a literal "\0tail" would end at its first byte.
  const std::string name = path("a") + std::string(1, '\0') + "tail";
  String s;
  s.copy(name.data(), static_cast<uint32_t>(name.size()), String::ENC_UTF8);
  uint32_t size = 0;
  EXPECT_FALSE(f_get_file_size(s, size));
  EXPECT_FALSE(f_create_directory(s));
  // Cut at the zero byte, the target would be the source file itself.
  EXPECT_FALSE(f_copy_file(str(path("a")), s));
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"a"});
}

TEST_F(FileSystemTest, RawFileOpensTruncatesAndDeletesNonAsciiNames) {
  const std::string name = path(kAccented + kBook);
  {
    RawFile file(name.c_str(), 3 | 4 | 0x80, 0);  // create for read and write, delete on close
    ASSERT_TRUE(file.Valid());
    EXPECT_EQ(file.Write("0123456789", 10), 10u);
    // Cuts the ten written bytes to four, the size that the lookup by name must then report while
    // the file is still open.
    EXPECT_TRUE(file.SetSize(4));
    file.Flush();
    uint32_t size = 0;
    EXPECT_TRUE(f_get_file_size(str(name), size));
    EXPECT_EQ(size, 4u);
  }
  // The file is deleted when the RawFile goes out of scope, so this holds only after the inner
  // block.
  EXPECT_FALSE(fs::exists(name));
  EXPECT_TRUE(entries(dir_).empty());
}

// ---- f_create_directory -------------------------------------------------------------------

TEST_F(FileSystemTest, CreateDirectory) {
  // With no mask, the mode found below is exactly the one that was asked for. The results are kept
  // in variables and the mask is put back before any check, so an early return can't leave the
  // process with an open mask.
  const mode_t old_mask = umask(0);
  const std::string name = path(kAccented);
  const bool created = f_create_directory(str(name));
  const bool again = f_create_directory(str(name));
  const bool nested = f_create_directory(str(path("no/such")));
  umask(old_mask);

  EXPECT_TRUE(created);
  EXPECT_FALSE(again);
  EXPECT_FALSE(nested);  // parents are not created
  struct stat info;
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
#ifdef FRAMEWORK_CONVERTER
  // The two builds differ in group write permission: 0775 here, 0755 otherwise.
  EXPECT_EQ(info.st_mode & 07777, 0775u);
#else
  EXPECT_EQ(info.st_mode & 07777, 0755u);
#endif
}

// ---- f_copy_file --------------------------------------------------------------------------

TEST_F(FileSystemTest, CopyKeepsDataModeTimesAndAttributes) {
  const std::string from = path("source " + kAccented);
  const std::string to = path("copy " + kBook);
  // 204817 bytes: the odd 17 at the end leave a short last chunk for any chunk size that is a
  // power of two above 17.
  const std::string data = pattern_bytes(200 * 1024 + 17);  // several chunks
  put(from, data);
  ASSERT_EQ(chmod(from.c_str(), 0640), 0);
  // Not every file system takes user attributes, so they are checked only if this call worked. The
  // value has a zero byte inside, which a copy that treats it as text would cut to "v".
  const bool has_xattr = setxattr(from.c_str(), "user.copytest", "v\0x", 3, 0) == 0;
  // Access time comes first, then modification time. They are set last, because writing the data
  // would change the modification time again.
  const struct timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
  ASSERT_EQ(utimensat(AT_FDCWD, from.c_str(), times, 0), 0);

  ASSERT_TRUE(f_copy_file(str(from), str(to)));
  struct stat info;  // before reading the copy, which may touch its access time
  ASSERT_EQ(stat(to.c_str(), &info), 0);
  EXPECT_EQ(get(to), data);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(info.st_mtim.tv_nsec, 987654321);
  EXPECT_EQ(info.st_atim.tv_sec, 1000000000);
  if (has_xattr) {
    char value[8] = {};
    ASSERT_EQ(getxattr(to.c_str(), "user.copytest", value, sizeof(value)), 3);
    EXPECT_EQ(std::string(value, 3), std::string("v\0x", 3));
  }
  EXPECT_EQ(entries(dir_).size(), 2u);  // no helper file left behind
}

TEST_F(FileSystemTest, CopyOfEmptyFileAndOverExistingTarget) {
  put(path("empty"), "");
  put(path("old"), "previous content that is longer");
  // The old content is longer than the new, so writing over it without truncating would leave a
  // tail behind.
  ASSERT_TRUE(f_copy_file(str(path("empty")), str(path("old"))));
  EXPECT_EQ(get(path("old")), "");

  put(path("new"), "new");
  ASSERT_TRUE(f_copy_file(str(path("new")), str(path("old"))));
  EXPECT_EQ(get(path("old")), "new");
  EXPECT_EQ(entries(dir_), (std::vector<std::string>{"empty", "new", "old"}));
}

TEST_F(FileSystemTest, CopyDoesNotSetSetUserId) {
  put(path("tool"), "#!/bin/sh\n");
  // Mode 04755 has the set-user-ID bit. The copy must come out as 0755, with that bit dropped and
  // the ordinary permissions kept.
  ASSERT_EQ(chmod(path("tool").c_str(), 04755), 0);
  ASSERT_TRUE(f_copy_file(str(path("tool")), str(path("copy"))));
  struct stat info;
  ASSERT_EQ(stat(path("copy").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// The two links are treated differently: the source link is read through, while the target link
// itself gives way to a regular file and what it pointed to keeps its content.
TEST_F(FileSystemTest, CopyFollowsSourceLinkButReplacesTargetLink) {
  fs::create_directory(path("elsewhere"));
  put(path("elsewhere/victim"), "keep me");
  put(path("real"), "real data");
  fs::create_symlink(path("real"), path("source-link"));
  fs::create_symlink(path("elsewhere/victim"), path("target-link"));

  ASSERT_TRUE(f_copy_file(str(path("source-link")), str(path("target-link"))));
  EXPECT_EQ(get(path("elsewhere/victim")), "keep me");  // never written through the link
  EXPECT_FALSE(fs::is_symlink(path("target-link")));
  EXPECT_EQ(get(path("target-link")), "real data");
  EXPECT_TRUE(fs::is_symlink(path("source-link")));
}

// Sizes from the status alone, and sizes of FIFOs: nothing waits on a FIFO.
TEST_F(FileSystemTest, SizesOfWhatIsNotARegularFile) {
  put(path("plain"), "four");
  put(path("empty"), "");
  fs::create_directory(path("folder"));
  // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so
  // code that opened it that way would hang instead of failing.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    bool nonempty_regular;
  } cases[] = {
      {"plain", true}, {"empty", false}, {"folder", false}, {"fifo", false}, {"missing", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at 7 so that the zero expected with every "no" must have been written by the call.
    uint32_t size = 7;
    EXPECT_EQ(f_is_nonempty_regular_file(str(path(c.name)), size), c.nonempty_regular);
    EXPECT_EQ(size, c.nonempty_regular ? 4u : 0u);
  }
  uint32_t size = 7;
#ifdef FRAMEWORK_CONVERTER
  EXPECT_FALSE(f_get_file_size(str(path("fifo")), size));
#else
  EXPECT_TRUE(f_get_file_size(str(path("fifo")), size));  // the status only
#endif
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
}

TEST_F(FileSystemTest, CopyRefusesWhatIsNotARegularFile) {
  fs::create_directory(path("folder"));
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(f_copy_file(str(path("folder")), str(path("t1"))));
  // The type has to be known before any blocking open, or this call would wait forever for a
  // writer.
  EXPECT_FALSE(f_copy_file(str(path("fifo")), str(path("t2"))));
  EXPECT_FALSE(f_copy_file(str(path("missing")), str(path("t3"))));
  // The target names t1 to t3 must not appear, not even as empty files.
  EXPECT_EQ(entries(dir_), (std::vector<std::string>{"fifo", "folder"}));
}

TEST_F(FileSystemTest, CopyIntoMissingOrUnwritableFolderLeavesNothing) {
  put(path("src"), "data");
  EXPECT_FALSE(f_copy_file(str(path("src")), str(path("no/such/target"))));
  // /proc accepts no new files even from root, so this fails whichever user runs the tests.
  EXPECT_FALSE(f_copy_file(str(path("src")), str("/proc/no-such-target")));
  EXPECT_FALSE(fs::exists("/proc/no-such-target"));
  // A folder as target is not replaced.
  fs::create_directory(path("folder"));
  // The folder is empty, so a copy that removed the target first could succeed in deleting it; the
  // checks below rule that out.
  EXPECT_FALSE(f_copy_file(str(path("src")), str(path("folder"))));
  EXPECT_TRUE(fs::is_directory(path("folder")));
  EXPECT_TRUE(fs::is_empty(path("folder")));
  EXPECT_EQ(entries(dir_), (std::vector<std::string>{"folder", "src"}));
}

TEST_F(FileSystemTest, CopyIntoReadOnlyFolderLeavesNothing) {
  put(path("src"), "data");
  fs::create_directory(path("locked"));
  // Read and execute without write: the folder can be listed and entered, but no entry can be
  // added.
  fs::permissions(path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  // Root is not held back by permission bits, so the copy goes through run_unprivileged.
  testsupport::run_unprivileged({dir_.string()}, [&] {
    EXPECT_FALSE(f_copy_file(str(path("src")), str(path("locked/target"))));
  });
  // Write access returns before the ASSERT-free checks and the cleanup; a leftover file inside
  // could not be removed from a locked folder.
  fs::permissions(path("locked"), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(path("locked")));
}

TEST_F(FileSystemTest, FailureDuringCopyRemovesPartialFileAndKeepsOldTarget) {
  // 300 KiB against a limit of 100 KiB: the copy starts well and fails partway, when some data has
  // already been written.
  const std::string data = pattern_bytes(300 * 1024);
  put(path("big"), data);
  put(path("target"), "old target");

  // Writes past 100 KiB fail (EFBIG) while the limit holds.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. With it ignored, the write returns an error that the copy
  // has to handle.
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // Only the soft limit goes down. Lowering the hard limit could not be undone without privileges.
  limited.rlim_cur = 100 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  // Results are stored and checked after the limit and handler are restored, since the limit
  // applies to every file this process writes. One copy has an existing target and the other a new
  // name, as the two must end differently.
  const bool copied = f_copy_file(str(path("big")), str(path("target")));
  const bool copied_new = f_copy_file(str(path("big")), str(path("fresh")));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(copied);
  EXPECT_FALSE(copied_new);
  // The old target survives whole, so the new data can't have been written into it directly. The
  // listing shows that neither "fresh" nor a helper file remains.
  EXPECT_EQ(get(path("target")), "old target");
  EXPECT_EQ(entries(dir_), (std::vector<std::string>{"big", "target"}));
}

// ---- f_find_file_in_any_form --------------------------------------------------------------

// Folders and files stored in one Unicode form are found from names in
// the other; exact names and missing ones answer as they are.
TEST_F(FileSystemTest, FileIsFoundWhateverTheFormOfItsAccents) {
  const std::string composed = "caf\xC3\xA9";     // café, é as one code point
  const std::string decomposed = "cafe\xCC\x81";  // e and U+0301
  fs::create_directories(path(decomposed + "_dir"));
  // The folder is stored decomposed and the file in it composed, so converting the whole path to
  // either form would miss it. Each part of the path has to be matched on its own.
  put(path(decomposed + "_dir/" + composed + ".xhtml"), "x");
  struct Case {
    std::string asked;
    bool found;
    std::string spelled;  // what the file system holds
  } cases[] = {
      {composed + "_dir/" + composed + ".xhtml", true, decomposed + "_dir/" + composed + ".xhtml"},
      {decomposed + "_dir/" + decomposed + ".xhtml", true,
       decomposed + "_dir/" + composed + ".xhtml"},
      {decomposed + "_dir/" + composed + ".xhtml", true,
       decomposed + "_dir/" + composed + ".xhtml"},
      {composed + "_dir", true, decomposed + "_dir"},
      {composed + "_dir/other.xhtml", false, ""},
      {"cafe_dir", false, ""},
  };
  // The result is the spelling on disk, not the one asked for. "cafe_dir" must fail, because
  // matching forms does not mean ignoring accents.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // On a miss the output must keep this text, so callers can rely on it being written only when
    // something was found.
    String found("unchanged", String::ENC_UTF8);
    EXPECT_EQ(f_find_file_in_any_form(str(path(c.asked)), found), c.found);
    String expected(c.found ? path(c.spelled).c_str() : "unchanged", String::ENC_UTF8);
    EXPECT_TRUE(found == expected) << found.to_char();
  }
}

}  // namespace
