#include "Foundation/QLVStream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t round_up4(uint64_t n) {
  return (n + 3) & ~uint64_t{3};
}

// Writes the size-byte value at from into to, big-endian when swap is set
// (else in machine order).
void put_value(unsigned char* to, const unsigned char* from, uint32_t size, bool swap) {
  if (!swap) {
    std::memcpy(to, from, size);
    return;
  }
  uint32_t v;
  if (size == 4) {
    std::memcpy(&v, from, 4);
  } else {
    uint16_t h;
    std::memcpy(&h, from, 2);
    v = h;
  }
  for (uint32_t k = 0; k < size; ++k) to[k] = static_cast<unsigned char>(v >> (8 * (size - 1 - k)));
}

// Turns the size-byte big-endian value at p into machine order, in place.
void big_endian_in_place(unsigned char* p, uint32_t size) {
  uint32_t v = 0;
  for (uint32_t k = 0; k < size; ++k) v = (v << 8) | p[k];
  if (size == 4) {
    std::memcpy(p, &v, 4);
  } else {
    const uint16_t h = static_cast<uint16_t>(v);
    std::memcpy(p, &h, 2);
  }
}

}  // namespace

QLVStream::QLVStream() = default;

QLVStream::QLVStream(const QLVStream& other) {
  copy(other);
}

bool QLVStream::copy(const QLVStream& other) {
  if (&other == this) return true;
  read_position_ = other.read_position_;
  if (!bytes_.copy(other.bytes_)) {
    bytes_.empty();
    written_ = 0;
    ok_ = 0;
    return false;
  }
  written_ = bytes_.get_count();
  ok_ = other.ok_;
  return true;
}

void QLVStream::move_from(QLVStream& other) {
  if (&other == this) return;
  bytes_.move_from(other.bytes_);
  read_position_ = other.read_position_;
  ok_ = other.ok_;
  written_ = other.written_;
  other.read_position_ = 0;
  other.ok_ = 1;
  other.written_ = 0;
}

void QLVStream::empty() {
  bytes_.empty();
  written_ = 0;
  ok_ = 1;
}

// ---------------------------------------------------------------------------
// Writing

bool QLVStream::room_for(uint64_t n) {
  const uint64_t end = static_cast<uint64_t>(get_length()) + n;
  if (end > UINT32_MAX || !bytes_.extends_to(static_cast<uint32_t>(end))) {
    ok_ = 0;
    return false;
  }
  return true;
}

void QLVStream::append(const unsigned char* bytes, uint32_t n) {
  if (n == 0) return;
  bytes_.set(get_length(), bytes, n);
  written_ = std::max(written_, get_length());
}

void QLVStream::append_values(const void* values, uint32_t n, uint32_t size, bool swap) {
  const auto* from = static_cast<const unsigned char*>(values);
  if (!swap) {
    append(from, n * size);
    return;
  }
  // Converted through a small staging block, a few dozen values at a time.
  unsigned char block[256];
  const uint32_t per_block = sizeof block / size;
  while (n > 0) {
    const uint32_t run = std::min(n, per_block);
    for (uint32_t k = 0; k < run; ++k) put_value(block + k * size, from + k * size, size, true);
    append(block, run * size);
    from += run * size;
    n -= run;
  }
}

void QLVStream::clear_unwritten(uint32_t end) {
  if (end <= written_) return;
  // Teeth come from the allocator uninitialised; bytes the stream never
  // wrote must not leak into what it hands out.
  static const unsigned char zeros[64] = {};
  const uint32_t length = get_length();
  uint32_t at = written_;
  while (at < end) {
    const uint32_t run = std::min<uint32_t>(end - at, sizeof zeros);
    bytes_.set(at, zeros, run);
    at += run;
  }
  bytes_.set_count(length);
  written_ = end;
}

bool QLVStream::write(const unsigned char* bytes, uint32_t n) {
  if (!room_for(n)) return false;
  append(bytes, n);
  return true;
}

void QLVStream::fastwrite(const unsigned char* bytes, uint32_t n) {
  if (static_cast<uint64_t>(get_length()) + n > bytes_.get_capacity()) {
    assert(!"fastwrite without room");
    write(bytes, n);
    return;
  }
  append(bytes, n);
}

bool QLVStream::write(const uint32_t* words, uint32_t n) {
  if (!room_for(uint64_t{n} * 4)) return false;
  append_values(words, n, 4, false);
  return true;
}

void QLVStream::fastwrite(const uint32_t* words, uint32_t n) {
  if (static_cast<uint64_t>(get_length()) + uint64_t{n} * 4 > bytes_.get_capacity()) {
    assert(!"fastwrite without room");
    write(words, n);
    return;
  }
  append_values(words, n, 4, false);
}

