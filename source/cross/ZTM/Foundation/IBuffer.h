// A run of bytes handed across the framework's interfaces. Whoever receives
// an IBuffer from a create or read operation owns it and deletes it.
#pragma once

#include <vector>

namespace ZTM {
namespace Foundation {

class IBuffer {
 public:
  // The bytes; may be null for an empty buffer.
  virtual const unsigned char* getData() const = 0;
  virtual unsigned long getLength() const = 0;
  // The byte-vector form (Serializer.h); the interface's own body does
  // nothing and answers true.
  virtual bool serialize(std::vector<unsigned char>& bytes, unsigned int& position, bool write);
  virtual ~IBuffer() = default;
};

}  // namespace Foundation
}  // namespace ZTM
