// Copies and writeback hints (see FileTransfer.h). The Linux calls are
// used where the build has them; elsewhere the portable ways remain.
#include "SystemUnix/FileTransfer.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "Foundation/Memory.h"

namespace {

// The buffer of the copy through memory.
constexpr size_t kCopyBuffer = size_t{1} << 20;

bool write_all(int fd, const uint8_t* bytes, size_t count, uint64_t offset) {
  while (count > 0) {
    const ssize_t n = pwrite(fd, bytes, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

struct FreeBytes {
  void operator()(uint8_t* bytes) const { f_free(bytes); }
};

bool copy_buffered(int from, uint64_t from_offset, int to, uint64_t to_offset, uint64_t size) {
  if (size == 0) return true;
  const size_t capacity = size < kCopyBuffer ? static_cast<size_t>(size) : kCopyBuffer;
  std::unique_ptr<uint8_t, FreeBytes> buffer(static_cast<uint8_t*>(f_alloc(capacity)));
  if (!buffer) return false;
  while (size > 0) {
    const size_t want = size < capacity ? static_cast<size_t>(size) : capacity;
    const ssize_t got = pread(from, buffer.get(), want, static_cast<off_t>(from_offset));
    if (got < 0 && errno == EINTR) continue;
    // A source that ends early is as much a failure as one that cannot be read.
    if (got <= 0 || !write_all(to, buffer.get(), static_cast<size_t>(got), to_offset)) return false;
    from_offset += static_cast<uint64_t>(got);
    to_offset += static_cast<uint64_t>(got);
    size -= static_cast<uint64_t>(got);
  }
  return true;
}

}  // namespace

bool f_copy_file_bytes(int from, uint64_t from_offset, int to, uint64_t to_offset, uint64_t size,
                       FileCopyWay way) {
  if (from < 0 || to < 0) return false;
#if defined(__linux__)
  // Any refusal hands the rest to the buffered copy: a kernel that cannot
  // copy these files says so with one of several codes (EXDEV, EINVAL,
  // ENOSYS, EOPNOTSUPP, ...), and a real read or write fault fails there
  // again. A source that ends early (0) ends in the buffered copy too.
  while (way == FileCopyWay::kKernel && size > 0) {
    loff_t in = static_cast<loff_t>(from_offset);
    loff_t out = static_cast<loff_t>(to_offset);
    const ssize_t n = copy_file_range(from, &in, to, &out, static_cast<size_t>(size), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    from_offset += static_cast<uint64_t>(n);
    to_offset += static_cast<uint64_t>(n);
    size -= static_cast<uint64_t>(n);
  }
#else
  (void)way;
#endif
  return copy_buffered(from, from_offset, to, to_offset, size);
}

void f_start_writeback(int fd, uint64_t offset, uint64_t size) {
#if defined(__linux__)
  if (fd >= 0 && size > 0)
    sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(size),
                    SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
  (void)offset;
  (void)size;
#endif
}
