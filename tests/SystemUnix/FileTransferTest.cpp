// Copies between open files, by the kernel and through a buffer: the
// same bytes at the asked places, file offsets untouched, failures when
// the source ends early or a side cannot be read or written; a copy to
// another file system; the writeback hint leaves the bytes as they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "SystemUnix/FileTransfer.h"
#include "support/ScratchFolder.h"

namespace {

using testsupport::ScratchFolder;

std::string pattern(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return bytes;
}

bool put(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

std::string contents(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return "<unreadable>";
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  if (pread(fd, bytes.data(), bytes.size(), 0) != info.st_size) return "<unreadable>";
  return bytes;
}

// An open descriptor, closed when the test ends.
struct Fd {
  int fd;
  explicit Fd(int descriptor) : fd(descriptor) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

const char* way_name(FileCopyWay way) {
  return way == FileCopyWay::kKernel ? "kernel" : "buffered";
}

// Both ways give the target the source's bytes from the asked offset at
// the asked place, before and after bytes it had, and move no offset.
// Sizes around the buffer's 1 MB test the copy in several pieces.
TEST(FileTransferTest, BothWaysCopyTheSameBytesToTheAskedPlace) {
  ScratchFolder folder("filetransfer");
  ASSERT_FALSE(folder.path().empty());
  const std::string source_bytes = pattern((1u << 20) + 4096, 1);
  ASSERT_TRUE(put(folder.file("source"), source_bytes));
  struct Case {
    uint64_t from_offset;
    uint64_t to_offset;
    uint64_t size;
  };
  for (const FileCopyWay way : {FileCopyWay::kKernel, FileCopyWay::kBuffered}) {
    for (const Case& c :
         {Case{0, 0, 0}, Case{5, 0, 1}, Case{0, 100, (1u << 20) - 1}, Case{333, 7, (1u << 20) + 17},
          Case{4096, 1u << 20, 1u << 20}, Case{0, 0, source_bytes.size()}}) {
      SCOPED_TRACE(std::string(way_name(way)) + " from " + std::to_string(c.from_offset) + " to " +
                   std::to_string(c.to_offset) + " size " + std::to_string(c.size));
      const std::string old_target = pattern(50, 2);
      unlink(folder.file("target").c_str());
      ASSERT_TRUE(put(folder.file("target"), old_target));
      Fd from(open(folder.file("source").c_str(), O_RDONLY));
      Fd to(open(folder.file("target").c_str(), O_RDWR));
      ASSERT_GE(from.fd, 0);
      ASSERT_GE(to.fd, 0);
      ASSERT_EQ(lseek(from.fd, 11, SEEK_SET), 11);
      ASSERT_EQ(lseek(to.fd, 3, SEEK_SET), 3);
      ASSERT_TRUE(f_copy_file_bytes(from.fd, c.from_offset, to.fd, c.to_offset, c.size, way));
      std::string expected = old_target;
      if (c.size != 0 && expected.size() < c.to_offset + c.size)
        expected.resize(c.to_offset + c.size, '\0');
      expected.replace(c.to_offset, c.size, source_bytes, c.from_offset, c.size);
      EXPECT_TRUE(contents(to.fd) == expected);
      EXPECT_EQ(lseek(from.fd, 0, SEEK_CUR), 11);
      EXPECT_EQ(lseek(to.fd, 0, SEEK_CUR), 3);
    }
  }
}

// A source shorter than asked, a side that cannot be read or written, or
// a descriptor that is not open: false, both ways.
TEST(FileTransferTest, FailuresBothWays) {
  ScratchFolder folder("filetransfer");
  ASSERT_FALSE(folder.path().empty());
  const std::string source_bytes = pattern(70000, 3);
  ASSERT_TRUE(put(folder.file("source"), source_bytes));
  ASSERT_TRUE(put(folder.file("target"), ""));
  for (const FileCopyWay way : {FileCopyWay::kKernel, FileCopyWay::kBuffered}) {
    SCOPED_TRACE(way_name(way));
    Fd from(open(folder.file("source").c_str(), O_RDONLY));
    Fd to(open(folder.file("target").c_str(), O_RDWR));
    Fd read_only(open(folder.file("target").c_str(), O_RDONLY));
    Fd write_only(open(folder.file("source").c_str(), O_WRONLY));
    ASSERT_TRUE(from.fd >= 0 && to.fd >= 0 && read_only.fd >= 0 && write_only.fd >= 0);
    EXPECT_FALSE(f_copy_file_bytes(from.fd, 0, to.fd, 0, source_bytes.size() + 1, way))
        << "the source ends one byte early";
    EXPECT_FALSE(f_copy_file_bytes(from.fd, source_bytes.size(), to.fd, 0, 1, way))
        << "from the source's end";
    EXPECT_FALSE(f_copy_file_bytes(from.fd, 0, read_only.fd, 0, 10, way));
    EXPECT_FALSE(f_copy_file_bytes(write_only.fd, 0, to.fd, 0, 10, way));
    EXPECT_FALSE(f_copy_file_bytes(-1, 0, to.fd, 0, 10, way));
    EXPECT_FALSE(f_copy_file_bytes(from.fd, 0, -1, 0, 10, way));
    EXPECT_EQ(contents(from.fd), source_bytes) << "the source is only read";
  }
}

// Across two file systems the kernel may refuse to copy: the bytes then go
// through the buffer and arrive all the same. Skipped where no second file
// system is at hand.
TEST(FileTransferTest, CopyToAnotherFileSystem) {
  ScratchFolder folder("filetransfer");
  ASSERT_FALSE(folder.path().empty());
  char other[] = "/dev/shm/filetransfer-XXXXXX";
  const int other_fd = mkstemp(other);
  if (other_fd < 0) GTEST_SKIP() << "no /dev/shm";
  Fd from(other_fd);
  unlink(other);
  struct stat here {
  }, there{};
  ASSERT_EQ(stat(folder.path().c_str(), &here), 0);
  ASSERT_EQ(fstat(from.fd, &there), 0);
  if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm is on the scratch file system";
  const std::string bytes = pattern((1u << 20) + 99, 4);
  ASSERT_EQ(pwrite(from.fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  Fd to(open(folder.file("target").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
  ASSERT_GE(to.fd, 0);
  ASSERT_TRUE(f_copy_file_bytes(from.fd, 0, to.fd, 0, bytes.size()));
  EXPECT_TRUE(contents(to.fd) == bytes);
}

// Starting writeback changes nothing that can be read, on any range,
// and ignores a descriptor that is not open.
TEST(FileTransferTest, WritebackLeavesTheBytes) {
  ScratchFolder folder("filetransfer");
  ASSERT_FALSE(folder.path().empty());
  const std::string bytes = pattern(200000, 5);
  ASSERT_TRUE(put(folder.file("file"), bytes));
  Fd fd(open(folder.file("file").c_str(), O_RDWR));
  ASSERT_GE(fd.fd, 0);
  f_start_writeback(fd.fd, 0, 4096);
  f_start_writeback(fd.fd, 4096, bytes.size());  // past the end
  f_start_writeback(fd.fd, 0, 0);
  f_start_writeback(-1, 0, 10);
  EXPECT_TRUE(contents(fd.fd) == bytes);
  EXPECT_EQ(fsync(fd.fd), 0);
}

}  // namespace
