/*
 * Drives RawFile over real files in a scratch folder and checks the outcome twice: through the
 * object's own answers and through the file system seen from outside. The open flags combine an
 * access in the low two bits (1 read, 2 write, 3 both), a creation value in the next three, and
 * 0x80 for removal on close. Written bytes may wait in the stream's buffer, so tests close or
 * flush the file before they look at it from outside, unless the buffering itself is under test.
 * FRAMEWORK_CONVERTER selects between two sets of expectations where the variants differ.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Foundation/OpenFlags.h"
#include "SystemUnix/RawFile.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// A fatal failure in SetUp keeps the test body from running, so no test works with paths built on
// an empty folder. GoogleTest makes a new fixture object for each test, and with it a new
// scratch_.
class RawFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  std::string path(const std::string& name) const { return scratch_.file(name); }

  testsupport::ScratchFolder scratch_{"rawfile"};
};

struct ModeCase {
  uint32_t flags;
  const char* mode;
};

// For example, 55 is binary 110111: access 3 and creation value 5, so the mode empties the file
// and allows reading. 41 is 101001: access 1 and creation value 2, a plain read. The tables differ
// in places: access 2 alone gives "rb+" in the converter, which needs an existing file, and "wb"
// otherwise, which empties it.
TEST(RawFileModeTest, ModeFollowsAccessAndCreationBits) {
#ifdef FRAMEWORK_CONVERTER
  const ModeCase cases[] = {
      {1, "rb"},   {2, "rb+"},       {3, "rb+"},      {41, "rb"},       {54, "wb+"},
      {55, "wb+"}, {0x4 | 1, "wb+"}, {0xC | 2, "a+"}, {0x80 | 1, "rb"}, {0, ""},
  };
#else
  const ModeCase cases[] = {
      {1, "rb"},       {2, "wb"},        {3, "r+b"},       {41, "rb"},
      {54, "wb"},      {55, "w+b"},      {0x4 | 1, "wb"},  {0x14, "wb"},
      {0xC | 2, "wb"}, {0x80 | 1, "rb"}, {0x8 | 3, "r+b"}, {0, ""},
  };
#endif
  for (const ModeCase& c : cases) {
    // Filled beforehand so that flags 0 pass only if the function itself writes an empty string.
    // The longest modes take three characters and the terminator, which is all the room there is.
    char mode[4] = "xyz";
    RawFile::system_open_mode_stdio(c.flags, mode);
    EXPECT_STREQ(mode, c.mode) << "flags " << c.flags;
  }
}

TEST_F(RawFileTest, ReadOnMissingFileFailsAndLeavesNoFile) {
  RawFile file;
  EXPECT_FALSE(file.Open(path("missing").c_str(), OPEN_READ, 0));
  EXPECT_FALSE(file.Valid());
  EXPECT_FALSE(fs::exists(path("missing")));
  EXPECT_FALSE(file.Open(path("x").c_str(), 0, 0));  // access 0 is no request
  EXPECT_FALSE(file.Open(nullptr, OPEN_WRITE, 0));
}

// Only a regular file opens for reading: a FIFO without a writer (which
// would block a plain open for ever), a device or a folder fails at once,
// and a FIFO is left as it was.
TEST_F(RawFileTest, ReadingOpensOnlyRegularFiles) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_directory(path("folder"));
  testsupport::write_bytes(path("plain"), "text");
  for (const uint32_t flags : {OPEN_READ, OPEN_READ_WRITE}) {
    SCOPED_TRACE(flags);
    // /dev/null would open without trouble for either access, so its refusal shows that the file's
    // type decides, not a failing open.
    for (const std::string& special : {path("fifo"), std::string("/dev/null"), path("folder")}) {
      RawFile file;
      EXPECT_FALSE(file.Open(special.c_str(), flags, 0)) << special;
      EXPECT_FALSE(file.Valid());
    }
    EXPECT_TRUE(fs::is_fifo(path("fifo")));
    RawFile plain;
    ASSERT_TRUE(plain.Open(path("plain").c_str(), flags, 0));
    char bytes[4] = {};
    EXPECT_EQ(plain.Read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "text");
  }
  EXPECT_EQ(f_open_regular_file(path("fifo").c_str(), O_RDONLY), -1);
  // The function hands back a bare descriptor, which the caller has to close.
  const int fd = f_open_regular_file(path("plain").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // blocking again
  close(fd);
}

TEST_F(RawFileTest, ReadWriteOnMissingFile) {
  RawFile file;
#ifdef FRAMEWORK_CONVERTER
  // The converter does not create a missing file for read and write.
  EXPECT_FALSE(file.Open(path("new").c_str(), OPEN_READ_WRITE, 0));
  EXPECT_FALSE(fs::exists(path("new")));
#else
  ASSERT_TRUE(file.Open(path("new").c_str(), OPEN_READ_WRITE, 0));
  EXPECT_EQ(fs::file_size(path("new")), 0u);
  // Created for read and write: what was written reads back.
  EXPECT_EQ(file.Write("abcdef", 6), 6u);
  // A C stream open for update needs a seek or a flush between writing and reading. From offset 1
  // of 6 bytes, the read of 8 gets the 5 that remain.
  EXPECT_EQ(file.Seek(1, RAWFILE_SEEK_SET), 1);
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 8), 5u);
  EXPECT_STREQ(buffer, "bcdef");
#endif
}

TEST_F(RawFileTest, ReadWriteKeepsExistingContent) {
  testsupport::write_bytes(path("f"), "0123456789");
  // 0x8 | 3 is creation value 2 with read and write access, which keeps the old bytes. The write
  // at offset 4 then replaces only "45".
  RawFile file(path("f").c_str(), 0x8 | 3, 0);
  ASSERT_TRUE(file.Valid());
  EXPECT_EQ(file.Size(), 10u);
  EXPECT_EQ(file.Seek(4, RAWFILE_SEEK_SET), 4);
  EXPECT_EQ(file.Write("AB", 2), 2u);
  file.Close();
  EXPECT_EQ(testsupport::read_bytes(path("f")), "0123AB6789");
}

TEST_F(RawFileTest, CreateFlagsEmptyAnExistingFile) {
  testsupport::write_bytes(path("log"), "old content");
  RawFile file(path("log").c_str(), OPEN_WRITE_NEW_FILE_INERT, 0);
  ASSERT_TRUE(file.Valid());
  EXPECT_EQ(file.Size(), 0u);
  EXPECT_EQ(file.Write("new", 3), 3u);
  file.Close();
  EXPECT_EQ(testsupport::read_bytes(path("log")), "new");
}

// Creation values 1 and 5 leave an empty file open for writing (and
// reading, with access 3) whatever stood there: bytes, nothing, no file.
TEST_F(RawFileTest, CreateFlagsStartFromAnEmptyFile) {
  struct Case {
    const char* name;
    const char* old_bytes;  // null: no file yet
    uint32_t flags;
  };
  const Case cases[] = {
      {"bytes, create always, read-write", "old content", 20 | 3},
      {"bytes, create new, write", "old content", 4 | 2},
      {"empty, create always, read-write", "", 20 | 3},
      {"empty, create new, write", "", 4 | 2},
      {"missing, create always, read-write", nullptr, 20 | 3},
      {"missing, create new, write", nullptr, 4 | 2},
  };
  // umask can only be read by setting it, so the second call puts the old value back at once.
  const mode_t mask = umask(022);
  umask(mask);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = path("f");
    // Each case leaves "new" in the same path. Without the removal, the cases with no old file
    // would start from that one.
    fs::remove(p);
    if (c.old_bytes) testsupport::write_bytes(p, c.old_bytes);
    RawFile file(p.c_str(), c.flags, 0);
    ASSERT_TRUE(file.Valid());
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_EQ(file.Write("new", 3), 3u);
    EXPECT_EQ(file.Seek(0, RAWFILE_SEEK_SET), 0);
    char mode[4] = {};
    RawFile::system_open_mode_stdio(c.flags, mode);
    char buffer[4] = {};
    // The expected count follows the mode string: with a '+' the three bytes read back, while a
    // write-only stream reads 0. This lets one table serve both variants.
    EXPECT_EQ(file.Read(buffer, 3), std::strchr(mode, '+') ? 3u : 0u);
    file.Close();
    EXPECT_EQ(testsupport::read_bytes(p), "new");
    if (!c.old_bytes) {
      struct stat info {};
      ASSERT_EQ(stat(p.c_str(), &info), 0);
      // Permissions are checked only for files made here, since emptying an existing file keeps
      // its mode. With a mask of 022 the result is 0644.
      EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    }
  }
}

// The three blocks cover an explicit Close, removal by the destructor alone, and a file opened
// without 0x80, which must stay.
TEST_F(RawFileTest, DeleteOnCloseRemovesTheFile) {
  {
    RawFile file(path("a").c_str(), 54 | 0x80, 0);
    ASSERT_TRUE(file.Valid());
    file.Close();
    EXPECT_FALSE(fs::exists(path("a")));
    file.Close();  // closing twice does nothing
  }
  {
    RawFile file(path("b").c_str(), 54 | 0x80, 0);
    ASSERT_TRUE(file.Valid());
    // The name is still there while the file is open: removal belongs to closing, not to opening.
    EXPECT_TRUE(fs::exists(path("b")));
  }
  EXPECT_FALSE(fs::exists(path("b")));
  {
    RawFile file(path("c").c_str(), OPEN_WRITE_NEW_FILE_INERT, 0);
    ASSERT_TRUE(file.Valid());
  }
  EXPECT_TRUE(fs::exists(path("c")));
}

TEST_F(RawFileTest, PathIsUsedAsGivenUtf8Bytes) {
  // Non-ASCII names reach the file system byte for byte, never cut to 7 bits.
  const std::string name = path("d\xC3\xA9j\xC3\xA0 vu \xF0\x9F\x93\x96.txt");
  {
    RawFile file(name.c_str(), 54 | 0x80, 0);
    ASSERT_TRUE(file.Valid());
    EXPECT_EQ(file.Write("x", 1), 1u);
    // Without the flush the byte could still be in the stream's buffer and stat would report size
    // 0.
    file.Flush();
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 1);
    EXPECT_FALSE(fs::exists(path("dj vu .txt")));
  }
  EXPECT_FALSE(fs::exists(name));  // removed by the same name
}

TEST_F(RawFileTest, SeekFromEachReference) {
  testsupport::write_bytes(path("ten"), "0123456789");
  RawFile file(path("ten").c_str(), OPEN_READ_BOOK, 0);
  ASSERT_TRUE(file.Valid());
  EXPECT_EQ(file.Seek(-2, RAWFILE_SEEK_END), 8);
  EXPECT_EQ(file.Seek(-3, RAWFILE_SEEK_CUR), 5);
  EXPECT_EQ(file.Seek(3, RAWFILE_SEEK_SET), 3);
  // The position before this call is 3, so counting from there would give 9 and counting from the
  // end 16. Only the start gives 6.
  EXPECT_EQ(file.Seek(6, static_cast<ERawFileSeekRef>(7)), 6);  // unknown: from start
  char c = 0;
  EXPECT_EQ(file.Read(&c, 1), 1u);
  EXPECT_EQ(c, '6');
  // Size leaves the position alone.
  EXPECT_EQ(file.Size(), 10u);
  EXPECT_EQ(file.Read(&c, 1), 1u);
  EXPECT_EQ(c, '7');
}

// Tell answers where reads, writes and seeks left the stream, without
// flushing what is buffered; an appending stream is asked each time.
TEST_F(RawFileTest, TellFollowsReadsWritesAndSeeks) {
  RawFile file(path("t").c_str(), OPEN_NEW_FILE, 0);
  ASSERT_TRUE(file.Valid());
  EXPECT_EQ(file.Tell(), 0);
  EXPECT_EQ(file.Write("abcdef", 6), 6u);
  EXPECT_EQ(file.Tell(), 6);
  EXPECT_EQ(fs::file_size(path("t")), 0u);  // still buffered
  EXPECT_EQ(file.Seek(2, RAWFILE_SEEK_SET), 2);
  EXPECT_EQ(file.Tell(), 2);
  char buffer[3] = {};
  EXPECT_EQ(file.Read(buffer, 3), 3u);
  EXPECT_EQ(file.Tell(), 5);
  EXPECT_EQ(file.Seek(0, RAWFILE_SEEK_END), 6);
  EXPECT_EQ(file.Tell(), 6);
  file.Close();
  EXPECT_EQ(file.Tell(), 0);

  testsupport::write_bytes(path("a"), "0123");
  // 0xC | 3 keeps the access bits at 3 and sets the creation value to 3.
  RawFile append(path("a").c_str(), 0xC | 3, 0);  // creation 3: append
  ASSERT_TRUE(append.Valid());
  EXPECT_EQ(append.Write("45", 2), 2u);
#ifdef FRAMEWORK_CONVERTER
  // The 4 bytes already there plus the 2 appended.
  EXPECT_EQ(append.Tell(), 6);
#endif
}

TEST_F(RawFileTest, FailedSeek) {
  testsupport::write_bytes(path("ten"), "0123456789");
  RawFile file(path("ten").c_str(), OPEN_READ_BOOK, 0);
  ASSERT_TRUE(file.Valid());
  // Moves off the start first, so that the 0 expected below without the converter cannot be
  // mistaken for a position that never changed.
  ASSERT_EQ(file.Seek(4, RAWFILE_SEEK_SET), 4);
#ifdef FRAMEWORK_CONVERTER
  EXPECT_EQ(file.Seek(-20, RAWFILE_SEEK_SET), -1);
#else
  // Not reported: the answer is where the stream stands (at the origin).
  EXPECT_EQ(file.Seek(-20, RAWFILE_SEEK_SET), 0);
#endif
}

TEST_F(RawFileTest, SetSizeShrinksAndGrows) {
  testsupport::write_bytes(path("f"), "0123456789");
  RawFile file(path("f").c_str(), 0x8 | 3, 0);
  ASSERT_TRUE(file.Valid());
  // Setting the size the file already has counts as success.
  EXPECT_TRUE(file.SetSize(10));
  EXPECT_TRUE(file.SetSize(4));
  EXPECT_EQ(file.Size(), 4u);
  EXPECT_EQ(fs::file_size(path("f")), 4u);
  EXPECT_EQ(file.Seek(2, RAWFILE_SEEK_SET), 2);
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 8), 2u);  // nothing past the new end
  EXPECT_EQ(std::string(buffer), "23");
  EXPECT_EQ(file.Seek(0, RAWFILE_SEEK_END), 4);
  EXPECT_EQ(file.Read(buffer, 8), 0u);
  EXPECT_TRUE(file.SetSize(6));
  EXPECT_EQ(file.Size(), 6u);
  file.Close();
  // The length is given because the two bytes gained by growing from 4 to 6 are zeros, and a plain
  // literal would end at the first.
  EXPECT_EQ(testsupport::read_bytes(path("f")), std::string("0123\0\0", 6));
}

TEST_F(RawFileTest, SetSizeWritesBufferedBytesFirst) {
  RawFile file(path("f").c_str(), OPEN_WRITE_NEW_FILE_INERT, 0);
  ASSERT_TRUE(file.Valid());
  EXPECT_EQ(file.Write("abcdefgh", 8), 8u);
  // The order inside SetSize matters: if the 8 buffered bytes went out after the cut, the file
  // would grow back past 3 bytes.
  EXPECT_TRUE(file.SetSize(3));
  file.Close();
  EXPECT_EQ(testsupport::read_bytes(path("f")), "abc");
}

// Size counts bytes still in the stream's buffer; ReadAt reads at its
// offset, sees those bytes too, and leaves the stream where it stood.
TEST_F(RawFileTest, SizeAndReadAtSeeBufferedWrites) {
  RawFile file(path("f").c_str(), OPEN_NEW_FILE, 0);
  ASSERT_TRUE(file.Valid());
  EXPECT_EQ(file.Write("abcdef", 6), 6u);
  EXPECT_EQ(fs::file_size(path("f")), 0u);  // still buffered
  EXPECT_EQ(file.Size(), 6u);
  EXPECT_EQ(file.Write("gh", 2), 2u);
  EXPECT_EQ(file.Size(), 8u);
  EXPECT_EQ(file.Write("ij", 2), 2u);
  char buffer[8] = {};
  // The file holds 10 bytes, 8 of them already counted by Size and "ij" just written. Offset 7
  // leaves "hij", so 3 of the 8 bytes asked for arrive.
  EXPECT_EQ(file.ReadAt(7, buffer, 8), 3u);  // up to the end only
  EXPECT_EQ(std::string(buffer), "hij");
  EXPECT_EQ(file.Tell(), 10);
  EXPECT_EQ(file.Write("k", 1), 1u);  // goes on where the stream stood
  EXPECT_EQ(file.Size(), 11u);
  EXPECT_EQ(file.ReadAt(11, buffer, 1), 0u);
  file.Close();
  EXPECT_EQ(testsupport::read_bytes(path("f")), "abcdefghijk");
  EXPECT_EQ(file.ReadAt(0, buffer, 1), 0u);

  testsupport::write_bytes(path("ten"), "0123456789");
  RawFile reader(path("ten").c_str(), OPEN_READ_BOOK, 0);
  ASSERT_TRUE(reader.Valid());
  char c = 0;
  ASSERT_EQ(reader.Read(&c, 1), 1u);
  EXPECT_EQ(reader.ReadAt(5, buffer, 2), 2u);
  // Compared by length because the buffer still holds bytes from the earlier ReadAt behind these
  // two.
  EXPECT_EQ(std::string(buffer, 2), "56");
  EXPECT_EQ(reader.Read(&c, 1), 1u);  // the stream's own position
  EXPECT_EQ(c, '1');
  testsupport::write_bytes(path("ten"), "0123456789ab");  // grown behind the reader's back
  // The size follows the file as it is now, not as it was at opening, when it was 10.
  EXPECT_EQ(reader.Size(), 12u);
}

// Every call on an object that was never opened must return quietly. SetSize reports false even
// for 0, the size such an object claims to have.
TEST_F(RawFileTest, ClosedFileAnswersZero) {
  RawFile file;
  char buffer[4];
  EXPECT_FALSE(file.Valid());
  EXPECT_EQ(file.Read(buffer, 4), 0u);
  EXPECT_EQ(file.Write("abcd", 4), 0u);
  EXPECT_EQ(file.Seek(2, RAWFILE_SEEK_SET), 0);
  EXPECT_EQ(file.Size(), 0u);
  EXPECT_FALSE(file.SetSize(0));
  file.Flush();
  file.Close();
}

TEST_F(RawFileTest, OpenOnOpenObjectFails) {
  testsupport::write_bytes(path("one"), "1");
  testsupport::write_bytes(path("two"), "22");
  RawFile file(path("one").c_str(), OPEN_READ_BOOK, 0);
  ASSERT_TRUE(file.Valid());
  // The refusal must come before anything is changed: the first file stays open and usable. After
  // Close the same object can open another path.
  EXPECT_FALSE(file.Open(path("two").c_str(), OPEN_READ_BOOK, 0));
  EXPECT_EQ(file.Size(), 1u);  // still the first file
  file.Close();
  EXPECT_TRUE(file.Open(path("two").c_str(), OPEN_READ_BOOK, 0));
  EXPECT_EQ(file.Size(), 2u);
}

}  // namespace
