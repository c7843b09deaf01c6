#include "SystemUnix/RawFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kAccessMask = 0x3;
constexpr uint32_t kAccessRead = 1;
constexpr uint32_t kAccessWrite = 2;
constexpr uint32_t kAccessReadWrite = 3;
constexpr uint32_t kCreationMask = 0x1C;
constexpr uint32_t kCreateNew = 4;      // creation value 1
constexpr uint32_t kCreateAlways = 20;  // creation value 5
constexpr uint32_t kCreateAppend = 12;  // creation value 3
constexpr uint32_t kDeleteOnClose = 0x80;

int stdio_origin(ERawFileSeekRef ref) {
  switch (ref) {
    case RAWFILE_SEEK_CUR:
      return SEEK_CUR;
    case RAWFILE_SEEK_END:
      return SEEK_END;
    default:
      return SEEK_SET;
  }
}

// Opens path as fopen's "w" modes do (created with mode 0666 less the
// umask, or emptied), but truncates only a file that holds bytes. Emptying
// a file that is already empty changes nothing in it, yet some file systems
// take a truncation as the sign of a file about to be rewritten and write
// its new blocks at the close; a work file that the run deletes soon after
// then costs the disk a write and a discard for nothing.
int open_emptied(const char* path, int access) {
  const int fd = ::open(path, access | O_CREAT, 0666);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && info.st_size > 0)) {
    if (ftruncate(fd, 0) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
  }
  return fd;
}

}  // namespace

RawFile::RawFile(const char* path, uint32_t flags, uint32_t unused) {
  (void)Open(path, flags, unused);  // Valid() tells
}

RawFile::~RawFile() {
  Close();
}

void RawFile::initialize() {
  stream_ = nullptr;
  position_ = -1;
  name_ = nullptr;
  delete_on_close_ = false;
  writes_buffered_ = false;
}

#ifdef FRAMEWORK_CONVERTER
// The converter opens files for update wherever it may write: access 2 and 3
// read as well, creation values 1 and 5 create for update, and creation
// value 3 appends.
void RawFile::system_open_mode_stdio(uint32_t flags, char* mode) {
  const uint32_t creation = flags & kCreationMask;
  const char* text = "";
  switch (flags & kAccessMask) {
    case kAccessRead:
      text = "rb";
      break;
    case kAccessWrite:
    case kAccessReadWrite:
      text = "rb+";
      break;
    default:
      break;
  }
  if (creation == kCreateNew || creation == kCreateAlways)
    text = "wb+";
  else if (creation == kCreateAppend)
    text = "a+";
  std::strcpy(mode, text);
}
#else
// Creation values 1 and 5 create the file anew (or empty it). A request
// that reads as well as writes keeps its reading side ("w+b"), so a file
// created for read and write can be read back.
void RawFile::system_open_mode_stdio(uint32_t flags, char* mode) {
  const uint32_t access = flags & kAccessMask;
  const uint32_t creation = flags & kCreationMask;
  const char* text = "";
  switch (access) {
    case kAccessRead:
      text = "rb";
      break;
    case kAccessWrite:
      text = "wb";
      break;
    case kAccessReadWrite:
      text = "r+b";
      break;
    default:
      break;
  }
  if (creation == kCreateNew || creation == kCreateAlways)
    text = access == kAccessReadWrite ? "w+b" : "wb";
  std::strcpy(mode, text);
}
#endif

