// The owning byte buffer behind IBuffer.
//
// The bytes are allocated with new[] and freed with delete[]. An empty
// buffer holds no array (getData() is null, getLength() 0). Operations that
// copy leave the old bytes in place when no memory is left for the new
// ones. A buffer is used by one thread at a time.
#pragma once

#include "ZTM/Foundation/IBuffer.h"

namespace ZTM {
namespace Foundation {

class Buffer : public virtual IBuffer {
 public:
  Buffer();
  // A copy; empty when bytes is null or length 0.
  Buffer(const unsigned char* bytes, unsigned long length);
  // The text's bytes without the terminator; null gives an empty buffer.
  explicit Buffer(const char* text);
  Buffer(const Buffer& other);
  ~Buffer() override;

  Buffer& operator=(const Buffer& other);

  const unsigned char* getData() const override { return data_; }
  unsigned long getLength() const override { return length_; }

  // Replace the bytes with a copy; nothing happens when the source is the
  // buffer's own memory; a null or empty source leaves the buffer empty.
  void copyFrom(const IBuffer& other);
  void copyFrom(const unsigned char* bytes, unsigned long length);
  // Copies the text's bytes without the terminator; a null text leaves the
  // buffer unchanged.
  void copyFrom(const char* text);

  // Frees the old bytes and takes ownership of `bytes` (allocated with
  // new[]); a null `bytes` leaves the buffer empty.
  void attach(const unsigned char* bytes, unsigned long length);
  // Forgets the bytes without freeing them: the caller, who took them
  // through getData(), owns them now. The buffer becomes empty.
  void detach();
  // Frees the bytes; the buffer becomes empty.
  void clear();

  // Byte-vector form: u32 length n, then the n bytes. Reading replaces the
  // bytes with a new array; a form that ends before its bytes is refused
  // (false, the buffer unchanged, `position` at the vector's end).
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& position, bool write) override;

 private:
  unsigned char* data_;
  unsigned long length_;
};

}  // namespace Foundation
}  // namespace ZTM
