#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "System/PDBFile.h"
#include "SystemUnix/FileTransfer.h"
#include "SystemUnix/TemporaryCleanup.h"

namespace {

// Files without a mode of their own (the target is missing) get this one.
constexpr mode_t kNewFileMode = 0644;

bool write_all(int fd, const uint8_t* bytes, size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t n = pwrite(fd, bytes, count, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// The folder part of a path ("." when it has none), malloc'd.
char* folder_of(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return strdup(".");
  if (slash == path) return strdup("/");
  return strndup(path, static_cast<size_t>(slash - path));
}

// Puts the file at temporary in target's place, as rename does, for a file
// that need not reach the disk. Some file systems write a file's blocks at
// once when a rename replaces another file, so that a crash cannot leave
// the name empty; a work file that the run deletes soon after then costs the
// disk a write and a discard for nothing. Exchanging the two names replaces
// the target as atomically without that; the old file, now at temporary, is
// removed. Only a regular file is exchanged (rename refuses to replace a
// folder); without one, or where the system cannot exchange names, a plain
// rename does it.
bool swap_in(const char* temporary, const char* target, bool target_is_file) {
#if defined(RENAME_EXCHANGE)
  if (target_is_file && renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_EXCHANGE) == 0) {
    unlink(temporary);
    return true;
  }
#endif
  return rename(temporary, target) == 0;
}

}  // namespace

PDBFileReplacement::PDBFileReplacement(const char* path, bool durable) : durable_(durable) {
  if (path == nullptr || *path == '\0') return;
  // A symbolic link stays a link: the file it names is replaced.
  struct stat link_info {};
  if (lstat(path, &link_info) == 0 && S_ISLNK(link_info.st_mode))
    target_ = realpath(path, nullptr);
  else
    target_ = strdup(path);
  if (target_ == nullptr) return;
  char* folder = folder_of(target_);
  if (folder == nullptr) return;
  const size_t length = std::strlen(folder) + sizeof("/.pdbsave-XXXXXX");
  temporary_ = static_cast<char*>(std::malloc(length));
  if (temporary_ != nullptr) {
    std::snprintf(temporary_, length, "%s/.pdbsave-XXXXXX", folder);
    // Recorded as it is made: a run stopped by a termination signal before
    // the commit leaves no half-written file beside the target.
    fd_ = f_make_tracked_temporary_file(temporary_);
    if (fd_ < 0) {
      std::free(temporary_);
      temporary_ = nullptr;
    }
  }
  std::free(folder);
}

PDBFileReplacement::~PDBFileReplacement() {
  discard();
  std::free(target_);
}

void PDBFileReplacement::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (temporary_ != nullptr) {
    unlink(temporary_);
    f_untrack_temporary(temporary_);
  }
  std::free(temporary_);
  temporary_ = nullptr;
}

void PDBFileReplacement::write_behind() {
  if (!durable_ || appended_ - written_back_ < kWritebackStep) return;
  f_start_writeback(fd_, written_back_, appended_ - written_back_);
  written_back_ = appended_;
}

bool PDBFileReplacement::write(const void* bytes, uint32_t count) {
  if (!ok()) return false;
  ok_ = write_all(fd_, static_cast<const uint8_t*>(bytes), count, static_cast<off_t>(appended_));
  appended_ += count;
  write_behind();
  return ok_;
}

bool PDBFileReplacement::write_at(uint32_t offset, const void* bytes, uint32_t count) {
  if (!ok()) return false;
  ok_ = write_all(fd_, static_cast<const uint8_t*>(bytes), count, static_cast<off_t>(offset));
  return ok_;
}

bool PDBFileReplacement::copy_from(RawFile& source, uint32_t size) {
  return copy_range(source, 0, size);
}

bool PDBFileReplacement::copy_range(RawFile& source, uint32_t offset, uint32_t size) {
  if (!ok()) return false;
  if (offset > PDBLayout::kMaxFileSize || size > PDBLayout::kMaxFileSize - offset) {
    ok_ = false;
    return false;
  }
  // In steps, so that the disk writes each step while the next is copied.
  const int from = source.Descriptor();
  while (ok_ && size > 0) {
    const uint32_t step = std::min(size, kWritebackStep);
    ok_ = f_copy_file_bytes(from, offset, fd_, appended_, step);
    appended_ += step;
    offset += step;
    size -= step;
    write_behind();
  }
  return ok_;
}

bool PDBFileReplacement::commit() {
  if (!ok() || target_ == nullptr) {
    discard();
    return false;
  }
  struct stat info {};
  const bool exists = stat(target_, &info) == 0;
  const mode_t mode = exists ? (info.st_mode & 07777) : kNewFileMode;
  bool done = fchmod(fd_, mode) == 0 && (!durable_ || fsync(fd_) == 0);
  done = close(fd_) == 0 && done;
  fd_ = -1;
  if (done && (durable_ ? rename(temporary_, target_) == 0
                        : swap_in(temporary_, target_, exists && S_ISREG(info.st_mode)))) {
    f_untrack_temporary(temporary_);
    std::free(temporary_);
    temporary_ = nullptr;
    if (!durable_) return true;
    // The rename itself reaches the disk with its folder.
    char* folder = folder_of(target_);
    const int folder_fd = folder ? open(folder, O_RDONLY | O_DIRECTORY) : -1;
    if (folder_fd >= 0) {
      fsync(folder_fd);
      close(folder_fd);
    }
    std::free(folder);
    return true;
  }
  discard();
  return false;
}
