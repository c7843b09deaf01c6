/*
 * Implements a byte array with a single owner. The copying constructors start empty and go through
 * copyFrom(), so a failed allocation leaves them empty rather than half built. Ownership enters
 * through a copy or attach() and leaves without a delete[] only through detach().
 */
#include "ZTM/Foundation/Buffer.h"

#include <cstring>
#include <new>

#include "ZTM/Foundation/Serializer.h"

namespace ZTM {
namespace Foundation {

// The default stores and reads nothing and still reports success, leaving the vector and position
// untouched.
bool IBuffer::serialize(std::vector<unsigned char>&, unsigned int&, bool) {
  return true;
}

Buffer::Buffer() : data_(nullptr), length_(0) {}

Buffer::Buffer(const unsigned char* bytes, unsigned long length) : Buffer() {
  copyFrom(bytes, length);
}

Buffer::Buffer(const char* text) : Buffer() {
  copyFrom(text);
}

Buffer::Buffer(const Buffer& other) : Buffer() {
  copyFrom(other.data_, other.length_);
}

Buffer::~Buffer() {
  delete[] data_;
}

Buffer& Buffer::operator=(const Buffer& other) {
  copyFrom(other);
  return *this;
}

void Buffer::copyFrom(const IBuffer& other) {
  copyFrom(other.getData(), other.getLength());
}

void Buffer::copyFrom(const unsigned char* bytes, unsigned long length) {
  // The buffer's own array is left as it is even when `length` is shorter: the old length stays.
  if (bytes && bytes == data_) return;
  if (!bytes || length == 0) {
    clear();
    return;
  }
  auto* copy = new (std::nothrow) unsigned char[length];
  if (!copy) return;
  std::memcpy(copy, bytes, length);
  // Freed only after the copy, so a failed allocation keeps the old bytes, and `bytes` may even
  // point inside the old array.
  delete[] data_;
  data_ = copy;
  length_ = length;
}

void Buffer::copyFrom(const char* text) {
  if (!text) return;
  copyFrom(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

void Buffer::attach(const unsigned char* bytes, unsigned long length) {
  // Attaching the array already held only sets its length; freeing it first would leave data_
  // pointing at freed memory.
  if (bytes == data_) {
    length_ = bytes ? length : 0;
    return;
  }
  delete[] data_;
  data_ = const_cast<unsigned char*>(bytes);
  length_ = bytes ? length : 0;
}

void Buffer::detach() {
  data_ = nullptr;
  length_ = 0;
}

void Buffer::clear() {
  delete[] data_;
  data_ = nullptr;
  length_ = 0;
}

bool Buffer::serialize(std::vector<unsigned char>& bytes, unsigned int& position, bool write) {
  if (write) {
    unsigned int length = static_cast<unsigned int>(length_);
    serializeUInt32(length, bytes, position, true);
    serializeBytes(data_, length_, bytes, position);
    return true;
  }
  const unsigned char* stored = nullptr;
  unsigned long n = 0;
  if (!readLengthPrefixed(stored, n, bytes, position)) return false;
  if (n == 0) {
    clear();
    return true;
  }
  // The vector keeps its own bytes, so the buffer needs a copy. It is finished before attach()
  // frees the old array, so a failed allocation leaves the buffer unchanged.
  auto* copy = new (std::nothrow) unsigned char[n];
  if (!copy) return false;
  std::memcpy(copy, stored, n);
  attach(copy, n);
  return true;
}

}  // namespace Foundation
}  // namespace ZTM
