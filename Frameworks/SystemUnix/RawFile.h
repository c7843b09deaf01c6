// The framework's file object: a thin owner of a C stdio stream.
//
// Open flags (unsigned 32-bit; named bits in Foundation/OpenFlags.h):
//   bits 0-1  access: 1 read ("rb"), 2 write ("wb"), 3 read and write
//             ("r+b"; a missing file is created with "w+b")
//   bits 2-4  creation: (flags & 0x1C) == 4 or 20 forces "wb" (create anew
//             or empty; "w+b" with access 3); other values keep the
//             access mode
// The converter variant maps access 1 to "rb", 2 and 3 to "rb+", creation
// values 1 and 5 to "wb+" and 3 to "a+", never retries, and Seek answers -1
// when the seek fails.
//   bit 7     delete the file when it is closed
// Paths are used exactly as given (UTF-8 bytes).
//
// A mode that opens an existing file ("rb", "rb+", "r+b") opens only a
// regular file, and never waits on a FIFO or a device (f_open_regular_file).
//
// Failure: Open returns false and leaves no file; the other operations on a
// closed object return 0 or do nothing. Nothing is reported through Error.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"

enum ERawFileSeekRef : int32_t {
  RAWFILE_SEEK_SET = 0,
  RAWFILE_SEEK_CUR = 1,
  RAWFILE_SEEK_END = 2,
};

class RawFile : public FAllocated {
 public:
  RawFile() = default;
  RawFile(const char* path, uint32_t flags, uint32_t unused);
  ~RawFile();

  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  // Clears the fields without closing anything.
  void initialize();
  [[nodiscard]] bool Open(const char* path, uint32_t flags, uint32_t unused);
  bool Valid() const { return stream_ != nullptr; }
  uint32_t Read(void* buffer, uint32_t count);
  uint32_t Write(const void* bytes, uint32_t count);
  int32_t Seek(int32_t offset, ERawFileSeekRef ref);
  // The current offset, buffered bytes counted, without a seek or a
  // system call (nothing is flushed); 0 on a closed file, -1 when it cannot
  // be told.
  int32_t Tell() const;
  // The file's size. Without buffered writes the open descriptor's status
  // tells it, with no seek and nothing moved or dropped in the stream.
  uint32_t Size() const;
  [[nodiscard]] bool SetSize(uint32_t size);
  void Flush();
  void Close();
  // The open file's descriptor, its buffered writes flushed first; -1 when
  // closed. For reads at explicit offsets only: the stream keeps its own
  // position.
  int Descriptor();
  // The path the open file was opened by, as given; null when closed.
  const char* Path() const { return name_; }
  // Reads up to count bytes at offset through the descriptor (after
  // flushing buffered writes), leaving the stream's position and buffer
  // alone; the bytes read, 0 on a closed file, past the end or on failure.
  uint32_t ReadAt(uint32_t offset, void* buffer, uint32_t count);

  // Writes the stdio mode that Open derives from flags (buffer >= 4 bytes).
  static void system_open_mode_stdio(uint32_t flags, char* mode);

 private:
  FILE* stream_ = nullptr;
  // The stream's offset as this object moved it; -1 when unknown (closed,
  // appending, or after a failed seek), and Tell then asks the stream.
  int64_t position_ = -1;
  char* name_ = nullptr;  // the path as given to Open (strdup)
  // Whether Write may have left bytes in the stream's buffer: until a
  // flush or a seek, the file on disk may be shorter than the stream.
  mutable bool writes_buffered_ = false;
  bool delete_on_close_ = false;
};

// Opens an existing file for reading (access O_RDONLY) or for reading and
// writing (O_RDWR), either with O_NOFOLLOW if asked, without waiting: a
// name whose status shows no regular file is not opened at all, the open
// is non-blocking, so a FIFO or a device put in its place never holds it
// up, and fstat must then show a regular file. Returns the descriptor
// (blocking again, close-on-exec), or -1 with errno set (EINVAL for a file
// that is not regular).
int f_open_regular_file(const char* path, int access);
