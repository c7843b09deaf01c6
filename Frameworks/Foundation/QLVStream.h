// QLVStream: the framework's growable byte stream, and the forward stop-bit
// integer coding.
//
// Writes append at the end (the length); reads consume from a read position
// that never passes the length. The bytes live in 32-byte teeth of a comb,
// so appending never moves what was written. A sticky ok flag records the
// first failure: a checked write that runs out of memory, or a checked read
// that asks for more bytes than remain, clears it and otherwise leaves the
// stream as it was. Reads and writes after a failure still run; callers
// write or read a whole record and test is_ok() once. Only empty() sets the
// flag again.
//
// The "fast" forms skip the capacity or length test for callers that have
// checked once for many values (extends_to before writing, get_remaining
// before reading). A fast call whose precondition does not hold asserts in
// debug builds and behaves like its checked form in release builds.
//
// Byte layouts:
//
// Stop-bit integer, stream form (write_stop_bit / read_stop_bit): an
// unsigned 32-bit value in 1 to 5 bytes, 7 bits per byte.
//   byte    bits  meaning
//   0..k-1  0-6   value groups, least significant first
//   0..k-2  7     0
//   k-1     7     1: last byte
// k is 1 below 0x80, 2 up to 0x3FFF, 3 up to 0x1FFFFF, 4 below 0x10000000,
// 5 above. 0 is 80, 128 is 00 81.
//
// Stop-bit integer, forward form (f_stop_bit_encode / f_stop_bit_decode):
// the same groups most significant first, bit 7 set on the last byte (the
// least significant group) only. 128 is 01 80, 300 is 02 AC.
//
// Nested stream (write(const QLVStream&) / read(QLVStream&)):
//   offset  size           type    meaning
//   0       4              u32 BE  L, length of the inner stream
//   4       L              bytes   the inner stream's bytes
//   4 + L   0..3           zeros   padding: the writer pads until the whole
//                                  outer stream's length is a multiple of
//                                  4; the reader skips L rounded up to 4.
// The two agree when the length word starts at a multiple of 4 (for
// instance after pad(4)).
//
// Thread safety: none; a stream is used by one thread at a time.
#pragma once

#include <cassert>
#include <cstdint>

#include "Foundation/CombStorageSV.h"

class QLVStream {
 public:
  // Largest number of bytes a stream-form stop-bit integer takes.
  static constexpr uint32_t kMaxStopBitBytes = 5;

  // Empty stream, read position 0, ok; allocates nothing.
  QLVStream();
  // Copies the bytes, the read position and the ok flag; when memory runs
  // out the copy is left empty with its ok flag cleared.
  QLVStream(const QLVStream& other);
  QLVStream& operator=(const QLVStream&) = delete;
  ~QLVStream() = default;

  // Makes this stream a copy of other (bytes, read position, ok flag).
  // False when memory runs out (this stream is then emptied, flag cleared).
  bool copy(const QLVStream& other);
  // Takes over other's bytes, read position and ok flag; other is left
  // empty with read position 0 and ok.
  void move_from(QLVStream& other);
  // Frees the bytes (length 0) and sets the ok flag; the read position is
  // kept.
  void empty();

  uint32_t get_length() const { return bytes_.get_count(); }
  uint32_t get_read_position() const { return read_position_; }
  // Bytes between the read position and the length.
  uint32_t get_remaining() const {
    return read_position_ < get_length() ? get_length() - read_position_ : 0;
  }
  bool is_ok() const { return ok_ != 0; }
  // Clears the ok flag: for the formats built on the stream (the archive)
  // when what they read or write is wrong beyond the stream's own checks.
  void set_failed() { ok_ = 0; }

  // Makes room for the length to reach n without allocating again; false
  // when out of memory (the ok flag is not touched).
  bool extends_to(uint32_t n) { return bytes_.extends_to(n); }

  // ---- Writing: each appends at the end ------------------------------------
  // Checked forms return false, write nothing and clear the ok flag when
  // memory runs out (or the length would pass 2^32 - 1).

  bool write(const unsigned char* bytes, uint32_t n);
  void fastwrite(const unsigned char* bytes, uint32_t n);
  // 32-bit or 16-bit values in the machine's byte order.
  bool write(const uint32_t* words, uint32_t n);
  void fastwrite(const uint32_t* words, uint32_t n);
  void fastwrite(const uint16_t* halves, uint32_t n);
  // Values big-endian.
  bool writeb(const uint32_t* words, uint32_t n);
  void fastwriteb(const uint32_t* words, uint32_t n);
  void fastwriteb(const uint16_t* halves, uint32_t n);
  // One stream-form stop-bit integer (1 to 5 bytes).
  bool write_stop_bit(uint32_t value);
  // Zero bytes until the length is a multiple of n (a power of two, 2 or 4
  // in practice); nothing when it already is.
  bool pad(uint32_t n);
  void pad_fast(uint32_t n);
  // A nested stream (layout above): inner's length big-endian, its bytes,
  // then zero bytes up to a multiple of 4 of this stream's length. inner
  // must not be this stream.
  bool write(const QLVStream& inner);