int f_open_regular_file(const char* path, int access) {
  // The status first, so that a FIFO or a device is not even opened; the
  // descriptor's status then settles it (the name may change in between).
  struct stat named;
  const int look = (access & O_NOFOLLOW) != 0 ? lstat(path, &named) : stat(path, &named);
  if (look == 0 && !S_ISREG(named.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  const int fd = ::open(path, access | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  const int status = fcntl(fd, F_GETFL);
  if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool RawFile::Open(const char* path, uint32_t flags, uint32_t /*unused*/) {
  if (stream_ != nullptr || path == nullptr) return false;
  char mode[4];
  system_open_mode_stdio(flags, mode);
  if (mode[0] == '\0') return false;  // access 0 without a creation value

  // The path goes to the system exactly as given: names are UTF-8 bytes.
  FILE* stream = nullptr;
  if (mode[0] == 'r') {
    const int fd = f_open_regular_file(path, mode[1] == '+' || mode[2] == '+' ? O_RDWR : O_RDONLY);
    if (fd >= 0) {
      stream = fdopen(fd, mode);
      if (stream == nullptr) ::close(fd);
    }
  } else if (mode[0] == 'w') {
    const int fd = open_emptied(path, mode[1] == '+' || mode[2] == '+' ? O_RDWR : O_WRONLY);
    if (fd >= 0) {
      stream = fdopen(fd, mode);
      if (stream == nullptr) ::close(fd);
    }
  } else {
    stream = std::fopen(path, mode);
  }
#ifndef FRAMEWORK_CONVERTER
  // Read and write on a missing file creates it. Only a missing file is
  // created: an existing file that could not be opened is never emptied.
  if (stream == nullptr && (flags & kAccessMask) == kAccessReadWrite && errno == ENOENT)
    stream = std::fopen(path, "w+b");
#endif
  if (stream == nullptr) return false;

  char* name = strdup(path);
  if (name == nullptr) {
    std::fclose(stream);
    return false;
  }
  stream_ = stream;
  // An appending stream writes at its end wherever it stands.
  position_ = mode[0] == 'a' ? -1 : 0;
  name_ = name;
  delete_on_close_ = (flags & kDeleteOnClose) != 0;
  return true;
}

uint32_t RawFile::Read(void* buffer, uint32_t count) {
  if (stream_ == nullptr || buffer == nullptr) return 0;
  const size_t read = std::fread(buffer, 1, count, stream_);
  if (position_ >= 0) position_ += static_cast<int64_t>(read);
  return static_cast<uint32_t>(read);
}

uint32_t RawFile::Write(const void* bytes, uint32_t count) {
  if (stream_ == nullptr || bytes == nullptr) return 0;
  const size_t written = std::fwrite(bytes, 1, count, stream_);
  if (written > 0) writes_buffered_ = true;
  if (position_ >= 0) position_ += static_cast<int64_t>(written);
  return static_cast<uint32_t>(written);
}

int32_t RawFile::Seek(int32_t offset, ERawFileSeekRef ref) {
  if (stream_ == nullptr) return 0;
  const int origin = stdio_origin(ref);
  // A seek that succeeds has written the stream's buffer out first.
#ifdef FRAMEWORK_CONVERTER
  if (std::fseek(stream_, offset, origin) != 0) {
    position_ = -1;
    return -1;
  }
  writes_buffered_ = false;
#else
  // A failed seek is not reported: the answer is wherever the stream stands.
  const bool at_origin = std::fseek(stream_, 0, origin) == 0;
  const bool moved = std::fseek(stream_, offset, origin) == 0;
  if (at_origin || moved) writes_buffered_ = false;
#endif
  const long position = std::ftell(stream_);
  if (position_ >= 0) position_ = position;
  return static_cast<int32_t>(position);
}

int32_t RawFile::Tell() const {
  if (stream_ == nullptr) return 0;
  if (position_ >= 0) return static_cast<int32_t>(position_);
  return static_cast<int32_t>(std::ftell(stream_));
}

uint32_t RawFile::Size() const {
  if (stream_ == nullptr) return 0;
  // Seeking to the end would make the stream drop its buffer and read the
  // file's last block again; the status answers alike when nothing waits
  // to be written.
  struct stat info;
  if (!writes_buffered_ && fstat(fileno(stream_), &info) == 0 && S_ISREG(info.st_mode))
    return static_cast<uint32_t>(info.st_size);
  const long position = std::ftell(stream_);
  if (position < 0 || std::fseek(stream_, 0, SEEK_END) != 0) return 0;
  writes_buffered_ = false;
  const long size = std::ftell(stream_);
  std::fseek(stream_, position, SEEK_SET);
  return size < 0 ? 0 : static_cast<uint32_t>(size);
}

bool RawFile::SetSize(uint32_t size) {
  if (stream_ == nullptr) return false;
  if (Size() == size) return true;
  if (std::fflush(stream_) != 0) return false;
  writes_buffered_ = false;
  // Truncate through the open descriptor: it is the file this object holds,
  // whatever has happened to its name since.
  return ftruncate(fileno(stream_), static_cast<off_t>(size)) == 0;
}

void RawFile::Flush() {
  if (stream_ != nullptr && std::fflush(stream_) == 0) writes_buffered_ = false;
}

void RawFile::Close() {
  if (stream_ == nullptr) return;
  std::fclose(stream_);
  if (delete_on_close_ && name_ != nullptr) std::remove(name_);
  std::free(name_);
  initialize();
}

int RawFile::Descriptor() {
  if (stream_ == nullptr) return -1;
  if (std::fflush(stream_) == 0) writes_buffered_ = false;
  return fileno(stream_);
}

uint32_t RawFile::ReadAt(uint32_t offset, void* buffer, uint32_t count) {
  const int fd = Descriptor();
  if (fd < 0 || buffer == nullptr) return 0;
  uint32_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, static_cast<uint8_t*>(buffer) + done, count - done,
                                static_cast<off_t>(offset) + done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<uint32_t>(got);
  }
  return done;
}