void QLVStream::fastwrite(const uint16_t* halves, uint32_t n) {
  if (static_cast<uint64_t>(get_length()) + uint64_t{n} * 2 > bytes_.get_capacity()) {
    assert(!"fastwrite without room");
    if (!room_for(uint64_t{n} * 2)) return;
  }
  append_values(halves, n, 2, false);
}

bool QLVStream::writeb(const uint32_t* words, uint32_t n) {
  if (!room_for(uint64_t{n} * 4)) return false;
  append_values(words, n, 4, true);
  return true;
}

void QLVStream::fastwriteb(const uint32_t* words, uint32_t n) {
  if (static_cast<uint64_t>(get_length()) + uint64_t{n} * 4 > bytes_.get_capacity()) {
    assert(!"fastwriteb without room");
    writeb(words, n);
    return;
  }
  append_values(words, n, 4, true);
}

void QLVStream::fastwriteb(const uint16_t* halves, uint32_t n) {
  if (static_cast<uint64_t>(get_length()) + uint64_t{n} * 2 > bytes_.get_capacity()) {
    assert(!"fastwriteb without room");
    if (!room_for(uint64_t{n} * 2)) return;
  }
  append_values(halves, n, 2, true);
}

bool QLVStream::write_stop_bit(uint32_t value) {
  // Groups least significant first; only the last byte carries bit 7.
  unsigned char groups[kMaxStopBitBytes];
  uint32_t k = 0;
  while (value >= 0x80) {
    groups[k++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  }
  groups[k++] = static_cast<unsigned char>(value | 0x80);
  return write(groups, k);
}

bool QLVStream::pad(uint32_t n) {
  const uint32_t missing = (0u - get_length()) & (n - 1);
  if (!room_for(missing)) return false;
  pad_fast(n);
  return true;
}

void QLVStream::pad_fast(uint32_t n) {
  static const unsigned char zeros[8] = {};
  uint32_t missing = (0u - get_length()) & (n - 1);
  while (missing > 0) {
    const uint32_t run = std::min<uint32_t>(missing, sizeof zeros);
    fastwrite(zeros, run);
    missing -= run;
  }
}

bool QLVStream::write(const QLVStream& inner) {
  assert(&inner != this);
  const uint32_t start = get_length();
  const uint32_t n = inner.get_length();
  // Room for the whole record, padding included: the padding depends on
  // where the record starts, so it is counted from the real start.
  const uint64_t end = round_up4(uint64_t{start} + 4 + n);
  if (!room_for(end - start)) return false;
  append_values(&n, 1, 4, true);
  if (n > 0) {
    bytes_.set(get_length(), n, inner.bytes_, 0);
    written_ = std::max(written_, get_length());
  }
  pad_fast(4);
  return true;
}

bool QLVStream::seek_write(uint32_t n) {
  if (n <= get_length()) {
    bytes_.set_count(n);
    return true;
  }
  if (n == UINT32_MAX || !bytes_.extends_to(n + 1)) {
    ok_ = 0;
    return false;
  }
  clear_unwritten(n + 1);
  *static_cast<unsigned char*>(bytes_[n]) = 0;
  bytes_.set_count(n);
  return true;
}

// ---------------------------------------------------------------------------
// Reading

bool QLVStream::has(uint64_t n) {
  if (n <= get_remaining()) return true;
  ok_ = 0;
  return false;
}

void QLVStream::take_values(void* out, uint32_t n, uint32_t size, bool swap) {
  const uint32_t total = n * size;
  if (total == 0) return;
  bytes_.get(read_position_, out, total);
  read_position_ += total;
  if (!swap) return;
  auto* p = static_cast<unsigned char*>(out);
  for (uint32_t k = 0; k < n; ++k) big_endian_in_place(p + k * size, size);
}

bool QLVStream::read(unsigned char* out, uint32_t n) {
  if (!has(n)) return false;
  take_values(out, n, 1, false);
  return true;
}

void QLVStream::fastread(unsigned char* out, uint32_t n) {
  if (n > get_remaining()) {
    assert(!"fastread past the length");
    read(out, n);
    return;
  }
  take_values(out, n, 1, false);
}

bool QLVStream::read(uint32_t* out, uint32_t n) {
  if (!has(uint64_t{n} * 4)) return false;
  take_values(out, n, 4, false);
  return true;
}

void QLVStream::fastread(uint32_t* out, uint32_t n) {
  if (uint64_t{n} * 4 > get_remaining()) {
    assert(!"fastread past the length");
    read(out, n);
    return;
  }
  take_values(out, n, 4, false);
}

void QLVStream::fastread(uint16_t* out, uint32_t n) {
  if (!has(uint64_t{n} * 2)) {
    assert(!"fastread past the length");
    return;
  }
  take_values(out, n, 2, false);
}

bool QLVStream::readb(uint32_t* out, uint32_t n) {
  if (!has(uint64_t{n} * 4)) return false;
  take_values(out, n, 4, true);
  return true;
}

void QLVStream::fastreadb(uint32_t* out, uint32_t n) {
  if (uint64_t{n} * 4 > get_remaining()) {
    assert(!"fastreadb past the length");
    readb(out, n);
    return;
  }
  take_values(out, n, 4, true);
}

bool QLVStream::readb(uint16_t* out, uint32_t n) {
  if (!has(uint64_t{n} * 2)) return false;
  take_values(out, n, 2, true);
  return true;
}

void QLVStream::fastreadb(uint16_t* out, uint32_t n) {
  if (uint64_t{n} * 2 > get_remaining()) {
    assert(!"fastreadb past the length");
    readb(out, n);
    return;
  }
  take_values(out, n, 2, true);
}

bool QLVStream::read_stop_bit(uint32_t& value) {
  value = 0;
  if (!ok_) {
    if (read_position_ < get_length()) ++read_position_;
    return false;
  }
  const Bytes& bytes = bytes_;
  const uint32_t available = std::min(get_remaining(), kMaxStopBitBytes);
  uint32_t result = 0;
  for (uint32_t k = 0; k < available; ++k) {
    const unsigned char b = *static_cast<const unsigned char*>(bytes[read_position_ + k]);
    const uint32_t group = b & 0x7Fu;
    // The fifth group holds bits 28 to 31 only.
    if (k == kMaxStopBitBytes - 1 && group > 0x0F) break;
    result |= group << (7 * k);
    if (b & 0x80) {
      value = result;
      read_position_ += k + 1;
      return true;
    }
  }
  ok_ = 0;
  return false;
}

bool QLVStream::read(QLVStream& inner) {
  assert(&inner != this);
  uint32_t n = 0;
  if (get_remaining() < 4) {
    ok_ = 0;
  } else {
    take_values(&n, 1, 4, true);
  }
  const uint64_t padded = round_up4(n);
  if (padded > get_remaining()) ok_ = 0;
  inner.bytes_.set_count(0);
  if (!ok_) return false;
  if (!inner.bytes_.extends_to(static_cast<uint32_t>(padded))) {
    ok_ = 0;
    return false;
  }
  if (padded > 0) inner.bytes_.set(0, static_cast<uint32_t>(padded), bytes_, read_position_);
  inner.written_ = std::max(inner.written_, static_cast<uint32_t>(padded));
  inner.bytes_.set_count(n);
  read_position_ += static_cast<uint32_t>(padded);
  return true;
}

bool QLVStream::skip_read(uint32_t n) {
  if (n > get_remaining()) return false;
  read_position_ += n;
  return true;
}

void QLVStream::align_read(uint32_t n) {
  const uint32_t length = get_length();
  if (read_position_ >= length) return;
  const uint64_t next = (uint64_t{read_position_} + n - 1) & ~(uint64_t{n} - 1);
  read_position_ = static_cast<uint32_t>(std::min<uint64_t>(next, length));
}

// ---------------------------------------------------------------------------
// Forward stop-bit form

uint32_t f_stop_bit_encode(unsigned char* out, uint32_t value, uint32_t size) {
  // Groups are made least significant first and written in reverse.
  unsigned char groups[QLVStream::kMaxStopBitBytes];
  uint32_t k = 0;
  while (value >= 0x80) {
    groups[k++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  }
  groups[k++] = static_cast<unsigned char>(value);
  if (size < k) return 0;
  for (uint32_t i = 0; i < k; ++i) out[i] = groups[k - 1 - i];
  out[k - 1] |= 0x80;
  return k;
}

uint32_t f_stop_bit_decode(const unsigned char* in, uint32_t& value, uint32_t size) {
  const uint32_t limit = std::min(size, QLVStream::kMaxStopBitBytes);
  uint32_t result = 0;
  for (uint32_t i = 0; i < limit; ++i) {
    // Seven more bits must still fit in 32.
    if (result >> 25) break;
    result = (result << 7) | (in[i] & 0x7Fu);
    if (in[i] & 0x80) {
      value = result;
      return i + 1;
    }
  }
  value = 0;
  return 0;
}