  // Sets the length to n. Moving back keeps the bytes behind n, and moving
  // forward again over them makes them part of the stream again. Bytes that
  // were never written read as zero. False (ok flag cleared, length kept)
  // when memory runs out.
  bool seek_write(uint32_t n);

  // ---- Reading -----------------------------------------------------------
  // Checked forms return false, read nothing and clear the ok flag when
  // fewer bytes than needed remain.

  bool read(unsigned char* out, uint32_t n);
  void fastread(unsigned char* out, uint32_t n);
  // Values in the machine's byte order.
  bool read(uint32_t* out, uint32_t n);
  void fastread(uint32_t* out, uint32_t n);
  void fastread(uint16_t* out, uint32_t n);
  // Big-endian values.
  bool readb(uint32_t* out, uint32_t n);
  void fastreadb(uint32_t* out, uint32_t n);
  bool readb(uint16_t* out, uint32_t n);
  void fastreadb(uint16_t* out, uint32_t n);

  // Reads one stream-form stop-bit integer. True with the value when a
  // last byte (bit 7 set) is reached within kMaxStopBitBytes bytes and the
  // value fits 32 bits. Otherwise false with value 0, the ok flag cleared
  // and the read position unchanged: the stream ends first, a sixth byte
  // would be needed, or the fifth group has bits above bit 31. A stream
  // whose ok flag is already clear gives false after consuming one byte.
  bool read_stop_bit(uint32_t& value);

  // Reads a nested stream into inner (inner must not be this stream). The
  // length word is checked against the bytes that remain before anything
  // is allocated. On failure (fewer than 4 bytes, fewer than L rounded up
  // to 4 remain, flag already clear, or no memory for inner) the ok flag is
  // cleared and inner is left with length 0; the read position has then
  // moved past the length word when there was one.
  bool read(QLVStream& inner);

  // Advances the read position by n; false, without moving, when that
  // passes the length (the ok flag is not touched).
  bool skip_read(uint32_t n);
  // Moves the read position up to the next multiple of n (a power of
  // two), but not past the length.
  void align_read(uint32_t n);

  // Copies up to n bytes from the read position into record at offset
  // through record.Write(offset, bytes, count), one contiguous piece at a
  // time; stops early when the stream has no more bytes. The read position
  // advances by the bytes copied, which are returned. Record is the record
  // database's record interface (any type with that Write operation); the
  // caller keeps offset + n within the record.
  template <typename Record>
  uint32_t read_into(Record& record, uint32_t offset, uint32_t n);

 private:
  // The byte comb with the one extra the stream needs: setting the count
  // (the stream's length) directly.
  class Bytes : public CombStorageSV {
   public:
    Bytes() : CombStorageSV(1, kToothShift, 8, 0) {}
    void set_count(uint32_t n) {
      assert(n <= capacity_);
      count_ = n;
    }
  };

  static constexpr uint8_t kToothShift = 5;

  // Checked-write prologue: makes room for n more bytes; on failure clears
  // the ok flag and returns false.
  bool room_for(uint64_t n);
  // Checked-read prologue: true when n bytes remain; otherwise clears the
  // ok flag.
  bool has(uint64_t n);
  // Appends n bytes (room already made).
  void append(const unsigned char* bytes, uint32_t n);
  // Appends n values of size bytes each, reversing the bytes of each
  // value when swap is set (room already made).
  void append_values(const void* values, uint32_t n, uint32_t size, bool swap);
  // Reads n values of size bytes each (n * size bytes remain), reversing
  // the bytes of each value when swap is set.
  void take_values(void* out, uint32_t n, uint32_t size, bool swap);
  // Zero-fills the bytes from the high-water mark up to end and raises the
  // mark (room for them is there).
  void clear_unwritten(uint32_t end);

  // Fields: the bytes (count = length), the read position, the ok flag,
  // and the high-water mark of bytes ever written, behind which the teeth
  // hold unwritten memory.
  Bytes bytes_;
  uint32_t read_position_ = 0;
  uint8_t ok_ = 1;
  uint32_t written_ = 0;
};

template <typename Record>
uint32_t QLVStream::read_into(Record& record, uint32_t offset, uint32_t n) {
  uint32_t copied = 0;
  while (copied < n && read_position_ < get_length()) {
    uint32_t run = 0;
    const auto* piece =
        static_cast<const unsigned char*>(bytes_.get_contiguous_range(read_position_, run));
    if (run > n - copied) run = n - copied;
    record.Write(offset + copied, piece, run);
    copied += run;
    read_position_ += run;
  }
  return copied;
}

// Writes value in the forward stop-bit form (1 to 5 bytes) to out. Returns
// the number of bytes written, or 0 (nothing written) when size is smaller.
uint32_t f_stop_bit_encode(unsigned char* out, uint32_t value, uint32_t size);

// Reads a forward stop-bit integer from at most min(size, 5) bytes of in.
// Returns the number of bytes used, with the value. Returns 0, with value
// 0, when no last byte (bit 7 set) comes within those bytes (the input
// ends, or a sixth byte would be needed) or the value has bits above bit
// 31. Never reads past size bytes.
uint32_t f_stop_bit_decode(const unsigned char* in, uint32_t& value, uint32_t size);
