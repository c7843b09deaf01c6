// Moving bytes from one open file to another, and hints to the system
// about how a file is written, over file descriptors.
//
// f_copy_file_bytes lets the kernel copy between the files where it can
// (no trip through our memory); where it refuses (the files lie on two
// file systems, a file kind it does not copy, a system without the call)
// the rest goes through a buffer with positioned reads and writes. Both
// ways give the same bytes and move no file offset.
//
// f_start_writeback asks the system to begin writing a range of a file to
// disk and returns without waiting, so that writing the next bytes and the
// disk's work on the last ones overlap; the closing flush (fsync) then has
// less left to wait for. It does not make anything durable by itself.
// Where the system has no such call it does nothing.
//
// Failure: f_copy_file_bytes answers false when a read or write fails or
// the source ends before size bytes; what reached the target by then is
// left there. The hints cannot fail.
// Thread safety: the functions keep no state.
#pragma once

#include <cstdint>

// How f_copy_file_bytes moves the bytes. kBuffered skips the kernel copy
// (the way taken when the kernel refuses); it gives the same bytes.
enum class FileCopyWay { kKernel, kBuffered };

// Copies size bytes of from, read at from_offset, to to at to_offset.
[[nodiscard]] bool f_copy_file_bytes(int from, uint64_t from_offset, int to, uint64_t to_offset,
                                     uint64_t size, FileCopyWay way = FileCopyWay::kKernel);

// Starts writing size bytes of the file at offset to disk; does not wait.
void f_start_writeback(int fd, uint64_t offset, uint64_t size);
