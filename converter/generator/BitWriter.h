// Packs codes most significant bit first into a byte buffer: the writer of
// the bit streams that HuffDicDecoder reads (text records and compressed
// dictionary entries). The last byte is padded with zero bits.
//
// Thread safety: one thread per writer; the buffer stays the caller's.
#pragma once

#include <cstdint>

class BitWriter {
 public:
  // Binds the buffer; nothing pending, no output.
  void start(uint8_t* buffer) {
    buffer_ = buffer;
    accumulator_ = 0;
    pending_ = 0;
    length_ = 0;
  }
  // Appends the low n bits of value (n from 0 to 32). The caller's buffer
  // has room for them.
  void put(uint32_t value, uint32_t n) {
    if (n == 0) return;
    uint32_t bits = n == 32 ? value : value << (32 - n);
    while (n > 0) {
      accumulator_ |= bits >> pending_;
      if (n > 32 - pending_) {
        const uint32_t taken = 32 - pending_;
        n -= taken;
        bits <<= taken;
        pending_ = 32;
      } else {
        pending_ += n;
        n = 0;
        if (pending_ <= 7) return;
      }
      while (pending_ >= 8) {
        buffer_[length_++] = static_cast<uint8_t>(accumulator_ >> 24);
        accumulator_ <<= 8;
        pending_ -= 8;
      }
    }
  }
  // Writes the pending bits as one last byte; the output length.
  uint32_t flush() {
    if (pending_ > 0) {
      buffer_[length_++] = static_cast<uint8_t>(accumulator_ >> 24);
      accumulator_ = 0;
      pending_ = 0;
    }
    return length_;
  }
  uint32_t length() const { return length_; }

 private:
  uint8_t* buffer_ = nullptr;
  uint32_t accumulator_ = 0;  // pending bits at the top
  uint32_t pending_ = 0;      // 0 to 7 between calls
  uint32_t length_ = 0;
};
